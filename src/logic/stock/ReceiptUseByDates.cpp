#include "logic/stock/ReceiptUseByDates.h"

#include "nutrition/Lookups.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"

int RecalcReceiptUseByDates(db::Database& database, long long receiptId, const QDate& oldDay, const QDate& newDay)
{
    const QDateTime start(newDay, QTime(0, 0), Qt::UTC);
    int changed = 0;
    auto batches = database.openRecordset(QStringLiteral("select * from storage where id_receipt=%1;").arg(receiptId));
    const bool hasProductionDate = batches->hasField(QStringLiteral("date_izg"));
    for (; !batches->eof(); batches->moveNext()) {
        QDate made;
        if (hasProductionDate) {
            const std::optional<double> n = db::JetValue::toDateNumber(batches->value(QStringLiteral("date_izg")));
            if (n)
                made = db::JetValue::fromJetDate(*n).date();
        }
        if (made.isValid() && made != oldDay)
            continue;
        const QDateTime useBy = ShelfLifeEnd(batches->value(QStringLiteral("id_product")).toLongLong(), start);
        const bool withShelfLife = useBy != start;
        if (!withShelfLife && !made.isValid())
            continue;
        batches->edit();
        if (made.isValid())
            batches->setValue(QStringLiteral("date_izg"), start);
        if (withShelfLife)
            batches->setValue(QStringLiteral("date_realization"), useBy);
        batches->update();
        ++changed;
    }
    return changed;
}
