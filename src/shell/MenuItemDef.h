#pragma once

// What choosing a menu item does.
enum class MenuCommand {
    Menu,           // a top-level menu or a sub-menu: opens its items
    Separator,      // a separator line
    WindowCode,     // sets the window code and calls the window router
    Command,        // a command member of the main window
    NoCommand,      // an item with no command of its own: shown disabled
};

// One item of the main menu tree: its place (the level below the menu bar; an item's sub-items follow it
// one level deeper), its control name, its caption ("&" marks the access key, "-" a separator), its
// shortcut key in Qt's portable text form, its state at creation and its command.
struct MenuItemDef {
    enum Flag { Hidden = 1, Disabled = 2, Checked = 4, WindowList = 8 };
    int level;
    const char16_t* name;
    const char16_t* caption;
    const char16_t* shortcut;
    int flags;
    MenuCommand command;
    int windowCode;   // the code a WindowCode item opens (also the list a Command item opens at its end), else -1
};
