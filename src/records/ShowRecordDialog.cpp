#include "records/ShowRecordDialog.h"
#include "platform/core/DialogParent.h"

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "records/RecordDialogWidget.h"

#include <QPointer>

namespace {

QPointer<RecordDialogWidget>& loaded()
{
    static QPointer<RecordDialogWidget> dialog;
    return dialog;
}

void unloadRecordDialog()
{
    if (RecordDialogWidget* dialog = loaded().data()) {
        loaded().clear();
        dialog->hide();
        dialog->deleteLater();
    }
}

bool showRecordDialog(QWidget* parent)
{
    AppState& s = appState();
    // The dialog belongs to the window it was opened from.
    if (!parent)
        parent = DialogParent::current();
    if (s.windowCode == KindSearch) {
        // The search dialog built for this list is shown again as it was left.
        RecordDialogWidget* kept = loaded().data();
        if (kept && kept->dialogKind() == KindSearch && s.searchDialogWindowCode == s.searchWindowCode) {
            kept->show();
            kept->raise();
            kept->activateWindow();
            return false;
        }
        unloadRecordDialog();
        auto* dialog = new RecordDialogWidget(parent);
        if (!dialog->load()) {
            delete dialog;
            return false;
        }
        loaded() = dialog;
        dialog->setModal(false);
        dialog->show();
        return false;
    }
    unloadRecordDialog();
    QPointer<RecordDialogWidget> dialog = new RecordDialogWidget(parent);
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

const bool registered = (RegisterRecordDialog(), true);

}  // namespace

RecordDialogWidget* LoadedRecordDialog() { return loaded().data(); }

void RegisterRecordDialog()
{
    RecordDialogEntry& entry = recordDialogEntry();
    entry.show = &showRecordDialog;
    entry.unload = &unloadRecordDialog;
}

RecordDialogHooks& recordDialogHooks()
{
    static RecordDialogHooks hooks;
    return hooks;
}

