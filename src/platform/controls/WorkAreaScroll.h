#pragma once

class QAbstractItemView;
class QMdiArea;
class QWidget;

// A work area smaller than its child windows (a small screen, the user's enlarged scale) scrolls to the
// control that has the keyboard: Tab, the arrows and the keys that choose a control bring it into view,
// and in a list or a table the current row or cell too, as the user moves through it.
namespace WorkAreaScroll {

// From now on the work area follows the keyboard in its child windows.
void followKeyboard(QMdiArea* area);

// `companion` (a table's totals standing under its rows) is brought into view together with `view`'s
// current cell, as far as the room allows (the current cell first).
void keepInViewWith(QAbstractItemView* view, QWidget* companion);

// From now on a form that scrolls inside its window (a dialog fitted to a small screen, a panel of a
// window) follows the keyboard: a control that takes it by Tab, by its label's Alt key or by any other key
// is scrolled into view, a list's or a table's current cell with it, also in a scroll area inside
// another. Done once for the whole program; more calls do nothing.
void followKeyboardInForms();

// Scrolls every scroll area that holds `control` so that it stands in view: the current cell of a list or
// table, else the control whole where the area holds it, else its top left part.
void bringIntoViewInForms(QWidget* control);

// Scrolls the work area so that `control` of one of its child windows is in view: the current cell of a
// list or table, else the control whole where the area holds it, else its top left part.
void bringIntoView(QMdiArea* area, QWidget* control);

}  // namespace WorkAreaScroll
