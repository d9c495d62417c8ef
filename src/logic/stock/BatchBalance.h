#pragma once
#include "data/common/SqlLiterals.h"
#include "platform/db/JetParameters.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QString>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace db {
class Database;
}

// The stock of store batches: what a batch received, what approved expenses and write-offs took from
// it, and what remains, at the end of a given day. Every part of the program that asks how much of a
// batch is left (the line checks of expenses and write-offs, executing a document, the offer of
// expired batches, batch accounting) asks here, so that they all count alike.
//
// A batch counts as received when it was entered directly as a balance (`storage.status` true, dated
// by its `rddate`, 01.01.1990 when it has none) or when its receipt is approved (dated by the
// receipt's `rdate`), and when its store still exists. Approved expense lines (dated by the
// document's `ddate`) and approved write-off lines (by `wdate`) reduce it. Remainders are kept to the
// thousandth, halves going to the even neighbour.

// The stock of one batch.
struct BatchStock {
    long long batchId = 0;
    long long productId = 0;
    long long storeId = 0;
    long long unitId = 0;    // the batch's unit
    double unitFactor = 0;   // grams per unit of the batch; 0 when its unit has none or no longer exists
    double received = 0;     // the batch's quantity
    double expensed = 0;     // issued by the counted expense lines
    double writtenOff = 0;   // written off by the counted write-off lines
    QDate receivedOn;        // the receipt's date, or the date of a batch entered as a balance
    QDate lastIssuedOn;      // the latest date of a counted issue line (a line without a date: 31.12.9999)
    // What is left, rounded to three decimals.
    double remainder() const;
};

// What a balance counts.
struct BalanceScope {
    // The stock at the end of this day (documents dated that day count); an invalid date is today.
    QDate date;
    // Count approved issues of every date, not only those up to `date` (the state an approval leaves
    // for good: an issue dated later must not be left without stock either).
    bool issuesOfAnyDate = false;
    // The lines of this document count as if it were approved, whatever its status or date: the
    // document being executed, or the expense whose other lines a line check adds up. 22 expense,
    // 25 write-off; 0 none.
    int documentKind = 0;
    long long documentId = 0;
    // A line left out of the counting (the line being edited): 22 an expense line, 25 a write-off
    // line; 0 none.
    int leftOutLineKind = 0;
    long long leftOutLineId = 0;
    // An expense document whose lines do not count even when it is approved (the expense already made
    // from the menu-requirement being computed); 0 none.
    long long leftOutExpenseId = 0;
    // Further expense documents left out the same way (the expenses a recalculation issues anew).
    QList<long long> leftOutExpenseIds;
    // Only these batches; empty: every received batch.
    QList<long long> batchIds;
    // Only the batches of these products; empty: of every product.
    QList<long long> productIds;
    // Only the batches of this store; 0: of every store.
    long long storeId = 0;
    // Only the batches that hold something at the date (a remainder other than zero): the batches
    // fully issued long ago are then passed over without reading their history.
    bool holdingOnly = false;
    // A page of a long list (not with `holdingOnly` or `batchIds`): only the batches after this one,
    // by id, and at most `limit` of them (0: all). Only the lines of the batches of the page are read,
    // so a page costs the same however long the history behind it.
    long long afterBatchId = 0;
    int limit = 0;
};

// A batch an issue may take from: in stock, received by the issue's date and not past its use-by date
// at that date, with what the issue order needs to know of it.
struct IssuableBatch {
    BatchStock stock;
    double available = 0;    // the remainder, to the thousandth, in the batch's unit
    double factor = 1;       // grams per unit of the batch (a unit without a factor counts in grams)
    QDate useBy;             // invalid: none
    QDate batchDate;         // the receipt date, or the delivery date of a batch entered as a balance
    double price = 0;        // the batch's price a unit, as its lines are valued
};

// What an issue dated `date` may take: every batch received by that date whose use-by date is not
// before it, less the approved issues dated up to that day, the expenses `leftOutExpenseIds` left
// out. Stock is allocated in date order, whatever order the documents are entered in: an issue
// dated D takes what the store held on D before any issue dated after D, and the issues dated later
// that took what D needs are issued again after it (ReissueLaterDocuments). Only store `storeId` (0
// every store) and only the products `productIds` (empty: every product). A batch that holds nothing
// is left out.
struct IssueScope {
    QDate date;
    long long storeId = 0;
    QList<long long> productIds;
    QList<long long> leftOutExpenseIds;
};

// A batch that a document would take below zero.
struct BatchShortage {
    long long batchId = 0;
    QString productName;
    QString batchText;       // what names the batch to the user: its receipt number and date, or "остаток"
    bool received = false;   // false: the batch is not received by the document's date
    QDate expiredOn;         // valid: an expense's batch whose use-by date lies before the document's date
    double available = 0;    // what is left without the document, to the thousandth
    double quantity = 0;     // what the document takes from it
    QString unit;            // the batch's unit ("кг", "пач.")
    bool issued = false;     // an expense's line (it issues the product), else a write-off's (it writes it off)
};

