#pragma once
#include <functional>

class QWidget;

#include "dialogs/RecordDialogEntry.h"

// Fills the record dialog's entry (ShowRecordDialog, UnloadRecordDialog) with this library's dialog.
// The program's wiring calls it; linking this file in calls it too.
void RegisterRecordDialog();

// The dialog instance loaded now (the search dialog kept hidden, or a modal one while it runs); nullptr
// when none.
class RecordDialogWidget;
RecordDialogWidget* LoadedRecordDialog();

class RecordDialog;

// What the start wires for the dialog: "Заполнить" of a dish fills it (the button is disabled while
// nothing is wired). "Помощь" opens the manual through ManualHelp.
struct RecordDialogHooks {
    std::function<void(RecordDialog&)> fillDish;
};
RecordDialogHooks& recordDialogHooks();
