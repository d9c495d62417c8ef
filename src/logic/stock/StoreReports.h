#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace db {
class Database;
}

// The figures of the store's reports. Every balance is the one BatchBalance counts and every movement
// one it counts, so that a report shows what the balances list and the documents show for the same
// store, days and products. Quantities stay in the unit of their batches: a product kept in two units
// has a line for each, never a sum of both. A balance is valued per batch: each batch's remainder times
// its price, to the kopeck, and a product's or a price's balance the sum of its batches' values, so what
// is left has one value in every report (a batch fully issued is worth nothing). What moved is the
// documents' lines' sums, each to the kopeck (StoreLineSum): the journal's and the book's entries, the
// turnover statements' receipts and issues, the accumulation statements, the transfer notes.

struct StoreAmount {
    double quantity = 0;
    double sum = 0;
    StoreAmount& operator+=(const StoreAmount& other);
    StoreAmount& operator-=(const StoreAmount& other);
};

// One batch with a remainder at the end of a day.
struct StoreBalanceLine {
    long long storeId = 0;
    QString store;
    long long productId = 0;
    QString product;
    long long unitId = 0;
    QString unit;
    long long batchId = 0;
    QString batch;          // "приход № 5 от 02.03.2026", or "остаток" for a batch entered as a balance
    double quantity = 0;    // to the thousandth
    double price = 0;
    double sum = 0;
    QDate useBy;            // invalid: none
};

// The batches of store `storeId` (0: every store) whose remainder at the end of `date` is not zero,
// only the products `productIds` (empty: every product); by store, product, unit and batch.
std::vector<StoreBalanceLine> StoreBalancesAt(db::Database& database, long long storeId, const QDate& date,
                                              const QList<long long>& productIds = {});

// One line of the goods movement journal: a receipt, an expense or a write-off document's share of one
// product. What it moves is the sum of the document's lines, each to the kopeck as the document adds it
// (StoreLineSum); what is left after it is valued as every balance is (each batch's remainder times its
// price, to the kopeck, added up), so the last line leaves what the closing balance, the turnover
// statement and the balances hold. The opening plus the lines' movements may therefore differ from what
// is left by the kopecks each document line and each batch was rounded to.
struct StoreJournalEntry {
    QDate date;
    QString document;       // "Приход № 5", "Расход № 3", "Списание № 2", "Остаток" (a balance entered)
    QString counterpart;    // whom it came from or went to: the supplier, "Пищеблок", the write-off's reason
    StoreAmount receipt;
    StoreAmount expense;
    StoreAmount writeOff;
    StoreAmount after;      // what is left after this line
};

// The journal of one product in one unit (and, where asked, at one price).
struct StoreProductJournal {
    long long supplierId = 0;   // the supplier, where the journal is kept per supplier (0: none)
    QString supplier;
    long long productId = 0;
    QString product;
    QString productCode;    // the product's code (its nomenclature number)
    long long unitId = 0;
    QString unit;
    double price = 0;       // the batches' price when the journal is kept per price, else 0
    StoreAmount opening;    // at the end of the day before the period
    std::vector<StoreJournalEntry> entries;
    StoreAmount closing;    // at the end of the period's last day
};

// The goods movement journal of store `storeId` (0: every store) for the days `from` to `to`, only the
// products `productIds` (empty: every product that has a balance or a movement), by product name.
std::vector<StoreProductJournal> StoreMovementJournal(db::Database& database, long long storeId,
                                                      const QList<long long>& productIds, const QDate& from,
                                                      const QDate& to);

// The book of material values of store `storeId` (0: every store) for the days `from` to `to`: the
// movement journal of every product with a balance or a movement, kept per product, unit and price (a
// page of the book each), by name.
std::vector<StoreProductJournal> StoreMaterialBook(db::Database& database, long long storeId, const QDate& from,
                                                   const QDate& to);

