#pragma once
#include "logic/records/saving/SaveRefusal.h"

#include <QString>

// The saving rules of menu types and their plan days: the number of days a new plan-menu needs, the
// conversion of a plan-menu whose grouping changed, filling or copying a new plan-menu, and plan-day
// names unique within their menu type.

// A new or copied menu type needs its number of plan days: refused when the text of the field
// "Количество дней" (index `fieldIndex`) is no number or 0.
SaveCheck checkPlanDayCount(const QString& dayCountText, int fieldIndex);

// Converts the plan-menu rows of menu type `menuTypeId` after its grouping changed from `oldStatus`:
// from dish categories (1) every dish goes to the first meal; from meals (2) every dish goes to its
// own dish category. Tells the user before and reports the end in the status bar; nothing happens when
// the menu type has no plan-menu row.
void convertPlanMenu(long long menuTypeId, int oldStatus);

// After a menu type `menuTypeId` was stored: a copy offers to take the plan-menu of its source, a new
// one added from the list offers to fill it from another plan-menu, and otherwise (or when the offer
// is declined or finds nothing) its plan days are created from `dayCount` (0: the user is asked).
// Returns true when the user asked to open the eater types afterwards.
bool fillSavedMenuType(long long menuTypeId, bool isCopy, bool addedFromList, int dayCount);

// A plan day's name is unique within its menu type, whatever its letter case: refused (focus on the
// name, field 1) when another day (not `excludedId`; 0 for a new day or a copy) of menu type
// `menuTypeId` has the name. `menuTypeText` is the menu type as the list shows it.
SaveCheck checkPlanDayName(long long menuTypeId, const QString& menuTypeText, const QString& dayName,
                           long long excludedId);
