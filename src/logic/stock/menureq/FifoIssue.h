#pragma once
#include <QDate>
#include <QHash>
#include <vector>

// The issue of needs from the store batch by batch: every product's need in grams is taken from the
// product's batches in the order of their use-by date (a batch without one first), then their batch
// date, then their id. Each batch taken gives one expense line per eater type in the batch's unit.
// Where the batches cover every eater type's need of a product, the types are served in turn, the
// later ones starting from the balances the earlier ones left; where they cannot, what they hold is
// shared out so that every type gets the same part of its need. A batch is never taken beyond what it
// holds: a need the batches cannot cover is reported, not overdrawn. A pure calculation: the callers
// read the batches they may take from (BatchBalance::issuable) and the needs, and write the lines.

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

// The lines that issue `needs` from `batches`, in the order of the eater types in `eaterTypes` (needs of
// other types are not issued) and within a type of the products in ascending id.
//
// A product whose batches cover every type's need is issued to the types in turn: a need is taken in the
// unit of the product's first batch that holds something, rounded to the product's decimals (`digits`,
// `defaultDigits` for a product missing from it), and never 0 while something is needed: a need those
// decimals would make 0 is rounded to thousandths, and is at least one thousandth. The batches then give
// exactly that, each part to the thousandth of its batch's unit: a batch is taken whole when the rest
// reaches its balance, else the rest comes from it and it keeps the difference, however small, so what
// is issued is the need and not a figure that depends on which batches there were.
//
// A product whose batches cannot cover the day's need of it (every type's together) is shared: each
// batch in issue order goes whole to the types, each the part of it that its need is of the day's need,
// to the product's decimals in the batch's unit (thousandths at most); the last digits the cuts leave go
// to the types that lost most, counted over the batches before, so that every type gets the same part
// of its need to within one last digit, and none goes without while another gets its whole need.
//
// What no batch covers goes into `shortfalls`, when given, per eater type and product in the order of the
// lines; a product without batches is entirely short. `leftBalances`, when given, receives the batches in
// issue order with the balances the issue left them.
std::vector<FifoLine> IssueByFifo(std::vector<FifoBatch> batches, const std::vector<long long>& eaterTypes,
                                  const std::vector<FifoNeed>& needs, const ProductDigits& digits,
                                  int defaultDigits = 3, std::vector<FifoBatch>* leftBalances = nullptr,
                                  std::vector<FifoShortfall>* shortfalls = nullptr);

// The order the issue takes a product's batches in.
bool FifoBefore(const FifoBatch& a, const FifoBatch& b);

} // namespace menureq
