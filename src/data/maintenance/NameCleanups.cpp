#include "data/maintenance/NameCleanups.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "platform/db/Database.h"

namespace {

struct NameColumn {
    const char* table;
    const char* column;
};

const NameColumn kNameColumns[] = {
    {"products", "pname"},
    {"card_recipes", "cname"},
    {"type_eating", "ename"},
    {"type_eating", "shname"},
};

const QString kLineBreak = QStringLiteral("\r\n");

void cleanColumn(db::Database& database, const QString& table, const QString& column)
{
    std::unique_ptr<db::Recordset> rows;
    try {
        rows = database.openRecordset(QStringLiteral("select * from ") + table);
    } catch (...) {
        return;
    }
    while (!rows->eof()) {
        try {
            const QVariant value = rows->value(column);
            if (!value.isNull() && value.toString().contains(kLineBreak)) {
                std::unique_ptr<db::Recordset> row =
                    database.openRecordset(QStringLiteral("select * from ") + table + QStringLiteral(" where id=?;"),
                                           db::RecordsetType::Dynaset, {rows->value(QStringLiteral("ID"))});

                if (!row->eof()) {
                    row->edit();
                    row->setValue(column, value.toString().replace(kLineBreak, QStringLiteral(" ")));
                    row->update();
                }
                CloseRecordset(row);
            }
        } catch (...) {
        }
        rows->moveNext();
    }
    CloseRecordset(rows);
}

} // namespace

void SetDefaultCollectionName(db::Database* database)
{
    if (!appState().databasePrepared || !database)
        return;
    std::unique_ptr<db::Recordset> inf;
    try {
        inf = database->openRecordset(QStringLiteral("select * from inf"));
        if (!inf->eof()) {
            const QVariant stored = inf->value(QStringLiteral("nazvsbornik"));
            if (stored.isNull() || stored.toString().isEmpty()) {
                inf->edit();
                inf->setValue(QStringLiteral("nazvsbornik"), QString::fromUtf8(kDefaultCollectionName));
                inf->update();
            }
        }
    } catch (...) {
    }
    CloseRecordset(inf);
}

void SetDefaultCollectionName()
{
    SetDefaultCollectionName(currentDatabase());
}

void ReplaceLineBreaksInNames(db::Database* database)
{
    if (!database)
        return;
    for (const NameColumn& n : kNameColumns)
        cleanColumn(*database, QString::fromLatin1(n.table), QString::fromLatin1(n.column));
}

void ReplaceLineBreaksInNames()
{
    ReplaceLineBreaksInNames(currentDatabase());
}
