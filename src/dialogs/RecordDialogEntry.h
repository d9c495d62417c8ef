#pragma once
#include <functional>

class QWidget;

// Opening the record dialog from any window. The opener sets the program-wide opening values
// (windowCode, currentRecordId, copyRecord, parentRecordId, the presets and the line context) and calls
// ShowRecordDialog; the dialog reads them while it loads. The record dialog's own library fills the
// entry (RegisterRecordDialog) when the program starts; until then nothing opens.

// Shows the record dialog for the program-wide `windowCode`: modally, except the search dialog (code 40),
// which stays loaded, hidden after its search, and is shown again unchanged while it was built for the
// same list. Returns dialogResult: true when a record was saved. A record that is no longer there gets
// "Не найдена … запись" and nothing opens.
bool ShowRecordDialog(QWidget* parent = nullptr);

// The print options of tech cards: `code` 39 (full) or 58 (short), on the settings row, with the
// print-range box `presetBox` (1 to 3) ticked instead of the stored range, or 0 for the stored one.
// Returns dialogResult.
bool ShowPrintOptions(int code, int presetBox, QWidget* parent = nullptr);

// Unloads a record dialog still loaded (the hidden search dialog), as openers do before they open one.
void UnloadRecordDialog();

// What the record dialog's library gives the entry points above.
struct RecordDialogEntry {
    std::function<bool(QWidget* parent)> show;
    std::function<void()> unload;
};
RecordDialogEntry& recordDialogEntry();