// One movement of a batch within a period: its receipt (or its entry as a balance), or one counted
// expense or write-off line. What `compute` counts at the end of the period's last day is what it
// counted at the end of the day before the period plus these movements.
struct BatchMovement {
    enum Kind { Receipt, Expense, WriteOff };
    Kind kind = Receipt;
    long long batchId = 0;
    long long productId = 0;
    long long storeId = 0;
    long long lineId = 0;        // the expense or write-off line; 0 for a receipt
    QDate date;
    QString documentNumber;      // the document's number; empty for a batch entered as a balance
    long long documentId = 0;    // the receipt, expense or write-off; 0 for a batch entered as a balance
    double quantity = 0;
    // What the movement is worth, to the kopeck, as its document adds it (StoreLineSums): a batch
    // received is its quantity times its price; the lines one document takes from one batch add up to
    // that batch's quantity in the document times its price.
    double sum = 0;
};

// Which movements: the days `from` to `to` (both counted; an invalid `from` counts from the start),
// only store `storeId` (0 every store) and only the products `productIds` (empty: every product).
struct MovementScope {
    QDate from;
    QDate to;
    long long storeId = 0;
    QList<long long> productIds;
};

// A balance pass over a period, for a run of issues dated from `from` on (a re-issue in date order):
// while it lives, BatchBalance::issuable for the products `productIds` (empty: every product) at dates
// from `from` on answers from the batches that may hold something in the period, read once with every
// issue line of theirs; what the run writes is read again only for the batches it touches. So the run
// costs one balance pass for the whole period, not one per day. One per connection: a pass made while
// another lives does nothing.
class BalancePass {
public:
    BalancePass(db::Database& database, const QList<long long>& productIds, const QDate& from);
    ~BalancePass();
    BalancePass(const BalancePass&) = delete;
    BalancePass& operator=(const BalancePass&) = delete;

private:
    db::Database& m_database;
    bool m_on = false;
};

// A piece of a statement with the values of its `?` marks, in their order.
struct BoundSql {
    QString sql;
    db::SqlParams values;
};

class BatchBalance {
public:
    // The received batches of the scope with what they issued, ordered by batch id. A failing query
    // gives an empty list (no stock is then known, which the callers treat as nothing available).
    static std::vector<BatchStock> compute(db::Database& database, const BalanceScope& scope);
    // One batch; std::nullopt when it is not received by the scope's date (or does not exist).
    static std::optional<BatchStock> ofBatch(db::Database& database, long long batchId, BalanceScope scope);

    // The movements of the scope, by date; on one day receipts first, then expenses, then write-offs,
    // each in the order of its batch and line. A failing query gives an empty list.
    static std::vector<BatchMovement> movements(db::Database& database, const MovementScope& scope);

    // The batches an issue dated `scope.date` may take from, in no particular order.
    static std::vector<IssuableBatch> issuable(db::Database& database, const IssueScope& scope);

    // Deletes the lines of expense `expenseId` that a run of issues (BalancePass) issues anew; the
    // run's period pass drops them without reading their batches again. Throws db::DbError.
    static void deleteExpenseLines(db::Database& database, long long expenseId);
    // Tells the run's period pass, if one is on, the lines (batch, quantity) that expense `expenseId`
    // now has, written since deleteExpenseLines together with its header and nothing else: the pass
    // takes them as they are instead of reading their batches again.
    static void expenseLinesWritten(db::Database& database, long long expenseId, const std::vector<std::pair<long long, double>>& lines);

    // The batches an expense (22) or a write-off (25) would take below zero when it is approved as it
    // stands: each batch of its lines must be received by `documentDate`, and the approved issues dated
    // up to that day together with this document's lines must stay within the received quantity (the
    // issues dated later are issued again after it); an expense may not take a batch past its use-by
    // date at `documentDate`. Empty when every batch holds.
    static std::vector<BatchShortage> shortagesOnApproval(db::Database& database, int documentKind,
                                                          long long documentId, const QDate& documentDate);
    // The question that names one shortage ("... Продолжить? Документ возьмет только то, что есть на
    // складе.").
    static QString shortageQuestion(const BatchShortage& shortage);
    // One question for the shortages of several documents moved to another day together, a line each
    // (the first lines when there are very many), answered once for all of them.
    static QString shortagesQuestion(const std::vector<BatchShortage>& shortages);

    // The expense and write-off documents whose lines draw on the batches `batchIds`, earliest first,
    // named as "Расход № 3 от 10.03.2026"; only approved ones when `approvedOnly`. `earliest` gets the
    // first one's date (invalid when there is none). `documentCondition`, when given, is a further
    // condition on the document's header (alias `h`) that a document must meet, its values bound;
    // `documentKind` 22 or 25 looks at expenses or write-offs only (0 both). A failing query throws.
    static QStringList issuingDocuments(db::Database& database, const QList<long long>& batchIds, bool approvedOnly,
                                        QDate* earliest = nullptr, const BoundSql& documentCondition = {},
                                        int documentKind = 0);
    // The same for the batches a SELECT of their ids gives (`batchSelect`, its values bound).
    static QStringList issuingDocuments(db::Database& database, const BoundSql& batchSelect, bool approvedOnly,
                                        QDate* earliest = nullptr, const BoundSql& documentCondition = {},
                                        int documentKind = 0);

