#include "logic/stock/IssueCover.h"

#include "logic/stock/DocumentTotal.h"
#include "logic/stock/WholeUnits.h"

#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <algorithm>
#include <cmath>

namespace {

using db::stored::number;
using db::stored::whole;

// A share this close to the whole need is the whole need: the issue converts units, which leaves a
// trace of rounding in what it gave.
constexpr double kWhole = 1.0 - 1e-9;

}  // namespace

IssueCover IssueCover::Read(db::Database& database, long long savedId)
{
    IssueCover cover;
    if (savedId <= 0)
        return cover;
    {
        auto rs = database.openRecordset(QStringLiteral("select e.status as s from menutr as m, expence_docum as e where m.idm=? and "
                                                        "m.id_ex<>0 and e.id=m.id_ex;"),
                                         db::RecordsetType::Snapshot, {savedId});
        if (!rs->eof()) {
            cover.m_issued = whole(rs->value(QStringLiteral("s"))) == -1;
            cover.m_draft = !cover.m_issued;
        }
    }
    if (!cover.m_issued)
        return cover;
    {
        auto rs = database.openRecordset(QStringLiteral("select id_product, id_type_eating, sum(kolv) as q from menutr_point where idm=? "
                                                        "group by id_product, id_type_eating;"),
                                         db::RecordsetType::Snapshot, {savedId});
        for (; !rs->eof(); rs->moveNext())
            cover.m_needed.insert({whole(rs->value(QStringLiteral("id_product"))), whole(rs->value(QStringLiteral("id_type_eating")))},
                                  number(rs->value(QStringLiteral("q"))));
    }
    // Each line's cost to the kopeck, as the expense's sum adds it (the lines of one batch adding up to
    // its money), so that what the papers state of the issue adds up to that sum.
    struct Line {
        Key key;
        double quantity = 0;
        double batchUnit = 0;
        double productUnit = 0;
        double price = 0;
    };
    std::vector<Line> lines;
    std::vector<StoreLineFigures> figures;
    auto rs = database.openRecordset(
        QStringLiteral("select s.id_product as pid, x.id_type_eating as tid, x.quantity as q, s.cost as c, e.koef as k, e2.koef as k2, "
                       "x.id as xid, x.id_storage as bid "
                       "from menutr as m, expense as x, storage as s, ed_izmer as e, products as p, ed_izmer as e2 where m.idm=? and m.id_ex<>0 "
                       "and x.id_expence_docum=m.id_ex and s.id=x.id_storage and e.id=s.id_ed_izmer and p.id=s.id_product and "
                       "e2.id=p.id_ed_izmer and e2.koef<>0;"),
        db::RecordsetType::Snapshot, {savedId});
    for (; !rs->eof(); rs->moveNext()) {
        lines.push_back({{whole(rs->value(QStringLiteral("pid"))), whole(rs->value(QStringLiteral("tid")))},
                         number(rs->value(QStringLiteral("q"))), number(rs->value(QStringLiteral("k"))),
                         number(rs->value(QStringLiteral("k2"))), number(rs->value(QStringLiteral("c")))});
        figures.push_back({lines.back().quantity, lines.back().price, whole(rs->value(QStringLiteral("bid"))),
                           whole(rs->value(QStringLiteral("xid")))});
    }
    rs.reset();
    const std::vector<double> sums = StoreLineSums(figures);
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto& [key, quantity, batchUnit, productUnit, price] = lines[i];
        const Given line{quantity * batchUnit / productUnit, sums[i]};
        Given& given = cover.m_given[key];
        given.quantity += line.quantity;
        given.cost += line.cost;
        // A batch kept in the product's unit is priced as it stands; another unit's price is converted,
        // to the millionth, so that one price read twice is one price.
        const double unitPrice = batchUnit == productUnit || batchUnit <= 0 ? price
                                                                            : std::round(price * productUnit / batchUnit * 1e6) / 1e6;
        Given& lot = cover.m_priced[key][unitPrice];
        lot.quantity += line.quantity;
        lot.cost += line.cost;
    }
    return cover;
}

IssueCover::PricedLots IssueCover::pricesOf(long long product, long long type) const
{
    if (type != 0)
        return m_priced.value({product, type});
    PricedLots lots;
    for (auto it = m_priced.cbegin(); it != m_priced.cend(); ++it) {
        if (it.key().first != product)
            continue;
        for (const auto& [price, lot] : *it) {
            Given& all = lots[price];
            all.quantity += lot.quantity;
            all.cost += lot.cost;
        }
    }
    return lots;
}

