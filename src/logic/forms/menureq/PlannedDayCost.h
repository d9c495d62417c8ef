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

// What the papers of a day whose expense is not executed state as its cost. Nothing has left the store,
// so no figure is actual: the day's gross need is priced once, and the general form, No. 299, 0504202 and
// the requisition all print this one planned cost, headed as not issued and with its basis named, so
// that they agree with each other to the kopeck.
namespace menureqprint {

// The day's gross need for all eaters per (product, eater type), in the product's unit.
using DayNeed = QHash<QPair<long long, long long>, double>;

struct PlannedDayCost {
    // What the prices are: "по плановым ценам продуктов", "по последней поставке на 10.03.2026".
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
// with store accounting on, else at the products' planned prices (the tech cards' planned cost included,
// which gives no price of a product). A product without a price adds nothing.
PlannedDayCost PlannedDayCostOf(db::Database& database, long long dayMenuId, const QDate& date, long long storeId, const DayNeed& need);

class MenuReqPrintData;
// The same for the document a menu-requirement print is made of: its day menu, date and store, and the
// gross need of its lines (saved, or the window's work copy).
PlannedDayCost PlannedDayCostOf(const MenuReqPrintData& data);

// The mark a planned figure's heading carries: " (не выдано)".
QString NotIssuedMark();
// The line that states the basis of a not-issued day's papers: "Расход не проведен, продукты не выданы:
// стоимость плановая — по плановым ценам продуктов."
QString PlannedDayBasisLine(const PlannedDayCost& cost);

// A cost per eater as a paper prints it beside the cost of all the eaters of its type.
struct PerEaterFigure {
    QString name;        // the eater type
    long long eaters = 0;
    double perEater = 0; // to the kopeck
    double total = 0;    // to the kopeck
};
// The note a paper prints where a cost per eater times the eaters misses the total beside it by the
// kopecks the rounding of the cost per eater left, each type with what its product is over (+) or
// under (−) its total: "На 1 чел. — до копейки; × питающихся к стоимости всего: 1-3 −0,02, Всего
// +0,46." Empty where every figure multiplies.
QString PerEaterRoundingNote(const std::vector<PerEaterFigure>& figures);

}  // namespace menureqprint
