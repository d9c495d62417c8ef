#pragma once
#include "shell/MenuItemDef.h"

#include <QString>
#include <vector>

// The main window's menu tree as data: every item with its name, caption, shortcut, initial state and
// command kind. The builder of the menu bar and the command table of the main window read it.
class MenuTree {
public:
    static const std::vector<MenuItemDef>& items();
    // The item of that control name, or nullptr.
    static const MenuItemDef* find(const QString& name);
};
