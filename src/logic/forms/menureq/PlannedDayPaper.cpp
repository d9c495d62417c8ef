#include "logic/forms/menureq/PlannedDayPaper.h"

#include "logic/forms/menureq/MenuReqPrintData.h"
#include "platform/db/JetValue.h"
#include "platform/db/PlainNumberText.h"

#include <QStringList>

#include <cmath>
#include <cstdlib>

namespace menureqprint {

PlannedDayCost PlannedDayCostOf(const MenuReqPrintData& data)
{
    const MenuReqPrintDocument& doc = data.document();
    return PlannedDayCostOf(data.database(), doc.dayMenuId, data.dayMenu().date, doc.storeId, data.productTotals(true));
}

QString NotIssuedMark()
{
    return QStringLiteral(" (не выдано)");
}

QString PlannedDayBasisLine(const PlannedDayCost& cost)
{
    return QStringLiteral("Расход не проведен, продукты не выданы: стоимость плановая — ") + cost.basis + QLatin1Char('.');
}

QString PerEaterRoundingNote(const std::vector<PerEaterFigure>& figures)
{
    QStringList missed;
    for (const PerEaterFigure& f : figures) {
        const long long times = std::llround(db::JetValue::roundMoney(static_cast<double>(f.eaters) * f.perEater) * 100);
        const long long kopecks = times - std::llround(f.total * 100);
        if (f.eaters <= 0 || kopecks == 0)
            continue;
        missed << f.name.trimmed() + (kopecks > 0 ? QStringLiteral(" +") : QStringLiteral(" −")) +
                      db::moneyText(static_cast<double>(std::llabs(kopecks)) / 100.0);
    }
    if (missed.isEmpty())
        return QString();
    return QStringLiteral("На 1 чел. — до копейки; × питающихся к стоимости всего: ") +
           missed.join(QStringLiteral(", ")) + QLatin1Char('.');
}

}  // namespace menureqprint
