/*
 * Checks import rows against a table's column types, lookups and keys, and either drops the bad
 * ones or adds the good ones. RunImportPass serves both uses with the same tests: a check builds
 * each record in the recordset and cancels it, while an import calls update() inside one
 * transaction. Lookup ids and existing keys are read once before the loop and kept in memory, and
 * the key sets grow as rows are accepted. Marks are written into the caller's rows, so a pass
 * changes its input.
 */
#include "exchange/import/ImportPasses.h"

#include "data/common/WindowCodes.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"

#include <QHash>
#include <QSet>

#include <memory>

namespace {

// Lookup names and keys are compared in this form, so it has to be applied on both sides: when the
// sets are filled and when a cell is searched.
QString keyText(const QString& text)
{
    return text.trimmed().toCaseFolded();
}

// The rows of a table named by one field: its values (trimmed, letter case ignored) to their id,
// the first row winning.
QHash<QString, long long> readLookup(db::Database& database, const QString& table, const QString& field)
{
    QHash<QString, long long> ids;
    auto rs = database.openRecordset(QStringLiteral("SELECT id, [%1] FROM [%2];").arg(field, table), db::RecordsetType::Snapshot);
    for (; !rs->eof(); rs->moveNext()) {
        const QString name = keyText(rs->value(1).toString());
        if (!ids.contains(name))
            ids.insert(name, rs->value(0).toLongLong());
    }
    return ids;
}

QSet<QString> readKeys(db::Database& database, const QString& table, const QString& field)
{
    QSet<QString> keys;
    auto rs = database.openRecordset(QStringLiteral("SELECT [%1] FROM [%2];").arg(field, table), db::RecordsetType::Snapshot);
    for (; !rs->eof(); rs->moveNext()) {
        const QVariant v = rs->value(0);
        // A null is not a key value and stays out of the set.
        if (!v.isNull())
            keys.insert(keyText(v.toString()));
    }
    return keys;
}

// Text other than "да", "1" or "true", in whatever letter case, counts as false; an unknown word
// does not reject the row.
bool booleanCell(const QString& t)
{
    const QString upper = t.toUpper();
    return upper == QStringLiteral("ДА") || t == u"1" || upper == QStringLiteral("TRUE");
}

}  // namespace

QString ImportRejectedMark()
{
    return QStringLiteral("удалить");
}

ImportPassResult RunImportPass(db::Database& database, int windowCode, const std::vector<ImportColumn>& columns,
                               std::vector<ImportRow>& rows, bool checkOnly, const std::vector<int>& selected,
                               long long storeId)
{
    StatusReporter::current().setStatusText(QStringLiteral("Идет ") + (checkOnly ? QStringLiteral("проверка") : QStringLiteral("импорт"))
                                            + QStringLiteral(" данных."));
    ImportPassResult result;
    const QString table = ImportTableName(windowCode);

    // The selection narrows an import from two rows up; with none or one selected every row is
    // processed, and a check ignores the selection. Indexes outside the rows are skipped.
    std::vector<bool> processed(rows.size(), true);
    if (!checkOnly && selected.size() >= 2) {
        processed.assign(rows.size(), false);
        for (int i : selected) {
            if (i >= 0 && size_t(i) < rows.size())
                processed[size_t(i)] = true;
        }
    }

    bool inTransaction = false;
    try {
        // the lookups and the keys already in the table, read once
        std::vector<QHash<QString, long long>> lookups(columns.size());
        std::vector<QSet<QString>> keys(columns.size());
        for (size_t k = 0; k < columns.size(); ++k) {
            if (columns[k].isLookup())
                lookups[k] = readLookup(database, columns[k].lookupTable, columns[k].lookupField);
            if (columns[k].role == ImportRole::Key)
                keys[k] = readKeys(database, table, columns[k].field);
        }

        // The condition is never true, so the recordset opens empty and serves just for adding
        // records.
        auto rs = database.openRecordset(QStringLiteral("SELECT * FROM [%1] WHERE 1=0;").arg(table), db::RecordsetType::Dynaset);
        if (!checkOnly) {
            database.beginTrans();
            inTransaction = true;
        }
        for (size_t i = 0; i < rows.size(); ++i) {
            if (!processed[i])
                continue;
            ImportRow& row = rows[i];
            bool verdict = true;
            // The record is started during a check too, because setValue is what shows whether a
            // text converts to the field's type.
            rs->addNew();
            for (size_t k = 0; k < columns.size(); ++k) {
                const ImportColumn& col = columns[k];
                const QString t = k < size_t(row.cells.size()) ? row.cells[qsizetype(k)].trimmed() : QString();
                // An empty cell leaves its field unset and rejects the row unless the column is
                // optional.
                if (t.isEmpty()) {
                    if (col.role != ImportRole::Optional)
                        verdict = false;
                    continue;
                }
                try {
                    if (col.isLookup()) {
                        const auto found = lookups[k].constFind(keyText(t));
                        if (found == lookups[k].constEnd())
                            verdict = false;
                        else
                            rs->setValue(col.field, found.value());
                    } else if (col.type == db::DaoType::Boolean) {
                        rs->setValue(col.field, booleanCell(t));
                    } else {
                        rs->setValue(col.field, t);
                    }
                } catch (const db::DbError&) {
                    verdict = false;   // the text does not convert to the field's type
                }
                // Key columns are tested one by one, not as a combination: a repeat in one of them
                // is enough to reject the row.
                if (verdict && col.role == ImportRole::Key && keys[k].contains(keyText(t)))
                    verdict = false;
            }
            if (windowCode == KindStoreBalances) {
                rs->setValue(QStringLiteral("status"), true);
                rs->setValue(QStringLiteral("IDSS"), storeId);
            }
            if (!verdict) {
                // The started record is dropped. The mark is what the check uses after the loop to
                // remove the row.
                rs->cancelUpdate();
                row.mark = ImportRejectedMark();
                continue;
            }
            if (checkOnly) {
                rs->cancelUpdate();
            } else {
                // A record the database refuses is counted and passed over; rows added before it
                // stay in the transaction, and its keys are not remembered.
                try {
                    rs->update();
                } catch (const db::DbError&) {
                    rs->cancelUpdate();
                    ++result.refused;
                    continue;
                }
            }
            ++result.accepted;
            // a later row repeating this one's key is refused, as if this one were in the table
            for (size_t k = 0; k < columns.size(); ++k) {
                if (columns[k].role == ImportRole::Key)
                    keys[k].insert(keyText(row.cells.value(qsizetype(k))));
            }
        }
        if (inTransaction) {
            database.commitTrans();
            inTransaction = false;
        }
    } catch (const db::DbError& e) {
        // inTransaction is cleared after commitTrans returns, so a failed commit leads here too.
        // The accepted count goes back to 0 because the pass is given up as a whole.
        if (inTransaction)
            database.rollback();
        result.failed = true;
        result.accepted = 0;
        result.error = e.message();
        return result;
    }

    if (checkOnly) {
        // Rejected rows leave the caller's vector, so indexes taken before a check no longer fit
        // after it. A failed check has returned above and removes none.
        std::erase_if(rows, [](const ImportRow& r) { return r.mark == ImportRejectedMark(); });
        StatusReporter::current().setStatusText(QStringLiteral("Проверка завершена."));
    } else {
        StatusReporter::current().setStatusText(QStringLiteral("Импорт завершен."));
    }
    return result;
}
