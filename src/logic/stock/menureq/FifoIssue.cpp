#include "logic/stock/menureq/FifoIssue.h"

#include "logic/stock/WholeUnits.h"
#include "platform/db/JetValue.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace menureq {

namespace {

constexpr int kStockDigits = 3;   // batch balances are kept to the thousandth

double rounded(double value, int digits)
{
    return db::JetValue::roundHalfEven(value, digits);
}

double gramsPerUnit(const FifoBatch& batch)
{
    return batch.factor == 0 ? 1.0 : batch.factor;
}

// The part of a batch that covers `units` of need, in the batch's unit: rounded to the product's
// decimals, else to thousandths, and at least one thousandth. `digits` becomes the decimals used.
double partOf(double units, int& digits)
{
    double part = rounded(units, digits);
    if (part > 0)
        return part;
    digits = std::max(digits, kStockDigits);
    part = rounded(units, digits);
    return part > 0 ? part : std::pow(10.0, -digits);
}

} // namespace

bool FifoBefore(const FifoBatch& a, const FifoBatch& b)
{
    if (a.productId != b.productId)
        return a.productId < b.productId;
    if (a.useBy.isValid() != b.useBy.isValid())
        return !a.useBy.isValid();
    if (a.useBy != b.useBy)
        return a.useBy < b.useBy;
    if (a.batchDate.isValid() != b.batchDate.isValid())
        return !a.batchDate.isValid();
    if (a.batchDate != b.batchDate)
        return a.batchDate < b.batchDate;
    return a.batchId < b.batchId;
}

namespace {

// One eater type's need of a product, in grams.
struct TypeNeed {
    long long eaterTypeId = 0;
    double grams = 0;
};

// What the issue gave one eater type of one product.
struct TypeIssue {
    std::vector<FifoLine> lines;
    std::optional<FifoShortfall> shortfall;
};

// The need of one eater type taken from the product's batches [first, last) in issue order, the later
// types starting from what the earlier left: the need in the unit of the first batch that holds some,
// at the product's decimals, is what the batches give, each part to the thousandth of its batch's unit,
// so that the parts add up to the need itself and a batch keeps what the need does not take.
TypeIssue issueInTurn(std::vector<FifoBatch>::iterator first, std::vector<FifoBatch>::iterator last, long long productId,
                      const TypeNeed& need, int digits)
{
    TypeIssue issue;
    const auto holding = std::find_if(first, last, [](const FifoBatch& b) { return b.balance > 0; });
    int used = digits;
    double rest = holding == last ? need.grams : partOf(need.grams / gramsPerUnit(*holding), used) * gramsPerUnit(*holding);
    double lastFactor = 0;   // the unit of the last batch taken
    for (auto it = holding; it != last && rest > 0; ++it) {
        if (!(it->balance > 0))
            continue;
        const double k = gramsPerUnit(*it);
        const double part = rounded(rest / k, kStockDigits);
        // Less than a thousandth of the batch's unit left is covered.
        if (part <= 0) {
            rest = 0;
            break;
        }
        if (part >= it->balance) {
            issue.lines.push_back({it->batchId, productId, need.eaterTypeId, it->balance});
            rest -= it->balance * k;
            it->balance = 0;
        } else {
            issue.lines.push_back({it->batchId, productId, need.eaterTypeId, part});
            it->balance = rounded(it->balance - part, kStockDigits);
            rest = 0;
        }
        lastFactor = k;
    }
    // After the last batch, a leftover below its last thousandth is no shortage.
    if (rest > 0 && lastFactor > 0 && rounded(rest / lastFactor, kStockDigits) == 0)
        rest = 0;
    if (rest > 0)
        issue.shortfall = FifoShortfall{productId, need.eaterTypeId, need.grams, std::max(0.0, need.grams - rest)};
    return issue;
}

// A product the batches [first, last) cannot cover for every type: all they hold is shared out, batch
// by batch in issue order, each type the part of each batch its need is of the day's need, to the
// product's last digit in the batch's unit. The units the cuts lose go to the types that lost most so
// far over the batches before (InWholeUnits), and what a batch holds below the product's last digit to
// the one that lost most after that, so that every type gets within a digit of its share and the
// batches are emptied. Each type is short of the rest of its need.
std::vector<TypeIssue> shareOut(std::vector<FifoBatch>::iterator first, std::vector<FifoBatch>::iterator last, long long productId,
                                const std::vector<TypeNeed>& needs, int digits)
{
    std::vector<TypeIssue> issues(needs.size());
    double day = 0;
    for (const TypeNeed& need : needs)
        day += need.grams;
    const int kept = std::clamp(digits, 0, kStockDigits);
    const double scale = std::pow(10.0, kept);   // last digits to the batch's unit
    std::vector<double> owed(needs.size(), 0.0);     // grams: each type's share so far less what it was given
    std::vector<double> issued(needs.size(), 0.0);   // grams given
    double lastFactor = 1;
    for (auto it = first; it != last; ++it) {
        if (!(it->balance > 0))
            continue;
        const double k = gramsPerUnit(*it);
        lastFactor = k;
        const long long units = static_cast<long long>(std::floor(rounded(it->balance * scale, kStockDigits) + 1e-9));
        const double crumb = rounded(it->balance - static_cast<double>(units) / scale, kStockDigits);
        std::vector<double> share(needs.size()), exact(needs.size());
        for (size_t t = 0; t < needs.size(); ++t) {
            share[t] = it->balance * k * needs[t].grams / day;
            exact[t] = (share[t] + owed[t]) * scale / k;
        }
        const std::vector<long long> whole = InWholeUnits(exact, units);
        std::vector<double> given(needs.size());
        for (size_t t = 0; t < needs.size(); ++t)
            given[t] = rounded(static_cast<double>(whole[t]) / scale, kStockDigits);
        if (crumb > 0) {
            size_t most = 0;
            for (size_t t = 1; t < needs.size(); ++t)
                if (share[t] + owed[t] - given[t] * k > share[most] + owed[most] - given[most] * k + 1e-9)
                    most = t;
            given[most] = rounded(given[most] + crumb, kStockDigits);
        }
        for (size_t t = 0; t < needs.size(); ++t) {
            owed[t] += share[t] - given[t] * k;
            issued[t] += given[t] * k;
            if (given[t] > 0)
                issues[t].lines.push_back({it->batchId, productId, needs[t].eaterTypeId, given[t]});
        }
        it->balance = 0;
    }
    for (size_t t = 0; t < needs.size(); ++t) {
        const double rest = needs[t].grams - issued[t];
        if (rest > 0 && rounded(rest / lastFactor, kStockDigits) > 0)
            issues[t].shortfall = FifoShortfall{productId, needs[t].eaterTypeId, needs[t].grams, std::max(0.0, issued[t])};
    }
    return issues;
}

} // namespace

