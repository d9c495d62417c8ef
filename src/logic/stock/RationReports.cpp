/*
 * Builds two reports for a period, one section per eater type: the products issued per eater
 * against the ration norms, and the nutrients and vitamins per eater against the physiological
 * norms. Both take eaters and child days from the day menus through eatersOf; the grams issued
 * come from issuedOf, which joins expense lines to the balance service's movements. The
 * composition report has two routes, raw products issued or dishes served, which fill the same
 * table of amounts before the norms are applied. Sums are kept unrounded per type and rounded when
 * a figure is put into the result.
 */
#include "logic/stock/RationReports.h"

#include "data/common/SqlLiterals.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/ChildDays.h"
#include "logic/stock/DayMenuServing.h"
#include "logic/stock/IssuedRecipes.h"
#include "platform/db/StoredValue.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace {

using db::stored::number;
using db::stored::whole;

double rounded(double value, int decimals)
{
    return db::JetValue::roundHalfEven(value, decimals);
}

// The eaters of each eater type on each day of the period, from the day menus.
struct Eaters {
    std::map<long long, QString> names;                        // the types with eaters
    std::map<long long, std::map<QDate, long long>> byDay;     // type → day → eaters
    std::map<long long, long long> childDays;
};

// The table's eater types, its totals and each day's eaters share one index. A day without eaters
// of a type gets no entry in `byDay`, so readers must take a missing day as zero.
Eaters eatersOf(db::Database& database, const QDate& from, const QDate& to)
{
    Eaters eaters;
    const ChildDaysTable table = ChildDaysOf(database, from, to);
    for (size_t i = 0; i < table.eaterTypes.size(); ++i) {
        const long long type = table.eaterTypes[i].id;
        eaters.names[type] = table.eaterTypes[i].name;
        eaters.childDays[type] = table.totals[i];
        for (const ChildDaysDay& day : table.days)
            if (day.eaters[i] > 0)
                eaters.byDay[type][day.date] = day.eaters[i];
    }
    return eaters;
}

// What an approved expense line of the period issued: its eater type, product, day and grams (gross
// and without the inedible part), as the balance service counts the line.
struct IssuedGrams {
    long long eaterType = 0;
    long long productId = 0;
    QDate day;
    double gross = 0;
    double net = 0;
};

// Works in two passes: the query gives each expense line's eater type, product and factors by line
// id, then the balance movements give the quantities and dates and are matched by that id.
std::vector<IssuedGrams> issuedOf(db::Database& database, const QDate& from, const QDate& to)
{
    struct Line {
        long long eaterType = 0;
        long long productId = 0;
        double factor = 1;
        double edible = 1;
    };
    std::map<long long, Line> lines;
    auto rs = database.openRecordset(
        QStringLiteral("select e.id, e.id_type_eating, s.id_product, u.koef, p.procNe from (((expense as e inner join "
                       "expence_docum as d on d.id=e.id_expence_docum) inner join storage as s on s.id=e.id_storage) left join "
                       "ed_izmer as u on u.id=s.id_ed_izmer) left join products as p on p.id=s.id_product where d.ddate>=? and "
                       "d.ddate<=?;"),
        db::RecordsetType::Snapshot, {from, to});
    for (; !rs->eof(); rs->moveNext()) {
        Line line;
        line.eaterType = whole(rs->value(1));
        line.productId = whole(rs->value(2));
        // A unit without grams counts in grams, as the issue by batches counts it.
        const double factor = number(rs->value(3));
        line.factor = factor == 0 ? 1.0 : factor;
        // The inedible part is a percentage: with 20 the factor is 0.8, and 250 g gross are 200 g
        // net.
        line.edible = (100 - number(rs->value(4))) / 100;
        lines[whole(rs->value(0))] = line;
    }
    std::vector<IssuedGrams> issued;
    // The scope has the same dates as the query, so that movements and lines cover one period.
    MovementScope scope;
    scope.from = from;
    scope.to = to;
    for (const BatchMovement& m : BatchBalance::movements(database, scope)) {
        if (m.kind != BatchMovement::Expense)
            continue;
        const auto it = lines.find(m.lineId);
        // A movement with no line in the query's result, or whose line names no eater type, cannot
        // be put under any type and is left out.
        if (it == lines.end() || it->second.eaterType == 0)
            continue;
        // From the product's unit to grams: 1.5 of a unit with the factor 1000 is 1500 g.
        const double grams = m.quantity * it->second.factor;
        issued.push_back({it->second.eaterType, it->second.productId, m.date, grams, grams * it->second.edible});
    }
    return issued;
}