// One line of the turnover statement: a product in one unit (and, per price, at one price). Its balances
// are valued as every balance is (per batch, each to the kopeck, added up); its receipts, expenses and
// write-offs are the sums of the period's document lines, each to the kopeck, so the debit and the credit
// are the documents' sums, as the accumulation statements give them. The opening plus the receipts less
// the issues may therefore differ from the closing by those kopecks (1,5 kg at 24,25 received as one
// line, 36,38, and issued in three lines of 12,13, 36,39, closes at nothing).
struct StoreTurnoverLine {
    long long supplierId = 0;   // the supplier, in the statement by supplier (0: none)
    QString supplier;
    long long productId = 0;
    QString product;
    QString productCode;
    long long unitId = 0;
    QString unit;
    double price = 0;
    StoreAmount opening;
    StoreAmount receipts;
    StoreAmount expenses;
    StoreAmount writeOffs;
    StoreAmount closing;
};

// The turnover statement of store `storeId` (0: every store) for the days `from` to `to`: every product
// with a balance or a movement, by name.
std::vector<StoreTurnoverLine> StoreTurnover(db::Database& database, long long storeId, const QDate& from,
                                             const QDate& to);
// The same statement with a line for each price of a product's batches, as the statutory turnover
// statement of non-financial assets keeps them (form OKUD 0504035): by name, unit and price.
std::vector<StoreTurnoverLine> StoreTurnoverAtPrices(db::Database& database, long long storeId, const QDate& from,
                                                     const QDate& to);
// The same statement per supplier: a product's line split by the supplier whose receipt brought each
// batch (a batch entered as a balance, or received without a supplier, has none: id 0, no name); by
// supplier name, then product. Added up over the suppliers it is the turnover statement.
std::vector<StoreTurnoverLine> StoreSupplierTurnover(db::Database& database, long long storeId, const QDate& from,
                                                     const QDate& to);

// One line of the stock-balance statement: what a store holds of a product in one unit at the end of a
// day, its batches added together.
struct StoreStockLine {
    long long storeId = 0;
    QString store;
    long long productId = 0;
    QString product;
    long long unitId = 0;
    QString unit;
    double quantity = 0;
    double sum = 0;
};

// The stock-balance statement of store `storeId` (0: every store) at the end of `date`: the balances at
// that date added up per store, product and unit.
std::vector<StoreStockLine> StoreStockStatement(db::Database& database, long long storeId, const QDate& date);

// The accumulation statement of receipts or of expenses: a line per product and unit, a column for each
// day of the period on which the store received (or issued by expense documents) anything, each cell
// what moved that day; with a running total each cell holds what moved from the period's first day to
// that day. Quantities are what the balance service counts as movements; a line's sum adds the sums of the
// document lines it covers, each to the kopeck as its document adds it (StoreLineSum), so that the
// statement's total is the sum of its documents' sums (and may differ by a few kopecks from the line's
// quantity times its price).
struct StoreAccumulationLine {
    long long productId = 0;
    QString product;
    QString productCode;
    long long unitId = 0;
    QString unit;
    double price = 0;                 // the batches' price when the statement is kept per price, else 0
    std::vector<double> quantities;   // one per column: per day of `days`, or per supplier of `suppliers`
    StoreAmount total;                // the whole period
};

struct StoreSupplierColumn {
    long long supplierId = 0;   // 0: batches without a supplier
    QString supplier;
};

struct StoreAccumulation {
    std::vector<QDate> days;                        // the columns of a statement by day
    std::vector<StoreSupplierColumn> suppliers;     // the columns of a statement by supplier
    std::vector<StoreAccumulationLine> lines;
};

// With `byPrice` a product has a line for each price of its batches, as the statutory statement of
// expenses keeps them (form OKUD 0504038).
StoreAccumulation StoreAccumulationStatement(db::Database& database, long long storeId, const QDate& from, const QDate& to,
                                             bool receipts, bool runningTotal, bool byPrice = false);
