/*
 * Turns query results and the whole database into text that tests can compare directly. dump()
 * reads each table through rows() and adds the stored queries, so an unwanted write shows as a
 * different string.
 */
#include "SavingDatabase.h"

#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"

#include <gtest/gtest.h>

QStringList SavingDatabase::rows(const QString& sql)
{
    QStringList result;
    auto rs = database().openRecordset(sql, db::RecordsetType::Snapshot);
    while (!rs->eof()) {
        QStringList cells;
        for (int i = 0; i < rs->fieldCount(); ++i)
            cells << db::JetValue::toText(rs->value(i));
        // One column gives bare text such as 3; four give 1|2|12,5|15.
        result << cells.join(QLatin1Char('|'));
        rs->moveNext();
    }
    return result;
}

QString SavingDatabase::dump()
{
    // Read through the open connection: the exclusive lock keeps the sqlite3 shell out while the test runs.
    QStringList lines;
    QStringList tables = database().tableNames();
    // Sorted so that two dumps list the tables in the same order.
    tables.sort(Qt::CaseInsensitive);
    for (const QString& table : tables) {
        lines << QStringLiteral("TABLE ") + table;
        lines << rows(QStringLiteral("select * from [%1]").arg(table));
    }
    QStringList queries = database().queryDefNames();
    queries.sort(Qt::CaseInsensitive);
    for (const QString& name : queries)
        lines << QStringLiteral("QUERY ") + name + QStringLiteral(": ") + database().queryDefSql(name);
    return lines.join(QLatin1Char('\n'));
}
