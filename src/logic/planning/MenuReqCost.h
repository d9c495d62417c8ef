#pragma once
#include <QDate>
#include <QHash>

namespace db {
class Database;
}

// The cost of a menu-requirement: at the prices of the products' latest batches up to the menu date
// (optionally in one store), per eater or for all eaters of one eater type, with or without the dishes'
// markup; and the window's total by the day menu's price basis.

enum class BatchPriceVariant {
    PerEaterCostWithMarkup,   // grams per eater at the price per gram, raised by the dish markup
    EaterTypeCostWithMarkup,  // quantities for all eaters at the price per product unit, with markup
    PerEaterCost,             // grams per eater at the price per gram
    EaterTypeCost,            // quantities for all eaters at the price per product unit
};

struct BatchPriceRequest {
    long long eaterTypeId = 0;
    QDate menuDate;
    long long documentId = 0;   // IDM1 of a work copy, or IDM of a saved menu-requirement
    bool workCopy = true;
    long long storeId = 0;      // 0: batches of every store
    double defaultMarkup = 0;   // percent, for dishes without a markup (markup variants)
};

// The cost of the lines of one eater type. A product prices at the highest price among its qualifying
// batches of their latest date up to the menu date (a batch qualifies when entered directly or when
// its receipt is approved); a product without a priced batch adds nothing. The prices come from one
// query over the distinct products of the document. A failing query gives 0.
double BatchPriceCost(db::Database& database, BatchPriceVariant variant, const BatchPriceRequest& request);

// The price of each product on the lines of a saved menu-requirement (`savedId`) per its own unit, as
// BatchPriceCost prices it: the highest price among its qualifying batches of their latest date up to
// `menuDate`, of store `storeId` (0: every store). A product without a priced batch has none; a failing
// query gives none.
QHash<long long, double> LatestBatchPrices(db::Database& database, long long savedId, const QDate& menuDate, long long storeId);

// The cost per eater of one eater type of a saved menu-requirement (`savedId`), for the print forms.
double PerEaterCost(db::Database& database, long long eaterTypeId, const QDate& menuDate, long long savedId,
                    long long storeId = 0);

// The cost of the work copy at batch prices: the eater-type costs of the eater types that have eater
// counts in the day menu, added up and rounded to `digits` decimals (halves to even).
double TotalCostByBatchPrices(db::Database& database, long long dayMenuId, long long workId, long long storeId, int digits);

// The window's total by the day menu's price basis `filtr` (store accounting on: 0 batch prices, 1
// planned product prices, 2 the tech cards' planned cost; off: 0 planned product prices, 1 the tech
// cards' planned cost; otherwise 0). Each group of work-copy lines (dish, meal, eater type, output)
// is priced once with its own eater count in the day menu, 0 without one. Rounded to `digits`.
double MenuReqTotalCost(db::Database& database, long long dayMenuId, long long workId, bool storeAccounting,
                        long long storeId, int digits);
