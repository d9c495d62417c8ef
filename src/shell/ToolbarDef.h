#pragma once
#include <QStyle>

// One position of a main-window toolbar. Buttons show an icon and a tool tip and are found by their key.
// A drop-down button's arrow opens the menu of its items; its body runs `command` when it has one.
struct ToolButtonDef {
    enum Kind { Button, Separator, DropDown };
    const char16_t* key;
    const char16_t* toolTip;
    Kind kind;
    const char* iconName;                 // freedesktop icon name, looked up in the desktop's icon theme
    QStyle::StandardPixmap fallbackIcon;  // Qt's own icon when the theme has none
    const char16_t* command;              // the main-window command the button runs ("" for none)
};

// One item of a drop-down button's menu.
struct ToolMenuItemDef {
    const char16_t* buttonKey;
    const char16_t* text;                 // "-" makes a separator line
    const char16_t* key;
    const char16_t* command;              // the main-window command the item runs ("" for none)
};
