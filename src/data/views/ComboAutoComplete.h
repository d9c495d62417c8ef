#pragma once

class ComboBoxControl;

// The completion routines of every typed combo box. All of them do nothing while the program-wide
// switch appState().comboAutoComplete is off (start-up sets it and nothing turns it off).

// Completes the typed text with the first item that begins with it (letter case ignored) and leaves
// the completed part selected. For the box's text-change event.
void ComboAutoComplete(ComboBoxControl& cbo);
// Selects the item whose text equals the typed text (letter case counts); with none the text is
// emptied unless `keyCode` is 8 (Backspace). For the box's lost-focus event (key code 0).
void ComboSelectTypedItem(ComboBoxControl& cbo, int keyCode);
// Widens the selection one character to the left, so that Backspace removes the completed part with
// the last typed character. For Backspace without Shift in the key-down event.
void ComboAutoCompleteBackspace(ComboBoxControl& cbo);

// Attaches the three routines above to the box's events: text typed, Backspace, focus lost. The box
// becomes a typed box.
void AttachComboAutoComplete(ComboBoxControl& cbo);
