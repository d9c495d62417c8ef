#pragma once
#include <QString>

// The object names under which earlier versions knew the controls of a window, where something still
// finds a control by that name: a test or a tool looking it up with findChild(), a settings key made
// from it, a stored file naming it. In code a control is named for what it holds or does
// (`wholeDayCheck`, `printButton`); the name it is found by stays what it was, and is kept here, once,
// in a row next to the window class and the member it belongs to. A control takes its object name from
// this table, so renaming a member never changes what is found or stored.
//
// The rows live in one file per group of window areas (StoredControlNames*.inc), read into one table.
namespace StoredControlNames {

struct Entry {
    const char* windowClass;  // the class holding the control, as QMetaObject::className() names it
    const char* control;      // the member (or the local) that holds the control in the code
    const char* storedName;   // the object name it is found by
};

// Every control with a stored name, one row each.
const Entry* begin();
const Entry* end();

// The stored object name of `control` in `windowClass`. A control without a row keeps its member's
// name (a new control has no earlier name to keep). A window calls it with its own
// staticMetaObject.className().
QString of(const char* windowClass, const char* control);

}  // namespace StoredControlNames
