#pragma once
#include <QDate>
#include <QString>
#include <vector>

namespace db {
class Database;
}

// The actual cost of a child-day against the plan. The actual cost of an eater type is what the
// approved expenses of the period issued for it (each line's quantity at its batch's price, as the
// balance service counts the expenses) divided by its child-days; the planned cost is the fixed planned
// cost per eater and day in force on each day, weighted by that day's eaters.

struct ChildDayCostLine {
    long long eaterTypeId = 0;   // 0: the expense lines without an eater type, and the total line
    QString eaterType;
    long long childDays = 0;
    double spent = 0;            // the expenses' sum, to the kopeck
    double actual = 0;           // per child-day; 0 without child-days
    double planned = 0;          // per child-day; 0 without a planned cost
    double deviation() const { return actual - planned; }
};

struct ChildDayCostTable {
    std::vector<ChildDayCostLine> lines;   // by eater type id; the expenses without an eater type last
    ChildDayCostLine total;
};

// The child-day costs of the days `from` to `to` of store `storeId` (0: every store).
ChildDayCostTable ChildDayCostOf(db::Database& database, long long storeId, const QDate& from, const QDate& to);
