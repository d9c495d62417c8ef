#include "lists/ListWindowRegistration.h"

#include "data/common/WindowRouter.h"
#include "lists/frmSprav.h"

void RegisterListWindow()
{
    WindowRouter::registerFactory(WindowClass::ListWindow, [](QWidget* parent) -> QWidget* { return new frmSprav(parent); });
}
