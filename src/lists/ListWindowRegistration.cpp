#include "lists/ListWindowRegistration.h"

#include "data/common/WindowRouter.h"
#include "lists/ListWindowWidget.h"

void RegisterListWindow()
{
    WindowRouter::registerFactory(WindowClass::ListWindow, [](QWidget* parent) -> QWidget* { return new ListWindowWidget(parent); });
}
