#include "logic/planning/MenuReqCommands.h"

namespace {

const QString kExpense = QStringLiteral("Выполнить расход?");
const QString kApprove = QStringLiteral("Утвердить меню-требование?");

constexpr MenuReqSave kDraft{0, -1};
constexpr MenuReqSave kDraftKeepDayMenu{0, 0};
constexpr MenuReqSave kApproved{-1, -1};

} // namespace

MenuReqQuestion MenuReqQuestionFor(MenuReqCommand command, bool storeAccounting)
{
    switch (command) {
    case MenuReqCommand::Save:
    case MenuReqCommand::SaveAndClose:
        return {storeAccounting ? kExpense : kApprove, MsgButtons::YesNo};
    case MenuReqCommand::CloseWithChanges:
        // Asked as every window closed with changes asks; an unapproved document saved by "Да" is then
        // offered for approval as on any closing.
        return {Messages::saveBeforeClosingText(), MsgButtons::YesNoCancel};
    case MenuReqCommand::CloseNotApproved:
        return {storeAccounting ? QStringLiteral("Данное меню-требование не утверждено. Утвердить меню-требование и выполнить расход?")
                                : QStringLiteral("Данное меню-требование не утверждено. Утвердить меню-требование?"),
                MsgButtons::YesNo};
    }
    return {};
}

MenuReqPlan PlanMenuReqCommand(MenuReqCommand command, bool storeAccounting, MsgAnswer answer)
{
    MenuReqPlan p;
    const bool yes = answer == MsgAnswer::Yes;
    switch (command) {
    case MenuReqCommand::Save:
        if (storeAccounting && yes) {
            p.save = kDraft;
            p.expense = true;
            p.close = true;
        } else if (!storeAccounting && yes) {
            p.save = kApproved;
        } else {
            p.save = kDraft;
        }
        break;
    case MenuReqCommand::SaveAndClose:
        p.close = true;
        if (storeAccounting && yes)
            p.expense = true;
        else
            p.save = yes ? kApproved : kDraft;
        break;
    case MenuReqCommand::CloseWithChanges:
        if (yes)
            p.save = storeAccounting ? kDraftKeepDayMenu : kDraft;
        break;
    case MenuReqCommand::CloseNotApproved:
        if (yes && storeAccounting)
            p.expense = true;
        else if (yes)
            p.save = kApproved;
        break;
    }
    // An expense started by a save command leaves the batch recalculation pending; an approval without
    // store accounting is done at once, and closing's own expense ends with the window.
    p.holdsWorkCopy = p.expense && (command == MenuReqCommand::Save || command == MenuReqCommand::SaveAndClose);
    return p;
}
