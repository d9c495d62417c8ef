#include "logic/forms/statutory/StatutoryData.h"

#include "data/common/DbAccess.h"
#include "data/common/PerEaterQuantity.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "logic/forms/menureq/MenuReqPrintCost.h"
#include "logic/forms/menureq/MenuReqPrintData.h"
#include "logic/forms/Requisites.h"
#include "logic/planning/MenuReqCost.h"
#include "logic/stock/DayMenuServing.h"
#include "nutrition/FixedPlannedCost.h"
#include "nutrition/ServedDishes.h"
#include "platform/db/PlainNumberText.h"
#include "platform/db/StoredValue.h"

#include <QHash>
#include <QPair>
#include <algorithm>

namespace statutory {

bool TypesHaveCodes(const std::vector<StatEaterType>& types)
{
    return !types.empty() && std::all_of(types.cbegin(), types.cend(), [](const StatEaterType& t) { return !t.code.trimmed().isEmpty(); });
}

QString TypeLabel(const std::vector<StatEaterType>& types, long long typeId, const QString& name)
{
    if (!TypesHaveCodes(types))
        return name;
    for (const StatEaterType& t : types)
        if (t.id == typeId)
            return t.code.trimmed();
    return name;
}

namespace {


template <class F>
void forRows(db::Database& database, const QString& sql, const db::SqlParams& params, F f)
{
    try {
        auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot, params);
        while (!rs->eof()) {
            f(*rs);
            rs->moveNext();
        }
    } catch (const std::exception&) {
        // A query that cannot run gives no rows: the form is printed without them.
    }
}

using db::stored::number;

}  // namespace

PriceDecision DecidePriceSource(bool storeAccounting, long long filtr)
{
    // The same decoding as the printed cost per eater; the tech cards' cost does not apply to products.
    PriceDecision d;
    switch (menureqprint::PrintCostMethodFor(storeAccounting, filtr)) {
    case menureqprint::PrintCostMethod::BatchPrices:
        d.source = PriceSource::BatchPrices;
        break;
    case menureqprint::PrintCostMethod::PlannedProductPrices:
        d.source = PriceSource::PlannedPrices;
        break;
    case menureqprint::PrintCostMethod::PlannedCardCost:
        d.source = PriceSource::PlannedPrices;
        d.cardCostNotice = true;
        break;
    case menureqprint::PrintCostMethod::None:
        break;
    }
    return d;
}

StatutorySnapshot LoadStatutoryHeader(db::Database& database, const StatutoryRequest& request)
{
    StatutorySnapshot s;
    s.request = request;
    s.paper = menureqprint::ChosenPaperOf(database, request.dayMenuId);
    const db::SqlParams dm{request.dayMenuId};
    forRows(database, QStringLiteral("select ddate, nom, filtr from day_menu where id=?;"), dm,
            [&](db::Recordset& rs) {
                s.date = rs.value(QStringLiteral("ddate")).toDateTime().date();
                s.number = rs.value(QStringLiteral("nom"));
                s.filtr = static_cast<long long>(number(rs.value(QStringLiteral("filtr"))));
            });
    bool first = true;
    forRows(database, QStringLiteral("select * from INF order by 1;"), {}, [&](db::Recordset& rs) {
        if (!first)
            return;
        first = false;
        auto v = [&](const char* name) {
            const QString n = QString::fromLatin1(name);
            return rs.hasField(n) ? rs.value(n) : QVariant();
        };
        StatutoryOrganisation& o = s.organisation;
        o.naim = v("Naim");
        o.famDir = v("FamDir");
        o.imDir = v("ImDir");
        o.otchDir = v("OtchDir");
        o.famK = v("famK");
        o.imK = v("ImK");
        o.otchK = v("OtchK");
        o.famMat = v("famMat");
        o.imMat = v("ImMat");
        o.otchMat = v("OtchMat");
        o.okpo = v("okpo");
        o.struktur = v("struktur");
    });
    // The taxpayer number is printed with the registration reason code, as the organisation card has them.
    if (const QString taxpayer = paper::LoadRequisites(database).taxpayerCodes(); !taxpayer.isEmpty())
        s.organisation.inn = taxpayer;
    const QString joined = QStringLiteral(" from quantity_eating as q,day_menu_point as dm,type_eating where "
                                          "dm.id=q.id_day_menu_point and dm.id_day_menu=? and quantity>0 and "
                                          "type_eating.id=q.id_type_eating");
    forRows(database, QStringLiteral("select distinct type_eating.id as tid, shname, pes") + joined +
                          QStringLiteral(" order by type_eating.id;"),
            dm, [&](db::Recordset& rs) {
                ++s.positiveTypeCount;
                const bool staff = number(rs.value(QStringLiteral("pes"))) != 0;
                if (staff)
                    ++s.staffTypeCount;
                else
                    s.childTypes.push_back({rs.value(QStringLiteral("tid")).toLongLong(),
                                            rs.value(QStringLiteral("shname")).toString(), {}, 0, false, 0, 0});
            });
    s.positiveCountRows = DbRecordCount(&database, QStringLiteral("select q.id from quantity_eating as q,day_menu_point as dm "
                                                                  "where dm.id=q.id_day_menu_point and dm.id_day_menu=? and quantity>0;"),
                                        dm);
    s.organisation.storeAccounting = StoreAccountingOn(&database);
    s.prices = DecidePriceSource(s.organisation.storeAccounting, s.filtr);
    return s;
}

