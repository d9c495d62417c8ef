#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <set>
#include <utility>

namespace db {
class Database;
}
struct BooksChange;

// Deleting the selected rows of a list window: one walk over the rows, one rule per window code, in one
// transaction for the whole walk, committed once at the end; a row whose statements fail is rolled back
// alone and reported by name, the others going as they would have.

enum class DeletionOutcome { Deleted, Skipped, StopWalk, EndCommand };

// One selected row as the rule sees it.
struct DeletionRow {
    int position = 0;       // 1-based position in its list
    long long id = 0;       // the record id of the row (0 when its id cell is empty)
    QStringList texts;      // the texts of its columns, the first column first
    QString column(int c) const { return c >= 1 && c <= texts.size() ? texts[c - 1] : QString(); }
    // Food norms: the norm group the row belongs to, and whether it is the group's total row.
    QString normGroup;
    bool normGroupRow = false;
};

// The state of one delete command.
struct DeletionRun {
    int code = 0;
    bool onMaster = true;              // day menus: the menus themselves (not their lines)
    long long normEaterTypeId = 0;     // food norms: the eater type chosen in the first filter
    QString currentLogin;              // users: the login of the user at work
    int remaining = 0;                 // selected rows not yet refused or declined
    int deleted = 0;
    bool anythingDeleted = false;
    bool normsConfirmed = false;       // food norms: the first question was answered Yes
    // Recipe rows: the card whose rows went last. Dishes: the cards whose nested uses went.
    QString cardName;
    long long cardId = 0;
    QList<std::pair<QString, long long>> affectedCards;
    // Batches: the documents whose lines went, and the earliest date a batch was received.
    std::set<std::pair<int, long long>> touchedDocuments;
    QDate earliestChange;
    QStringList failedRows;            // names of the rows whose statements failed
    bool endedAtOnce = false;
    std::exception_ptr failure;        // why nothing was kept: the file refused the writes or their commit
};

// True when the window code has a deletion rule.
bool HasDeletionRule(int code);

// The column holding the name a rule quotes for a row of the code.
int DeletionNameColumn(int code);
// What names one row of the list of window code `code` to the user when it is to be deleted (`texts`:
// the row's column texts, the first column first): a journal's document by its number and date
// ("№ 5 от 01.12.2026"), never by its status; any other row by its name column. Every deletion
// question and refusal of a list names its row this way.
QString DeletionRowName(int code, const QStringList& texts);

// What deleting the rows `rows` of `run` may move of the books: receipts, expenses and write-offs from
// their days on, batches of the store balances from the days they count from; any other rows, or a row
// whose day cannot be told, any day (SettledBooksCheck.h).
BooksChange DeletionChange(db::Database& database, const DeletionRun& run, const QList<DeletionRow>& rows);

// Runs the rule of `run.code` over the rows in order, in one transaction. Returns false when the final
// commit failed or the file refused a row's writes (nothing was deleted then; run.deleted is 0 and
// run.failure holds why).
bool RunDeletionWalk(db::Database& database, DeletionRun& run, const QList<DeletionRow>& rows);

// The standard refusal of a row: the text, with the offer to go on while other rows remain. Returns
// Skipped (the row stays, the remaining count goes down) or StopWalk.
DeletionOutcome RefuseRow(DeletionRun& run, const QString& text);
