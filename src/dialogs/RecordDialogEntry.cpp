#include "dialogs/RecordDialogEntry.h"

#include "data/common/AppState.h"

RecordDialogEntry& recordDialogEntry()
{
    static RecordDialogEntry entry;
    return entry;
}

bool ShowRecordDialog(QWidget* parent)
{
    const RecordDialogEntry& entry = recordDialogEntry();
    return entry.show ? entry.show(parent) : false;
}

void UnloadRecordDialog()
{
    const RecordDialogEntry& entry = recordDialogEntry();
    if (entry.unload)
        entry.unload();
}

bool ShowPrintOptions(int code, int presetBox, QWidget* parent)
{
    AppState& s = appState();
    s.windowCode = code;
    s.currentRecordId = 1;
    s.copyRecord = false;
    s.printOptionPreset = presetBox;
    return ShowRecordDialog(parent);
}
