#pragma once
// What a user sees of one window on the screen, measured as the window paints it: texts that do not fit
// the room their control gives them (a caption the control clips or elides, a line cut by its frame), a
// toolbar that hides buttons behind its "››" extension, a window smaller than it must be, and where the
// keyboard focus rests. Each function returns the faults it finds, one line each, naming the control.
#include <QSize>
#include <QString>
#include <QStringList>

class QTreeWidget;
class QWidget;

namespace seen {

// Captions of labels, buttons, check boxes, radio buttons, group boxes, combo boxes and the sections of
// list and grid headers that do not fit where they are shown at the control's own font, and toolbars
// that do not show all their buttons.
QStringList unreadableTexts(QWidget* window);
// Lists, boxes and frames shown lower than they need to show themselves whole (a list squeezed to a
// few pixels, a frame whose controls overlap its edge).
QStringList squashedControls(QWidget* window);
// The cells of a list whose texts its columns cut (elided to "…" or clipped by the column's edge), each
// measured at its own font; the list scrolls sideways to every column, so the columns' room is their own
// width, not what the list shows of it.
QStringList cutCells(QTreeWidget* list);

// The toolbars' buttons and fields that stand behind a toolbar's "››" for want of room, or are not
// shown whole inside their toolbar.
QStringList hiddenToolButtons(QWidget* window);

// Waits, bounded, until the window manager has framed, placed and exposed the window.
void waitUntilShown(QWidget* window);

// A fault when the window is smaller than `minimum` or than its layout needs, or leaves the screen.
QStringList sizeFaults(QWidget* window, const QSize& minimum);

// A fault when the window, with the window manager's frame, is narrower than its title written in the
// title bar beside the frame's buttons (the window manager would cut the title).
QStringList titleFaults(QWidget* window);

// True when the widget takes typed input: an editable line, number, date, text or combo box.
bool isEditableField(const QWidget* widget);

// True when the window shows an enabled field that takes typed input (a record of reference data
// shipped with the program may leave none).
bool hasFieldToTypeIn(QWidget* window);

// The keyboard focus of the window: the control that has it, or "(none)".
QString focusHolder(QWidget* window);

}  // namespace seen
