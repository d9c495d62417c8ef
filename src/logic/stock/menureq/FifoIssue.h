#pragma once
#include <QDate>
#include <QHash>
#include <vector>

// The issue of needs from the store batch by batch: for every eater type in turn and every product,
// the need in grams is taken from the product's batches in the order of their use-by date (a batch
// without one first), then their batch date, then their id. Each batch taken gives one expense line
// in the batch's unit. The later eater types start from the balances the earlier ones left. A batch is
// never taken beyond what it holds: a need the batches cannot cover is reported, not overdrawn. A pure
// calculation: the callers read the batches they may take from (BatchBalance::issuable) and the needs,
// and write the lines.

namespace menureq {

struct FifoBatch {
    long long batchId = 0;
    long long productId = 0;
    double balance = 0;     // what the issue may take from the batch, in the batch's unit
    double factor = 1;      // grams per unit of the batch; 0 counts as grams
    QDate useBy;            // invalid: none (goes first)
    QDate batchDate;        // the receipt date, or the delivery date of a batch entered as a balance
};

struct FifoNeed {
    long long productId = 0;
    long long eaterTypeId = 0;
    double grams = 0;
};

struct FifoLine {
    long long batchId = 0;
    long long productId = 0;
    long long eaterTypeId = 0;
    double quantity = 0;    // in the batch's unit
};

// A need the batches could not cover: what was needed and what was issued, in grams.
struct FifoShortfall {
    long long productId = 0;
    long long eaterTypeId = 0;
    double neededGrams = 0;
    double issuedGrams = 0;
};

// The decimals a product's quantities are rounded to.
using ProductDigits = QHash<long long, int>;

// The lines that issue `needs` from `batches`. Eater types are served in the order of `eaterTypes`,
// products in ascending id. A batch is taken whole (its balance to the last thousandth, so no crumb
// stays behind in an older batch) when the need reaches it; a part of a batch is the rest of the need
// in the batch's unit rounded to the product's decimals (`digits`, `defaultDigits` for a product
// missing from it), never beyond the batch's balance (a part that would leave less than the last
// decimal behind takes the batch whole) and never 0 while something is needed: a part
// that those decimals would make 0 is rounded to thousandths, and is at least one thousandth. What a
// rounding of the previous part leaves behind (less than half of the product's last decimal) is not
// a need. What no batch covers goes into `shortfalls`, when given, per product and eater type; a
// product without batches is entirely short. `leftBalances`, when given, receives the batches in
// issue order with the balances the issue left them.
std::vector<FifoLine> IssueByFifo(std::vector<FifoBatch> batches, const std::vector<long long>& eaterTypes,
                                  const std::vector<FifoNeed>& needs, const ProductDigits& digits,
                                  int defaultDigits = 3, std::vector<FifoBatch>* leftBalances = nullptr,
                                  std::vector<FifoShortfall>* shortfalls = nullptr);

// The order the issue takes a product's batches in.
bool FifoBefore(const FifoBatch& a, const FifoBatch& b);

} // namespace menureq