// The accumulation statement with a column for each supplier instead of each day: what the period
// received from each supplier (or, for expenses, issued of the batches each supplier brought); by
// supplier name, the batches without a supplier first.
StoreAccumulation StoreAccumulationBySupplier(db::Database& database, long long storeId, const QDate& from, const QDate& to,
                                              bool receipts);

// The receipts of a period as the statutory accumulation statement of receipts keeps them (form OKUD
// 0504037): a row for each receipt document (a batch entered as a balance is a row of its own), by
// supplier, date and document; a column for each product and unit received; each cell the quantity
// the document brought of that product, each row's sum what the document brought at its prices (its
// lines' sums, each to the kopeck: the document's own sum).
struct StoreReceiptColumn {
    long long productId = 0;
    QString product;
    QString productCode;
    long long unitId = 0;
    QString unit;
    StoreAmount total;
};

struct StoreReceiptRow {
    QDate date;
    QString document;           // "Приход № 5", or "Остаток" for a balance entered
    long long supplierId = 0;
    QString supplier;
    std::vector<double> quantities;   // one per product column
    double sum = 0;
};

struct StoreReceiptRegister {
    std::vector<StoreReceiptColumn> products;
    std::vector<StoreReceiptRow> rows;
};

StoreReceiptRegister StoreReceiptsBySupplier(db::Database& database, long long storeId, const QDate& from, const QDate& to);

// The card of one supplier: its particulars and every receipt of the period that the balance service
// counts (approved, into a store that exists), with its lines at their prices; every store.
struct StoreSupplierCardLine {
    long long productId = 0;
    long long unitId = 0;
    QString product;
    QString unit;
    double quantity = 0;
    double price = 0;
    double sum = 0;
};

struct StoreSupplierCardReceipt {
    QDate date;
    QString document;   // the receipt's number
    QString invoice;    // the supplier's invoice number
    QString store;
    std::vector<StoreSupplierCardLine> lines;
    double sum = 0;
};

struct StoreSupplierCard {
    long long supplierId = 0;
    QString name;
    QString address;
    QString phone;
    QString contact;
    QString director;
    std::vector<StoreSupplierCardReceipt> receipts;
    double sum = 0;
};

// An unknown supplier gives a card without a name and without receipts.
StoreSupplierCard StoreSupplierCardOf(db::Database& database, long long supplierId, const QDate& from, const QDate& to);

// The internal transfer note: what one approved expense document passed from the batches of one store
// to the kitchen, as the balance service counts its lines; a line per batch (by product, unit and price),
// its sum that of the document's lines it joins as the document adds them (StoreLineSums: the lines of
// one batch add up to its quantity times its price), so that every line's quantity times its price is
// its sum and a note's total is the expense's own sum. The program moves goods out of a store only by
// expense documents, so each such document of the period is a note of its own.
struct StoreTransferLine {
    long long productId = 0;
    QString product;
    QString productCode;
    long long unitId = 0;
    QString unit;
    double price = 0;
    StoreAmount amount;
};

struct StoreTransferNote {
    QDate date;
    QString number;         // the expense document's number
    long long storeId = 0;  // the store the batches left
    QString store;
    std::vector<StoreTransferLine> lines;
    double sum = 0;
};

// The notes of store `storeId` (0: every store, a note per document and store) for the days `from` to
// `to`, by date and number.
std::vector<StoreTransferNote> StoreTransferNotes(db::Database& database, long long storeId, const QDate& from, const QDate& to);

