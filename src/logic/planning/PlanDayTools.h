#pragma once

// The plan days of a menu type form a cycle in the order they were created (ascending days.id): the
// first day follows the last. These routines find the neighbours of a day in that cycle, tell whether
// a dish stands again near a day and step forward over the days.

// The two plan days before and after the day last given to GetAdjacentPlanDays; 0 means no day.
struct PlanDayNeighbours {
    long long beforeA = 0;
    long long beforeB = 0;
    long long afterA = 0;
    long long afterB = 0;
};

// The one set of neighbours, written only by GetAdjacentPlanDays and read only by FindDishDays.
PlanDayNeighbours& planDayNeighbours();

// Sets the neighbours of `dayId` within the days of `typeMenuId`, counted around the cycle. A day id of
// 0 or less takes the first two days as the days before and the last two as the days after.
void GetAdjacentPlanDays(long long typeMenuId, long long dayId);

// True when dish `dishId` of the plan-menu `currentTypeMenuId` stands on one of the neighbours set by
// GetAdjacentPlanDays, or on `dayId` itself (twice when `sameDayTwice`). With `includeEditedLine` false
// the line `planMenuCellId` being edited is left out of the counts.
bool FindDishDays(long long dishId, long long dayId, bool includeEditedLine, bool sameDayTwice);

// (The refusal of a dish a day already holds, CheckDishNotInDay, is in menus/PlanMenuDays.h.)

// The plan day `offset` days after `startDayId` among the days of `typeMenuId`, without wrapping
// around; 0 when the start is no day of the menu type, the offset is negative or too few days follow.
long long PlanDayIdAfter(long long startDayId, long long offset, long long typeMenuId);