QString eaterTypeName(db::Database& database, long long id)
{
    auto rs = database.openRecordset(QStringLiteral("select shname from type_eating where id=?;"), db::RecordsetType::Snapshot,
                                     {id});
    // A type no longer in the table is still shown, under its id.
    return rs->eof() ? QStringLiteral("Тип питающихся %1").arg(id) : db::JetValue::toText(rs->value(0));
}

std::map<long long, QString> productNames(db::Database& database, const std::set<long long>& ids)
{
    std::map<long long, QString> names;
    // With no ids the `in` list would be empty, so no query is made.
    if (ids.empty())
        return names;
    const db::SqlParams values(ids.begin(), ids.end());
    auto rs = database.openRecordset(
        QStringLiteral("select id, pname from products where id in %1;").arg(db::ParameterList(qsizetype(ids.size()))),
        db::RecordsetType::Snapshot, values);
    // A product that is not found gets no entry; callers must look before using at().
    for (; !rs->eof(); rs->moveNext())
        names[whole(rs->value(0))] = db::JetValue::toText(rs->value(1)).simplified();
    return names;
}

// The eater types a report covers: the one asked for, or every type with eaters or issues.
std::vector<long long> typesOf(long long asked, const Eaters& eaters, const std::vector<IssuedGrams>& issued)
{
    std::set<long long> types;
    for (const auto& [type, name] : eaters.names)
        types.insert(type);
    // A type that was issued products without having eaters on any day is kept, so that its
    // expense is not lost from the report.
    for (const IssuedGrams& i : issued)
        types.insert(i.eaterType);
    // An asked type with neither eaters nor issues gives an empty list and so no section; an id of
    // 0 or less means all the types.
    if (asked > 0)
        return types.count(asked) ? std::vector<long long>{asked} : std::vector<long long>{};
    return {types.begin(), types.end()};
}

}  // namespace

// Signed, in per cent of the norm: an average of 45 against 50 is -10. Without a positive norm
// there is no figure, which also keeps the division from a zero.
std::optional<double> RationGroup::deviation() const
{
    if (!norm || *norm <= 0)
        return std::nullopt;
    return rounded((average - *norm) / *norm * 100, 2);
}

// The share of the norm reached, not the distance from it: 45 against 50 is 90.
std::optional<double> CompositionRow::percent() const
{
    if (!norm || *norm <= 0)
        return std::nullopt;
    return rounded(average / *norm * 100, 2);
}

