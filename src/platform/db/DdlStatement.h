#pragma once
#include "platform/db/TableDef.h"

#include <QString>

namespace db {

// A Jet DDL statement, parsed: CREATE TABLE / CREATE INDEX / DROP INDEX / DROP TABLE / ALTER TABLE.
class DdlStatement {
public:
    enum class Kind { CreateTable, CreateIndex, DropIndex, DropTable, AddColumn, DropColumn, AlterColumn,
                      AddConstraint, DropConstraint };

    // True when the text starts with CREATE, DROP or ALTER (the statements handled here).
    static bool isDdl(const QString& sql);
    // Throws DbError naming the statement when the text is not DDL Jet accepts.
    static DdlStatement parse(const QString& sql);

    Kind kind = Kind::CreateTable;
    QString table;
    TableDef definition;    // CreateTable
    FieldDef field;         // AddColumn / AlterColumn
    IndexDef index;         // CreateIndex / AddConstraint
    QString name;           // DropIndex / DropColumn / DropConstraint: the index, column or constraint
};

}  // namespace db
