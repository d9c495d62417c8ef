#pragma once
#include "logic/lists/editing/OwnerCopies.h"

#include <QList>
#include <functional>
#include <optional>

// What the document flows ask the user through: the one chooser of the program (a list of items,
// nullopt when cancelled, -1 when confirmed without a choice) and the day-menu creation dialog. Tests
// put fakes in their place; left empty, the program's own dialogs are used.

// One plan day chosen for one menu type in the day-menu creation dialog.
struct PlanDayChoice {
    long long typeMenuId = 0;
    long long dayId = 0;
    bool operator==(const PlanDayChoice&) const = default;
};

struct DocumentFlowHooks {
    ChooseFromList chooseFromList;
    // The plan days chosen, in the dialog's row order; nullopt when the dialog was cancelled or closed.
    std::function<std::optional<QList<PlanDayChoice>>()> choosePlanDays;
};
DocumentFlowHooks& documentFlowHooks();

// The chooser of the hooks, else the one the list copies ask through.
std::optional<long long> ChooseFromFlowList(const QString& caption, const QString& listCaption, const ChoiceItems& items);