// Takes the grams issued per type, product and day, puts each product into its norm group and
// divides by eaters, per day for the cells and by child days for the averages. `net` picks the
// grams without the inedible part.
std::vector<RationEaterType> RationControlOf(db::Database& database, long long eaterTypeId, const QDate& from, const QDate& to,
                                             bool net)
{
    std::vector<RationEaterType> result;
    const Eaters eaters = eatersOf(database, from, to);
    const std::vector<IssuedGrams> issued = issuedOf(database, from, to);

    // The norms: per eater type each product's group and the group's norm.
    struct Norm {
        QString group;
        double norm = 0;
    };
    std::map<long long, std::map<long long, Norm>> norms;           // type → product → norm
    std::map<long long, std::map<QString, double>> groupNorms;      // type → group → norm
    {
        // Ordered by id because the order of the rows matters: a group keeps the norm of its first
        // row, while a product listed twice for one type ends in the group of its later row.
        auto rs = database.openRecordset(
            QStringLiteral("select id_type_eating, id_product, norm, gname from norms where not norm is null order by id;"),
            db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext()) {
            const long long type = whole(rs->value(0));
            const QString group = db::JetValue::toText(rs->value(3)).simplified();
            const double norm = number(rs->value(2));
            norms[type][whole(rs->value(1))] = {group, norm};
            // The rows of a group carry one norm; the first row's holds.
            groupNorms[type].emplace(group, norm);
        }
    }
    std::set<long long> productIds;
    for (const IssuedGrams& i : issued)
        productIds.insert(i.productId);
    // Read once for all the types, before the loop over them.
    const std::map<long long, QString> names = productNames(database, productIds);

    for (long long type : typesOf(eaterTypeId, eaters, issued)) {
        RationEaterType t;
        t.id = type;
        t.name = eaters.names.count(type) ? eaters.names.at(type) : eaterTypeName(database, type);
        const auto byDay = eaters.byDay.find(type);
        // The report's columns: the days with eaters joined with the days of issue, in date order
        // and without repeats.
        std::set<QDate> days;
        if (byDay != eaters.byDay.end())
            for (const auto& [day, n] : byDay->second)
                days.insert(day);
        // grams per product and day
        std::map<long long, std::map<QDate, double>> grams;
        for (const IssuedGrams& i : issued)
            if (i.eaterType == type) {
                // Several expense lines of one product on one day add up here.
                grams[i.productId][i.day] += net ? i.net : i.gross;
                days.insert(i.day);
            }
        t.days.assign(days.begin(), days.end());
        for (const QDate& day : t.days) {
            // A day of issue without eaters gets 0, which keeps `t.eaters` the same length as
            // `t.days`.
            const long long n = byDay == eaters.byDay.end() || !byDay->second.count(day) ? 0 : byDay->second.at(day);
            t.eaters.push_back(n);
        }
        t.childDays = eaters.childDays.count(type) ? eaters.childDays.at(type) : 0;

        // Gives one cell per day of `t.days`, so the rows of products and groups line up. A day
        // with eaters but no issue is 0, a day without eaters is an empty cell: 3000 g for 40
        // eaters is 75, for none it is no figure.
        const auto perEater = [&](const std::map<QDate, double>& byDate) {
            std::vector<PerEaterDay> cells;
            for (size_t d = 0; d < t.days.size(); ++d) {
                const auto it = byDate.find(t.days[d]);
                const double g = it == byDate.end() ? 0 : it->second;
                cells.push_back(t.eaters[d] > 0 ? PerEaterDay(rounded(g / t.eaters[d], 2)) : PerEaterDay());
            }
            return cells;
        };
        // Divides the period's grams by the child days instead of averaging the daily cells: with
        // 3000 g for 40 eaters and 1000 g for 10 the cells are 75 and 100, but over 50 child days
        // the average is 80.
        const auto average = [&](double g) { return t.childDays > 0 ? rounded(g / t.childDays, 2) : 0.0; };

        std::map<QString, RationGroup> groups;
        // The groups are set up from the norms before any product is placed, so a group of which
        // nothing was issued still appears with its norm and a zero average.
        for (const auto& [group, norm] : groupNorms[type]) {
            RationGroup& g = groups[group];
            g.name = group;
            g.norm = norm;
        }
        // Gathers the products that have no norm for this type. It is given no norm itself, so it
        // has no deviation.
        RationGroup outside;
        outside.name = QStringLiteral("Продукты без нормы");
        std::map<QString, std::map<QDate, double>> groupGrams;
        for (const auto& [product, byDate] : grams) {
            RationProduct p;
            p.productId = product;
            p.name = names.count(product) ? names.at(product) : QString();
            for (const auto& [day, g] : byDate)
                p.grams += g;
            p.perEater = perEater(byDate);
            p.average = average(p.grams);
            const auto norm = norms[type].find(product);
            // The group already exists here, because the same rows of `norms` filled both maps.
            RationGroup& g = norm == norms[type].end() ? outside : groups[norm->second.group];
            if (norm != norms[type].end())
                for (const auto& [day, grams] : byDate)
                    groupGrams[norm->second.group][day] += grams;
            g.grams += p.grams;
            g.products.push_back(std::move(p));
        }
        // A group's cells come from its summed grams, not from its products' rounded cells: two
        // products of 1 g each for 3 eaters show 0.33 and 0.33, but the group shows 0.67.
        for (auto& [name, g] : groups) {
            g.perEater = perEater(groupGrams[name]);
            g.average = average(g.grams);
            std::sort(g.products.begin(), g.products.end(), [](const RationProduct& a, const RationProduct& b) { return a.name < b.name; });
            t.groups.push_back(std::move(g));
        }
        // Comes after the groups with norms, and not at all when each product issued has one.
        if (!outside.products.empty()) {
            std::map<QDate, double> byDate;
            for (const auto& [product, days] : grams)
                if (!norms[type].count(product))
                    for (const auto& [day, g] : days)
                        byDate[day] += g;
            outside.perEater = perEater(byDate);
            outside.average = average(outside.grams);
            std::sort(outside.products.begin(), outside.products.end(),
                      [](const RationProduct& a, const RationProduct& b) { return a.name < b.name; });
            t.groups.push_back(std::move(outside));
        }
        result.push_back(std::move(t));
    }
    return result;
}

