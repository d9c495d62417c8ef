#pragma once
#include <QDate>
#include <QHash>
#include <QString>

namespace db {
class Database;
}

// The cost of a menu-requirement: at the prices of the products' latest batches up to the menu date
// (optionally in one store), per eater or for all eaters of one eater type, with or without the dishes'
// markup; and the total the menu-requirement window shows.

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

// The total the menu-requirement window shows, with its caption and what it is reckoned on: the one cost
// of the day (MenuRequirementCostOf). The saved menu-requirement `savedId` shown unchanged (`unchanged`)
// whose expense is executed costs what that expense issued; otherwise nothing has left the store and the
// work copy `workId` of day menu `dayMenuId` costs the planned cost of its lines in store `storeId` (0
// every store), as its papers print it. Throws db::DbError when the file cannot be read.
struct MenuReqShownTotal {
    QString caption;   // "Сумма (расход):", "Сумма (поставка):", "Сумма (план):"
    QString toolTip;   // what the figure is reckoned on
    double sum = 0;    // to the kopeck
};
MenuReqShownTotal MenuReqWindowTotal(db::Database& database, long long dayMenuId, long long workId, long long savedId, bool unchanged,
                                     long long storeId);
