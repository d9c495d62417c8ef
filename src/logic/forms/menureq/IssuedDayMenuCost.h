#pragma once
#include <QString>

#include <map>
#include <optional>
#include <tuple>

namespace db {
class Database;
}

// What an issued day menu cost: its dish lines priced by what the expense of its menu-requirement gave,
// so that the day menu, its print and every paper of the day state one cost, the expense's.
namespace menureqprint {

// "расходом № 12 от 01.09.2026": the expense made from the saved menu-requirement `savedId`, "" when it
// has none.
QString IssuingExpenseText(db::Database& database, long long savedId);

struct IssuedDayMenuCost {
    // What the cost is reckoned on: "по выданному со склада расходом № 12 от 01.09.2026".
    QString basis;
    // Per dish, eater type and meal (0 in a menu formed by dish categories): what its eaters were given,
    // at the prices of the batches, its part of each product's issue to the type to the kopeck.
    std::map<std::tuple<long long, long long, long long>, double> lines;
    double total = 0;
};

// The cost of day menu `dayMenuId` once the expense of its menu-requirement is executed; none before.
std::optional<IssuedDayMenuCost> IssuedDayMenuCostOf(db::Database& database, long long dayMenuId);

}  // namespace menureqprint
