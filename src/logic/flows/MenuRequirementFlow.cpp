/*
 * Two routes lead from a day menu to its menu-requirement, handing the day menu over through the
 * shared application state rather than as an argument. One asks the user and delegates to the
 * journal's open operation; the other takes the selected row, checks it and opens the window
 * itself. Both set the current day menu and a zero current record before opening.
 */
#include "logic/flows/MenuRequirementFlow.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/ListCatalogue.h"
#include "data/common/WindowCodes.h"
#include "logic/lists/ListWindow.h"
#include "logic/lists/editing/ListEditing.h"
#include "platform/core/Messages.h"
#include "platform/db/JetValue.h"
#include "logic/flows/FlowHooks.h"

void NewMenuRequirementFromChosenDayMenu(ListWindow& window)
{
    AppState& s = appState();
    s.currentRecordId = 0;
    s.selectedId = -1;
    const ChoiceItems items = ChoiceItemsOf(FillListSql(ListDayMenus, ListSqlQuery), FillListSql(ListDayMenus, ListSqlShownField),
                                            FillListSql(ListDayMenus, ListSqlKeyField));
    if (items.isEmpty()) {
        Messages::warning(QStringLiteral("Нет документов меню на день. Создание меню-требования невозможно."));
        return;
    }
    const std::optional<long long> chosen = ChooseFromFlowList(Messages::appTitle(), QStringLiteral("Выберите меню на день:"), items);
    if (!chosen)
        return;
    if (*chosen == -1) {
        Messages::warning(QStringLiteral("Не было выбрано меню на день. Создание меню-требования невозможно."));
        return;
    }
    // Set only after a real choice, so cancelling leaves the previous day menu in place.
    s.currentDayMenuId = *chosen;
    // For the menu-requirement journal the open operation offers the write-off and opens the window.
    OpenSelectedRecord(window, ListWindow::Which::Master);
}

void MenuRequirementFromSelectedDayMenu(ListWindow& window)
{
    AppState& s = appState();
    const long long dayMenuId = window.selectedId(ListWindow::Which::Master);
    // Runs before the eaters check, so it happens even when that check then ends the flow.
    OfferExpiredStockWriteOff(KindDayMenus, MenuRequirementDay(dayMenuId));
    const std::optional<double> eaters = db::JetValue::toNumber(
        DbLookupValue(QStringLiteral("select sum(quantity) as q from day_menu_point as d,quantity_eating as q where q.id_day_menu_point=d.id "
                                     "and d.id_day_menu=?;"),
                      QStringLiteral("q"), {dayMenuId}));
    // SQL's sum over no matching rows is null, not 0, so a missing number is tested along with a
    // zero total.
    if (!eaters || *eaters == 0) {
        Messages::warning(QStringLiteral("Сначала введите количество питающихся."));
        return;
    }
    // The day menu's "expense done" flag is left to the menu-requirement's save, which keeps it right.
    s.currentDayMenuId = dayMenuId;
    s.currentRecordId = 0;
    // On false the journal is not reloaded, though the current day menu and record set above stay
    // changed.
    if (!OpenDayMenuRequirement())
        return;
    s.windowCode = KindDayMenus;
    window.ref();
}
