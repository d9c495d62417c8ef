/*
 * Moves the production and use-by dates of a receipt's batches to the receipt's new day, and lists
 * the issues those new dates would leave too late. Both entry points work from the same read-only
 * plan, useByChanges, so for the same days and data the conflicts listed match the dates written.
 * The conflicts have to be asked for before the recalculation: afterwards a batch made on the old
 * day carries the new one, and the plan for the same pair of days passes it over.
 */
#include "logic/stock/ReceiptUseByDates.h"

#include "data/common/DbAccess.h"
#include "logic/stock/BatchBalance.h"
#include "nutrition/Lookups.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"

#include <optional>
#include <vector>

namespace {

// What the recalculation changes of one batch: its production date (to the new day) and its use-by date.
struct UseByChange {
    long long batchId = 0;
    long long productId = 0;
    bool made = false;
    std::optional<QDateTime> useBy;
};

std::vector<UseByChange> useByChanges(db::Database& database, long long receiptId, const QDate& oldDay, const QDate& newDay)
{
    const QDateTime start(newDay, QTime(0, 0), Qt::UTC);
    std::vector<UseByChange> changes;
    auto batches = database.openRecordset(QStringLiteral("select * from storage where id_receipt=?;"),
                                          db::RecordsetType::Snapshot, {receiptId});
    // Without this column every batch counts as having no production date: all are reckoned from
    // the new day and none gets a date_izg written.
    const bool hasProductionDate = batches->hasField(QStringLiteral("date_izg"));
    for (; !batches->eof(); batches->moveNext()) {
        QDate made;
        if (hasProductionDate) {
            const std::optional<double> n = db::JetValue::toDateNumber(batches->value(QStringLiteral("date_izg")));
            if (n)
                made = db::JetValue::fromJetDate(*n).date();
        }
        // With a receipt moved from 03.11 to 05.11, a batch made on 01.11 is skipped, while one
        // made on 03.11 or undated goes on.
        if (made.isValid() && made != oldDay)
            continue;
        UseByChange change;
        change.batchId = batches->value(QStringLiteral("id")).toLongLong();
        change.productId = batches->value(QStringLiteral("id_product")).toLongLong();
        const QDateTime useBy = ShelfLifeEnd(change.productId, start);
        // A shelf life ending at its own start is taken as none, so useBy stays empty and the
        // stored use-by date is kept.
        if (useBy != start)
            change.useBy = useBy;
        change.made = made.isValid();
        if (change.useBy || change.made)
            changes.push_back(change);
    }
    return changes;
}

}  // namespace

int RecalcReceiptUseByDates(db::Database& database, long long receiptId, const QDate& oldDay, const QDate& newDay)
{
    const QDateTime start(newDay, QTime(0, 0), Qt::UTC);
    const std::vector<UseByChange> changes = useByChanges(database, receiptId, oldDay, newDay);
    for (const UseByChange& change : changes) {
        auto batch = database.openRecordset(QStringLiteral("select * from storage where id=?;"),
                                            db::RecordsetType::Dynaset, {change.batchId});
        if (batch->eof())
            continue;
        batch->edit();
        // Only a production date equal to the old day is moved; an empty one stays empty.
        if (change.made)
            batch->setValue(QStringLiteral("date_izg"), start);
        if (change.useBy)
            batch->setValue(QStringLiteral("date_realization"), *change.useBy);
        batch->update();
    }
    return static_cast<int>(changes.size());
}

QStringList ReceiptUseByConflicts(db::Database& database, long long receiptId, const QDate& oldDay, const QDate& newDay)
{
    QStringList conflicts;
    for (const UseByChange& change : useByChanges(database, receiptId, oldDay, newDay)) {
        // Planned for its production date alone, so there is no new use-by date to hold issues
        // against.
        if (!change.useBy)
            continue;
        const QDate useBy = change.useBy->date();
        // The use-by day itself is still good: for 05.11 the search starts at 06.11.
        const QStringList issues = BatchBalance::issuingDocuments(database, QList<long long>{change.batchId}, true, nullptr,
                                                                  BoundSql{QStringLiteral("h.ddate>=?"), {useBy.addDays(1)}}, 22);
        if (issues.isEmpty())
            continue;
        const QString product =
            DbLookupValue(&database, QStringLiteral("select pname from products where id=?"), QStringLiteral("pname"),
                          {change.productId})
                .toString()
                .trimmed();
        conflicts << QStringLiteral("\"%1\" (годен до %2): %3").arg(product, useBy.toString(QStringLiteral("dd.MM.yyyy")),
                                                                   issues.join(QStringLiteral(", ")));
    }
    return conflicts;
}
