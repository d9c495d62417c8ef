#pragma once

class QAction;
class QMdiArea;
class QMenu;
class QString;
class QWidget;

// What the main window offers to the routines that open windows: its widget (parent of modal
// windows), its multiple-document area (home of the child windows) and the search menu items. The main
// window installs itself; without a host, child windows cannot be opened.
class MainWindowHost {
public:
    virtual ~MainWindowHost() = default;
    virtual QWidget* mainWidget() = 0;
    virtual QMdiArea* mdiArea() = 0;
    virtual void setSearchItemsEnabled(bool enabled) = 0;   // "Найти..." and "Найти далее..."
    // A menu item or a menu of the main window by its control name ("mnuPoisk", "mnuDeySpr", "keyAct"),
    // for the child windows that show or switch them; nullptr when there is none.
    virtual QAction* menuItem(const QString& controlName) { return nullptr; }
    virtual QMenu* menu(const QString& controlName) { return nullptr; }
    // A child window's "Действия" menu changed (it switched its view or is going away): the main window
    // sets its menus again by the window that is active now.
    virtual void actionsMenuChanged() {}

    // Puts the "Действия" menu `name` ("mnuDeySpr", "keyAct", "mnuDeyMT") on the menu bar. The bar always holds one
    // "Действия" in the same place, so that it does not shift as windows take turns: without a name the
    // list one stays there, disabled.
    void setActionsMenu(const QString& name);
    // The same on the installed host, if any.
    static void showActionsMenu(const QString& name);

    static MainWindowHost* instance();
    static void install(MainWindowHost* host);   // nullptr removes it
};
