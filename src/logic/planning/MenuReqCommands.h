#pragma once
#include "platform/core/Messages.h"

#include <QString>
#include <optional>

// What the menu-requirement window's save commands and its closing do, as data: which question each
// asks, and for each answer whether it saves (with which status and day-menu flag), performs the
// expense, and closes the window. The window runs the plan; tests read it row by row.

enum class MenuReqCommand {
    Save,                // toolbar "Сохранить меню-требование"
    SaveAndClose,        // "Сохранить и закрыть"
    CloseWithChanges,    // closing while the caption carries the changed mark
    CloseNotApproved,    // closing an unchanged window whose saved document is not approved
};

struct MenuReqSave {
    int status = 0;            // -1 approved, 0 draft
    int dayMenuFlag = -1;      // -1: the day menu's status follows the save; 0: it is left alone
    bool operator==(const MenuReqSave&) const = default;
};

struct MenuReqPlan {
    std::optional<MenuReqSave> save;   // saved before the expense, if at all
    bool expense = false;              // the expense is performed (it saves itself)
    bool holdsWorkCopy = false;        // an approval or expense is pending: this window keeps its copy
    bool close = false;                // the command closes the window (after an expense only when it went ahead)
    bool operator==(const MenuReqPlan&) const = default;
};

// The question a command asks and its buttons.
struct MenuReqQuestion {
    QString text;
    MsgButtons buttons = MsgButtons::YesNo;
};
MenuReqQuestion MenuReqQuestionFor(MenuReqCommand command, bool storeAccounting);

// What the answer makes the command do. On closing with changes "Да" saves the changes, "Нет" leaves
// them and "Отмена" keeps the window open; a "No" to the approval question on closing does nothing.
MenuReqPlan PlanMenuReqCommand(MenuReqCommand command, bool storeAccounting, MsgAnswer answer);

// The window's four "changed" states in one place: the caption's changed mark, the unsaved computed
// copy, a line changed by a dialog (program-wide, read at activation) and an approval or expense
// this window started whose batch recalculation is still pending.
class MenuReqChangeState {
public:
    bool marked() const { return m_marked; }
    void mark() { m_marked = true; }
    void unmark() { m_marked = false; }

    // A freshly computed copy opens marked.
    bool unsaved() const { return m_unsaved; }
    void setUnsaved(bool unsaved) { m_unsaved = unsaved; }

    // At activation and after a line dialog: a line changed somewhere marks the window.
    void takeLineChange(bool menuReqModified)
    {
        if (menuReqModified)
            m_marked = true;
    }

    // An approval or expense started by this window: `programFlag` is the program-wide pending flag the
    // store editor and the batch recalculation clear. Remembers what to give back if it does not go ahead.
    void startApproval(bool& programFlag)
    {
        m_flagBefore = programFlag;
        programFlag = true;
        m_ownsPending = true;
    }
    // The expense did not go ahead: the program-wide flag comes back as it was, and so does the mark
    // when nothing was saved (`markBefore`: the mark when the command started).
    void approvalRefused(bool& programFlag, bool markBefore, bool saved)
    {
        programFlag = m_flagBefore;
        if (markBefore && !saved)
            m_marked = true;
        m_ownsPending = false;
    }
    // Closing asks nothing and keeps the work copy only while this window's own approval is pending.
    bool closingDoesNothing(bool programFlag) const { return m_ownsPending && programFlag; }

    // The caption with the mark.
    QString caption(const QString& base) const { return m_marked ? base + QLatin1Char('*') : base; }

private:
    bool m_marked = false;
    bool m_unsaved = false;
    bool m_ownsPending = false;
    bool m_flagBefore = false;
};
