#pragma once
#include <QRect>

// Where the menu-requirement window puts its controls when it is resized, in twips from the inner
// top-left corner of their container: the product list and the selectors in a column on the left,
// the grid filling the rest, the information panel under the grid, "Показать все блюда" at the
// bottom left, "Заменить" at the panel's right edge, and how much wider a wide window makes the
// grid's columns.

struct MenuReqControlPlaces {
    QRect list;        // List1
    QRect shortage;    // Cm2
    QRect store;       // CmdS
    QRect allDishes;   // Check1
    QRect grid;        // HF1
    QRect panel;       // Frame1
    QRect replace;     // Command2, inside the panel
    int valueLabelWidth = 0;   // the six name and count lines of the panel
};

// The places at the window's first showing.
MenuReqControlPlaces InitialMenuReqPlaces();

// What a resize needs besides the current places.
struct MenuReqResizeInput {
    int innerWidth = 12810;
    int innerHeight = 5070;
    int outerWidth = 12810;
    int toolbarHeight = 360;
    int needCaptionWidth = 2535;   // Label8
    bool storeAccounting = true;
    bool listVisible = false;
};

struct MenuReqResizeResult {
    MenuReqControlPlaces places;
    double extraColumnWidth = 0;
};

// The new places; a control whose computed width or height would be negative keeps its place.
MenuReqResizeResult ResizeMenuReqWindow(const MenuReqControlPlaces& current, const MenuReqResizeInput& input);

// The extra column width of a window `outerWidth` twips wide: 0 below 15000, else
// (outerWidth − 15000) \ 39 + 400.
double MenuReqExtraColumnWidth(int outerWidth);
