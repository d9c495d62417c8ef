#pragma once

class QMdiArea;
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

    static MainWindowHost* instance();
    static void install(MainWindowHost* host);   // nullptr removes it
};