void ReplacePriceQueries(db::Database& database, long long savedId, const QDate& date, long long storeId)
{
    // Dependants first, so that no stored query is left naming one that is gone.
    for (const char* name : {"nujmtN", "dateCostmtN", "dateMaxmtN", "ccmtN"}) {
        try {
            database.deleteQueryDef(QString::fromLatin1(name));
        } catch (const std::exception&) {
        }
    }
    const QString cc =
        QStringLiteral("select id_product,pname,products.rule_okr,IIf(Not rule_okr Is Null And Not rule_okr = 0, "
                       "IIf(Round(kol / koef, rule_okr - 1) = 0, IIf(Round(kol / koef, rule_okr) = 0, IIf(Round(kol / koef, "
                       "rule_okr + 1) = 0, IIf(Round(kol / koef, rule_okr + 2) = 0, IIf(Round(kol / koef, rule_okr + 3) = 0, "
                       "Round(kol / koef, rule_okr + 4), Round(kol / koef, rule_okr + 3)), Round(kol / koef, rule_okr + 2)), "
                       "Round(kol / koef, rule_okr + 1)), Round(kol / koef, rule_okr)), IIf(rule_okr = 1, Fix(kol / koef) + "
                       "IIf(kol / koef > Fix(kol / koef), 1, 0), Round(kol / koef, rule_okr - 1))), Round(kol / koef, 4)) As "
                       "brut,kolv AS brutt from menutr_point,products,ed_izmer where idm=? and menutr_point.id_product=products.id "
                       "and products.id_ed_izmer=ed_izmer.id;");
    // The queries are stored in the file and joined by name: the layer writes their values into their text.
    const QString storeFilter = storeId != 0 ? QStringLiteral(" and idss=?") : QString();
    const db::SqlParams store = storeId != 0 ? db::SqlParams{storeId} : db::SqlParams{};
    db::SqlParams dateMaxParams{date};
    dateMaxParams.insert(dateMaxParams.end(), store.begin(), store.end());
    const QString dateMax =
        QStringLiteral("SELECT s.id_product, max(iif(s.status=-1,iif(not rddate is null,rddate,#01/01/1990#),rdate)) AS dd "
                       "FROM ((ccmtN LEFT JOIN storage AS s ON ccmtN.[id_product]=s.id_product) LEFT JOIN receipt AS r ON "
                       "r.id=s.id_receipt) LEFT JOIN ed_izmer AS e ON e.id=s.id_ed_izmer Where IIf(s.Status = -1, s.Status, "
                       "r.Status) = -1 And iif(s.status=-1,iif(not rddate is null,rddate,#01/01/1990#),rdate) <=?") +
        storeFilter + QStringLiteral(" GROUP BY ccmtN.[id_product], s.id_product;");
    const QString dateCost =
        QStringLiteral("select max(st1) as st,pid from (SELECT DISTINCT s.id_product AS pid, (e2.koef*s.cost/e.koef) AS st1 "
                       "FROM ((((dateMaxmtN LEFT JOIN storage AS s ON dateMaxmtN.[id_product]=s.id_product) LEFT JOIN "
                       "ed_izmer AS e ON e.id=s.id_ed_izmer) LEFT JOIN receipt AS r ON r.id=s.id_receipt) LEFT JOIN products "
                       "AS p ON p.id=s.id_product) LEFT JOIN ed_izmer AS e2 ON e2.id=p.id_ed_izmer Where Not (s.cost / "
                       "e.koef) Is Null And IIf(s.Status = -1, s.Status, r.Status) = -1 And IIf(s.Status = -1, IIf(Not "
                       "rddate Is Null, rddate, #1/1/1990#), rdate) = dd") +
        storeFilter + QStringLiteral(" GROUP BY s.id_product, s.cost, e.koef, e2.koef) group by pid order by pid");
    try {
        database.createQueryDef(QStringLiteral("ccmtN"), db::FillJetParameters(cc, {savedId}));
        database.createQueryDef(QStringLiteral("dateMaxmtN"), db::FillJetParameters(dateMax, dateMaxParams));
        database.createQueryDef(QStringLiteral("dateCostmtN"), db::FillJetParameters(dateCost, store));
    } catch (const std::exception&) {
        // Without the queries the batch prices read 0.
    }
}

