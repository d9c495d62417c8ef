#include "store/StoreWindowRegistration.h"

#include "data/common/AppState.h"
#include "data/common/ListCatalogue.h"
#include "platform/controls/ComboBoxControl.h"
#include "dialogs/InputCodes.h"
#include "dialogs/ReportParameterDialog.h"
#include "data/common/WindowRouter.h"
#include "store/ShortageReportDialog.h"
#include "logic/stock/StoreDocumentHooks.h"
#include "store/StoreDocumentWindow.h"

void RegisterStoreDocumentEditor()
{
    // What an issue could not give out is shown as a table the user can copy or print.
    RegisterShortageReportDialog();
    WindowRouter::registerFactory(WindowClass::StoreDocumentEditor, [](QWidget* parent) -> QWidget* {
        auto* window = new StoreDocumentWindow(parent);
        // A record that is gone has been reported; an expense another window creates is written at once
        // and never shown.
        const AppState& app = appState();
        if (!window->loaded() || (app.windowCode == 22 && app.expenseDocCreated)) {
            delete window;
            return nullptr;
        }
        return window;
    });
    // The saved menu-requirements of the day menu AppState::currentDayMenuId, approved ones first.
    storeDocumentHooks().chooseMenuRequirement = [](long long& chosen) {
        AppState& app = appState();
        app.selectedId = -1;
        app.dialogResult = false;
        app.windowCode = InputChooseFromList;
        ReportParameterDialog dialog;
        FillList(*dialog.listCombo, ListDayMenuRequirements);
        if (dialog.listCombo->count() > 0)
            dialog.listCombo->setCurrentIndex(0);
        dialog.prepareChooser(QStringLiteral("Выберите меню-требование"), QStringLiteral("Меню-требования"));
        dialog.exec();
        chosen = app.selectedId;
        return bool(app.dialogResult);
    };
    storeDocumentHooks().showDocument = [](int code, long long documentId) {
        AppState& app = appState();
        app.windowCode = code;
        app.currentRecordId = documentId;
        app.currentDocumentId = documentId;
        app.copyRecord = false;
        OpenDocumentEditor();
    };
}
