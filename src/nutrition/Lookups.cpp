#include "nutrition/Lookups.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"

QDateTime ShelfLifeEnd(long long productId, const QDateTime& received)
{
    db::Database* database = currentDatabase();
    if (!database)
        return received;
    QVariant amount, unit;
    try {
        auto rs = database->openRecordset(QStringLiteral("select *from products where id=?;"), db::RecordsetType::Snapshot, {productId});
        if (rs->eof())
            return received;
        amount = rs->value(QStringLiteral("time_storage"));
        unit = rs->value(QStringLiteral("time_period"));
    } catch (...) {
        return received;
    }
    if (amount.isNull() || !amount.isValid() || amount.toString().isEmpty())
        return received;
    const int n = amount.toInt();
    switch (unit.toInt()) {
    case 1: return received.addSecs(qint64(n) * 3600);
    case 2: return received.addDays(n);
    case 3: return received.addDays(qint64(n) * 7);
    case 4: return received.addMonths(n);
    case 5: return received.addYears(n);
    default: return received;
    }
}

QString DishVolumeText(long long eaterTypeId, long long mealId)
{
    const QString sql = QStringLiteral("select iif(not status,objemmin,objemmin & \" - \" & objemmax) as objem from sobblud where id_type_eating=?"
                                       " and id_eating =?;");
    const std::vector<QVariant> ids{eaterTypeId, mealId};
    if (DbRecordCount(sql, ids) <= 0)
        return QString();
    return QStringLiteral(" (") + db::JetValue::toText(DbLookupValue(sql, QStringLiteral("objem"), ids)) + QStringLiteral(")");
}
