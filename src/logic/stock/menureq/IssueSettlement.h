#pragma once
#include "logic/stock/ShortageReport.h"

#include <QDate>
#include <vector>

namespace db {
class Database;
}

// Brings the lines of an expense (22) or a write-off (25) dated `date` within the stock before it is
// approved, after the user agreed to go on despite shortages (or when a document dated earlier took
// what it had): no batch gives more than it holds after the approved issues dated up to `date`, and an expense takes no batch that is not received by its date
// or is past its use-by date there. An expense line keeps what its batch can give; the rest of its
// product is issued from the product's other batches of the same store in issue order (IssueByFifo),
// under the line's eater type. A write-off line keeps what its batch holds. Lines that keep nothing are deleted, the
// document is totalled again. Returns per product what the document needed, what it now issues and
// what is missing (empty: nothing missing). Runs in the caller's transaction; throws db::DbError.
std::vector<ProductShortage> SettleIssueLines(db::Database& database, int kind, long long documentId, const QDate& date);