    // How a batch is named to the user: "приход № 5 от 07.12.2026", or "остаток от 01.12.2026" for one
    // entered as a balance (or without a receipt number); the date left out when there is none.
    static QString batchText(bool enteredAsBalance, const QString& receiptNumber, const QDate& date);

    // The remainder of every received batch with the approved issues of any date counted, as the
    // service keeps it for the connection (by batch id): what the documents give, brought up to date
    // with every change of the file's batches, issues and stores. Kept by `compute` for the questions
    // of `holdingOnly`, and shown here so that it can be checked against the documents.
    static std::map<long long, double> keptRemainders(db::Database& database);
    // The batches of each of the products `productIds` received on the latest day up to the end of
    // `date` that the product was received (in store `storeId`; 0: in any), from the kept remainders,
    // so that a product's history is never read: what the latest delivery prices are taken from.
    // std::nullopt when the kept remainders cannot be had.
    static std::optional<QList<long long>> latestReceivedBatches(db::Database& database, const QList<long long>& productIds,
                                                                 long long storeId, const QDate& date);
    // How many batches of product `productId` in unit `unitId` store `storeId` received by the end of
    // `date`, from the kept remainders (a long list's length without reading it); std::nullopt when the
    // kept remainders cannot be had.
    static std::optional<int> receivedBatchCount(db::Database& database, long long productId, long long storeId, long long unitId,
                                                 const QDate& date);
    // Counts the kept remainders now (when a file is opened) rather than at the first question.
    static void keepRemainders(db::Database& database);
    // Has the remainders of the database file at `path` ready for the connection that opens it for work
    // next (takeRemaindersCountedAside), on a connection of its own, opened, read and closed here (on
    // whatever thread calls it): the figures the file keeps for its next start (closeKeepingRemainders)
    // while they are those of the file as it stands, else a count. A file that cannot be read is left
    // to be counted by that connection. Only reads the file. True when the kept figures were taken.
    static bool countRemaindersAside(const QString& path);
    // Closes `database` (the working database). When this run changed the file and the figures it keeps
    // for the next start are no longer those of the file as it stands, the remainders, brought up to
    // date, are kept in the file first, in one transaction of their own (see db::Database::keepFigures).
    // A file the user did not change is left byte for byte as it is. Nothing is kept while a
    // transaction is open, for a file found damaged, or when the remainders cannot be had (the next
    // start counts them). Closes the connection in every case.
    static void closeKeepingRemainders(db::Database& database);
    // The name under which the file keeps the remainders, and the tables they are counted from.
    static QString keptRemaindersName();
    static QStringList remaindersCountedFrom();
    // The file at `path` was found damaged (by a check of the whole file that ended after the start):
    // its close keeps nothing of it.
    static void fileFoundDamaged(const QString& path);
    // Counts the remainders of the working file at `path` on the calling thread (one of its own) while
    // the program works on it, through a connection beside the work (db::Database::openBeside), for the
    // working connection to take over (takeRemaindersCountedAside) as long as the program writes
    // nothing meanwhile; a file too large for the start to read whole is counted so once the window
    // shows. `writes` is db::Database::fileWritesSoFar() as the working connection had folded its log
    // into the file (what the count reads is the file alone). False when the count did not end, or the
    // program wrote since.
    static bool countRemaindersBeside(const QString& path, unsigned writes);
    // Waits for the count beside the work of `database`'s file under way, as long work the user sees
    // (a busy bar once it has run for a second, with its button to stop: WorkStopped), and gives its
    // figures to `database` (takeRemaindersCountedAside); false at once when no such count is under way,
    // the program wrote since it began, a transaction is open or the caller is not the window's thread,
    // and false when the count gave nothing: the question then counts the remainders itself.
    static bool awaitCountBeside(db::Database& database);
    // Stops a count beside the work under way (it then ends at once, counting nothing), and keeps any
    // from starting until called again with false.
    static void stopCountingBeside(bool stopped = true);
    // Gives `database` the remainders had aside for its file, when its counted tables are just as they
    // were then (nothing has written them since); true then. Whatever was had aside is let go either way.
    static bool takeRemaindersCountedAside(db::Database& database);
    // The products, each with the unit of its batches, that store `storeId` (0: every store) received
    // by the end of `date`, whatever they hold now: the rows of a balance list, which shows a product
    // that holds nothing as well.
    static std::set<std::pair<long long, long long>> receivedProductUnits(db::Database& database, long long storeId, const QDate& date);

    // A date as a Jet SQL literal, "#MM/dd/yyyy#": SqlDate of data/common, under the name the menu-requirement
    // code calls it by.
    static QString dateLiteral(const QDate& date) { return SqlDate(date); }
};
