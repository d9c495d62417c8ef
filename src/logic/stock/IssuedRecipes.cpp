/*
 * Loads, in one pass, what approved menu-requirements recorded for their portions, then answers
 * nutrient and cost questions from memory. The recorded lines come first, because their products
 * and dishes decide which product facts, recipes and loss percentages are fetched next. Recipes
 * serve only to find which card's losses apply to a product; the grams always come from the
 * recorded lines. Both calculations pick their lines through the same lookup, so they agree on the
 * meal used. Latest receipt prices are the exception to the single pass: they are fetched when a
 * date is first asked for and then kept.
 */
#include "logic/stock/IssuedRecipes.h"

#include "data/common/AppState.h"
#include "logic/stock/LatestReceiptPrices.h"
#include "platform/db/Database.h"
#include "platform/db/JetParameters.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <QList>
#include <QSet>

#include <deque>
#include <set>

namespace {

using db::stored::number;
using db::stored::whole;

}  // namespace

// The condition is a fragment for the query in read(), so it must use that query's alias mt and
// hold one question mark for each value passed.
IssuedRecipes IssuedRecipes::OfDayMenu(db::Database& database, long long dayMenuId)
{
    IssuedRecipes recipes;
    recipes.read(database, QStringLiteral("mt.id_day_menu=?"), {dayMenuId});
    return recipes;
}

// Both dates are inclusive. One object may then hold several day menus, which is why the day
// menu's id is part of the key of every portion.
IssuedRecipes IssuedRecipes::OfDays(db::Database& database, const QDate& from, const QDate& to)
{
    IssuedRecipes recipes;
    recipes.read(database, QStringLiteral("mt.id_day_menu in (select id from day_menu where ddate>=? and ddate<=?)"), {from, to});
    return recipes;
}