double IssueCover::share(long long product, long long type) const
{
    if (!m_issued)
        return 1.0;
    const double needed = m_needed.value({product, type});
    if (needed <= 0)
        return 1.0;
    const double given = m_given.value({product, type}).quantity;
    if (given >= needed * kWhole)
        return 1.0;
    return std::max(0.0, given / needed);
}

double IssueCover::scaled(long long product, long long type, double quantity) const
{
    const double part = share(product, type);
    if (part >= 1.0)
        return quantity;
    // Cut, not rounded: the parts of a need never add up to more than was given.
    return std::floor(quantity * part * 1000.0 + 1e-7) / 1000.0;
}

std::vector<IssueCover::LineShare> IssueCover::sharedOut(const std::vector<LineNeed>& lines) const
{
    std::vector<Key> keys;
    std::vector<double> gross, net;
    for (const LineNeed& l : lines) {
        keys.push_back({l.product, l.type});
        gross.push_back(l.gross);
        net.push_back(l.net);
    }
    const std::vector<double> grossShares = sharedOut(keys, gross);
    const std::vector<double> netShares = sharedOut(keys, net);
    const std::vector<double> costs = costsOf(keys, gross);
    std::vector<LineShare> shares;
    for (size_t i = 0; i < lines.size(); ++i)
        shares.push_back({grossShares[i], netShares[i], costs[i]});
    return shares;
}

std::vector<double> IssueCover::costsOf(const std::vector<Key>& keys, const std::vector<double>& gross) const
{
    std::vector<double> costs(gross.size(), 0.0);
    if (!m_issued)
        return costs;
    QHash<Key, std::vector<size_t>> groups;
    for (size_t i = 0; i < gross.size(); ++i)
        groups[keys[i]].push_back(i);
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        const double needed = m_needed.value(group.key());
        if (needed <= 0)
            continue;
        double lines = 0;
        for (const size_t i : *group)
            lines += gross[i];
        // In kopecks: what the lines' part of the need cost (all of it where they are all the lines),
        // each line's part of it cut, and the kopecks the cuts lost given back to the lines that lost most.
        const long long total = std::llround(m_given.value(group.key()).cost * lines / needed * 100.0);
        if (lines <= 0 || total == 0)
            continue;
        std::vector<double> weights;
        for (const size_t i : *group)
            weights.push_back(gross[i]);
        const std::vector<long long> whole = InWholeUnitsByWeight(weights, total);
        for (size_t k = 0; k < group->size(); ++k)
            costs[(*group)[k]] = static_cast<double>(whole[k]) / 100.0;
    }
    return costs;
}

std::vector<double> IssueCover::sharedOut(const std::vector<Key>& keys, const std::vector<double>& quantities) const
{
    std::vector<double> shares(quantities.size());
    // The lines of each product and type given less than their need, by product and type.
    std::map<long long, std::map<long long, std::vector<size_t>>> partly;
    for (size_t i = 0; i < quantities.size(); ++i) {
        // A type the expense gave none of a product it needed none of (gross): a net need the rounding of
        // the day's need left it (a piece net where none was gross) was not given either.
        if (m_issued && m_needed.value(keys[i]) <= 0 && m_given.value(keys[i]).quantity <= 0) {
            shares[i] = 0;
            continue;
        }
        shares[i] = quantities[i];
        if (share(keys[i].first, keys[i].second) < 1.0)
            partly[keys[i].first][keys[i].second].push_back(i);
    }
    for (const auto& [product, types] : partly) {
        // In thousandths, the share of each line and of each type. What a type was given may hold parts
        // of a thousandth (a batch kept in another unit): the types' thousandths are shared out of the
        // product's as a whole, so that the types a paper prints add up to what left the store, never a
        // thousandth above it.
        std::vector<std::vector<double>> exact;
        std::vector<double> typeExact;
        double sum = 0;
        for (const auto& [type, lines] : types) {
            const double part = share(product, type);
            exact.emplace_back();
            typeExact.push_back(0);
            for (const size_t i : lines) {
                exact.back().push_back(quantities[i] * part * 1000.0);
                typeExact.back() += exact.back().back();
            }
            sum += typeExact.back();
        }
        const std::vector<long long> typeWhole = InWholeUnits(typeExact, std::llround(sum));
        size_t t = 0;
        for (const auto& [type, lines] : types) {
            const std::vector<long long> whole = InWholeUnits(exact[t], typeWhole[t]);
            for (size_t k = 0; k < lines.size(); ++k)
                shares[lines[k]] = static_cast<double>(whole[k]) / 1000.0;
            ++t;
        }
    }
    return shares;
}
