#include "logic/lists/editing/InputChoosers.h"

#include "dialogs/ChooserDialogs.h"
#include "logic/lists/editing/ListEditing.h"
#include "logic/lists/editing/OwnerCopies.h"
#include "logic/stock/StoreDocumentHooks.h"

void InstallInputChoosers()
{
    if (!ownerCopyHooks().chooseFromList)
        ownerCopyHooks().chooseFromList = ChooseFromListDialog;
    if (!ownerCopyHooks().chooseCopyTarget)
        ownerCopyHooks().chooseCopyTarget = ChooseCopyTargetDialog;
    // The menu-requirement chooser is the store's own.
    if (!listEditingHooks().chooseMenuRequirement)
        listEditingHooks().chooseMenuRequirement = [](long long& chosen) {
            const auto& store = storeDocumentHooks().chooseMenuRequirement;
            return store && store(chosen);
        };
}
