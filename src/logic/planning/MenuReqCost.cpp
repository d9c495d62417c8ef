#include "logic/planning/MenuReqCost.h"

#include "platform/db/Database.h"
#include "platform/db/JetParameters.h"
#include "platform/db/JetValue.h"
#include "logic/stock/LatestReceiptPrices.h"
#include "logic/stock/StoreDocumentHooks.h"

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

double lookupNumber(db::Database& database, const QString& sql, const QString& field, const db::SqlParams& values)
{
    try {
        auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot, values);
        if (rs->eof())
            return 0;
        return db::JetValue::toNumber(rs->value(field)).value_or(0);
    } catch (const std::exception&) {
        return 0;
    }
}

QDate dayMenuDate(db::Database& database, long long dayMenuId)
{
    try {
        auto rs = database.openRecordset(QStringLiteral("select ddate from day_menu where id=?;"),
                                         db::RecordsetType::Snapshot, {dayMenuId});
        return rs->eof() ? QDate() : rs->value(0).toDateTime().date();
    } catch (const std::exception&) {
        return QDate();
    }
}

// The eater count of one group of lines in the day menu: the counts of its eater type on the day
// menu's lines of the dish (of the meal, when the lines carry one); 0 when there is none.
double groupEaters(db::Database& database, long long dayMenuId, long long cardId, long long mealId, long long typeId)
{
    QString sql = QStringLiteral(
                      "select sum(quantity) as q from quantity_eating as qe, day_menu_point as dmp where "
                      "dmp.id=qe.id_day_menu_point and dmp.id_day_menu=? and dmp.id_card_recipe=? and "
                      "qe.id_type_eating=?");
    db::SqlParams values{dayMenuId, cardId, typeId};
    if (mealId != 0) {
        sql += QStringLiteral(" and dmp.id_eating=?");
        values.push_back(mealId);
    }
    return lookupNumber(database, sql, QStringLiteral("q"), values);
}

// Planned product prices (`byCard` false) or the tech cards' planned cost per 100 g (`byCard` true),
// over the groups (dish, meal, eater type, output) of the work copy.
double groupCost(db::Database& database, long long dayMenuId, long long workId, bool byCard)
{
    double total = 0;
    const QDate today = QDate::currentDate();
    try {
        auto rs = database.openRecordset(
            QStringLiteral("select distinct m.id_card, m.id_eating, m.id_type_eating, m.output, c.cost from menutr_point1 as m "
                           "left join card_recipes as c on c.id=m.id_card where m.idm1=?"),
            db::RecordsetType::Snapshot, {workId});
        for (; !rs->eof(); rs->moveNext()) {
            const long long card = rs->value(0).toLongLong();
            const double output = rs->value(3).toDouble();
            const double eaters = groupEaters(database, dayMenuId, card, rs->value(1).toLongLong(), rs->value(2).toLongLong());
            double portion = 0;
            if (byCard) {
                portion = rs->value(4).toDouble() * output / 100;
            } else if (storeDocumentHooks().dishCostByPlannedPrice) {
                portion = storeDocumentHooks().dishCostByPlannedPrice(card, output, today);
            }
            total += portion * eaters;
        }
    } catch (const std::exception&) {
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

double TotalCostByBatchPrices(db::Database& database, long long dayMenuId, long long workId, long long storeId, int digits)
{
    BatchPriceRequest r;
    r.menuDate = dayMenuDate(database, dayMenuId);
    r.documentId = workId;
    r.storeId = storeId;
    double total = 0;
    try {
        // The prices of every product of the copy at once; then each eater type of the day menu with
        // eater counts takes its lines at them.
        const QHash<long long, double> prices = latestPrices(database, r, false);
        auto rs = database.openRecordset(
            QStringLiteral("select distinct t.id from type_eating as t, quantity_eating as qe, day_menu_point as dmp where "
                           "qe.id_type_eating=t.id and dmp.id_day_menu=? and dmp.id=qe.id_day_menu_point order by t.id;"),
            db::RecordsetType::Snapshot, {dayMenuId});
        std::vector<long long> types;
        for (; !rs->eof(); rs->moveNext())
            types.push_back(rs->value(0).toLongLong());
        rs.reset();
        for (long long type : types) {
            r.eaterTypeId = type;
            total += costAt(pricedQuantities(database, BatchPriceVariant::EaterTypeCost, r), prices);
        }
    } catch (const std::exception&) {
    }
    return db::JetValue::roundHalfEven(total, digits);
}

double MenuReqTotalCost(db::Database& database, long long dayMenuId, long long workId, bool storeAccounting, long long storeId,
                        int digits)
{
    const double basis = lookupNumber(database, QStringLiteral("select * from day_menu where id =?"), QStringLiteral("filtr"), {dayMenuId});
    double total = 0;
    if (storeAccounting) {
        if (basis == 0)
            return TotalCostByBatchPrices(database, dayMenuId, workId, storeId, digits);
        if (basis == 1)
            total = groupCost(database, dayMenuId, workId, false);
        else if (basis == 2)
            total = groupCost(database, dayMenuId, workId, true);
    } else {
        if (basis == 0)
            total = groupCost(database, dayMenuId, workId, false);
        else if (basis == 1)
            total = groupCost(database, dayMenuId, workId, true);
    }
    return db::JetValue::roundHalfEven(total, digits);
}
