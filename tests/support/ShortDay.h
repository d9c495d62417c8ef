#pragma once
// The sample day fed to many eaters of each type it counts and issued anew into its expense, as its
// approval does: the store then holds only part of what the day needs. Returns the issue's result.
#include "data/common/AppState.h"
#include "logic/stock/menureq/MenuRequirementWork.h"
#include "platform/db/Database.h"

#include <QString>

// The day issued anew into its expense from its saved menu-requirement `saved`, as its approval does.
inline MenuRequirementWork::IssueResult IssueTheDayAnew(db::Database& database, long long dayMenu, long long saved)
{
    appState().currentDayMenuId = dayMenu;
    MenuRequirementWork work(database);
    const long long workId = work.compute(dayMenu, true);
    MenuRequirementWork::IssueOptions silent;
    silent.silent = true;
    const MenuRequirementWork::IssueResult issued = work.issue(workId, dayMenu, saved, silent);
    work.clear(workId);
    return issued;
}

inline MenuRequirementWork::IssueResult IssueTheDayToMoreEaters(db::Database& database, long long dayMenu, long long saved,
                                                                 int eatersPerType)
{
    database.execute(QStringLiteral("update quantity_eating set quantity=%1 where quantity>0 and id_day_menu_point in "
                                    "(select id from day_menu_point where id_day_menu=%2)").arg(eatersPerType).arg(dayMenu));
    return IssueTheDayAnew(database, dayMenu, saved);
}
