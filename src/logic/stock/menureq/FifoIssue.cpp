#include "logic/stock/menureq/FifoIssue.h"

#include "platform/db/JetValue.h"

#include <algorithm>
#include <cmath>
#include <map>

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

std::vector<FifoLine> IssueByFifo(std::vector<FifoBatch> batches, const std::vector<long long>& eaterTypes,
                                  const std::vector<FifoNeed>& needs, const ProductDigits& digits,
                                  int defaultDigits, std::vector<FifoBatch>* leftBalances,
                                  std::vector<FifoShortfall>* shortfalls)
{
    std::stable_sort(batches.begin(), batches.end(), FifoBefore);
    auto digitsOf = [&](long long productId) { return digits.value(productId, defaultDigits); };
    for (FifoBatch& batch : batches)
        batch.balance = std::max(0.0, rounded(batch.balance, kStockDigits));

    // Needs summed per eater type and product, products in ascending id.
    std::map<long long, std::map<long long, double>> needOf;
    for (const FifoNeed& need : needs)
        needOf[need.eaterTypeId][need.productId] += need.grams;

    std::vector<FifoLine> lines;
    for (long long eaterType : eaterTypes) {
        const auto typeNeeds = needOf.find(eaterType);
        if (typeNeeds == needOf.end())
            continue;
        for (const auto& [productId, grams] : typeNeeds->second) {
            if (!(grams > 0))
                continue;
            const auto first = std::find_if(batches.begin(), batches.end(),
                                            [&](const FifoBatch& b) { return b.productId == productId; });
            const auto last = std::find_if(first, batches.end(), [&](const FifoBatch& b) { return b.productId != productId; });
            const auto holding = std::find_if(first, last, [](const FifoBatch& b) { return b.balance > 0; });
            // The need in the unit of the first batch that holds some, at the product's decimals, is what
            // the batches give: each part to the thousandth of its batch's unit, so that the parts add up
            // to the need itself and a batch keeps what the need does not take.
            int used = digitsOf(productId);
            double rest = holding == last ? grams : partOf(grams / gramsPerUnit(*holding), used) * gramsPerUnit(*holding);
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
                    lines.push_back({it->batchId, productId, eaterType, it->balance});
                    rest -= it->balance * k;
                    it->balance = 0;
                } else {
                    lines.push_back({it->batchId, productId, eaterType, part});
                    it->balance = rounded(it->balance - part, kStockDigits);
                    rest = 0;
                }
                lastFactor = k;
            }
            // After the last batch, a leftover below its last thousandth is no shortage.
            if (rest > 0 && lastFactor > 0 && rounded(rest / lastFactor, kStockDigits) == 0)
                rest = 0;
            if (rest > 0 && shortfalls)
                shortfalls->push_back({productId, eaterType, grams, std::max(0.0, grams - rest)});
        }
    }
    if (leftBalances)
        *leftBalances = std::move(batches);
    return lines;
}

} // namespace menureq
