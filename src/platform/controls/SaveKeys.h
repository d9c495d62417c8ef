#pragma once
#include <functional>

class QAbstractButton;
class QAction;
class QDialog;
class QWidget;

// Ctrl+Enter (the main keyboard's Enter or the keypad's) runs `save` wherever the focus stands in
// `window`: in a field, a list, a grid, on a button. The keys are taken before the control with the focus
// sees them, so no control uses them for itself; a window the window opens has its own.
void InstallSaveKeys(QWidget* window, std::function<void()> save);

// Ctrl+P runs a document window's print action (its toolbar's «Печать») wherever the focus stands in the
// window, while the action is enabled and shown; its tooltip names the key.
void GivePrintKey(QAction* print);

// Gives a dialog the keys of its OK. Enter that no control takes for itself (a field of one line, a
// choice, a check box, a list) and Ctrl+Enter wherever the focus stands (a text of several lines takes
// Enter as a new line) press `ok` as a click on it does: the focus goes to `ok` first, so the field left
// gets the checks of leaving it, and a field that refuses what it holds and keeps (or takes back) the
// focus stops the press. Enter on another button of the dialog presses that button. Keys the dialog's
// own controls answer first (Enter moving to the next field) stay theirs.
void GiveDialogKeys(QDialog* dialog, QAbstractButton* ok);

// Presses `button` as a mouse click does: the focus first, then the click, unless the control left
// refused to let the focus go. Nothing happens to a hidden or disabled button.
void PressLikeAClick(QAbstractButton* button);
