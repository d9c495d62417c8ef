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
// products in ascending id. A need is taken in the unit of the product's first batch that holds
// something, rounded to the product's decimals (`digits`, `defaultDigits` for a product missing from
// it), and never 0 while something is needed: a need those decimals would make 0 is rounded to
// thousandths, and is at least one thousandth. The batches then give exactly that, each part to the
// thousandth of its batch's unit: a batch is taken whole when the rest reaches its balance, else the
// rest comes from it and it keeps the difference, however small, so what is issued is the need and not
// a figure that depends on which batches there were. What no batch covers goes into `shortfalls`, when
// given, per product and eater type; a product without batches is entirely short. `leftBalances`, when
// given, receives the batches in issue order with the balances the issue left them.
std::vector<FifoLine> IssueByFifo(std::vector<FifoBatch> batches, const std::vector<long long>& eaterTypes,
                                  const std::vector<FifoNeed>& needs, const ProductDigits& digits,
                                  int defaultDigits = 3, std::vector<FifoBatch>* leftBalances = nullptr,
                                  std::vector<FifoShortfall>* shortfalls = nullptr);

// The order the issue takes a product's batches in.
bool FifoBefore(const FifoBatch& a, const FifoBatch& b);

} // namespace menureq
