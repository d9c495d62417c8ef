/*
 * Spreads needs given in grams over stock batches and returns the expense lines. Sorting by
 * FifoBefore puts each product's batches side by side, so IssueByFifo can walk one contiguous run
 * per product. The balances in its own copy of the batches are the shared state: every line lowers
 * them, and the next eater type starts from what remains. Amounts are compared in grams and stored
 * in the batch's unit.
 */
#include "store/menureq/FifoIssue.h"

#include "platform/db/JetValue.h"

#include <algorithm>
#include <map>

namespace menureq {

namespace {

double rounded(double value, int digits)
{
    return db::JetValue::roundHalfEven(value, digits);
}

// Used as a divisor, so a factor of 0 must become 1.
double gramsPerUnit(const FifoBatch& batch)
{
    return batch.factor == 0 ? 1.0 : batch.factor;
}

} // namespace

// The product comes first because the issue relies on unbroken runs per product. The batch id
// comes last so that equal dates still give a definite order.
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
                                  int defaultDigits, std::vector<FifoBatch>* leftBalances)
{
    std::stable_sort(batches.begin(), batches.end(), FifoBefore);
    auto digitsOf = [&](long long productId) { return digits.value(productId, defaultDigits); };

    // The scratch balance of every batch, in its unit, starts rounded to the product's decimals.
    for (FifoBatch& batch : batches)
        batch.balance = rounded(batch.balance, digitsOf(batch.productId));

    // Needs summed per eater type and product, products in ascending id.
    std::map<long long, std::map<long long, double>> needOf;
    // Repeated needs add up: 200 g and 300 g of one product for one eater type are issued as 500
    // g.
    for (const FifoNeed& need : needs)
        needOf[need.eaterTypeId][need.productId] += need.grams;

    std::vector<FifoLine> lines;
    // Only types listed here are served; a need of any other type yields no line.
    for (long long eaterType : eaterTypes) {
        const auto typeNeeds = needOf.find(eaterType);
        if (typeNeeds == needOf.end())
            continue;
        for (const auto& [productId, grams] : typeNeeds->second) {
            double rest = grams;
            if (!(rest > 0))
                continue;
            const int d = digitsOf(productId);
            auto first = std::find_if(batches.begin(), batches.end(),
                                      [&](const FifoBatch& b) { return b.productId == productId; });
            if (first == batches.end())
                continue;   // nothing of the product in stock: the need stays unissued
            auto last = std::find_if(first, batches.end(),
                                     [&](const FifoBatch& b) { return b.productId != productId; });
            long long wholeLine = -1;   // the line of the last batch taken whole
            for (auto it = first; it != last && rest > 0; ++it) {
                const double k = gramsPerUnit(*it);
                // Rounding to the thousandth of a gram removes floating-point residue, so a need
                // equal to the stock takes the first branch and leaves exactly 0.
                const double available = rounded(it->balance * k, 3);
                if (rest <= available) {
                    // With 2 and 5 units at 1000 g each and a need of 2500 g, the first batch
                    // gives a line of 2 and leaves 500 g to find; this branch then writes 0.5 and
                    // leaves 4.5.
                    lines.push_back({it->batchId, productId, eaterType, rounded(rest / k, d)});
                    it->balance = rounded((available - rest) / k, d);
                    rest = 0;
                } else if (available > 0) {
                    lines.push_back({it->batchId, productId, eaterType, rounded(available / k, d)});
                    wholeLine = static_cast<long long>(lines.size()) - 1;
                    it->balance = 0;
                    rest -= available;
                } else if (std::next(it) == last) {
                    // The product's last batch holds nothing: it is overdrawn by what is missing.
                    lines.push_back({it->batchId, productId, eaterType, rounded(rest / k, d)});
                    // Here available is zero or negative, so the balance sinks further. From 0, a
                    // missing 300 g at 1000 g per unit gives a line of 0.3 and a balance of -0.3;
                    // a later need of 100 g brings it to -0.4.
                    it->balance = rounded((available - rest) / k, d);
                    rest = 0;
                }
            }
            // Reached with a rest only if the product's last batch was itself taken whole. Batches
            // of 1 and 0.5 units at 1000 g against 1800 g give lines of 1 and 0.5, and the missing
            // 300 g raises the second to 0.8.
            if (rest > 0 && wholeLine >= 0) {
                // Every batch was taken whole: the last one is overdrawn by what is still missing.
                FifoLine& line = lines[static_cast<size_t>(wholeLine)];
                // The line holds only the batch id, so the batch is looked up again for its
                // factor. The search succeeds because the line was made from this same run.
                const auto batch = std::find_if(first, last, [&](const FifoBatch& b) { return b.batchId == line.batchId; });
                line.quantity += rest / gramsPerUnit(*batch);
            }
        }
    }
    if (leftBalances)
        *leftBalances = std::move(batches);
    return lines;
}

} // namespace menureq
