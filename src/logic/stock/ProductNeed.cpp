/*
 * Works out how much of each product a day needs and splits that need among the eater types. The
 * database readers at the end collect a menu-requirement's lines with each product's decimals and
 * hand them to DayNeeds, which adds them up per product, rounds the sum once and has ShareNeed
 * divide the rounded figure. NeedDecimals ties the two steps together: the shares must be counted
 * in the same decimal the total was rounded to.
 */
#include "logic/stock/ProductNeed.h"

#include "data/common/DbAccess.h"
#include "platform/db/Database.h"
#include "platform/db/JetParameters.h"
#include "platform/db/JetValue.h"
#include "platform/db/StoredValue.h"
#include "platform/db/Recordset.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace needs {

// Expects the sum of the lines, not a single line: three lines of 0.4 piece make 1.2 and round up
// to 2, while rounded one by one they would make 3.
double DayNeed(double quantity, int digits)
{
    return RoundQuantity(quantity, digits);
}

// Tries the product's decimals, then up to three more, and stops at the first that leaves a figure
// other than 0: 0.0004 at 3 decimals is 0, at 4 it is 0.0004, so the answer is 4. It has to stay
// in step with RoundQuantity, or the total would not be a whole number of ShareNeed's steps.
int NeedDecimals(double quantity, int digits)
{
    if (digits <= 0)
        return 0;
    for (int extra = 0; extra <= 3; ++extra)
        if (db::JetValue::roundHalfEven(quantity, digits + extra) != 0.0)
            return digits + extra;
    // A quantity that is zero even at three extra decimals keeps the product's own.
    return digits;
}

// Counts in whole steps of the last decimal, so that the sum is exact. A total of 1.00 over 0.333,
// 0.333 and 0.334 is 100 steps over 33.3, 33.3 and 33.4: each part takes 33, and the one step left
// goes to the third.
std::vector<double> ShareNeed(double total, int decimals, const std::vector<double>& parts)
{
    std::vector<double> shares(parts.size(), 0.0);
    // Without parts the modulo by the order's size below would divide by zero.
    if (parts.empty())
        return shares;
    const double scale = std::pow(10.0, decimals);
    // Whole steps, without the binary noise of the scaling: 0.0087 kg in hundredths is 0.87 steps.
    std::vector<long long> steps(parts.size());
    std::vector<double> remainders(parts.size());
    long long left = std::llround(total * scale);
    for (size_t i = 0; i < parts.size(); ++i) {
        // Without this rounding floor could lose a step: 0.29 * 100 comes out just below 29 in
        // binary and would be cut to 28.
        const double units = db::JetValue::roundHalfEven(parts[i] * scale, 6);
        steps[i] = static_cast<long long>(std::floor(units));
        remainders[i] = units - static_cast<double>(steps[i]);
        left -= steps[i];
    }
    std::vector<size_t> order(parts.size());
    std::iota(order.begin(), order.end(), size_t{0});
    if (left > 0) {
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return remainders[a] > remainders[b]; });
        // Goes round again when more steps are left than there are parts.
        for (size_t k = 0; left > 0; k = (k + 1) % order.size(), --left)
            ++steps[order[k]];
    } else if (left < 0) {
        // Only when the total is below the parts' whole steps (a need rounded down past them): the parts
        // with the smallest remainders that hold a step give one back.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return remainders[a] < remainders[b]; });
        // `idle` counts the parts in a row that had no step to give; a full round of them ends the
        // loop, which would otherwise never stop.
        for (size_t k = 0, idle = 0; left < 0 && idle < order.size(); k = (k + 1) % order.size()) {
            if (steps[order[k]] > 0) {
                --steps[order[k]];
                ++left;
                idle = 0;
            } else {
                ++idle;
            }
        }
    }
    // Rounded after the division, so that a share is the same double as that decimal figure
    // rounded elsewhere.
    for (size_t i = 0; i < parts.size(); ++i)
        shares[i] = db::JetValue::roundHalfEven(static_cast<double>(steps[i]) / scale, decimals);
    return shares;
}

