#pragma once

// Puts the menu-requirement routines behind the hooks the store document editor calls: computing and
// loading a work copy for the current day menu, the write-off of expired stock, the batch
// recalculation after a change and the dish costs of the day menu's cost column. Called once at start.
void RegisterMenuRequirementRoutines();

// The menu-requirement work copy last computed or loaded through these hooks (0 for none).
long long& currentMenuReqId();
// The work copy last computed anew from its day menu through these hooks: unsaved, also where it stands
// for the day's saved menu-requirement (0 for none).
long long& computedMenuReqId();

// Day menu `dayMenuId` has a saved menu-requirement (a day keeps one): asks whether to recount it from the
// day menu as it now stands («Да», true) or to open it as stored («Нет», false), naming it. A recount that
// would lose products replaced by hand in it asks again once it is computed.
bool RecountOfDayMenuRequirementChosen(long long dayMenuId);
