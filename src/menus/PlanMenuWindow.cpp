#include "menus/PlanMenuWindow.h"

#include "data/common/WindowRouter.h"
#include "menus/frmPM.h"

void RegisterPlanMenuWindow()
{
    WindowRouter::registerFactory(WindowClass::PlanMenuWindow, [](QWidget* parent) { return new frmPM(parent); });
}
