#include "logic/planning/MenuReqCost.h"

#include "platform/db/Database.h"
#include "platform/db/JetParameters.h"
#include "platform/db/JetValue.h"
#include "logic/stock/LatestReceiptPrices.h"
#include "logic/stock/DayCost.h"
#include "logic/stock/DocumentTotal.h"

#include <QDateTime>
#include <QHash>
#include <QPair>
#include <QStringList>

#include <optional>
#include <vector>

namespace {

bool withMarkup(BatchPriceVariant v)
{
    return v == BatchPriceVariant::PerEaterCostWithMarkup || v == BatchPriceVariant::EaterTypeCostWithMarkup;
}

bool perEater(BatchPriceVariant v)
{
    return v == BatchPriceVariant::PerEaterCostWithMarkup || v == BatchPriceVariant::PerEaterCost;
}

QString linesTable(const BatchPriceRequest& r)
{
    return r.workCopy ? QStringLiteral("menutr_point1") : QStringLiteral("menutr_point");
}

// The condition on the document's key; its value is the document's id.
QString linesKey(const BatchPriceRequest& r)
{
    return r.workCopy ? QStringLiteral("idm1=?") : QStringLiteral("idm=?");
}

// The price of each product of the document's lines, per gram (`perGram`) or per the product's unit, at
// its latest receipt up to the menu date, as every latest delivery price is read.
QHash<long long, double> latestPrices(db::Database& database, const BatchPriceRequest& r, bool perGram)
{
    QList<long long> products;
    {
        auto rs = database.openRecordset(QStringLiteral("select distinct id_product from %1 where %2").arg(linesTable(r), linesKey(r)),
                                         db::RecordsetType::Snapshot, {r.documentId});
        for (; !rs->eof(); rs->moveNext())
            products << rs->value(0).toLongLong();
    }
    return LatestReceiptPrices(database, products, r.storeId, r.menuDate, perGram);
}

// The quantity of one product (per eater, or for all eaters in the product's unit) on the document's
// lines of one eater type with one markup (percent; 0 without markup), products with a unit only.
struct PricedQuantity {
    long long productId = 0;
    double markup = 0;
    double quantity = 0;
};

std::vector<PricedQuantity> pricedQuantities(db::Database& database, BatchPriceVariant v, const BatchPriceRequest& r)
{
    const QString table = linesTable(r);
    const QString quantity = perEater(v) ? QStringLiteral("l.kol") : QStringLiteral("l.kolv");
    QString markup = QStringLiteral("0");
    QString from = table + QStringLiteral(" as l, products, ed_izmer");
    QString where;
    if (withMarkup(v)) {
        const QString test = v == BatchPriceVariant::EaterTypeCostWithMarkup ? QStringLiteral("iif(isnull(nacenka),0,nacenka)=0")
                                                                             : QStringLiteral("nacenka is null");
        markup = QStringLiteral("iif(%1,?,nacenka)").arg(test);
        from += QStringLiteral(", card_recipes");
        where = QStringLiteral(" and card_recipes.id=l.id_card");
    }
    const QString sql = QStringLiteral("select l.id_product, %1 as n, %2 as q from %3 where l.%4%5 and l.id_product=products.id and "
                                       "products.id_ed_izmer=ed_izmer.id and l.id_type_eating=?")
                            .arg(markup, quantity, from, linesKey(r), where);
    db::SqlParams values;
    if (withMarkup(v))
        values.push_back(r.defaultMarkup);
    values.push_back(r.documentId);
    values.push_back(r.eaterTypeId);
    std::vector<PricedQuantity> result;
    QHash<QPair<long long, double>, size_t> at;
    auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot, values);
    for (; !rs->eof(); rs->moveNext()) {
        const QPair<long long, double> key(rs->value(0).toLongLong(), db::JetValue::toNumber(rs->value(1)).value_or(0));
        const double q = db::JetValue::toNumber(rs->value(2)).value_or(0);
        const auto it = at.constFind(key);
        if (it == at.constEnd()) {
            at.insert(key, result.size());
            result.push_back({key.first, key.second, q});
        } else {
            result[*it].quantity += q;
        }
    }
    return result;
}

// What the quantities cost at the prices, each raised by its markup.
double costAt(const std::vector<PricedQuantity>& quantities, const QHash<long long, double>& prices)
{
    double total = 0;
    for (const PricedQuantity& q : quantities) {
        const auto price = prices.constFind(q.productId);
        if (price != prices.constEnd())
            total += (*price * q.markup / 100 + *price) * q.quantity;
    }
    return total;
}

} // namespace

double BatchPriceCost(db::Database& database, BatchPriceVariant variant, const BatchPriceRequest& request)
{
    try {
        return costAt(pricedQuantities(database, variant, request), latestPrices(database, request, perEater(variant)));
    } catch (const std::exception&) {
        return 0;
    }
}

QHash<long long, double> LatestBatchPrices(db::Database& database, long long savedId, const QDate& menuDate, long long storeId)
{
    BatchPriceRequest r;
    r.menuDate = menuDate;
    r.documentId = savedId;
    r.workCopy = false;
    r.storeId = storeId;
    try {
        return latestPrices(database, r, false);
    } catch (const std::exception&) {
        return {};
    }
}

double PerEaterCost(db::Database& database, long long eaterTypeId, const QDate& menuDate, long long savedId, long long storeId)
{
    BatchPriceRequest r;
    r.eaterTypeId = eaterTypeId;
    r.menuDate = menuDate;
    r.documentId = savedId;
    r.workCopy = false;
    r.storeId = storeId;
    return BatchPriceCost(database, BatchPriceVariant::PerEaterCost, r);
}

MenuReqShownTotal MenuReqWindowTotal(db::Database& database, long long dayMenuId, long long workId, long long savedId, bool unchanged,
                                     long long storeId)
{
    if (unchanged && savedId > 0) {
        const std::optional<MenuRequirementCost> saved = MenuRequirementCostOf(database, savedId);
        if (saved && saved->issued)
            return {QStringLiteral("Сумма (расход):"), QStringLiteral("Стоимость ") + saved->basis + QStringLiteral(", по ценам его партий"),
                    saved->total};
    }
    const PlannedDayCost planned = PlannedCostOfLines(database, MenuRequirementLines::WorkCopy, workId, dayMenuId, storeId);
    // Priced at the latest receipts, or at the products' planned prices (also where the day menu prices by
    // its tech cards' planned cost: a card's cost prices no product).
    const bool receipts = planned.basis.startsWith(DayMenuCostCaption(DayMenuCostBasis::LatestReceipts, QDate()));
    return {receipts ? QStringLiteral("Сумма (поставка):") : QStringLiteral("Сумма (план):"),
            QStringLiteral("Стоимость ") + planned.basis + QStringLiteral(" — расход не проведен, продукты не выданы"), planned.total};
}
