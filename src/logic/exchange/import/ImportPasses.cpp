#include "logic/exchange/import/ImportPasses.h"

#include "data/common/WindowCodes.h"
#include "data/schema/ValueLimits.h"
#include "logic/stock/SettledBooksCheck.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/DbError.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"

#include <QHash>
#include <QSet>

#include <memory>
#include <optional>

namespace {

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
        if (!v.isNull())
            keys.insert(keyText(v.toString()));
    }
    return keys;
}

bool booleanCell(const QString& t)
{
    const QString upper = t.toUpper();
    return upper == QStringLiteral("ДА") || t == u"1" || upper == QStringLiteral("TRUE");
}

bool isNumberType(db::DaoType type)
{
    switch (type) {
    case db::DaoType::Byte:
    case db::DaoType::Integer:
    case db::DaoType::Long:
    case db::DaoType::Currency:
    case db::DaoType::Single:
    case db::DaoType::Double: return true;
    default: return false;
    }
}

// Puts the cell's text `t` into the column's field of the new row; the reason when the cell cannot be
// read exactly as the field's value ("" when it was put). A number must be the whole text, a date a
// date (a bare number is not one), and a store balance holds no negative amount nor an empty batch.
QString cellValue(const ImportColumn& col, const QString& t, const QHash<QString, long long>& lookup, int windowCode,
                  const QString& table, db::Recordset& rs)
{
    try {
        if (col.isLookup()) {
            const auto found = lookup.constFind(keyText(t));
            if (found == lookup.constEnd())
                return QStringLiteral("\"%1\" нет в справочнике").arg(t);
            rs.setValue(col.field, found.value());
            return QString();
        }
        if (col.type == db::DaoType::Boolean) {
            rs.setValue(col.field, booleanCell(t));
            return QString();
        }
        if (col.type == db::DaoType::Date) {
            const std::optional<double> date = db::JetValue::textToDate(t);
            if (!date || db::JetValue::isTimeOnly(*date))
                return QStringLiteral("\"%1\" не является датой (ожидается дата вида 31.12.2026)").arg(t);
            if (const QString why = DateLimitRefusal(db::JetValue::fromJetDate(*date).date(), t); !why.isEmpty())
                return why;
            rs.setValue(col.field, db::JetValue::fromJetDate(*date));
            return QString();
        }
        if (isNumberType(col.type) || col.numeric) {
            const std::optional<double> number = db::JetValue::textToNumber(t);
            if (!number)
                return QStringLiteral("\"%1\" не является числом").arg(t);
            if (windowCode == KindStoreBalances && col.numeric) {
                if (*number < 0)
                    return QStringLiteral("значение %1 отрицательно").arg(t);
                if (*number == 0 && col.field.compare(QStringLiteral("quantity"), Qt::CaseInsensitive) == 0)
                    return QStringLiteral("количество должно быть больше нуля");
            }
            if (const QString why = ValueLimitRefusal(table, col.field, *number, t); !why.isEmpty())
                return why;
            rs.setValue(col.field, *number);
            return QString();
        }
        rs.setValue(col.field, t);
    } catch (const db::DbError& e) {
        return QStringLiteral("\"%1\" не подходит для поля: %2").arg(t, e.message());
    }
    return QString();
}

}  // namespace

