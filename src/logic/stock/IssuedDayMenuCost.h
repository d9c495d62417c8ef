#pragma once
#include <QString>

#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace db {
class Database;
}

// What an issued day menu cost: its dishes priced by what the expense of its menu-requirement gave, so
// that the day menu's stored total, its editor, its print and every paper of the day state one cost, the
// expense's.

// "расходом № 12 от 01.09.2026": the expense made from the saved menu-requirement `savedId`, "" when it
// has none.
QString IssuingExpenseText(db::Database& database, long long savedId);

struct IssuedDayMenuCost {
    // What the cost is reckoned on: "по выданному со склада расходом № 12 от 01.09.2026".
    QString basis;
    // Per dish, eater type and meal (0 in a menu formed by dish categories): what its eaters were given, at
    // the prices of the batches, its lines' parts of each product's issue to the type, in whole kopecks.
    std::map<std::tuple<long long, long long, long long>, double> dishes;
};

// The cost of day menu `dayMenuId` (formed by dish categories when `byCategory`) once its menu-requirement
// is approved and that menu-requirement's expense executed; none before, and none when the file cannot be
// read.
std::optional<IssuedDayMenuCost> IssuedDayMenuCostOf(db::Database& database, long long dayMenuId, bool byCategory);

// One line of a day menu as its editor lists it: a dish for an eater type at a meal (0 by categories).
struct IssuedDayMenuRow {
    long long cardId = 0;
    long long typeId = 0;
    long long mealId = 0;
    double eaters = 0;
};
// What each of `rows` cost, in their order, to the kopeck: a dish's cost for a type at a meal shared among
// its rows by their eaters, the kopecks the sharing leaves going to the rows that lost most, so that the
// rows add up to exactly what the dishes they list were given. A row of a dish nothing was issued for is 0.
std::vector<double> IssuedRowCosts(const IssuedDayMenuCost& cost, const std::vector<IssuedDayMenuRow>& rows);