std::vector<FifoLine> IssueByFifo(std::vector<FifoBatch> batches, const std::vector<long long>& eaterTypes,
                                  const std::vector<FifoNeed>& needs, const ProductDigits& digits,
                                  int defaultDigits, std::vector<FifoBatch>* leftBalances,
                                  std::vector<FifoShortfall>* shortfalls)
{
    std::stable_sort(batches.begin(), batches.end(), FifoBefore);
    for (FifoBatch& batch : batches)
        batch.balance = std::max(0.0, rounded(batch.balance, kStockDigits));

    // Needs summed per eater type and product, products in ascending id; each type served once.
    std::map<long long, std::map<long long, double>> needOf;
    for (const FifoNeed& need : needs)
        needOf[need.eaterTypeId][need.productId] += need.grams;
    std::vector<long long> served;
    for (long long eaterType : eaterTypes)
        if (needOf.count(eaterType) && std::find(served.begin(), served.end(), eaterType) == served.end())
            served.push_back(eaterType);
    // Per product, the types that need it, in the order they are served.
    std::map<long long, std::vector<TypeNeed>> typesOf;
    for (long long eaterType : served)
        for (const auto& [productId, grams] : needOf[eaterType])
            if (grams > 0)
                typesOf[productId].push_back({eaterType, grams});

    // Each product on its own: the types in turn where the batches cover them all, else shared out.
    std::map<std::pair<long long, long long>, TypeIssue> issued;   // (eater type, product)
    for (const auto& [productId, types] : typesOf) {
        const auto first = std::find_if(batches.begin(), batches.end(), [&](const FifoBatch& b) { return b.productId == productId; });
        const auto last = std::find_if(first, batches.end(), [&](const FifoBatch& b) { return b.productId != productId; });
        const int productDigits = digits.value(productId, defaultDigits);
        const std::vector<FifoBatch> before(first, last);
        std::vector<TypeIssue> inTurn;
        bool covered = true;
        for (const TypeNeed& need : types) {
            inTurn.push_back(issueInTurn(first, last, productId, need, productDigits));
            covered = covered && !inTurn.back().shortfall;
        }
        if (!covered) {
            std::copy(before.begin(), before.end(), first);
            inTurn = shareOut(first, last, productId, types, productDigits);
        }
        for (size_t t = 0; t < types.size(); ++t)
            issued[{types[t].eaterTypeId, productId}] = std::move(inTurn[t]);
    }

    std::vector<FifoLine> lines;
    for (long long eaterType : served)
        for (const auto& [productId, grams] : needOf[eaterType]) {
            const auto it = issued.find({eaterType, productId});
            if (it == issued.end())
                continue;
            lines.insert(lines.end(), it->second.lines.begin(), it->second.lines.end());
            if (it->second.shortfall && shortfalls)
                shortfalls->push_back(*it->second.shortfall);
        }
    if (leftBalances)
        *leftBalances = std::move(batches);
    return lines;
}

} // namespace menureq
