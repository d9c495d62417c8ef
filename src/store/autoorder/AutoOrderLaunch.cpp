#include "store/autoorder/AutoOrderLaunch.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/FailedAction.h"
#include "data/common/ListCatalogue.h"
#include "data/common/WindowRouter.h"
#include "dialogs/ChooserDialogs.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "nutrition/CalculationTransaction.h"
#include "logic/stock/NewPeriodDatabase.h"
#include "logic/stock/StoreDocumentHooks.h"
#include "store/autoorder/AutoOrderDayDialog.h"
#include "store/autoorder/AutoOrderParametersDialog.h"
#include "logic/stock/menureq/AutoOrderReminder.h"

#include <exception>

using namespace autoorder;

namespace {

std::optional<long long> AskPlanDay(const PlanDayQuestion& question)
{
    AutoOrderDayDialog chooser;
    chooser.setWindowTitle(question.menuTypeName);
    AppState& app = appState();
    app.selectedId = question.menuTypeId;
    FillList(*chooser.dayCombo, ListCurrentMenuDays);
    if (question.proposedDayId == 0)
        chooser.dayCombo->setCurrentIndex(chooser.dayCombo->count() > 0 ? 0 : -1);
    else
        chooser.dayCombo->setCurrentIndex(chooser.dayCombo->findKey(static_cast<int>(question.proposedDayId)));
    chooser.setHint(question.hint);
    app.dialogResult = 0;
    if (chooser.exec() != QDialog::Accepted)
        return std::nullopt;
    app.dialogResult = -1;
    return chooser.chosenDayId();
}

std::optional<long long> AskStoreForNew(const QStringList& products, const QList<std::pair<QString, long long>>& stores)
{
    // Every product is named, in a box of its own that wraps and scrolls: the list keeps to the screen
    // however long it is, and the question above the stores stays short.
    return ChooseFromListDialog(QStringLiteral("Склад для продуктов, которые еще не поступали"),
                                QStringLiteral("На какой склад их заказать?"), stores, stores.isEmpty() ? 0 : stores.front().second,
                                QStringLiteral("Ни на один склад еще не поступали: %1.").arg(products.join(QStringLiteral(", "))));
}

void ShowOrderInEditor(long long orderId)
{
    AppState& app = appState();
    app.currentDocumentId = orderId;
    app.currentRecordId = orderId;
    app.copyRecord = false;
    app.windowCode = 28;
    // The editor totals an order made from other data when it opens it; the order was written only to
    // be shown, so leaving it without saving removes it.
    app.documentFromBasis = true;
    app.documentJustMade = true;
    OpenDocumentEditor();
    app.documentFromBasis = false;
    app.documentJustMade = false;
}

}  // namespace

AutoOrderDialogs& autoOrderDialogs()
{
    static AutoOrderDialogs dialogs{&AskPlanDay, &ShowOrderInEditor, &AskStoreForNew};
    return dialogs;
}

void ComposeAutoOrder()
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    try {
        // In a new period's file the order is of the period: dated within it, against the balances it starts from.
        AutoOrderRun(*database, autoOrderDialogs(), NewDocumentDay(*database)).run();
    } catch (const std::exception& error) {
        // The run has rolled back what it wrote; the cause is told as it is.
        if (!FailedAction::tellFileFailure(error))
            Messages::error(QStringLiteral("Не удалось выполнить автоматический заказ. ") + WriteFailureCause(error, database->path()));
    }
}

void ShowAutoOrderParameters()
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    {
        // What the dialog writes as it opens and as it is filled in (its work copy, the saved parameters
        // it brings up to date) is held until OK keeps it: «Отмена» leaves the file as it was.
        CalculationTransaction held(database);
        AutoOrderParametersDialog dialog(*database);
        bool saved = false;
        if (dialog.load()) {
            dialog.exec();
            saved = dialog.saved();
        }
        if (!saved)
            return;
        if (!held.commit()) {
            // The disk or the file refused the commit: told with the file and the cause.
            try {
                if (held.failure())
                    std::rethrow_exception(held.failure());
                Messages::error(QStringLiteral("Не удалось сохранить параметры автозаказа."));
            } catch (const std::exception& error) {
                if (!FailedAction::tellFileFailure(error))
                    Messages::error(QStringLiteral("Не удалось сохранить параметры автозаказа. ") + WriteFailureCause(error, database->path()));
            }
            return;
        }
    }
    AutoOrderHooks hooks;
    hooks.showWriteOff = [](long long writeOffId) {
        // The write-off was written to be shown: left with "Отмена" (and "Нет" to keeping it), it goes again.
        appState().documentJustMade = true;
        if (storeDocumentHooks().showDocument)
            storeDocumentHooks().showDocument(25, writeOffId);
        appState().documentJustMade = false;
    };
    hooks.composeAutoOrder = &ComposeAutoOrder;
    CheckAutoOrderDue(*database, hooks);
}
