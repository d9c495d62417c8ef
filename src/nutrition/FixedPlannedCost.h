#pragma once
#include <QDate>

namespace db {
class Database;
}

// The fixed planned cost of one eater's day of eater type `eaterTypeId` valid on `date` (the reference
// book "Фиксированная плановая стоимость", opened from the eater type): the cost of the type's latest
// row dated on or before the date; 0 where none applies or its cost is empty. The one reading of it for
// the plan-menu's indicators, the menu-requirement's papers and the cost of a child-day.
double FixedPlannedCost(db::Database& database, long long eaterTypeId, const QDate& date);
