#pragma once

#include <QString>

namespace db {
class Database;
}

// Whether the day menus serve dish `cardId` to eater type `eaterTypeId`, so that its output for that
// eater type may not go: a day-menu line of the dish counts the eater type, a day menu of the eater
// type's menu type holds the dish, or a menu-requirement line issues the dish for the eater type. The
// first holds whatever plan-menu the eater type has been moved to since.
bool DayMenusServeDish(db::Database& database, long long cardId, long long eaterTypeId);

// Why dish `cardId`'s output for eater type `eaterTypeId` may not become `output` grams: an output of 0
// in place of a stored one above 0, while the day menus serve the dish to the eater type, takes the dish
// from the days that served it, as deleting the output would, and is refused the same way. Empty when the
// output may be written.
QString ZeroOutputRefusal(db::Database& database, long long cardId, long long eaterTypeId, double output);
