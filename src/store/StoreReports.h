#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <vector>

namespace db {
class Database;
}

// The figures of the store's reports. Every balance is the one BatchBalance counts and every movement
// one it counts, so that a report shows what the balances list and the documents show for the same
// store, days and products. Quantities stay in the unit of their batches: a product kept in two units
// has a line for each, never a sum of both. Sums are quantity times the batch's price, to the kopeck.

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
// product.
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

// One line of the turnover statement: a product in one unit (and, per price, at one price).
struct StoreTurnoverLine {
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
// that day. Quantities are what the balance service counts as movements.
struct StoreAccumulationLine {
    long long productId = 0;
    QString product;
    long long unitId = 0;
    QString unit;
    std::vector<double> quantities;   // one per day of `days`
    StoreAmount total;                // the whole period
};

struct StoreAccumulation {
    std::vector<QDate> days;
    std::vector<StoreAccumulationLine> lines;
};

StoreAccumulation StoreAccumulationStatement(db::Database& database, long long storeId, const QDate& from, const QDate& to,
                                             bool receipts, bool runningTotal);

