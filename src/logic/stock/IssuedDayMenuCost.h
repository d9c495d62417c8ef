#pragma once
#include <QString>

#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace db {
class Database;
}

// What a day menu with a menu-requirement cost: once issued, its dishes priced by what the expense of its
// menu-requirement gave; before that, their parts of the day's planned cost (PlannedDayCost). So the day
// menu's stored total, its editor, its print and every paper of the day state one cost.

// "расходом № 12 от 01.09.2026": the expense made from the saved menu-requirement `savedId`, "" when it
// has none.
QString IssuingExpenseText(db::Database& database, long long savedId);

struct DayMenuDishCosts {
    // Whether the costs are what the expense issued; else the day's planned cost, nothing issued.
    bool issued = true;
    // What the cost is reckoned on: "по выданному со склада расходом № 12 от 01.09.2026", "по последней
    // поставке на 01.09.2026 — расход не проведен, продукты не выданы".
    QString basis;
    // Per dish, eater type and meal (0 in a menu formed by dish categories): what its eaters were given, at
    // the prices of the batches, or what they are to be given costs at the planned cost's prices: its
    // lines' parts of each product's cost for the type, in whole kopecks.
    std::map<std::tuple<long long, long long, long long>, double> dishes;
};

// The cost of day menu `dayMenuId` (formed by dish categories when `byCategory`) once its menu-requirement
// is approved and that menu-requirement's expense executed; none before, and none when the file cannot be
// read.
std::optional<DayMenuDishCosts> IssuedDayMenuCostOf(db::Database& database, long long dayMenuId, bool byCategory);
// The cost of day menu `dayMenuId` whose saved menu-requirement has issued nothing: each dish's part of
// the day's planned cost of that menu-requirement's lines, as its papers print it; none without a saved
// menu-requirement, once issued, and when the file cannot be read.
std::optional<DayMenuDishCosts> PlannedDayMenuCostOf(db::Database& database, long long dayMenuId, bool byCategory);
// What the papers of the day menu's menu-requirement state: issued, else planned; none without one.
std::optional<DayMenuDishCosts> DayMenuCostOfItsPapers(db::Database& database, long long dayMenuId, bool byCategory);

// One line of a day menu as its editor lists it: a dish for an eater type at a meal (0 by categories).
struct DayMenuRow {
    long long cardId = 0;
    long long typeId = 0;
    long long mealId = 0;
    double eaters = 0;
};
// What each of `rows` cost, in their order, to the kopeck: a dish's cost for a type at a meal shared among
// its rows by their eaters, the kopecks the sharing leaves going to the rows that lost most, so that the
// rows add up to exactly what the dishes they list cost. A row of a dish the costs do not hold has none:
// issued, nothing was given for it (0); planned, its menu-requirement does not list it yet, and the day
// menu prices it by its own basis.
std::vector<std::optional<double>> DayMenuRowCosts(const DayMenuDishCosts& cost, const std::vector<DayMenuRow>& rows);
