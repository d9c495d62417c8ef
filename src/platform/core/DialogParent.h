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
// once it exists; nullptr removes it).
void setMainWindow(QWidget* window);
QWidget* mainWindow();

// True for a window that closes by itself and is no parent for a dialog.
bool closesOnItsOwn(const QWidget* window);

}  // namespace DialogParent
