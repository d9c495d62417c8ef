#include "menus/PlanMenuWindowRegistration.h"

#include "data/common/WindowRouter.h"
#include "menus/PlanMenuWindow.h"

void RegisterPlanMenuWindow()
{
    WindowRouter::registerFactory(WindowClass::PlanMenuWindow, [](QWidget* parent) { return new PlanMenuWindow(parent); });
}
