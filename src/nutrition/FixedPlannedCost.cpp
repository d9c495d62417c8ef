#include "nutrition/FixedPlannedCost.h"

#include "data/common/DbAccess.h"
#include "platform/db/StoredValue.h"

double FixedPlannedCost(db::Database& database, long long eaterTypeId, const QDate& date)
{
    const QVariant cost = DbLookupValue(&database,
                                        QStringLiteral("select  iif(stoim is null,0,stoim) as s from plstoim where id_type_eating=? and "
                                                       "?>=pldate order by pldate desc ;"),
                                        QStringLiteral("s"), {eaterTypeId, date});
    return db::stored::number(cost);
}
