#pragma once
#include <QString>

// The members that the main window and the window router call on a child window by name. Each one
// is optional: the defaults return false, meaning "no such member", and the caller leaves the window
// alone. Windows implement it beside their widget class (class frmSprav : public QWidget, public
// ChildWindowCommands).
class ChildWindowCommands {
public:
    virtual ~ChildWindowCommands() = default;
    virtual bool ref() { return false; }
    virtual bool bPrint_Click() { return false; }
    virtual bool Toolbar1_ButtonClick(const QString& buttonKey) { return false; }
    virtual bool Form_Activate() { return false; }
};
