#pragma once
#include <QDate>
#include <QString>
#include <vector>

#include "logic/stock/ChildDays.h"

namespace db {
class Database;
}

// The actual cost of a child-day against the plan. The actual cost of an eater type is what the
// approved expenses of the period issued for it (each line's quantity at its batch's price to the
// kopeck, as the balance service counts the expenses and their sums add the lines) divided by its
// child-days; the planned cost is the fixed planned
// cost per eater and day in force on each day, or, where none is fixed, what that day's day menus cost
// one eater of the type at the dishes' stored costs (as the day menu prices a portion), weighted by that
// day's eaters. The same per day and eater type. The child-days are those of the day menus whose
// expense is issued (ChildDaysOf); the day menus left out are named.

struct ChildDayCostLine {
    long long eaterTypeId = 0;   // 0: the expense lines without an eater type, and the total line
    QString eaterType;
    long long childDays = 0;
    double spent = 0;            // the expenses' sum, to the kopeck
    double actual = 0;           // per child-day; 0 without child-days
    double planned = 0;          // per child-day; 0 without a planned cost
    double deviation() const { return actual - planned; }
};

// One day of one eater type: its eaters, what the day's expenses issued for it and the costs of one
// eater that day.
struct ChildDayCostDayLine {
    QDate date;
    long long eaterTypeId = 0;
    QString eaterType;
    long long eaters = 0;
    double spent = 0;
    double actual = 0;
    double planned = 0;
    double deviation() const { return actual - planned; }
};

struct ChildDayCostTable {
    std::vector<ChildDayCostLine> lines;   // by eater type id; the expenses without an eater type last
    ChildDayCostLine total;
    std::vector<ChildDayCostDayLine> days; // by date and eater type id, the days with eaters
    std::vector<ChildDaysLeftOut> leftOut; // the day menus with eaters whose expense is not issued
};

// The child-day costs of the days `from` to `to` of store `storeId` (0: every store).
ChildDayCostTable ChildDayCostOf(db::Database& database, long long storeId, const QDate& from, const QDate& to);
