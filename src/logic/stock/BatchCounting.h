#pragma once
// The counting of batches from the documents that the batch-balance service's files share: the tables
// of the issuing documents, the conditions of a counted batch, and the sums of the counted lines.

#include "logic/stock/BatchBalance.h"

#include "platform/db/JetParameters.h"
#include "platform/db/StoredValue.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace db {
class Database;
}

namespace batchbalance {

using db::stored::number;
using db::stored::whole;
using db::stored::dayOf;

// The tables of one issuing kind.
struct IssueTable {
    const char* lines;        // the line table
    const char* header;       // the document table
    const char* documentKey;  // the line's key of its document
    const char* dateField;    // the document's date
    int kind;                 // 22 expense, 25 write-off
};

// A batch counts only while its store exists. Asked of each batch rather than as a list of stores, so
// that a product or batch filter picks the batches through its index: a store's list would match the
// whole history and be chosen instead.
const QString kStoreExists = QStringLiteral("exists (select st.IDSS from STORAGES as st where st.IDSS=s.IDSS)");

// The day a batch counts from: the receipt's date, or the date of a batch entered as a balance.
const QString kReceivedOn = QStringLiteral("iif(s.status=-1,iif(not s.rddate is null,s.rddate,#01/01/1990#),r.rdate)");

constexpr int kExpenseKind = 22;
const IssueTable kExpenses = {"expense", "expence_docum", "id_expence_docum", "ddate", 22};
const IssueTable kWriteOffs = {"spisanie_point", "spisanie", "id_spisanie", "wdate", 25};

// What the counted lines of one kind issued from each batch, and the latest date among them.
struct Issued {
    double quantity = 0;
    double atMost = 0;   // the sum of the lines that take something (a correcting line gives back)
    QDate latest;
};

// What the counted lines of table `t` issued from each batch of the scope by the end of `day`.
QHash<long long, Issued> issuedPerBatch(db::Database& database, const IssueTable& t, const BalanceScope& scope,
                                        const QDate& day);

// What a batch's counted expense lines and write-off lines issued.
using IssuedOfKinds = std::pair<Issued, Issued>;

// The received batches of the scope with what they issued (see BatchBalance::compute), and when
// `issued` is given what their counted lines of each kind issued; throws when a query fails.
std::vector<BatchStock> counted(db::Database& database, const BalanceScope& scope, QHash<long long, IssuedOfKinds>* issued = nullptr);

// Every received batch with what its approved lines of each kind issued, whatever their date (what the
// kept remainders start from), handed to `each` as it is read: the sums of the lines grouped by batch and
// the batches, each row read straight into the figures. The stock's unit factor is not read.
// Throws when the query fails.
void countedWhole(db::Database& database, const std::function<void(const BatchStock&, const IssuedOfKinds&)>& each);

// The ids of a query's first column.
QSet<long long> idsOf(db::Database& database, const QString& sql, const db::SqlParams& params);

// Hands `ids` to `each` in parts short enough for one statement, as db::ForEachIdPart cuts them (a
// thousand at a time unless said).
template <typename Ids, typename Each> void inParts(const Ids& ids, Each&& each, qsizetype perStatement = 1000)
{
    db::ForEachIdPart(QList<long long>(ids.cbegin(), ids.cend()), std::forward<Each>(each), perStatement);
}

// Runs `sql` (with %1 for the marks of a list of ids) over `ids` a thousand at a time.
QSet<long long> idsOfEach(db::Database& database, const QString& sql, const QSet<long long>& ids);

}  // namespace batchbalance
