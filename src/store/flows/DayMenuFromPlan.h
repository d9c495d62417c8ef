#pragma once
#include "logic/flows/FlowHooks.h"

#include <QDate>
#include <QList>
#include <QString>

class ListWindow;
namespace db {
class Database;
}

// A new day menu from the plan days of chosen plan-menus: its header dated today with the next day-menu
// number, one line per dish and meal (or dish category) of the plan days, and a zero eater count per
// active eater type of the plan day's menu type on each line.

// What a fill left out: dishes without outputs for an active eater type or without recipe rows.
struct SkippedDishes {
    QString names;   // each left-out dish as ,"name"
    int count = 0;
};

// The menu-type list of a day menu: "type*day" pairs joined by "/".
QString DayMenuTypeList(const QList<PlanDayChoice>& choices);

// Writes the day menu for the choices (pairs without both ids are passed over) in one transaction and
// returns its id; 0 when there was nothing usable to write or the write failed (nothing written then).
long long WriteDayMenuFromPlanDays(db::Database& database, const QList<PlanDayChoice>& choices, SkippedDishes& skipped,
                                   const QDate& today = QDate::currentDate());

// The message naming the left-out dishes ("Блюдо ... не добавлено, ..." or the plural); empty when none.
QString SkippedDishesMessage(const SkippedDishes& skipped);

// "Новая запись" on the day-menu journal: asks whether to fill from the plan-menu, lets the user choose
// the plan days, and opens the store document editor on the day menu written (answer Yes) or on a new
// one with the chosen menu types and plan days preset (answer No).
void NewDayMenuFromPlanMenus(ListWindow& window);
