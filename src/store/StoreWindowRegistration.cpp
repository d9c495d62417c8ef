#include "store/StoreWindowRegistration.h"

#include "data/common/AppState.h"
#include "data/common/WindowRouter.h"
#include "store/StoreDocumentHooks.h"
#include "store/frmPFSch.h"

void RegisterStoreDocumentEditor()
{
    WindowRouter::registerFactory(WindowClass::StoreDocumentEditor, [](QWidget* parent) -> QWidget* {
        auto* window = new frmPFSch(parent);
        // A record that is gone has been reported; an expense another window creates is written at once
        // and never shown.
        const AppState& app = appState();
        if (!window->loaded() || (app.windowCode == 22 && app.expenseDocCreated)) {
            delete window;
            return nullptr;
        }
        return window;
    });
    storeDocumentHooks().showDocument = [](int code, long long documentId) {
        AppState& app = appState();
        app.windowCode = code;
        app.currentRecordId = documentId;
        app.currentDocumentId = documentId;
        app.copyRecord = false;
        OpenDocumentEditor();
    };
}
