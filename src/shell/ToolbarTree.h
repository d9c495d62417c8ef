#pragma once
#include "shell/ToolbarDef.h"

#include <QString>
#include <vector>

// The two toolbars of the main window as data: the main toolbar `tbToolBar` and the operations bar
// `Toolbar11`, their buttons in order from the left and the menus of their drop-down buttons.
class ToolbarTree {
public:
    static const std::vector<ToolButtonDef>& mainButtons();
    static const std::vector<ToolMenuItemDef>& mainMenuItems();
    static const std::vector<ToolButtonDef>& operationButtons();
    static const std::vector<ToolMenuItemDef>& operationMenuItems();
};