// Meant for a freshly made object: lines are appended to m_portions while the duplicate check
// lives only in this call, so a second call over the same days would add their lines again.
void IssuedRecipes::read(db::Database& database, const QString& where, const std::vector<QVariant>& params)
{
    // The pointer is kept, not owned: cost() reads receipt prices through it later, so the
    // database must outlive this object if such prices are asked for.
    m_db = &database;
    // Copied once, so all costs from this object round alike even if the setting changes
    // afterwards.
    m_digits = appState().roundingDigits;
    // The lines of each day's approved menu-requirement (its first, where a day has more than one), one
    // per product of each day-menu line: a dish the day lists twice for a type at a meal recorded the
    // same portion twice, and its first counts.
    std::map<long long, long long> requirementOf;   // day menu: its approved menu-requirement
    std::map<std::tuple<long long, long long, long long, long long, long long>, bool> seen;
    QSet<long long> products;
    QSet<long long> dishes;
    {
        // The loop below depends on this order: idm decides which requirement of a day counts, and
        // idmp which of two repeated lines does.
        auto rs = database.openRecordset(
            QStringLiteral("select mt.id_day_menu, m.idm, mp.id_card, mp.id_type_eating, mp.id_eating, mp.id_product, mp.kol, mp.kolN "
                           "from menutm as mt, menutr as m, menutr_point as mp where ") +
                where + QStringLiteral(" and m.idm=mt.idm and m.status=-1 and mp.idm=m.idm order by mt.id_day_menu, m.idm, mp.idmp"),
            db::RecordsetType::Snapshot, params);
        for (; !rs->eof(); rs->moveNext()) {
            const long long dayMenu = whole(rs->value(0));
            const long long requirement = whole(rs->value(1));
            // The first requirement met for a day menu is stored, and rows of another are skipped.
            // With approved requirements 7 and 9 for one day, 7 is stored and the rows of 9 find 7
            // there and are passed over.
            if (requirementOf.try_emplace(dayMenu, requirement).first->second != requirement)
                continue;
            const long long card = whole(rs->value(2));
            const long long type = whole(rs->value(3));
            const long long meal = whole(rs->value(4));
            const long long product = whole(rs->value(5));
            // The key holds the meal, so the same dish at two meals keeps both portions, while a
            // repeat at one meal is dropped: 30 g listed twice stays 30 g, not 60.
            if (!seen.emplace(std::tuple{dayMenu, card, type, meal, product}, true).second)
                continue;
            m_portions[{dayMenu, card, type}][meal].push_back({product, number(rs->value(6)), number(rs->value(7))});
            products.insert(product);
            dishes.insert(card);
        }
    }
    // Past this point both id sets hold at least one id, so the lists built from them are not
    // empty.
    if (m_portions.empty())
        return;

    // The products' composition and planned price.
    {
        db::SqlParams ids;
        const QString list = db::IdParameterList(products, ids);
        auto rs = database.openRecordset(QStringLiteral("select p.id, p.fat, p.protein, p.carbohyd, p.calories, p.plpris, e.koef from "
                                                        "products as p left join ed_izmer as e on e.id=p.id_ed_izmer where p.id in ") +
                                             list,
                                         db::RecordsetType::Snapshot, ids);
        for (; !rs->eof(); rs->moveNext()) {
            // Columns 1 to 4 fill the array as fat, protein, carbohydrates, energy. The loss
            // percentages and the sums in nutrients() use the same positions, so a change of order
            // must be made in all three.
            ProductFacts& p = m_products[whole(rs->value(0))];
            for (int k = 0; k < 4; ++k)
                p.content[k] = number(rs->value(k + 1));
            const std::optional<double> price = db::stored::optionalNumber(rs->value(5));
            const double factor = number(rs->value(6));
            // A zero factor must not reach the division, and a product without a price stays
            // unplanned and adds nothing to a planned cost. A price of 120 with a factor of 1000
            // gives 0.12 per gram.
            p.planned = price.has_value() && factor != 0;
            p.plannedPerGram = p.planned ? *price / factor : 0;
        }
        rs = database.openRecordset(QStringLiteral("select id_product, id_vitamin, quantity from vitamin_quantity where id_product in ") + list +
                                        QStringLiteral(" order by id"),
                                    db::RecordsetType::Snapshot, ids);
        for (; !rs->eof(); rs->moveNext()) {
            ProductFacts& p = m_products[whole(rs->value(0))];
            const long long vitamin = whole(rs->value(1));
            // Of two rows for one product and vitamin the first counts, as in the tech card.
            if (!p.vitamins.contains(vitamin))
                p.vitamins.insert(vitamin, number(rs->value(2)));
        }
    }

    // The recipes of the dishes and of the dishes nested in them, as they stand: which card holds each
    // product directly, for its losses.
    QHash<long long, QSet<long long>> direct;        // card: the products it holds directly
    QHash<long long, QList<long long>> nested;       // card: the dishes nested in it, in row order
    QSet<long long> known;
    QList<long long> frontier(dishes.begin(), dishes.end());
    // Each round reads one level of nesting for all dishes together. Cards already read are not
    // queued again, so dishes that nest each other end the loop; the depth limit bounds it
    // besides.
    for (int depth = 0; !frontier.isEmpty() && depth < 50; ++depth) {
        for (long long card : frontier)
            known.insert(card);
        db::SqlParams ids;
        const QString list = db::IdParameterList(frontier, ids);
        auto rs = database.openRecordset(QStringLiteral("select id_card_recipes, id_product, iscard from recipes where iscomment<>-1 and "
                                                        "isvariant<>-1 and id_card_recipes in ") +
                                             list + QStringLiteral(" order by id"),
                                         db::RecordsetType::Snapshot, ids);
        QList<long long> next;
        for (; !rs->eof(); rs->moveNext()) {
            const long long card = whole(rs->value(0));
            const long long item = whole(rs->value(1));
            // The flag decides what id_product means: a nested card's id when it is not zero,
            // otherwise a product's id.
            if (number(rs->value(2)) != 0) {
                if (item == card)
                    continue;
                nested[card].append(item);
                if (!known.contains(item) && !next.contains(item))
                    next.append(item);
            } else {
                direct[card].insert(item);
            }
        }
        frontier = next;
    }
    for (const auto& [key, meals] : m_portions) {
        const long long dish = std::get<1>(key);
        for (const auto& [meal, lines] : meals)
            for (const Line& line : lines) {
                // The holder depends only on dish and product, so one search serves all the days,
                // types and meals that share the pair.
                if (m_holders.count({dish, line.product}))
                    continue;
                // Breadth first from the dish: the nearest card holding the product; the dish's own where
                // none does.
                long long holder = dish;
                std::deque<long long> queue{dish};
                std::set<long long> visited{dish};
                while (!queue.empty()) {
                    const long long card = queue.front();
                    queue.pop_front();
                    if (direct.value(card).contains(line.product)) {
                        holder = card;
                        break;
                    }
                    // Cards at the same depth are tried in recipe row order: if a dish nests 20
                    // and then 30 and both hold the product, 20 supplies the losses. The visited
                    // set keeps circular nesting from looping forever.
                    for (long long inner : nested.value(card))
                        if (visited.insert(inner).second)
                            queue.push_back(inner);
                }
                m_holders[{dish, line.product}] = holder;
            }
    }

    // The losses of every holding card.
    {
        QSet<long long> holders;
        for (const auto& [key, holder] : m_holders)
            holders.insert(holder);
        db::SqlParams ids;
        const QString list = db::IdParameterList(holders, ids);
        auto rs = database.openRecordset(
            QStringLiteral("select id, pr_fat, pr_protein, pr_carbohyd, pr_calories from card_recipes where id in ") + list,
            db::RecordsetType::Snapshot, ids);
        for (; !rs->eof(); rs->moveNext()) {
            // A holding card without a row here gets no entry, and nutrients() then takes its
            // losses as zero.
            Losses& l = m_losses[whole(rs->value(0))];
            for (int k = 0; k < 4; ++k)
                l.nutrients[k] = number(rs->value(k + 1));
        }
        rs = database.openRecordset(QStringLiteral("select id_card_recipes, id_vitamin, kolpr from card_vitamin where id_card_recipes in ") +
                                        list + QStringLiteral(" order by idcv"),
                                    db::RecordsetType::Snapshot, ids);
        for (; !rs->eof(); rs->moveNext()) {
            Losses& l = m_losses[whole(rs->value(0))];
            const long long vitamin = whole(rs->value(1));
            if (!l.vitamins.contains(vitamin))
                l.vitamins.insert(vitamin, number(rs->value(2)));
        }
    }
}