namespace {

// What balances imported into store `storeId` from the rows `processed` of `rows` may move of the books:
// that store's, from the earliest delivery day among the rows; any day when a row tells none.
BooksChange balancesChange(const std::vector<ImportColumn>& columns, const std::vector<ImportRow>& rows,
                           const std::vector<bool>& processed, long long storeId)
{
    BooksChange change;
    if (storeId > 0)
        change.stores = {storeId};
    qsizetype delivery = -1;
    for (size_t k = 0; k < columns.size(); ++k)
        if (columns[k].field.compare(QStringLiteral("rddate"), Qt::CaseInsensitive) == 0)
            delivery = qsizetype(k);
    if (delivery < 0)
        return change;
    QDate from;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!processed[i])
            continue;
        const std::optional<double> date = db::JetValue::textToDate(rows[i].cells.value(delivery).trimmed());
        if (!date || db::JetValue::isTimeOnly(*date))
            return change;
        const QDate day = db::JetValue::fromJetDate(*date).date();
        if (!from.isValid() || day < from)
            from = day;
    }
    change.from = from;
    return change;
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

    std::vector<bool> processed(rows.size(), true);
    if (!checkOnly && selected.size() >= 2) {
        processed.assign(rows.size(), false);
        for (int i : selected) {
            if (i >= 0 && size_t(i) < rows.size())
                processed[size_t(i)] = true;
        }
    }

    bool inTransaction = false;
    std::optional<SettledBooksCheck> settled;
    try {
        // the lookups and the keys already in the table, read once
        std::vector<QHash<QString, long long>> lookups(columns.size());
        std::vector<QSet<QString>> keys(columns.size());
        std::vector<QHash<QString, int>> listedKeys(columns.size());   // key -> the row that brought it
        for (size_t k = 0; k < columns.size(); ++k) {
            if (columns[k].isLookup())
                lookups[k] = readLookup(database, columns[k].lookupTable, columns[k].lookupField);
            if (columns[k].role == ImportRole::Key)
                keys[k] = readKeys(database, table, columns[k].field);
        }

        auto rs = database.openRecordset(QStringLiteral("SELECT * FROM [%1] WHERE 1=0;").arg(table), db::RecordsetType::Dynaset);
        if (!checkOnly) {
            database.beginTrans();
            inTransaction = true;
            // Balances delivered on or before a settled inventory (or in a carried period) move the
            // store's books there: put to the user before they are kept.
            if (windowCode == KindStoreBalances)
                settled.emplace(database, balancesChange(columns, rows, processed, storeId));
        }
        for (size_t i = 0; i < rows.size(); ++i) {
            if (!processed[i])
                continue;
            ImportRow& row = rows[i];
            const int rowNumber = row.sheetRow > 0 ? row.sheetRow : int(i) + 1;
            row.refusal.clear();
            QString reason;
            size_t failedColumn = 0;
            rs->addNew();
            for (size_t k = 0; k < columns.size() && reason.isEmpty(); ++k) {
                const ImportColumn& col = columns[k];
                const QString t = k < size_t(row.cells.size()) ? row.cells[qsizetype(k)].trimmed() : QString();
                failedColumn = k;
                if (!row.cellErrors.value(qsizetype(k)).isEmpty()) {
                    reason = row.cellErrors.value(qsizetype(k));
                    continue;
                }
                if (t.isEmpty()) {
                    if (col.role != ImportRole::Optional)
                        reason = QStringLiteral("не заполнено");
                    continue;
                }
                reason = cellValue(col, t, lookups[k], windowCode, table, *rs);
                if (!reason.isEmpty() || col.role != ImportRole::Key)
                    continue;
                // A key that names a row of another table is stored as that row's id.
                if (keys[k].contains(col.isLookup() ? QString::number(lookups[k].value(keyText(t))) : keyText(t)))
                    reason = QStringLiteral("\"%1\" уже есть в справочнике").arg(t);
                else if (const auto first = listedKeys[k].constFind(keyText(t)); first != listedKeys[k].constEnd())
                    reason = QStringLiteral("\"%1\" уже есть в строке %2").arg(t, QString::number(first.value()));
            }
            if (windowCode == KindStoreBalances) {
                rs->setValue(QStringLiteral("status"), true);
                rs->setValue(QStringLiteral("IDSS"), storeId);
            }
            if (!reason.isEmpty()) {
                rs->cancelUpdate();
                row.mark = ImportRejectedMark();
                row.refusal = QStringLiteral("Строка %1, столбец \"%2\": %3.").arg(rowNumber).arg(columns[failedColumn].caption, reason);
                result.refusals << row.refusal;
                continue;
            }
            if (checkOnly) {
                rs->cancelUpdate();
            } else {
                try {
                    rs->update();
                } catch (const db::DbError& e) {
                    // A file that takes no more (a full disk) is no fault of the row: the import is undone.
                    if (db::isFileFailure(e))
                        throw;
                    rs->cancelUpdate();
                    ++result.refused;
                    row.refusal = QStringLiteral("Строка %1: база данных не приняла строку: %2").arg(rowNumber).arg(e.message());
                    result.refusals << row.refusal;
                    continue;
                }
            }
            ++result.accepted;
            // a later row repeating this one's key is refused, as if this one were in the table
            for (size_t k = 0; k < columns.size(); ++k) {
                if (columns[k].role == ImportRole::Key)
                    listedKeys[k].insert(keyText(row.cells.value(qsizetype(k))), rowNumber);
            }
        }
        if (inTransaction && result.accepted > 0 && settled && !settled->keep()) {
            database.rollback();
            inTransaction = false;
            result = ImportPassResult{};
            result.declined = true;
            return result;
        }
        if (inTransaction) {
            database.commitTrans();
            inTransaction = false;
        }
    } catch (const db::DbError& e) {
        if (inTransaction) {
            try {
                database.rollback();
            } catch (...) {
            }
        }
        result.failed = true;
        result.accepted = 0;
        result.error = e.message();
        result.failure = std::current_exception();
        return result;
    }

    if (checkOnly) {
        std::erase_if(rows, [](const ImportRow& r) { return r.mark == ImportRejectedMark(); });
        StatusReporter::current().setStatusText(QStringLiteral("Проверка завершена."));
    } else {
        StatusReporter::current().setStatusText(QStringLiteral("Импорт завершен."));
    }
    return result;
}

QString ImportRefusalReport(const QStringList& refusals, int shownAtMost, const QString& fileName)
{
    if (refusals.isEmpty())
        return QString();
    QStringList lines = refusals.mid(0, shownAtMost);
    if (refusals.size() > shownAtMost)
        lines << QStringLiteral("… и еще строк: %1.").arg(refusals.size() - shownAtMost);
    const QString head = fileName.isEmpty()
                             ? QStringLiteral("Не приняты строки: %1.\n").arg(refusals.size())
                             : QStringLiteral("Из файла \"%1\" не приняты строки: %2.\n").arg(fileName).arg(refusals.size());
    return head + lines.join(QLatin1Char('\n'));
}
