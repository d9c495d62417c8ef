#pragma once
#include <QDate>

namespace db {
class Database;
}

namespace menureqprint {

// How the printed cost per eater is priced, from the store-accounting option (INF.VestSkl) and the day
// menu's price mode (day_menu.filtr): with store accounting 0 batch prices, 1 planned product prices,
// 2 the tech cards' planned cost; without it 0 planned product prices, 1 the tech cards' planned cost.
enum class PrintCostMethod { None, BatchPrices, PlannedProductPrices, PlannedCardCost };
PrintCostMethod PrintCostMethodFor(bool storeAccounting, long long filtr);

struct PrintCostRequest {
    long long dayMenuId = 0;
    long long eaterTypeId = 0;
    long long eaterCount = 0;   // handed on by the callers; the cost per eater does not depend on it
    QDate menuDate;
    long long savedId = 0;      // MENUTR.IDM of the saved menu-requirement
    long long storeId = 0;      // batch prices: 0 every store
    int roundingDigits = 3;
};

// The cost of feeding one eater of the type with everything the saved menu-requirement issues to it,
// over the dish lines of every day menu linked to it. Batch prices come rounded; planned prices and
// the tech cards' cost are summed unrounded. 0 when nothing prices (no lines, no price mode).
double MenuRequirementCostForPrint(db::Database& database, const PrintCostRequest& request);

}  // namespace menureqprint
