#pragma once
#include <QDate>
#include <QHash>
#include <QPair>
#include <optional>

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

// Whether the saved menu-requirement `savedId` has an expense: what it issued (nothing, when the expense
// has no lines) is then what its papers state as given.
bool IssuedAtAll(db::Database& database, long long savedId);

// What the expense of the saved menu-requirement `savedId` issued of each product (for one eater type,
// or all when `eaterTypeId` is 0): the quantity in the product's unit and its cost at the prices of the
// batches it was taken from. Empty when the menu-requirement has no expense or the expense no lines.
struct IssuedProduct {
    double quantity = 0;
    double cost = 0;
};
QHash<long long, IssuedProduct> IssuedByExpense(db::Database& database, long long savedId, long long eaterTypeId = 0);
// The same per product and eater type.
QHash<QPair<long long, long long>, IssuedProduct> IssuedByExpensePerType(db::Database& database, long long savedId);

// The cost of feeding one eater of the type with everything the saved menu-requirement issues to it,
// over the dish lines of every day menu linked to it. Batch prices come rounded; planned prices and
// the tech cards' cost are summed unrounded. 0 when nothing prices (no lines, no price mode). Once
// issued, whatever the price mode, a menu-requirement costs what its expense issued to the type,
// divided by the eaters.
double MenuRequirementCostForPrint(db::Database& database, const PrintCostRequest& request);
// What all eaters of the type (every type for 0) cost together once issued, whatever the price mode:
// what the expense gave the type, rounded (0 when it gave nothing); std::nullopt before the issue.
std::optional<double> IssuedCostForPrint(db::Database& database, const PrintCostRequest& request);
// What one eater of the type cost once issued, whatever the day menu's price mode: what the expense of
// the saved menu-requirement gave the type, to the kopeck, over `eaterCount` eaters, rounded once to
// the kopeck (208,37 over 300 eaters is 0,69: never rounded first to the quantities' digits, 0,695, and
// printed as 0,70); the figure the forms print at batch prices (0 when the type was given nothing).
// std::nullopt before the issue or when the type has no eaters.
std::optional<double> IssuedCostPerEater(db::Database& database, long long savedId, long long eaterTypeId, long long eaterCount);
// One eater's share of what `eaterCount` eaters cost together, as every paper prints a cost per eater:
// rounded once to the kopeck.
double CostPerEater(double total, double eaterCount);

}  // namespace menureqprint
