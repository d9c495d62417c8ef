#pragma once
#include <functional>

class QWidget;

// Ctrl+Enter (the main keyboard's Enter or the keypad's) runs `save` wherever the focus stands in
// `window`: in a field, a list, a grid, on a button. The keys are taken before the control with the focus
// sees them, so no control uses them for itself; a window the window opens has its own.
void InstallSaveKeys(QWidget* window, std::function<void()> save);