// One batch's share of an inventory line: what the batch held at the count, what the executed
// documents settling the count did to it and what is still to be settled from it. A shortage is
// written off the product's batches the oldest first, each at most what it holds once the settling
// documents are counted; a surplus still to be received has no batch yet (batch 0) and comes in at the
// price of the product's latest approved receipt up to the day in the line's unit (else the line's
// price), used by that receipt's use-by date. So a difference is valued at the prices its documents
// write off and receive, a line per price as the turnover statement and the book print them.
struct StoreInventoryPart {
    long long batchId = 0;   // 0: the surplus still to be received
    double price = 0;
    QDate useBy;             // of the surplus still to be received: invalid when the latest receipt has none
    double book = 0;         // held at the count, without what the settling documents did
    double settled = 0;      // received (above zero) or written off (below zero) by the executed settling documents
    double left = 0;         // still to be received (above zero) or written off (below zero)
    // What the count found of the batch: book, settled and left together.
    double counted() const;
};

// The inventory of a store at the end of a day: a line per product and unit with its book balance at
// the count and the quantity the storekeeper counted, where one was typed and saved. The book balance is
// the stock-balance statement's figure without what the documents made from this inventory (the
// write-off of the shortages and the receipt of the surpluses, linked to it by store and day) did once they
// are executed: the inventory stays a paper of the count, with its differences, after they are settled.
// What those documents settled is kept apart, and what is left to settle is the count less the books as
// they stand, so a difference settled once is never offered again, while a document entered later
// under the count's day leaves its own difference to settle.
// The counted quantities are kept in the file per store, day, product and unit (table INVENT).
struct StoreInventoryLine {
    long long productId = 0;
    QString product;
    QString productCode;
    long long unitId = 0;
    QString unit;
    StoreAmount book;
    // What one unit is worth: the book sum over the book quantity, or, with nothing on the books, the
    // price of the product's latest batch in the store.
    double price = 0;
    bool counted = false;
    double countedQuantity = 0;
    // What the executed settling documents received (above zero) and wrote off (below zero), at their
    // batches' prices.
    StoreAmount settled;
    // The line's batches, the oldest first, and the surplus still to be received last, for the count
    // saved in the file (`partsCounted`); empty for a line with neither books nor a count.
    std::vector<StoreInventoryPart> parts;
    double partsCounted = 0;
    // Counted less book, in quantity and in sum: above zero a surplus, below a shortage. A counted line
    // is valued by its parts (the settled and the left at their batches' prices) while its count is the
    // one they were reckoned for; else, and for a line not counted, at `price`.
    StoreAmount difference() const;
    // The part of the difference the settling documents have not settled: the count less the books as
    // they stand; 0 for a line not counted.
    double leftQuantity() const;
    // Its sum at the prices it would be written off or received at (the parts' left).
    double leftSum() const;
};

// The lines of store `storeId` at the end of `date`: every product and unit with a book balance and
// every one counted there that day, by name. A failing query gives what could be read.
std::vector<StoreInventoryLine> StoreInventory(db::Database& database, long long storeId, const QDate& date);
// What the unified inventory forms say of a count beside its figures: the order it was taken on (its
// number and date) and the days the count began and ended. Kept per store and day (table INVENT_HEAD,
// made the first time one is saved) and typed in the inventory window; what was not typed is empty.
struct InventoryBasis {
    QString orderNumber;
    QDate orderDate;
    QDate begun;
    QDate ended;
    bool operator==(const InventoryBasis&) const = default;
};
// The basis of the count of store `storeId` on `date`; empty when none was saved or it cannot be read.
InventoryBasis StoreInventoryBasis(db::Database& database, long long storeId, const QDate& date);
// Replaces the basis of that count, inside the caller's transaction; throws when the database refuses.
void SaveStoreInventoryBasis(db::Database& database, long long storeId, const QDate& date, const InventoryBasis& basis);

// Whether anything was counted in the store that day.
bool StoreInventoryCounted(db::Database& database, long long storeId, const QDate& date);
// Replaces what was counted in the store that day with the counted lines of `lines`, and its basis
// with `basis` when one is given, in one transaction: on failure it throws and the file keeps what it
// held.
void SaveStoreInventory(db::Database& database, long long storeId, const QDate& date,
                        const std::vector<StoreInventoryLine>& lines, const std::optional<InventoryBasis>& basis = std::nullopt);

