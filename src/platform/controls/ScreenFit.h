#pragma once

class QWidget;

// The one rule by which a window of its own (a dialog, an editor, a file dialog, a chooser) stands on a
// screen too small for it, as on a laptop whose user enlarges everything: when, as it is shown, the
// window with its frame needs more than the screen's free area, it opens within that area, its form in
// a scroll area the user scrolls to reach every field, and the buttons that end it (its button box, the
// buttons it names, else its lowest row: OK, Отмена, …) under the scroll area, always in view. A window that fits is left exactly as it is.
namespace ScreenFit {

// From now on every window of its own that is shown goes through `fitToScreen` (with `on` false, no
// longer: the pictures of the windows for the manual show each at its own size, whatever the screen).
void fitEveryWindow(bool on = true);

// Fits `window` (about to be shown or just shown) within its screen's free area; true when it did not
// fit and was changed, false when it fits (or is not a window this rule changes: a message box, which
// scrolls its own text, the main window, a popup).
bool fitToScreen(QWidget* window);

// Names the buttons that end a dialog (a frame holding them, or one button) where they are not its
// lowest row: a dialog fitted to the screen keeps them in view under its form.
void keepInView(QWidget* buttons);

// True when `window` stands fitted: its form in a scroll area for want of room on the screen.
bool wasFitted(const QWidget* window);

}  // namespace ScreenFit
