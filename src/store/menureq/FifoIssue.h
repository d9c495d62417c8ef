#pragma once
#include <QDate>
#include <QHash>
#include <vector>

// The issue of a menu-requirement's needs from the store batch by batch: for every eater type in turn
// and every product, the need in grams is taken from the product's batches in the order of their
// use-by date (a batch without one first), then their batch date, then their id. Each batch taken
// gives one expense line in the batch's unit. The later eater types start from the balances the
// earlier ones left. A pure calculation: the callers read the batches and needs and write the lines.

namespace menureq {

struct FifoBatch {
    long long batchId = 0;
    long long productId = 0;
    double balance = 0;     // what is left of the batch at the issue date, in the batch's unit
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

// The decimals a product's quantities are rounded to.
using ProductDigits = QHash<long long, int>;

// The lines that issue `needs` from `batches`. Eater types are served in the order of `eaterTypes`,
// products in ascending id. A batch is taken whole when the need goes beyond it; when the need goes
// beyond every batch of the product, what is still missing is added, unrounded, to the line of the
// last batch taken whole, or, when the product's last batch holds nothing, becomes a line on that
// batch (the batch then goes below zero). A product without batches gets no line. `digits` gives each
// product's decimals; a product missing from it gets `defaultDigits`. `leftBalances`, when given,
// receives the batches in issue order with the scratch balances the issue left them.
std::vector<FifoLine> IssueByFifo(std::vector<FifoBatch> batches, const std::vector<long long>& eaterTypes,
                                  const std::vector<FifoNeed>& needs, const ProductDigits& digits,
                                  int defaultDigits = 3, std::vector<FifoBatch>* leftBalances = nullptr);

// The order the issue takes a product's batches in.
bool FifoBefore(const FifoBatch& a, const FifoBatch& b);

} // namespace menureq
