#pragma once
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QString>
#include <QVariant>
#include <initializer_list>
#include <utility>

// Adds a row to `table` through the database layer, as the program's own windows do, and returns its key
// (the table's first column).
inline long long AddRow(db::Database& database, const QString& table,
                        std::initializer_list<std::pair<const char*, QVariant>> values)
{
    auto rs = database.openRecordset(table, db::RecordsetType::Dynaset);
    rs->addNew();
    for (const auto& [name, value] : values)
        rs->setValue(QString::fromUtf8(name), value);
    const long long key = rs->value(0).toLongLong();
    rs->update();
    return key;
}
