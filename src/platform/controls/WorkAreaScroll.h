#pragma once

class QMdiArea;
class QWidget;

// A work area smaller than its child windows (a small screen, the user's enlarged scale) scrolls to the
// control that has the keyboard: Tab, the arrows and the keys that choose a control bring it into view,
// and in a list or a table the current row or cell too, as the user moves through it.
namespace WorkAreaScroll {

// From now on the work area follows the keyboard in its child windows.
void followKeyboard(QMdiArea* area);

// Scrolls the work area so that `control` of one of its child windows is in view: the current cell of a
// list or table, else the control whole where the area holds it, else its top left part.
void bringIntoView(QMdiArea* area, QWidget* control);

}  // namespace WorkAreaScroll
