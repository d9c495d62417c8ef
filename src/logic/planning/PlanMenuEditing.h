#pragma once

// The changes the plan-menu grid and the day copy make to plan_menu lines: appending a dish, pasting
// the dishes of a meal or of a whole plan day into another place, moving a dish (or exchanging it with
// the dish it is dropped on) and copying a plan day into a day of another plan-menu. Each runs in one
// transaction and lets a database error (db::DbError) through after rolling back, so nothing is left
// half written.

// Appends a line for dish `cardId` at meal `mealId` of plan day `dayId` and returns its id.
long long InsertPlanMenuRow(long long dayId, long long mealId, long long cardId);

// Appends to meal `targetMeal` of day `targetDay` a line for every dish of meal `sourceMeal` of day
// `sourceDay`, in the order of their ids; returns the first line of the target meal (0 when it has none).
long long PasteMealLines(long long sourceDay, long long sourceMeal, long long targetDay, long long targetMeal);

// Appends to day `targetDay` a line for every dish of day `sourceDay`, each in its own meal; with
// `replace` the target day's own lines go first (a day pasted onto itself keeps them). Returns the
// first line of the target day (0 when it has none).
long long PasteDayLines(long long sourceDay, long long targetDay, bool replace = false);

// Where a dragged or cut dish goes: the target cell's dish line (0 for none), meal and plan day.
struct PlanMenuMoveTarget {
    long long lineId = 0;
    long long cardId = 0;
    long long mealId = 0;
    long long dayId = 0;
};

// Moves line `movedLineId` (dish `movedCardId`) to the target. Dropped on a dish line of a smaller id,
// the two lines exchange their contents so that the moved dish takes that place; otherwise the line
// takes the target day and, when the target has one, its meal. Returns the line that now holds the moved
// dish; 0 when the moved line no longer exists (nothing changes then).
long long MovePlanMenuDish(long long movedLineId, long long movedCardId, const PlanMenuMoveTarget& target);

// Appends to plan day `targetDay` a copy of every line of plan day `sourceDay` (dish and dish category;
// the meal too when `byMeals`) and returns how many were copied.
int CopyPlanDayLines(long long sourceDay, long long targetDay, bool byMeals);
