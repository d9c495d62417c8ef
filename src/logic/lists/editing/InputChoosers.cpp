#include "logic/lists/editing/InputChoosers.h"

#include "dialogs/ChooserDialogs.h"
#include "logic/lists/editing/ListEditing.h"
#include "logic/lists/editing/OwnerCopies.h"
#include "logic/stock/StoreDocumentHooks.h"

void InstallInputChoosers()
{
    if (!ownerCopyHooks().chooseFromList)
        ownerCopyHooks().chooseFromList = [](const QString& caption, const QString& listCaption,
                                             const QList<std::pair<QString, long long>>& items, long long preselect) {
            return ChooseFromListDialog(caption, listCaption, items, preselect);
        };
    if (!ownerCopyHooks().chooseCopyTarget)
        ownerCopyHooks().chooseCopyTarget = ChooseCopyTargetDialog;
    // The menu-requirement chooser is the store's own.
    if (!listEditingHooks().chooseMenuRequirement)
        listEditingHooks().chooseMenuRequirement = [](long long& chosen) {
            const auto& store = storeDocumentHooks().chooseMenuRequirement;
            return store && store(chosen);
        };
}
