#pragma once
#include "logic/stock/PlannedDayCost.h"

#include <QString>

#include <vector>

// What the papers of a day whose expense is not executed print beside the day's one planned cost: the
// cost itself is reckoned in the stock layer (PlannedDayCostOf), as every window and journal of the day
// states it; here are the print document's need priced by it, the not-issued mark, the line naming the
// basis and the note on the costs per eater.
namespace menureqprint {

using ::DayNeed;
using ::PlannedDayCost;
using ::PlannedDayCostOf;

class MenuReqPrintData;
// The planned cost of the document a menu-requirement print is made of: its day menu, date and store,
// and the gross need of its lines (saved, or the window's work copy).
PlannedDayCost PlannedDayCostOf(const MenuReqPrintData& data);

// The mark a planned figure's heading carries: " (не выдано)".
QString NotIssuedMark();
// The line that states the basis of a not-issued day's papers: "Расход не проведен, продукты не выданы:
// стоимость плановая — по плановой цене продуктов на 10.03.2026."
QString PlannedDayBasisLine(const PlannedDayCost& cost);

// A cost per eater as a paper prints it beside the cost of all the eaters of its type.
struct PerEaterFigure {
    QString name;        // the eater type
    long long eaters = 0;
    double perEater = 0; // to the kopeck
    double total = 0;    // to the kopeck
};
// The note a paper prints where a cost per eater times the eaters misses the total beside it by the
// kopecks the rounding of the cost per eater left, each type with what its product is over (+) or
// under (−) its total: "На 1 чел. — до копейки; × питающихся к стоимости всего: 1-3 −0,02, Всего
// +0,46." Empty where every figure multiplies.
QString PerEaterRoundingNote(const std::vector<PerEaterFigure>& figures);

}  // namespace menureqprint
