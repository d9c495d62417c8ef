#pragma once
#include <QHash>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QMenuBar;

// Builds the main window's menu bar from the menu tree: one action per item (named after the item's
// control), its caption, shortcut and initial state. Menus and sub-menus become QMenus whose own action
// carries the menu's name, so every item, menu or separator is found by its control name.
class MenuBuilder {
public:
    struct Result {
        QHash<QString, QAction*> actions;   // every item, separator and menu by control name
        QHash<QString, QMenu*> menus;       // top-level menus and sub-menus by control name
    };
    // `onTriggered` receives the control name of a chosen item that has a command.
    static Result build(QMenuBar* bar, const std::function<void(const QString&)>& onTriggered);
};
