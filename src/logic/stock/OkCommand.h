#pragma once
#include <QDate>
#include <QStringList>
#include <functional>
#include <vector>

class HeaderForm;
struct StoreDocumentState;
namespace db {
class Database;
}

// The OK command of the store document editor: writes the header, settles the document's status with
// the user (execute, draft or back), carries it to the linked menu-requirements, expenses and day
// menus, and says what follows once the window has closed (the way of a day menu into its
// menu-requirement). Questions come first; the writes of one answer go in one transaction, so a
// refusal or a failed write leaves the document as it was and the window open.
//
// Executing an expense or a write-off checks every batch it draws on: it must be received by the
// document's date (for an expense, not past its use-by date there) and the approved issues dated up
// to that day, this document included, must stay within what the batch received. Each shortage is
// put to the user; "Нет" saves the document as a draft; going on issues what the store holds, never
// more (StoreDocumentHooks::settleIssueLines), and shows what is missing as one report. Executing a
// receipt with batches already past their use-by date asks first. Stock is allocated in date order:
// executing a receipt, an expense or a write-off dated D issues anew, in the same transaction, the
// approved documents dated later that took what D needs (for a receipt: that its batches change,
// StoreDocumentHooks::reissueLaterDocuments). It is done once, before anything is stored, and what it
// changed is put to the user as one question naming the documents ("Нет" undoes it with the rest of the
// press: everything as it was and the window open);
// afterwards a table shows per document and product what it issued before and after. A draft
// re-issues nothing, and neither does a receipt approved before that keeps its date (a correction of
// its lines has issued anew what it changed, and a price changes no quantity). A receipt that batches have issued from may not be made a draft nor moved past
// its first issue. A receipt without lines is not executed, and one without a supplier only when the
// user agrees.
//
// The whole press is one transaction: a refusal, a failed write or "Отмена" at any of its questions
// leaves the file as it was before the press, the header included, and the document's state with it.
struct OkResult {
    enum Kind {
        StayOpen,             // a refusal, "Отмена" or a failed write: the window stays
        Close,                // the document is written: the window closes
        CloseWithoutSaving,   // a food norm's group question was cancelled
    } kind = StayOpen;
    // Runs after the window has closed (the menu-requirement).
    std::function<void()> afterClose;
    // Runs once the press is stored: the reports of what it did.
    std::function<void()> afterCommit;
    // What the press stored, in the user's words, when its own step says it (a kill right after the
    // commit is told so).
    QString doneAs;
    // The press refused the header's change as a whole (a redate the user would not have with what it
    // moves): the window shows the header as stored again.
    bool headerAsStored = false;
};

class OkCommand {
public:
    static OkResult run(db::Database& database, StoreDocumentState& state, HeaderForm& form);

    // The field index of the document date in the kind's header (1 for every kind that has a date).
    static constexpr int DateField = 1;
    static constexpr int SupplierField = 3;   // a receipt's supplier
};

// The approved menu-requirements of a day menu and their approved expenses, as the user knows them
// ("Меню-требование № 2 от 07.12.2026", "Расход № 3 от 07.12.2026"), leaving out menu-requirement
// `besidesSavedId` (none for 0 or less).
QStringList ApprovedOfDayMenu(db::Database& database, long long dayMenuId, long long besidesSavedId = 0);

// Before a day's issue is taken back (its day menu, approved menu-requirements and executed expenses made
// drafts, what they issued back in the store), the one question that says so, naming the documents. True
// when the day has nothing approved to take back or the user agrees; "Нет" is false, and the caller then
// writes nothing.
bool DayMenuDraftAgreed(db::Database& database, long long dayMenuId);

// While one is alive, what a document's OK shows of what it did (the shortages, the documents issued
// anew) waits for the action the OK is part of (a menu-requirement's issue held open up to the expense
// editor's OK): show() shows it once that action is kept; it is dropped when the action is not.
class NoticesAfterAction {
public:
    NoticesAfterAction();
    ~NoticesAfterAction();
    NoticesAfterAction(const NoticesAfterAction&) = delete;
    NoticesAfterAction& operator=(const NoticesAfterAction&) = delete;
    void show();
    // Holds `notice` for the innermost live one; false when none is alive.
    static bool hold(const std::function<void()>& notice);

private:
    NoticesAfterAction* m_outer = nullptr;
    std::vector<std::function<void()>> m_held;
};
