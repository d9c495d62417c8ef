/*
 * Handles a click on one of four paired check boxes: the list of the clicked page is rebuilt
 * first, then the value goes to the twin box. The flag m_mirroring, set by mirror() and tested by
 * clicked(), keeps the change of the twin from starting a second rebuild.
 */
#include "nutrition/PlanMenuSwitches.h"

#include "data/common/DbAccess.h"
#include "data/common/WindowCodes.h"
#include "platform/core/StatusReporter.h"

PlanMenuSwitch SwitchTwin(PlanMenuSwitch box)
{
    switch (box) {
    case PlanMenuSwitch::ListCost: return PlanMenuSwitch::GridCost;
    case PlanMenuSwitch::ListVitamins: return PlanMenuSwitch::GridVitamins;
    case PlanMenuSwitch::GridCost: return PlanMenuSwitch::ListCost;
    case PlanMenuSwitch::GridVitamins: return PlanMenuSwitch::ListVitamins;
    }
    return box;
}

void PlanMenuSwitches::mirror(PlanMenuSwitch box, bool value)
{
    m_mirroring = true;
    if (m_window.setBox)
        m_window.setBox(SwitchTwin(box), value);
    m_mirroring = false;
}

void PlanMenuSwitches::clicked(PlanMenuSwitch box, bool value)
{
    if (m_mirroring)
        return;
    const long long menuType = m_window.chosenMenuTypeId ? m_window.chosenMenuTypeId() : 0;
    if (box == PlanMenuSwitch::ListCost || box == PlanMenuSwitch::ListVitamins) {
        // In another window the click ends here, so the twin box keeps its old value too.
        if (!m_window.ownWindowCode || m_window.ownWindowCode() != KindPlanMenu)
            return;
        const bool eatersOnAllowance =
            menuType != 0 && DbRecordCount(QStringLiteral("select * from type_eating where id_type_menu=? and not status=0 order by shname;"),
                                          {menuType}) > 0;
        // With no eater type of non-zero status the totals are left as they are, but the twin box
        // still gets the value.
        if (eatersOnAllowance) {
            StatusReporter::current().setStatusText(box == PlanMenuSwitch::ListCost ? QStringLiteral("Идет подсчет стоимости...")
                                                                                    : QStringLiteral("Идет подсчет витаминов..."));
            if (m_window.fillTotals)
                m_window.fillTotals();
        }
        mirror(box, value);
        return;
    }
    const long long eaterType = m_window.chosenEaterTypeId ? m_window.chosenEaterTypeId() : 0;
    // Both choices are needed for the indicators; without them the twin box is not changed either.
    if (menuType == 0 || eaterType == 0)
        return;
    if (m_window.showIndicators)
        m_window.showIndicators(menuType, eaterType);
    mirror(box, value);
}
