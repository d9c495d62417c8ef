#include "records/ShowRecordDialog.h"

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "records/frmSD1.h"

#include <QApplication>
#include <QPointer>

namespace {

QPointer<frmSD1>& loaded()
{
    static QPointer<frmSD1> dialog;
    return dialog;
}

}  // namespace

frmSD1* LoadedRecordDialog() { return loaded().data(); }

void UnloadRecordDialog()
{
    if (frmSD1* dialog = loaded().data()) {
        loaded().clear();
        dialog->hide();
        dialog->deleteLater();
    }
}

bool ShowRecordDialog(QWidget* parent)
{
    AppState& s = appState();
    // The dialog belongs to the window it was opened from.
    if (!parent)
        parent = QApplication::activeWindow();
    if (s.windowCode == KindSearch) {
        // The search dialog built for this list is shown again as it was left.
        frmSD1* kept = loaded().data();
        if (kept && kept->dialogKind() == KindSearch && s.searchDialogWindowCode == s.searchWindowCode) {
            kept->show();
            kept->raise();
            kept->activateWindow();
            return false;
        }
        UnloadRecordDialog();
        auto* dialog = new frmSD1(parent);
        if (!dialog->load()) {
            delete dialog;
            return false;
        }
        loaded() = dialog;
        dialog->setModal(false);
        dialog->show();
        return false;
    }
    UnloadRecordDialog();
    QPointer<frmSD1> dialog = new frmSD1(parent);
    loaded() = dialog;
    if (!dialog->load()) {
        loaded().clear();
        delete dialog.data();
        return false;
    }
    dialog->exec();
    // An unload while it ran may already have scheduled its deletion.
    if (loaded() == dialog)
        loaded().clear();
    delete dialog.data();
    return s.dialogResult != 0;
}

RecordDialogHooks& recordDialogHooks()
{
    static RecordDialogHooks hooks;
    return hooks;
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