QHash<long long, double> ReadBatchPrices(db::Database& database, long long savedId, const QDate& date, long long storeId)
{
    // What dateCostmtN gives, found from the batches the store received on each product's latest day,
    // which the batch-balance service keeps: joined through the stored queries, every batch of each
    // product would be read, so the form would cost more with every year of the store's history.
    return LatestBatchPrices(database, savedId, date, storeId);
}

namespace {

struct CountRow {
    long long card, meal, type, quantity;
};
using SavedLines = QHash<QPair<long long, long long>, std::vector<std::pair<long long, std::pair<long long, StatQuantity>>>>;

std::vector<StatEaterType> loadEaterTypes(db::Database& database, const StatutorySnapshot& s, const QString& pesFilter)
{
    std::vector<StatEaterType> types;
    forRows(database,
            QStringLiteral("select t.id as tid,t.shname as tsh,max(quantity) as q,t.kod as kod,t.pes as pes from type_eating "
                           "as t, quantity_eating as qe,day_menu_point as dmp where qe.id_type_eating=t.id and "
                           "dmp.id_day_menu=? and dmp.id=qe.id_day_menu_point") + pesFilter +
                QStringLiteral(" group by t.id,t.shname,t.kod,t.pes order by t.id;"),
            {s.request.dayMenuId}, [&](db::Recordset& rs) {
                StatEaterType t;
                t.id = rs.value(QStringLiteral("tid")).toLongLong();
                t.shortName = rs.value(QStringLiteral("tsh")).toString();
                t.code = rs.value(QStringLiteral("kod")).toString();
                t.count = static_cast<long long>(number(rs.value(QStringLiteral("q"))));
                t.staff = number(rs.value(QStringLiteral("pes"))) != 0;
                types.push_back(t);
            });
    return types;
}

void priceEaterTypes(db::Database& database, const StatutorySnapshot& s, std::vector<StatEaterType>& types)
{
    const StatutoryRequest& rq = s.request;
    for (StatEaterType& t : types) {
        // The plan is what the institution fixed for the type on the menu's date, 0 where it fixed none.
        t.planned = db::JetValue::roundHalfEven(FixedPlannedCost(database, t.id, s.date), rq.roundingDigits);
        // Not issued, one eater costs the type's part of the day's planned cost, as every paper states it.
        if (!s.cover.issued()) {
            t.actual = menureqprint::CostPerEater(s.planned.costOf(t.id), static_cast<double>(t.count));
            continue;
        }
        // Issued, one eater cost what the expense gave the type over its eaters, rounded once to the kopeck
        // by the cost itself: rounded again to the quantities' digits it would print 0,70 for 0,69.
        const double actual = rq.actualCost ? rq.actualCost(t.id, t.count, s.date, rq.savedId) : 0.0;
        t.actual = s.cover.issued() ? actual : db::JetValue::roundHalfEven(actual, rq.roundingDigits);
    }
}

std::vector<CountRow> loadCounts(db::Database& database, const StatutorySnapshot& s)
{
    std::vector<CountRow> counts;
    forRows(database,
            QStringLiteral("select dmp.id_card_recipe as card, dmp.id_eating as meal, qe.id_type_eating as tp, qe.quantity as q "
                           "from day_menu_point as dmp, quantity_eating as qe where dmp.id=qe.id_day_menu_point and "
                           "dmp.id_day_menu=? order by qe.id;"),
            {s.request.dayMenuId}, [&](db::Recordset& rs) {
                const QVariant q = rs.value(QStringLiteral("q"));
                if (q.isValid() && !q.isNull())
                    counts.push_back({rs.value(QStringLiteral("card")).toLongLong(), rs.value(QStringLiteral("meal")).toLongLong(),
                                      rs.value(QStringLiteral("tp")).toLongLong(), q.toLongLong()});
            });
    return counts;
}

SavedLines loadLines(db::Database& database, const StatutorySnapshot& s)
{
    struct Line {
        long long card, type, meal, product;
        StatQuantity q;
    };
    std::vector<Line> read;
    forRows(database,
            QStringLiteral("select id_product, id_type_eating, id_card, id_eating, kol, kolN, kolv, kolNv from menutr_point "
                           "where idm=? order by idmp;"),
            {s.request.savedId}, [&](db::Recordset& rs) {
                const long long product = rs.value(QStringLiteral("id_product")).toLongLong();
                const long long type = rs.value(QStringLiteral("id_type_eating")).toLongLong();
                // Once issued, the share of one eater's need that left the store.
                const auto part = [&](const char* field) { return s.cover.scaled(product, type, number(rs.value(QString::fromLatin1(field)))); };
                read.push_back({rs.value(QStringLiteral("id_card")).toLongLong(), type, rs.value(QStringLiteral("id_eating")).toLongLong(), product,
                                StatQuantity{part("kol"), part("kolN"), number(rs.value(QStringLiteral("kolv"))),
                                             number(rs.value(QStringLiteral("kolNv")))}});
            });
    // Once issued, what left the store for all eaters is shared out over the lines that needed it.
    std::vector<IssueCover::LineNeed> needs;
    for (const Line& l : read)
        needs.push_back({l.product, l.type, l.q.kolv, l.q.kolNv});
    const std::vector<IssueCover::LineShare> given = s.cover.sharedOut(needs);
    SavedLines lines;
    for (size_t i = 0; i < read.size(); ++i) {
        Line& l = read[i];
        l.q.kolv = given[i].gross;
        l.q.kolNv = given[i].net;
        lines[{l.card, l.type}].push_back({l.meal, {l.product, l.q}});
    }
    return lines;
}

// The dish columns of the children's (pes 0) or staff (pes -1) eater types, each with its eater count
// and its quantities; by categories from the day menu's lines, by meals from the saved lines.
std::vector<StatDishColumn> loadDishColumns(db::Database& database, const StatutorySnapshot& s, bool staff,
                                            const std::vector<CountRow>& counts, const SavedLines& lines)
{
    const int pes = staff ? -1 : 0;
    const db::SqlParams params{s.byCategories() ? s.request.dayMenuId : s.request.savedId, pes};
    const ServedOutputOfDay served = s.byCategories() ? ServedOutputOfDayLines(database, s.request.dayMenuId, QStringLiteral("o.id_card_recipe"),
                                                                               QStringLiteral("o.id_type_eating"), QStringLiteral("o.output1"))
                                                      : ServedOutputOfDay{};
    const QString sql =
        s.byCategories()
            ? QStringLiteral("select e.id as gid, e.tname as gname, c.id as cid, c.cname as cname, t.id as tid, t.shname as tsh, ") +
                  served.expression +
                  QStringLiteral(" as outp, dmp.id_eating as meal from day_menu_point as dmp,card_recipes as c,type_meal as e,type_eating as "
                             "t,quantity_eating as qe,output as o") +
                  served.join +
                  QStringLiteral(" where o.id_card_recipe=c.id and o.id_type_eating=t.id and "
                             "quantity<>0 and qe.id_type_eating=t.id and e.id=c.id_type_meal and c.id=dmp.id_card_recipe and "
                             "dmp.id=qe.id_day_menu_point and dmp.id_day_menu=? and t.pes=?") +
                  (staff ? QStringLiteral(" order by c.id_type_meal,e.id,t.id,dmp.id,dmp.id_card_recipe;")
                         : QStringLiteral(" order by c.id_type_meal,e.id,dmp.id_card_recipe,t.id,dmp.id;"))
            : QStringLiteral("select e.id as gid, e.ename as gname, c.id as cid, c.cname as cname, t.id as tid, t.shname as tsh, "
                             "m.output as outp, max(m.idmp) as mx from menutr_point as m,card_recipes as c,eating as e,type_eating "
                             "as t where m.id_card=c.id and m.id_eating=e.id and m.id_type_eating = t.ID and idm = ? and t.pes=?") +
                  QStringLiteral(" group by e.id, e.ename, c.id, c.cname, t.id, t.shname, m.output order by ") +
                  (staff ? QStringLiteral("e.id, t.id, c.id, m.output;") : QStringLiteral("max(m.idmp);"));
    std::vector<StatDishColumn> columns;
    forRows(database, sql, params, [&](db::Recordset& rs) {
        StatDishColumn c;
        c.groupId = rs.value(QStringLiteral("gid")).toLongLong();
        c.groupName = rs.value(QStringLiteral("gname")).toString();
        c.cardId = rs.value(QStringLiteral("cid")).toLongLong();
        c.cardName = rs.value(QStringLiteral("cname")).toString();
        c.typeId = rs.value(QStringLiteral("tid")).toLongLong();
        c.typeShortName = rs.value(QStringLiteral("tsh")).toString();
        c.output = number(rs.value(QStringLiteral("outp")));
        // A column of a dish category stands for one line of the day menu: it takes that line's meal.
        const long long meal = s.byCategories() ? rs.value(QStringLiteral("meal")).toLongLong() : c.groupId;
        for (const CountRow& row : counts) {
            if (row.card != c.cardId || row.type != c.typeId || (!s.byCategories() && row.meal != meal))
                continue;
            if (!c.eaterCount || row.quantity > *c.eaterCount)
                c.eaterCount = row.quantity;
        }
        const auto it = lines.constFind({c.cardId, c.typeId});
        if (it != lines.constEnd()) {
            for (const auto& [lineMeal, line] : *it) {
                if (lineMeal != meal)
                    continue;
                StatQuantity& q = c.quantities[line.first];
                q.kol += line.second.kol;
                q.kolN += line.second.kolN;
                q.kolv += line.second.kolv;
                q.kolNv += line.second.kolNv;
            }
        }
        columns.push_back(c);
    });
    // A dish an eater type is not served (its diet excludes it) has no column for the type.
    DropDishesNotServed(columns, [](const StatDishColumn& c) { return c.cardId; }, [](const StatDishColumn& c) { return c.output; });
    return columns;
}

std::vector<StatProduct> loadProducts(db::Database& database, const StatutorySnapshot& s, const QHash<long long, double>* batchPrices)
{
    std::vector<StatProduct> products;
    forRows(database,
            QStringLiteral("select distinct trim(pname) as pnam,p.id as pid,trim(ename) as enam,trim(schif) as sch, e.koef as koef, "
                           "p.plpris as plpris from menutr_point as m , products as p,ed_izmer as e where idm=? and "
                           "p.id=m.id_product and e.id=p.id_ed_izmer order by trim(pname), p.id;"),
            {s.request.savedId}, [&](db::Recordset& rs) {
                StatProduct p;
                p.id = rs.value(QStringLiteral("pid")).toLongLong();
                p.name = rs.value(QStringLiteral("pnam")).toString();
                p.unit = rs.value(QStringLiteral("enam")).toString();
                p.code = rs.value(QStringLiteral("sch")).toString();
                p.koef = number(rs.value(QStringLiteral("koef")));
                const int digits = s.request.roundingDigits;
                if (!s.cover.issued() && s.prices.source != PriceSource::None) {
                    // Not issued: the price the day's planned cost takes, as every paper of the day; at batch
                    // prices 0 where no batch prices it, at planned prices none where the product has none.
                    if (const std::optional<double> price = s.planned.priceOf(p.id))
                        p.price = *price;
                    else if (s.prices.source == PriceSource::BatchPrices)
                        p.price = 0.0;
                } else if (s.prices.source == PriceSource::BatchPrices && s.pricesIssued) {
                    // The prices of the batches issued, as they stand: never an average worked back from
                    // the rounded sums, nor a price rounded to the quantities' digits.
                    for (const auto& lot : s.cover.pricesOf(p.id))
                        p.issuedPrices.push_back(lot.first);
                    if (p.issuedPrices.size() == 1)
                        p.price = p.issuedPrices.front();
                } else if (s.prices.source == PriceSource::BatchPrices && batchPrices) {
                    p.price = db::JetValue::roundHalfEven(batchPrices->value(p.id, 0.0), digits);
                }
                else if (s.prices.source == PriceSource::PlannedPrices) {
                    const QVariant pl = rs.value(QStringLiteral("plpris"));
                    if (pl.isValid() && !pl.isNull())
                        p.price = db::JetValue::roundHalfEven(pl.toDouble(), digits);
                }
                products.push_back(p);
            });
    return products;
}

// What the expense issued: gross what it gave each eater type, net the net share of it, which the saved
// lines (`lines`, already reduced to the share the expense covered) add up to.
void loadIssued(StatutorySnapshot& s, const SavedLines& lines)
{
    s.issued.clear();
    s.issuedCost.clear();
    s.hasIssue = s.cover.issued();
    if (!s.hasIssue)
        return;
    const auto& given = s.cover.givenPerType();
    for (auto it = given.cbegin(); it != given.cend(); ++it)
        s.issuedCost.insert(it.key(), it->cost);
    if (s.request.gross) {
        for (auto it = given.cbegin(); it != given.cend(); ++it)
            s.issued.insert(it.key(), db::JetValue::roundHalfEven(it->quantity, 6));
        return;
    }
    QList<QPair<long long, long long>> dishes = lines.keys();
    std::sort(dishes.begin(), dishes.end());
    for (const auto& dish : dishes)
        for (const auto& entry : lines.value(dish))
            if (const auto& [product, q] = entry.second; q.kolNv != 0)
                s.issued[{product, dish.second}] += q.kolNv;
    for (auto it = s.issued.begin(); it != s.issued.end(); ++it)
        *it = db::JetValue::roundHalfEven(*it, 6);
}

// Before the issue, the day's planned cost of the gross need of its lines.
void loadPlanned(db::Database& database, StatutorySnapshot& s, const SavedLines& lines)
{
    s.planned = menureqprint::PlannedDayCost{};
    if (s.cover.issued())
        return;
    // Added in the order of the dishes and eater types, so that a figure is the same number on every run.
    menureqprint::DayNeed need;
    QList<QPair<long long, long long>> dishes = lines.keys();
    std::sort(dishes.begin(), dishes.end());
    for (const auto& dish : dishes)
        for (const auto& entry : lines.value(dish))
            need[{entry.second.first, dish.second}] += entry.second.second.kolv;
    s.planned = menureqprint::PlannedDayCostOf(database, s.request.dayMenuId, s.date, s.request.storeId, need);
}

// The expense of the saved menu-requirement, read once for the form.
void loadCover(db::Database& database, StatutorySnapshot& s)
{
    try {
        s.cover = IssueCover::Read(database, s.request.savedId);
    } catch (const std::exception&) {
        // Unreadable: the form states the need.
        s.cover = IssueCover();
    }
}

// The products with their prices: issued at batch prices, each product costs what its batches cost in the
// expense.
void loadPricedProducts(db::Database& database, StatutorySnapshot& s)
{
    QHash<long long, double> batchPrices;
    if (s.prices.source == PriceSource::BatchPrices) {
        // Issued, each product is priced at the prices of the batches the expense took it from; a product
        // the expense did not issue gets no price. Before the issue the latest batch prices up to the menu
        // date stand in.
        if (!s.cover.issued()) {
            ReplacePriceQueries(database, s.request.savedId, s.date, s.request.storeId);
            batchPrices = ReadBatchPrices(database, s.request.savedId, s.date, s.request.storeId);
        } else {
            s.pricesIssued = true;
        }
    }
    s.products = loadProducts(database, s, &batchPrices);
}

// Issued at the batches' prices, each product's line for each price it left the store at for the eater
// types `belongs` accepts; a product of several prices gets a row for each under its own.
template <class F>
void priceTheProducts(StatutorySnapshot& s, F belongs)
{
    if (!s.pricesIssued)
        return;
    std::vector<long long> types;
    for (auto it = s.cover.givenPerType().cbegin(); it != s.cover.givenPerType().cend(); ++it)
        if (belongs(it.key().second) && std::find(types.begin(), types.end(), it.key().second) == types.end())
            types.push_back(it.key().second);
    std::vector<StatProduct> products;
    for (StatProduct& p : s.products) {
        const std::vector<menureqprint::PriceLot> lots = types.empty() ? std::vector<menureqprint::PriceLot>()
                                                                        : menureqprint::LotsOf(s.cover, p.id, types);
        p.issuedPrices.clear();
        p.price = QVariant();
        for (const menureqprint::PriceLot& lot : lots) {
            p.priced.push_back(menureqprint::PriceTheLines({lot.quantity}, lot.price, &lot.cost).front());
            p.issuedPrices.push_back(lot.price);
        }
        if (p.issuedPrices.size() == 1)
            p.price = p.issuedPrices.front();
        products.push_back(p);
        if (p.priced.size() > 1)
            for (const menureqprint::PricedLine& line : p.priced) {
                StatProduct row;
                row.name = menureqprint::PriceLineName(line.price);
                row.unit = p.unit;
                row.koef = p.koef;
                row.isPriceLine = true;
                row.priceLine = line;
                products.push_back(row);
            }
    }
    s.products = std::move(products);
}

}  // namespace

