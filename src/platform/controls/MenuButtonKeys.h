#pragma once

class QToolBar;
class QToolButton;

// The keyboard's way to the menu behind a button's arrow (the forms of «Печать», the analyses), for
// every such button of the program: on the focused button Down, Alt+Down, F4 and the menu key (or
// Shift+F10) open its menu; Enter and Space still run the button's own command. A toolbar made
// reachable takes the focus by Tab on each of its buttons, also on those it shows later or in a further
// row of its own; a click leaves the focus where it was.
class MenuButtonKeys {
public:
    // Gives the whole program the keys above; once is enough, more calls do nothing.
    static void install();
    // Makes the buttons of `toolbar` reachable by Tab (and installs the keys).
    static void reach(QToolBar* toolbar);
    // Whether `toolbar` was made reachable (a further row of a toolbar takes it over from the first).
    static bool reached(const QToolBar* toolbar);
    // Opens the arrow menu of `button`; false when it has none or is disabled.
    static bool openMenu(QToolButton* button);
};
