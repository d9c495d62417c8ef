#pragma once
#include <QString>

// The members that the main window and the window router call on a child window by name. Each one
// is optional: the defaults return false, meaning "no such member", and the caller leaves the window
// alone. Windows implement it beside their widget class (class ListWindowWidget : public QWidget, public
// ChildWindowCommands).
class ChildWindowCommands {
public:
    virtual ~ChildWindowCommands() = default;
    virtual bool ref() { return false; }
    virtual bool printWindow() { return false; }
    virtual bool runToolbarCommand(const QString& buttonKey) { return false; }
    // Whether the toolbar button `buttonKey` does its work now (shown and enabled), so that a menu item
    // pressing it is offered exactly when the button is; true when the window does not tell.
    virtual bool offersToolbarCommand(const QString& buttonKey) const { return true; }
    virtual bool refreshOnActivation() { return false; }
    // The main window's "Действия" menu this window's commands fill ("mnuDeySpr" or "keyAct"), empty
    // when it fills none.
    virtual QString actionsMenuName() const { return QString(); }
    // A record of this window's list was saved elsewhere (a document in its editor): the window reloads
    // and shows it, widening a journal's period to the record's date when it lies outside.
    virtual bool showSavedRecord(long long recordId) { return false; }
};