std::vector<std::pair<QString, menureqprint::PricedLine>> StatutorySnapshot::notedLines() const
{
    std::vector<std::pair<QString, menureqprint::PricedLine>> lines;
    for (const StatProduct& p : products)
        for (const menureqprint::PricedLine& l : p.priced)
            lines.emplace_back(p.name, l);
    return lines;
}

void LoadForm299Body(db::Database& database, StatutorySnapshot& s)
{
    s.eaterTypes = loadEaterTypes(database, s, QString());
    loadCover(database, s);
    const std::vector<CountRow> counts = loadCounts(database, s);
    const SavedLines lines = loadLines(database, s);
    loadPlanned(database, s, lines);
    priceEaterTypes(database, s, s.eaterTypes);
    s.dishColumns = loadDishColumns(database, s, false, counts, lines);
    loadIssued(s, lines);
    loadPricedProducts(database, s);
    // The form's money is the children's.
    priceTheProducts(s, [&s](long long type) {
        return std::any_of(s.childTypes.cbegin(), s.childTypes.cend(), [type](const StatEaterType& t) { return t.id == type; });
    });
}

void LoadFormOkudBody(db::Database& database, StatutorySnapshot& s)
{
    s.childTypesCounted = loadEaterTypes(database, s, QStringLiteral(" and t.pes=0"));
    loadCover(database, s);
    const std::vector<CountRow> counts = loadCounts(database, s);
    const SavedLines lines = loadLines(database, s);
    loadPlanned(database, s, lines);
    priceEaterTypes(database, s, s.childTypesCounted);
    s.staffHeadcount = 0;
    for (const StatEaterType& t : loadEaterTypes(database, s, QStringLiteral(" and t.pes=-1")))
        s.staffHeadcount += t.count;
    s.dishColumns = loadDishColumns(database, s, false, counts, lines);
    s.staffColumns = loadDishColumns(database, s, true, counts, lines);
    s.firstStaffTypeId = DbLookupValue(&database, QStringLiteral("select id from type_eating where pes=-1 order by id;"),
                                       QStringLiteral("id"));
    loadIssued(s, lines);
    loadPricedProducts(database, s);
    priceTheProducts(s, [](long long) { return true; });
}

