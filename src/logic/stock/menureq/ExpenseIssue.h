#pragma once
#include "logic/stock/ShortageReport.h"
#include "logic/stock/menureq/FifoIssue.h"

#include <QDate>
#include <QList>
#include <optional>
#include <vector>

namespace db {
class Database;
}

// The issue of a day's needs from the store into one expense document: the one way an expense is
// issued from needs, whoever computed them (the menu-requirement, the product calculation).

namespace menureq {

struct ExpenseIssue {
    long long expenseId = 0;
    QDate date;                              // the document's day: what the store held then
    long long storeId = 0;                   // only this store's batches; 0 every store
    // Approved expenses whose lines do not count against the batches (besides the document itself).
    QList<long long> leftOutExpenseIds;
    std::vector<long long> eaterTypes;       // served in this order; needs of other types are not issued
    std::vector<FifoNeed> needs;             // grams per product and eater type
    ProductDigits digits;                    // the decimals of each product's quantities
};

struct ExpenseIssued {
    int lines = 0;
    std::vector<FifoLine> written;           // the lines added, in their order
    // Per short product: the document's whole need of it (every eater type), what it issues and what
    // is missing, in the product's unit, each row naming the document.
    std::vector<ProductShortage> shortages;
    std::vector<FifoBatch> balancesLeft;     // the batches, in issue order, with what the issue left them
    std::optional<double> total;             // the document's new total
};

// Adds to expense `issue.expenseId` the lines that issue the needs from the batches an issue dated
// `issue.date` may take (BatchBalance::issuable: received by that day, not past their use-by date
// there, less the approved issues dated up to that day, the document itself and `leftOutExpenseIds`
// left out), in issue order (IssueByFifo): one line per batch and eater type, never beyond what a batch
// holds; what no batch holds is reported, not issued. Then totals the document. The document's old
// lines are the caller's to remove first. Runs in the caller's transaction; throws db::DbError.
ExpenseIssued IssueIntoExpense(db::Database& database, const ExpenseIssue& issue);

// Adds the lines of an issue to expense `expenseId`, one row each.
void AddExpenseLines(db::Database& database, long long expenseId, const std::vector<FifoLine>& lines);

// Creates the header of a new draft expense dated `date`, numbered as the next expense, and returns its id.
long long CreateExpenseHeader(db::Database& database, const QDate& date);

} // namespace menureq
