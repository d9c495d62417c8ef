#pragma once
#include <QString>

namespace db {
class Database;
}

// The stored name of the first table of the file whose name matches `upperName` regardless of letter
// case (the later steps name tables in capitals); empty when there is none or the table list cannot be
// read.
QString FindTableByUpperName(const db::Database& database, const QString& upperName);

// The stored name of a column of `table` whose name matches `column` regardless of letter case; empty
// when there is none or the table cannot be read.
QString FindColumn(const db::Database& database, const QString& table, const QString& column);

// A name as Jet SQL brackets it: "[name]".
QString Bracketed(const QString& name);