// Adds first and rounds after. For a piece product with 1.2 for one type and 1.4 for another the
// sum 2.6 becomes 3; each type holds one whole piece, and the third goes to the 1.4, which has the
// larger remainder.
std::map<long long, ProductNeed> DayNeeds(const std::vector<NeedLine>& lines, const QHash<long long, int>& digits, int defaultDigits)
{
    // Ordered maps fix the order of the parts by ascending eater type, which decides ties between
    // equal remainders the same way on each run.
    std::map<long long, std::map<long long, double>> perType;
    for (const NeedLine& line : lines)
        perType[line.productId][line.eaterTypeId] += line.quantity;
    std::map<long long, ProductNeed> result;
    for (const auto& [productId, types] : perType) {
        ProductNeed& need = result[productId];
        need.digits = digits.value(productId, defaultDigits);
        double quantity = 0;
        std::vector<double> parts;
        for (const auto& [eaterType, typeQuantity] : types) {
            quantity += typeQuantity;
            parts.push_back(typeQuantity);
        }
        need.total = DayNeed(quantity, need.digits);
        const std::vector<double> shares = ShareNeed(need.total, NeedDecimals(quantity, need.digits), parts);
        size_t i = 0;
        // Walks the same map as the loop that filled `parts`, so the i-th share belongs to the
        // i-th type.
        for (const auto& [eaterType, typeQuantity] : types)
            need.perEaterType[eaterType] = shares[i++];
    }
    return result;
}

namespace {

// The needs of the menu-requirement lines `sql` gives for `id` (product, eater type, quantity, rule).
std::map<long long, ProductNeed> NeedsOfLines(db::Database& database, const QString& sql, long long id)
{
    std::vector<NeedLine> lines;
    QHash<long long, int> digits;
    auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot, {id});
    for (; !rs->eof(); rs->moveNext()) {
        const long long productId = db::stored::whole(rs->value(0));
        lines.push_back({productId, db::stored::whole(rs->value(1)), db::stored::number(rs->value(2))});
        digits.insert(productId, ProductQuantityDigits(rs->value(3)));
    }
    return DayNeeds(lines, digits, ReadRoundingDigits());
}

} // namespace

std::map<long long, ProductNeed> WorkCopyNeeds(db::Database& database, long long workId)
{
    // The left join keeps a line whose product is not found in `products`.
    return NeedsOfLines(database,
                        QStringLiteral("select m.id_product, m.id_type_eating, m.kolv, p.rule_okr from menutr_point1 as m left join "
                                       "products as p on p.id=m.id_product where m.idm1=?"),
                        workId);
}

std::map<long long, ProductNeed> SavedNeeds(db::Database& database, long long savedId)
{
    return SavedNeedsOf(database, {savedId})[savedId];
}

std::map<long long, std::map<long long, ProductNeed>> SavedNeedsOf(db::Database& database, const QList<long long>& savedIds)
{
    // Each menu-requirement's lines in the order its own question reads them.
    std::map<long long, std::vector<NeedLine>> lines;
    std::map<long long, QHash<long long, int>> digits;
    // The ids are asked for in parts, each with its own parameters, while `lines` and `digits`
    // gather the rows of all the parts.
    db::ForEachIdPart(savedIds, [&](const QList<long long>& part) {
        db::SqlParams params;
        // Read as they come: a run's menu-requirements have thousands of lines.
        database.eachRow(QStringLiteral("select m.idm, m.id_product, m.id_type_eating, m.kolv, p.rule_okr from menutr_point as m left "
                                        "join products as p on p.id=m.id_product where m.idm in %1")
                             .arg(db::IdParameterList(part, params)),
                         params, [&](const db::RowValues& row) {
                             const long long savedId = row.whole(0);
                             const long long productId = row.whole(1);
                             lines[savedId].push_back({productId, row.whole(2), row.number(3)});
                             digits[savedId].insert(productId, ProductQuantityDigits(static_cast<int>(row.number(4))));
                         });
    });
    std::map<long long, std::map<long long, ProductNeed>> result;
    const int defaultDigits = ReadRoundingDigits();
    // Indexing gives an id without rows an empty list, so it still gets an entry, which SavedNeeds
    // relies on when it looks up its single id.
    for (long long savedId : savedIds)
        result[savedId] = DayNeeds(lines[savedId], digits[savedId], defaultDigits);
    return result;
}

} // namespace needs
