#pragma once

class QWidget;

// The one choice of the window a dialog or a message box belongs to. A dialog opened on the stack dies
// with its parent, so the parent must be a window that stays while the dialog is open: the modal window
// in front, else the active window, else the main window — never a window that closes on its own (the
// start's splash window, which closes after its seconds whatever is open over it, a popup or a tip).
namespace DialogParent {

// The window a dialog opened now belongs to; nullptr when there is none (the dialog is then a window of
// its own).
QWidget* current();

// The window the dialogs belong to when no other window of the program is in front (the main window
// once it exists; nullptr removes it). Setting it also makes every dialog and message box give the
// keyboard back when it closes (see keepKeyboardAcrossDialogs).
void setMainWindow(QWidget* window);
QWidget* mainWindow();

// From now on, when a modal dialog or message box closes, the window that had the keyboard before it
// opened is made active again with the focus on the widget that had it, as long as nothing else modal
// stands in front: the window manager alone may give the keyboard to a window the dialog was not
// opened from (its parent blocked by another dialog, or none at all). Once for the application.
void keepKeyboardAcrossDialogs();

// Shows `window`, a window of its own that hid while its work went on, again and gives it the keyboard,
// also when a message box of that work has just closed: the keyboard goes back to it, not to the window
// that had it while the message was up.
void showAgainWithKeyboard(QWidget* window);

// True for a window that closes by itself and is no parent for a dialog.
bool closesOnItsOwn(const QWidget* window);

}  // namespace DialogParent
