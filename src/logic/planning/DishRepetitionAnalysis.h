#pragma once
#include "logic/planning/AnalysisRows.h"

// Dishes of a plan-menu that stand again within three plan days, counted around the cycle of days.

// One row per dish of the plan-menu `typeMenuId`, by name: card number (with "/" and the recipe number
// when there is one), name and id; a repeated dish is marked red and bold.
AnalysisRows DishRepeatRows(long long typeMenuId);
// One row per placement of dish `dishId` in the plan-menu, in plan-day order: the day's name, marked
// when the dish is repeated around that day.
AnalysisRows DishDayRows(long long typeMenuId, long long dishId);