bool IssuedRecipes::recorded(long long dayMenu, long long card, long long type) const
{
    // A key enters m_portions only together with a line, so its presence is proof enough.
    return m_portions.count({dayMenu, card, type}) > 0;
}

const std::vector<IssuedRecipes::Line>* IssuedRecipes::linesOf(long long dayMenu, long long card, long long type, long long meal) const
{
    // The meals are sorted by id, so the fallback is the lowest: recorded at meals 2 and 4, a
    // request for 3 or for 0 gets the lines of meal 2. The pointer returned leads into m_portions
    // and is valid only while this object lives and keeps its portions.
    const auto found = m_portions.find({dayMenu, card, type});
    if (found == m_portions.end() || found->second.empty())
        return nullptr;
    const auto atMeal = found->second.find(meal);
    return atMeal != found->second.end() ? &atMeal->second : &found->second.begin()->second;
}

long long IssuedRecipes::holderOf(long long card, long long product) const
{
    const auto found = m_holders.find({card, product});
    return found == m_holders.end() ? card : found->second;
}

std::optional<IssuedRecipes::Nutrients> IssuedRecipes::nutrients(long long dayMenu, long long card, long long type, long long meal) const
{
    const std::vector<Line>* lines = linesOf(dayMenu, card, type, meal);
    if (!lines)
        return std::nullopt;
    double sums[4] = {0, 0, 0, 0};   // fat, protein, carbohydrates, energy
    Nutrients n;
    for (const Line& line : *lines) {
        const ProductFacts p = m_products.value(line.product);
        const Losses losses = m_losses.value(holderOf(card, line.product));
        // For example, 50 g net of a product with 10 g of fat in 100 g, at a 20 % loss, gives 50 *
        // 10 / 100 * 80 / 100 = 4 g.
        for (int k = 0; k < 4; ++k)
            sums[k] += line.net * p.content[k] / 100.0 * (100.0 - losses.nutrients[k]) / 100.0;
        // Only vitamins listed for the product are counted; one for which the holding card states
        // no loss is kept whole.
        for (auto v = p.vitamins.cbegin(); v != p.vitamins.cend(); ++v)
            n.vitamins[v.key()] += line.net * v.value() / 100.0 * (100.0 - losses.vitamins.value(v.key())) / 100.0;
    }
    n.fat = sums[0];
    n.protein = sums[1];
    n.carbohydrates = sums[2];
    n.energy = sums[3];
    return n;
}

std::optional<double> IssuedRecipes::cost(long long dayMenu, long long card, long long type, long long meal, Prices prices,
                                          const QDate& date) const
{
    const std::vector<Line>* lines = linesOf(dayMenu, card, type, meal);
    if (!lines)
        return std::nullopt;
    using db::JetValue;
    double sum = 0;
    if (prices == Prices::Planned) {
        for (const Line& line : *lines) {
            const ProductFacts p = m_products.value(line.product);
            // Each amount is rounded before it is added, which can differ from rounding the total:
            // at two digits, two amounts of 0.014 give 0.01 + 0.01 = 0.02, not 0.03.
            if (p.planned)
                sum += JetValue::roundHalfEven(p.plannedPerGram * line.gross, m_digits);
        }
        return JetValue::roundHalfEven(sum, m_digits);
    }
    // The first request for a date asks for the prices of all products held here, not just this
    // portion's, so later portions at that date need no query.
    auto known = m_latestPrices.find(date);
    if (known == m_latestPrices.end()) {
        QList<long long> products;
        for (auto it = m_products.cbegin(); it != m_products.cend(); ++it)
            products << it.key();
        QHash<long long, double> read;
        try {
            read = LatestReceiptPrices(*m_db, products, 0, date, true);
        } catch (...) {
        }
        known = m_latestPrices.emplace(date, read).first;
    }
    for (const Line& line : *lines) {
        const auto price = known->second.constFind(line.product);
        // A product without a receipt price adds nothing, so a portion with none priced costs 0,
        // whereas an unrecorded portion gives no value at all.
        if (price != known->second.constEnd())
            sum += JetValue::roundHalfEven(*price * line.gross, m_digits);
    }
    return sum;
}
