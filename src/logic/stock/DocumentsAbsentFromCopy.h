#pragma once
#include <QString>
#include <QStringList>

namespace db {
class Database;
}

// The store documents of a working database that a copy of it does not hold (entered after the copy
// was made): the day menus, expenses, receipts, write-offs and orders whose rows the copy lacks, each
// named as the journals name it ("Приход № 5 от 08.12.2026"), by date. A kind the copy has no table
// for (a copy of an earlier version) counts all of its documents.
QStringList DocumentsAbsentFromCopy(db::Database& working, db::Database& copy);

