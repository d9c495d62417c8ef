#pragma once
#include "logic/stock/ShortageReport.h"

#include <QDate>
#include <QList>
#include <functional>
#include <map>
#include <vector>

namespace db {
class Database;
}

// Stock is allocated in date order, whatever order the documents are entered in: an issue dated D
// takes what the store held on D before any issue dated after D. So when a document dated D is
// approved, or a batch received on D changes, the approved expenses and write-offs dated after D that
// took what D needs are issued again, in date order, each from what the store holds on its own date.

// What starts a re-issue.
struct ReissueRequest {
    QDate date;
    // Stock was added or changed on `date` (a receipt approved, a batch edited): the documents dated
    // that day are issued anew too. Otherwise (an expense or a write-off approved) only those dated
    // after it.
    bool stockAdded = false;
    // The document that started it (22 expense, 24 receipt, 25 write-off): never issued anew.
    int documentKind = 0;
    long long documentId = 0;
    // Only documents drawing on (or, from a menu-requirement, needing) these products; empty: every one.
    QList<long long> productIds;
    // The expenses of this day menu's menu-requirements are left alone (0 none).
    long long leftOutDayMenuId = 0;
};

// The request an approved store document dated `date` makes: an expense or a write-off for the
// products of its lines, a receipt for those of its batches; a batch of the store balances (kind
// KindStoreBalances, `documentId` the batch) for its product, from its own day.
ReissueRequest ReissueAfterApproval(db::Database& database, int kind, long long documentId, const QDate& date);

// Issues anew, in date order (on one day expenses before write-offs, then by id), the approved
// documents the request names, each from what the store holds on its own date: an expense made from an
// approved menu-requirement is issued again from the menu-requirement, so that it takes the batches in
// issue order as if everything had been entered in date order; any other expense, and a write-off,
// is left alone while its batches hold at its date, and otherwise keeps what they can give, an expense
// taking the rest of a product from the product's other batches (SettleIssueLines). Runs in the
// caller's transaction; throws db::DbError. Returns the documents whose lines changed, with the changes
// per product.
ReissueReport ReissueLaterDocuments(db::Database& database, const ReissueRequest& request);

// What an expense (22) or a write-off (25) issues: per product, per batch, the quantity in the batch's
// unit to the thousandth.
using IssuedLines = std::map<long long, std::map<long long, double>>;
IssuedLines IssuedByDocument(db::Database& database, int kind, long long documentId);

// Issues the approved document `documentId` of `kind` (22 expense, 25 write-off) anew at `date`, the one
// way every re-issue takes, whatever started it (a document redated, a receipt corrected, an earlier
// document approved): an expense made from an approved menu-requirement issues the day's need from what
// the store holds at `date` (its lines replaced, the menu-requirement's own kept); any other document
// keeps what its batches can give there and an expense takes the rest of a product from the product's
// other batches. Returns what could not be issued, per product: for a menu-requirement's expense the
// day's need, what it issued and what is missing. Runs in the caller's transaction; throws db::DbError.
std::vector<ProductShortage> ReissueDocumentAt(db::Database& database, int kind, long long documentId, const QDate& date);
// Adds to `report` the document and, per product whose batches or quantities differ between `before`
// and `after`, the row of what it issued before and after (in the product's unit), what is still
// missing of it (`missing`) and the batches it now comes from. Nothing when no product changed.
// `names`, when given, keeps the names of the products and batches read for one document for the next
// ones of the same run.
struct IssueNames {
    struct Product {
        QString name;
        QString unit;
        double factor = 1;
    };
    struct Batch {
        // What names it (BatchBalance::batchText), made when a change shows it.
        bool enteredAsBalance = false;
        QString receiptNumber;
        QDate date;
        double factor = 1;
    };
    std::map<long long, Product> products;
    std::map<long long, Batch> batches;
};
void AddIssueChanges(db::Database& database, ReissueReport& report, int kind, long long documentId, const IssuedLines& before,
                     const IssuedLines& after, const std::vector<ProductShortage>& missing, IssueNames* names = nullptr);

// After a batch dated `changeDate` changed outside a document (the store balances list): finds what
// issuing the later documents anew would change (tried and rolled back); when something would, asks
// once, naming the documents, and on "Да" issues them anew in one transaction and shows the table of
// what changed; a failure leaves every document as it was and is named. Progress goes to the status
// reporter. `leftOutDayMenuId` (not 0) leaves the expenses of that day menu alone. Run inside an action
// that is yet to be kept (`tellLater` given), the table of what changed is left there, to be shown
// once the action is kept.
struct BatchRecalculationResult {
    int candidates = 0;
    int reissued = 0;
    int failed = 0;
    int overdrawn = 0;
    bool declined = false;
    bool stopped = false;   // the user stopped the long re-issue: nothing changed
};
BatchRecalculationResult RecalcBatchesAfterChange(db::Database& database, const QDate& changeDate,
                                                  long long leftOutDayMenuId = 0, std::function<void()>* tellLater = nullptr);
