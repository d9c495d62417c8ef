/*
 * Keeps one process-wide set of hooks, which the chooser call consults before falling back to the
 * list copies' hooks.
 */
#include "logic/flows/FlowHooks.h"

DocumentFlowHooks& documentFlowHooks()
{
    static DocumentFlowHooks hooks;
    return hooks;
}

std::optional<long long> ChooseFromFlowList(const QString& caption, const QString& listCaption, const ChoiceItems& items)
{
    const ChooseFromList& choose = documentFlowHooks().chooseFromList ? documentFlowHooks().chooseFromList : ownerCopyHooks().chooseFromList;
    if (!choose)
        return std::nullopt;
    // An empty list passes -1 in place of a first key.
    return choose(caption, listCaption, items, items.isEmpty() ? -1 : items.first().second);
}
