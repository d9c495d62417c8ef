#pragma once
#include <QString>

// The plan days of a menu type and the dishes placed on them: creating the days of a new plan-menu,
// and filling a plan-menu with the days and dishes of another one. The routines write on the working
// database and let a database error (db::DbError) through, so that a caller holding a transaction can
// roll back all of its work.

// Copies the plan-menu of menu type `copySourceTypeMenuId` into menu type `savedTypeMenuId` (both
// program-wide): the target takes the source's grouping when they differ; each plan day of the source
// whose name the target lacks is added with its dishes, days it has are skipped. Without a plan day in
// the source it says so and returns false. Otherwise true, and `openEaterTypes` holds the answer to
// the closing offer to open the eater types (the caller opens them once its work is stored).
bool CopyPlanMenuDays(bool& openEaterTypes);

// Lets the user choose another plan-menu of the same grouping in the chooser ("Выбор плана-меню") and
// appends a copy of each of its plan days, with their dishes, to menu type `savedTypeMenuId`; the
// chosen menu type goes to `documentTypeMenuId`. False when the choice was cancelled, nothing was
// chosen or the chosen plan-menu has no plan day (the user is told the last two); otherwise true, with
// the answer to the offer to open the eater types in `openEaterTypes`.
bool AddDaysFromChosenPlanMenu(bool& openEaterTypes);

// Acts only when menu type `menuTypeId` has no plan day yet: a positive `count` adds the days
// "День 1" to "День <count>"; a count of 0 first asks for the number of days, naming the menu type.
void CreatePlanDays(long long menuTypeId, int count);

// True when dish `dishId` may be added to plan day `dayId`: it is not there yet (at meal `mealId` when
// the menu is formed by meals, `typeMenuStatus` 2), or the only such row is the edited one
// (`currentRecordId`, not a copy). Otherwise says so, naming dish, meal and day, and returns false.
bool CheckDishNotInDay(long long dayId, long long dishId, long long mealId);
