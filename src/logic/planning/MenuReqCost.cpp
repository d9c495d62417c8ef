#include "logic/planning/MenuReqCost.h"

#include "data/common/SqlLiterals.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "logic/stock/StoreDocumentHooks.h"

#include <QDateTime>

namespace {

bool withMarkup(BatchPriceVariant v)
{
    return v == BatchPriceVariant::PerEaterCostWithMarkup || v == BatchPriceVariant::EaterTypeCostWithMarkup;
}

bool perEater(BatchPriceVariant v)
{
    return v == BatchPriceVariant::PerEaterCostWithMarkup || v == BatchPriceVariant::PerEaterCost;
}

QString linesQuery(BatchPriceVariant v, const BatchPriceRequest& r)
{
    const QString table = r.workCopy ? QStringLiteral("menutr_point1") : QStringLiteral("menutr_point");
    const QString key = r.workCopy ? QStringLiteral("idm1=") : QStringLiteral("idm=");
    QString sql;
    if (withMarkup(v)) {
        const QString markupTest = v == BatchPriceVariant::EaterTypeCostWithMarkup
                                       ? QStringLiteral("iif(iif(isnull(nacenka),0,nacenka)=0 , ")
                                       : QStringLiteral("iif(nacenka is null, ");
        sql = QStringLiteral("select id_product,pname,products.rule_okr,kol As brut,kolv AS brutt, id_card,  ") + markupTest
            + SqlDouble(r.defaultMarkup) + QStringLiteral(",nacenka) as n from ") + table
            + QStringLiteral(",products,ed_izmer, card_recipes where  card_recipes.id= ") + table + QStringLiteral(".id_card and ")
            + key;
    } else {
        sql = QStringLiteral("select id_product,pname,products.rule_okr,kol As brut,kolv AS brutt from ") + table
            + QStringLiteral(",products,ed_izmer where ") + key;
    }
    return sql + SqlInteger(r.documentId) + QStringLiteral(" and ") + table + QStringLiteral(".id_product=products.id and products.id_ed_izmer=ed_izmer.id and id_type_eating=")
        + SqlInteger(r.eaterTypeId) + QLatin1Char(';');
}

QString latestDateQuery(const BatchPriceRequest& r)
{
    QString sql = QStringLiteral(
        "SELECT s.id_product, max(iif(s.status=-1,iif(not rddate is null,rddate,#01/01/1990#),rdate)) AS dd FROM ((ccsf LEFT JOIN "
        "storage AS s ON ccsf.[id_product]=s.id_product) LEFT JOIN receipt AS r ON r.id=s.id_receipt) LEFT JOIN ed_izmer AS e ON "
        "e.id=s.id_ed_izmer Where IIf(s.Status = -1, s.Status, r.Status) = -1 And iif(s.status=-1,iif(not rddate is null,rddate,"
        "#01/01/1990#),rdate) <=") + SqlDate(r.menuDate);
    if (r.storeId != 0)
        sql += QStringLiteral(" and idss=") + SqlInteger(r.storeId) + QStringLiteral(" GROUP BY ccsf.[id_product], s.id_product;");
    else
        sql += QStringLiteral("  GROUP BY ccsf.[id_product], s.id_product;");
    return sql;
}

QString priceQuery(BatchPriceVariant v, const BatchPriceRequest& r)
{
    const QString price = perEater(v) ? QStringLiteral("(s.cost/e.koef) AS st1") : QStringLiteral("(s.cost)*e2.koef/e.koef AS st1");
    const QString known = perEater(v) ? QStringLiteral("Not (s.cost / e.koef) Is Null") : QStringLiteral("Not (s.cost ) Is Null");
    QString sql = QStringLiteral("select max(st1) as st,pid from (SELECT DISTINCT s.id_product AS pid, ") + price
        + QStringLiteral(" FROM ((((dateMaxsf LEFT JOIN storage AS s ON dateMaxsf.[id_product]=s.id_product) LEFT JOIN ed_izmer AS e "
                         "ON e.id=s.id_ed_izmer) LEFT JOIN receipt AS r ON r.id=s.id_receipt) LEFT JOIN products AS p ON "
                         "p.id=s.id_product) LEFT JOIN ed_izmer AS e2 ON e2.id=p.id_ed_izmer Where ")
        + known
        + QStringLiteral(" And IIf(s.Status = -1, s.Status, r.Status) = -1 And IIf(s.Status = -1, IIf(Not rddate Is Null, rddate, "
                         "#1/1/1990#), rdate) = dd");
    if (r.storeId != 0)
        sql += QStringLiteral(" and idss=") + SqlInteger(r.storeId);
    else
        sql += QStringLiteral(" ");
    return sql + QStringLiteral(" GROUP BY s.id_product, s.cost, e.koef, e2.koef) group by pid");
}

QString resultQuery(BatchPriceVariant v)
{
    const QString quantity = perEater(v) ? QStringLiteral("sum(brut) as brutov") : QStringLiteral("sum(brutt) as brutov");
    if (withMarkup(v))
        return QStringLiteral("select   iif(not sum(stt*brutov) is null,(sum(stt*brutov)),0) AS stoimv From (SELECT st*n/100 + st "
                              "as stt,")
            + quantity
            + QStringLiteral(" FROM ccsf  LEFT JOIN dateCostsf  ON ccsf.id_product=dateCostsf.pid group by "
                             "ccsf.id_product,rule_okr,st*n/100 + st) ;");
    return QStringLiteral("select   iif(not sum(st*brutov) is null,(sum(st*brutov)),0) AS stoimv From (SELECT st,") + quantity
        + QStringLiteral(" FROM ccsf  LEFT JOIN dateCostsf  ON ccsf.id_product=dateCostsf.pid group by ccsf.id_product,rule_okr,st) ;");
}

double lookupNumber(db::Database& database, const QString& sql, const QString& field)
{
    try {
        auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot);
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
        auto rs = database.openRecordset(QStringLiteral("select ddate from day_menu where id=%1;").arg(dayMenuId),
                                         db::RecordsetType::Snapshot);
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
                      "dmp.id=qe.id_day_menu_point and dmp.id_day_menu=%1 and dmp.id_card_recipe=%2 and "
                      "qe.id_type_eating=%3")
                      .arg(QString::number(dayMenuId), QString::number(cardId), QString::number(typeId));
    if (mealId != 0)
        sql += QStringLiteral(" and dmp.id_eating=%1").arg(mealId);
    return lookupNumber(database, sql, QStringLiteral("q"));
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
                           "left join card_recipes as c on c.id=m.id_card where m.idm1=%1")
                .arg(workId),
            db::RecordsetType::Snapshot);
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
        for (const char* name : {"ccsf", "dateMaxsf", "dateCostsf"})
            database.deleteQueryDef(QString::fromLatin1(name));
        database.createQueryDef(QStringLiteral("ccsf"), linesQuery(variant, request));
        database.createQueryDef(QStringLiteral("dateMaxsf"), latestDateQuery(request));
        database.createQueryDef(QStringLiteral("dateCostsf"), priceQuery(variant, request));
    } catch (const std::exception&) {
        return 0;
    }
    return lookupNumber(database, resultQuery(variant), QStringLiteral("stoimv"));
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
    std::vector<long long> types;
    try {
        auto rs = database.openRecordset(
            QStringLiteral("select t.id,t.shname,max(quantity) as q from type_eating as t, quantity_eating as qe,day_menu_point as dmp "
                           "where  qe.id_type_eating=t.id and dmp.id_day_menu=%1 and dmp.id=qe.id_day_menu_point  group by "
                           "t.id,t.shname order by t.id;")
                .arg(dayMenuId),
            db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            types.push_back(rs->value(0).toLongLong());
    } catch (const std::exception&) {
    }
    for (long long type : types) {
        r.eaterTypeId = type;
        total += BatchPriceCost(database, BatchPriceVariant::EaterTypeCost, r);
    }
    return db::JetValue::roundHalfEven(total, digits);
}

double MenuReqTotalCost(db::Database& database, long long dayMenuId, long long workId, bool storeAccounting, long long storeId,
                        int digits)
{
    const double basis = lookupNumber(database, QStringLiteral("select * from day_menu where id =%1").arg(dayMenuId),
                                      QStringLiteral("filtr"));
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
