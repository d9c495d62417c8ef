#pragma once
#include <QDate>
#include <QHash>
#include <QPair>
#include <QString>

#include <optional>
#include <vector>

namespace db {
class Database;
}

// What a day whose expense is not executed costs. Nothing has left the store, so no figure is actual:
// the day's gross need is priced once, here, and every paper of the day (the general form, No. 299,
// 0504202, the requisition, the costed menus) and the day menu's editor, its stored total and its paper
// state this one planned cost, headed as not issued and with its basis named, so that they agree with
// each other to the kopeck.

// The day's gross need for all eaters per (product, eater type), in the product's unit.
using DayNeed = QHash<QPair<long long, long long>, double>;

struct PlannedDayCost {
    // What the prices are: "по плановой цене продуктов на 10.03.2026", "по последней поставке на 10.03.2026".
    QString basis;
    QHash<long long, double> prices;       // per unit of each product priced
    QHash<long long, double> quantities;   // each product's gross need for all eaters
    // Each product's need at its price, to the kopeck (StoreLineSum): its line on every paper.
    QHash<long long, double> sums;
    // A product's sum shared among its eater types by their need, to the kopeck, the kopecks that
    // rounding leaves given to the types that lost most: the types' parts add up to the product's sum.
    QHash<QPair<long long, long long>, double> typeSums;
    double total = 0;                      // the products' sums added up

    // The product's price, none where it has no price.
    std::optional<double> priceOf(long long productId) const;
    double sumOf(long long productId) const { return sums.value(productId); }
    // What the eaters of one type cost together: their parts of the products' sums.
    double costOf(long long eaterTypeId) const;
};

// The planned cost of the day menu `dayMenuId` dated `date` for the need `need`: at the products' latest
// receipt up to the date (store `storeId`, 0 every store) where the day menu prices by the last delivery
// with store accounting on, else at the products' planned prices. A day menu priced by its tech cards'
// planned cost is priced at the products' planned prices too, as a menu-requirement always is: a tech
// card's cost gives no product a price, and the basis says so. A product without a price adds nothing.
PlannedDayCost PlannedDayCostOf(db::Database& database, long long dayMenuId, const QDate& date, long long storeId, const DayNeed& need);

// One product line of a menu-requirement as the day's need counts it: its dish, eater type and meal, the
// product and its gross quantity for all the type's eaters.
struct DayNeedLine {
    long long card = 0;
    long long type = 0;
    long long meal = 0;
    long long product = 0;
    double gross = 0;
};
// The need of `lines` (in the order the menu-requirement keeps them) per product and eater type, added
// dish by dish and type by type in ascending order, so that it is the same number on every paper.
DayNeed DayNeedOf(const std::vector<DayNeedLine>& lines);
