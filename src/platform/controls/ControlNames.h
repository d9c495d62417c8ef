// The names a screen reader and the desktop's automation read for the controls of a window: each field by
// its own label (with its group or its column's heading where two fields would otherwise sound alike), a
// combo box by its label rather than its value, a button that shows only a picture by its tooltip's words.
// Every window and child window is named as it is shown; a name the window gave itself stays.
#pragma once

#include <QString>

class QWidget;

namespace ControlNames {

// Names the controls of `window` that have no name of their own.
void nameControls(QWidget* window);

// From now on every window, dialog and child window is named as it is shown; combo boxes answer by their
// name. Done once; the program's start calls it, as does the first combo box made.
void watch();

// Names `control` by its caption where no label beside it tells it (a form that knows its fields' captions);
// the window's naming may still tell it apart from a field of the same caption by its group or column.
void nameByCaption(QWidget* control, const QString& caption);

// A label's words as a name: without the mnemonic's '&', the trailing colon and the spaces around.
QString plainLabel(const QString& text);

}  // namespace ControlNames
