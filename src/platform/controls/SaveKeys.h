#pragma once
#include <functional>

class QAction;
class QWidget;

// Ctrl+Enter (the main keyboard's Enter or the keypad's) runs `save` wherever the focus stands in
// `window`: in a field, a list, a grid, on a button. The keys are taken before the control with the focus
// sees them, so no control uses them for itself; a window the window opens has its own.
void InstallSaveKeys(QWidget* window, std::function<void()> save);

// Ctrl+P runs a document window's print action (its toolbar's «Печать») wherever the focus stands in the
// window, while the action is enabled and shown; its tooltip names the key.
void GivePrintKey(QAction* print);
