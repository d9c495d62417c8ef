#pragma once
#include <QString>
#include <vector>

// The list window's toolbar as data: the 43 buttons in their fixed order (some commands address them
// by position), which of them each window code shows, the per-code tooltips and the items of the print
// drop-down.

struct ListToolButton {
    enum Kind { Button, Separator, Placeholder, DropDown };
    const char16_t* key;
    Kind kind;
    int picture;              // number in the window's picture list; 0: none
    const char16_t* tooltip;  // at creation
};

// The buttons in toolbar order (position = index + 1).
const std::vector<ListToolButton>& ListToolButtons();

// Whether button `key` is shown for window code `code` once the window has loaded.
bool IsListButtonShown(const QString& key, int code);
// Whether the print drop-down "PrintV" is enabled for the code.
bool IsPrintDropDownEnabled(int code);
// The tooltip of the button for the code (its own tooltip unless the code gives another).
QString ListButtonTooltip(const QString& key, int code);

struct PrintMenuItem {
    const char16_t* key;      // empty for the separator line
    const char16_t* text;
};
// The eight items of "PrintV" in order, and whether the code shows item `index` (0-based).
const std::vector<PrintMenuItem>& PrintDropDownItems();
bool IsPrintItemShown(int index, int code);

// The window codes for which the router makes a list window.
bool IsListWindowCode(int code);
