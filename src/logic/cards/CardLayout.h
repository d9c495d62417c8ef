#pragma once
#include "nutrition/ListTableModel.h"
#include <QRect>
#include <QVector>

// Where the card and product editors put their panels, lists and buttons, in twips, as pure functions
// of what the panel builders left: the windows only apply them.

// Layout constants of the composition panels.
namespace composition_layout {
inline constexpr int ValueLeft = 1500;
inline constexpr int WidthUnit = 1200;
inline constexpr int RowPitch = 360;
inline constexpr int PageButtonSize = 375;
inline constexpr int CardRowsPerPage = 13;
inline constexpr int ProductRowsPerPage = 12;
}

// The place of entry `i` of a composition panel holding `rowsPerPage` entries a page.
struct CompositionPlace {
    int page = 0;
    QRect box;     // value box
    QRect label;   // its caption
};
CompositionPlace PlaceCompositionEntry(int i, int rowsPerPage);
// The page buttons "<" and ">" of a panel that holds more than one page, under its last row.
QRect PageBackButton(int rowsPerPage);
QRect PageForwardButton(int rowsPerPage);
// The largest row index of a page: rowsPerPage − 1 once a page is full, else the row of the last entry.
int CompositionRowsOnPage(int entryCount, int rowsPerPage);
// The page shown after a page button: back (`forward` false) never below 0, forward only onto a page
// that holds an entry.
int TurnCompositionPage(int page, bool forward, int entryCount, int rowsPerPage);
// The first and last entry of page `page` (last < first for none).
std::pair<int, int> CompositionPageRange(int page, int entryCount, int rowsPerPage);

// The tech card editor.
struct CardEditorLayout {
    QRect generalFrame;       // general fields
    QRect compositionFrame;   // chemical composition
    QRect lossFrame;          // heat losses
    int baseWeightLeft = 0;   // left of the row with "Химический состав на:"
    QRect ingredientList;
    QRect outputList;
    int windowWidth = 0;
    int windowHeight = 0;
};
// `toolbarHeight` and the general panel's frame as the field panel computed it; the lists are 2415 high.
CardEditorLayout ComputeCardEditorLayout(int toolbarHeight, int generalWidth, int generalHeight);

// The product editor.
struct ProductEditorLayout {
    QRect generalFrame;
    QRect compositionFrame;
    int windowWidth = 0;
    int windowHeight = 0;
    int buttonTop = 0;
    int okLeft = 0, cancelLeft = 0, helpLeft = 0;
};
// `generalRowsUsed` is the last row of the general panel; `paged` when the composition needs pages;
// the buttons' widths place them right-aligned under the composition frame.
ProductEditorLayout ComputeProductEditorLayout(int generalWidth, int generalRowsUsed, bool paged,
                                               int compositionRowsOnPage, int okWidth, int cancelWidth,
                                               int helpWidth);

// (Column widths of a list from shares and minimums: ListColumnWidths of nutrition/ListTableModel.h.)

// The window's top-left corner that centres a window on a screen.
QPoint CentredOrigin(int screenWidth, int screenHeight, int windowWidth, int windowHeight);