double StatutorySnapshot::plannedChildrenSumOf(long long productId) const
{
    double sum = 0;
    for (const StatEaterType& t : childTypes)
        sum += planned.typeSums.value({productId, t.id});
    return db::JetValue::roundMoney(sum);
}

menureqprint::PricedLine StatutorySnapshot::netLine(double quantity, double price) const
{
    return menureqprint::PriceTheLines({db::JetValue::roundHalfEven(quantity, 6)}, price).front();
}

double StatutorySnapshot::childrenPlannedCost() const
{
    double sum = 0;
    for (const StatEaterType& t : childTypes)
        sum += planned.costOf(t.id);
    return db::JetValue::roundMoney(sum);
}

QString StatutorySnapshot::plannedNetNote(double grossCost) const
{
    if (request.gross || cover.issued())
        return QString();
    return QStringLiteral("Суммы — количества нетто по плановой цене; к выдаче со склада — брутто (форма брутто) на сумму ") +
           db::moneyText(grossCost) + QStringLiteral(" руб.");
}

double StatutorySnapshot::costOfType(long long typeId) const
{
    if (!cover.issued())
        return planned.costOf(typeId);
    double sum = 0;
    for (auto it = issuedCost.cbegin(); it != issuedCost.cend(); ++it)
        if (it.key().second == typeId)
            sum += it.value();
    return db::JetValue::roundMoney(sum);
}

QString StatutorySnapshot::perEaterNote(const std::vector<StatEaterType>& types) const
{
    // Issued, a form asked without the cost per person prints none to note.
    if (cover.issued() && !request.actualCost)
        return QString();
    std::vector<menureqprint::PerEaterFigure> figures;
    for (const StatEaterType& t : types)
        figures.push_back({t.shortName, t.count, t.actual, costOfType(t.id)});
    return menureqprint::PerEaterRoundingNote(figures);
}

bool StatProduct::counted() const
{
    return menureqprint::CountedInItsUnit(unit, koef);
}

double StatutorySnapshot::perEater(long long productId, const StatQuantity& q, std::optional<long long> eaters) const
{
    const double grams = q.perEater(request.gross);
    for (const StatProduct& p : products)
        if (p.id == productId && !p.isPriceLine) {
            if (eaters && *eaters > 0)
                return DishPortionFigure(q.allEaters(request.gross), p.counted() ? 1.0 : p.koef, static_cast<double>(*eaters), p.counted());
            return p.counted() ? grams / p.koef : grams;
        }
    return grams;
}

}  // namespace statutory