// Adds up each indicator per type over all eaters in `amounts`, then sets the sums and their
// averages per child day beside the norms. With `gross` the raw products issued are counted,
// otherwise the dishes served.
std::vector<CompositionEaterType> ChemicalCompositionOf(db::Database& database, long long eaterTypeId, const QDate& from,
                                                        const QDate& to, bool gross)
{
    std::vector<CompositionEaterType> result;
    const Eaters eaters = eatersOf(database, from, to);

    // The indicators: the four nutrients, then the calculation vitamins in key order.
    struct Indicator {
        QString name;
        QString unit;
        QString field;        // the composition field of products and tech cards
        long long vitamin = 0;
    };
    // The order is fixed: positions 0 to 3 are matched by number to the query columns and to the
    // issued nutrients below, and vitamins start at 4.
    std::vector<Indicator> indicators = {{QStringLiteral("Белки"), QStringLiteral("г"), QStringLiteral("protein"), 0},
                                         {QStringLiteral("Жиры"), QStringLiteral("г"), QStringLiteral("fat"), 0},
                                         {QStringLiteral("Углеводы"), QStringLiteral("г"), QStringLiteral("carbohyd"), 0},
                                         {QStringLiteral("Энергетическая ценность"), QStringLiteral("ккал"), QStringLiteral("calories"), 0}};
    {
        auto rs = database.openRecordset(QStringLiteral("select id, vname, shname from vitamin where ispCard=true order by id;"),
                                         db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext()) {
            // The short name stands in where the full one is blank.
            QString name = db::JetValue::toText(rs->value(1)).simplified();
            if (name.isEmpty())
                name = db::JetValue::toText(rs->value(2)).simplified();
            indicators.push_back({name, QStringLiteral("мг"), QString(), whole(rs->value(0))});
        }
    }
    // Taken once the vitamins are in the list; the vectors of amounts, compositions and norms are
    // sized by it.
    const size_t count = indicators.size();
    // type → indicator → amount over the period for all eaters
    std::map<long long, std::vector<double>> amounts;
    // Creates the type's row of zeros on first use and leaves existing sums as they are. Calling
    // it also puts the type into the report, even if nothing is added afterwards.
    const auto amountsOf = [&](long long type) -> std::vector<double>& {
        std::vector<double>& a = amounts[type];
        a.resize(count, 0);
        return a;
    };

    if (gross) {
        // The products issued for each eater type, raw: grams × the composition of 100 g.
        std::map<long long, std::vector<double>> per100;   // product → indicator
        const std::vector<IssuedGrams> issued = issuedOf(database, from, to);
        std::set<long long> products;
        for (const IssuedGrams& i : issued)
            products.insert(i.productId);
        if (!products.empty()) {
            const db::SqlParams ids(products.begin(), products.end());
            const QString marks = db::ParameterList(qsizetype(ids.size()));
            auto rs = database.openRecordset(
                QStringLiteral("select id, protein, fat, carbohyd, calories from products where id in %1;").arg(marks),
                db::RecordsetType::Snapshot, ids);
            for (; !rs->eof(); rs->moveNext()) {
                std::vector<double>& c = per100[whole(rs->value(0))];
                // Sized for all the indicators at once, so a vitamin without a row for the product
                // counts as 0.
                c.assign(count, 0);
                for (int k = 0; k < 4; ++k)
                    c[static_cast<size_t>(k)] = number(rs->value(k + 1));
            }
            rs = database.openRecordset(
                QStringLiteral("select id_product, id_vitamin, quantity from vitamin_quantity where id_product in %1 order by id;")
                    .arg(marks),
                db::RecordsetType::Snapshot, ids);
            std::set<std::pair<long long, long long>> seen;
            for (; !rs->eof(); rs->moveNext()) {
                const long long product = whole(rs->value(0));
                const long long vitamin = whole(rs->value(1));
                // Of two rows for one product and vitamin the first counts, as in the tech card.
                if (!seen.insert({product, vitamin}).second || !per100.count(product))
                    continue;
                for (size_t k = 4; k < count; ++k)
                    if (indicators[k].vitamin == vitamin)
                        per100[product][k] = number(rs->value(2));
            }
        }
        for (const IssuedGrams& i : issued) {
            std::vector<double>& a = amountsOf(i.eaterType);
            const auto c = per100.find(i.productId);
            // A product without a composition adds nothing, though its type is already entered in
            // the report.
            if (c == per100.end())
                continue;
            // The composition is per 100 g: 500 g of a product with 12 g of protein give 60 g.
            for (size_t k = 0; k < count; ++k)
                a[k] += i.gross * c->second[k] / 100;
        }
    } else {
        // The dishes served: each line's eaters × the output of the dish for their type × the composition
        // of 100 g of its tech card; on an issued day, the eaters × what one portion held as the day's
        // menu-requirement recorded it, whatever the recipe became since. A day menu whose expense is not
        // executed fed nobody yet: its dishes count for nothing, as its eaters do (ChildDaysOf names it).
        const IssuedRecipes issued = IssuedRecipes::OfDays(database, from, to);
        // The loop reads columns by position: 0 to 3 are the type, eaters, output and card, 4 to 7
        // the card's nutrients, 8 and 9 the day menu and the meal. The joins are inner, so a dish
        // with no output row for the type is not counted.
        auto rs = database.openRecordset(
            QStringLiteral("select q.id_type_eating, q.quantity, ") +
                ServedOutputSql(QStringLiteral("p.id_day_menu"), QStringLiteral("p.id_card_recipe"), QStringLiteral("q.id_type_eating"),
                                QStringLiteral("o.output1")) +
                QStringLiteral(", c.id, c.protein, c.fat, c.carbohyd, c.calories, p.id_day_menu, p.id_eating from "
                               "day_menu as m, day_menu_point as p, quantity_eating as q, [output] as o, card_recipes as c where "
                           "p.id_day_menu=m.id and q.id_day_menu_point=p.id and q.quantity>0 and o.id_card_recipe=p.id_card_recipe "
                           "and o.id_type_eating=q.id_type_eating and c.id=p.id_card_recipe and m.ddate>=? and m.ddate<=? and m.status<>0;"),
            db::RecordsetType::Snapshot, {from, to});
        std::map<long long, std::map<long long, double>> cardVitamins;   // card → vitamin → mg per 100 g
        std::vector<std::tuple<long long, double, long long>> served;   // type, grams of dish for all eaters, card
        for (; !rs->eof(); rs->moveNext()) {
            const long long type = whole(rs->value(0));
            const double eaters = number(rs->value(1));
            // The whole type's grams: 30 eaters at 200 g are 6000 g, and a card with 5 g of
            // protein per 100 g then gives 300 g.
            const double grams = eaters * number(rs->value(2));
            const long long card = whole(rs->value(3));
            std::vector<double>& a = amountsOf(type);
            // The issued figures are per portion already, so they are multiplied by the eaters
            // alone, without the output or the division by 100.
            if (const std::optional<IssuedRecipes::Nutrients> held = issued.nutrients(whole(rs->value(8)), card, type, whole(rs->value(9)))) {
                a[0] += eaters * held->protein;
                a[1] += eaters * held->fat;
                a[2] += eaters * held->carbohydrates;
                a[3] += eaters * held->energy;
                for (size_t k = 4; k < count; ++k)
                    a[k] += eaters * held->vitamins.value(indicators[k].vitamin);
                // Leaves the line out of `served`, or its vitamins would be added a second time
                // from the tech card.
                continue;
            }
            for (int k = 0; k < 4; ++k)
                a[static_cast<size_t>(k)] += grams * number(rs->value(k + 4)) / 100;
            served.emplace_back(type, grams, card);
            // Enters the card with no vitamins yet; the keys of this map are the list of cards to
            // ask for below.
            cardVitamins[card];
        }
        // The vitamins are read in one query for all the cards, which is why the lines were kept
        // in `served` and are gone through again here.
        if (count > 4 && !cardVitamins.empty()) {
            db::SqlParams ids;
            for (const auto& [card, v] : cardVitamins)
                ids.push_back(card);
            auto v = database.openRecordset(QStringLiteral("select id_card_recipes, id_vitamin, kol from card_vitamin where id_card_recipes "
                                                           "in %1;")
                                                .arg(db::ParameterList(qsizetype(ids.size()))),
                                            db::RecordsetType::Snapshot, ids);
            for (; !v->eof(); v->moveNext())
                cardVitamins[whole(v->value(0))][whole(v->value(1))] = number(v->value(2));
            for (const auto& [type, grams, card] : served) {
                std::vector<double>& a = amountsOf(type);
                for (size_t k = 4; k < count; ++k) {
                    // A vitamin the card does not list adds nothing.
                    const auto it = cardVitamins[card].find(indicators[k].vitamin);
                    if (it != cardVitamins[card].end())
                        a[k] += grams * it->second / 100;
                }
            }
        }
    }

    // The physiological norms of each eater type.
    std::map<long long, std::vector<std::optional<double>>> norms;
    {
        // Ordered by IDF, so that of several rows for one type the first counts and the later ones
        // are passed over.
        auto rs = database.openRecordset(QStringLiteral("select id_type_eating, nprotein, nfat, ncarbohyd, ncalories, IDF from fnorms "
                                                        "order by IDF;"),
                                         db::RecordsetType::Snapshot);
        std::map<long long, long long> rows;
        for (; !rs->eof(); rs->moveNext()) {
            const long long type = whole(rs->value(0));
            if (norms.count(type))
                continue;
            std::vector<std::optional<double>>& n = norms[type];
            n.resize(count);
            // An empty field stays without a norm instead of becoming a norm of 0.
            for (int k = 0; k < 4; ++k)
                if (!rs->value(k + 1).isNull())
                    n[static_cast<size_t>(k)] = number(rs->value(k + 1));
            // Links the norm row's own key to its type, since the vitamin norms refer to the row.
            // Rows passed over are not entered, so their vitamin norms are dropped below.
            rows[whole(rs->value(5))] = type;
        }
        if (count > 4 && !rows.empty()) {
            auto v = database.openRecordset(QStringLiteral("select idf, id_vitamin, kol from fnorms_vit;"), db::RecordsetType::Snapshot);
            for (; !v->eof(); v->moveNext()) {
                const auto row = rows.find(whole(v->value(0)));
                if (row == rows.end() || v->value(2).isNull())
                    continue;
                for (size_t k = 4; k < count; ++k)
                    if (indicators[k].vitamin == whole(v->value(1)))
                        norms[row->second][k] = number(v->value(2));
            }
        }
    }

    // Types with eaters but nothing counted are included as well and show zero amounts.
    std::set<long long> types;
    for (const auto& [type, name] : eaters.names)
        types.insert(type);
    for (const auto& [type, a] : amounts)
        types.insert(type);
    for (long long type : types) {
        // The filter comes this late because the amounts were gathered for all the types.
        if (eaterTypeId > 0 && type != eaterTypeId)
            continue;
        CompositionEaterType t;
        t.id = type;
        t.name = eaters.names.count(type) ? eaters.names.at(type) : eaterTypeName(database, type);
        t.childDays = eaters.childDays.count(type) ? eaters.childDays.at(type) : 0;
        const std::vector<double>& a = amountsOf(type);
        for (size_t k = 0; k < count; ++k) {
            CompositionRow row;
            row.name = indicators[k].name;
            row.unit = indicators[k].unit;
            // A type without a norm row leaves the norm empty, and percent() then gives no figure.
            if (norms.count(type))
                row.norm = norms[type][k];
            // Nutrients are shown to 2 decimals, vitamins to 4, since their amounts in mg can be
            // very small.
            const int decimals = k < 4 ? 2 : 4;
            row.amount = rounded(a[k], decimals);
            // Divides the unrounded sum, so the rounding of `amount` does not carry over. Without
            // child days the average is 0.
            row.average = t.childDays > 0 ? rounded(a[k] / t.childDays, decimals) : 0;
            t.rows.push_back(row);
        }
        result.push_back(std::move(t));
    }
    return result;
}
