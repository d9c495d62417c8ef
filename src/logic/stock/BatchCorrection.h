#pragma once
#include "logic/stock/ShortageReport.h"

#include <optional>

namespace db {
class Database;
}

// A batch of an approved receipt corrected (or added) by the press of its line's dialog, in the press's
// transaction, after the batch is written. A correction that changes only the price issues nothing
// anew. Otherwise the approved issues must stay within the batch: a quantity below what the batch has
// issued is refused, naming the documents that took from it, unless the user agrees to issue them anew
// in date order; any other change of quantity issues anew, in date order, the approved documents dated
// from the receipt's day on that take its products, when that changes something and the user agrees
// to the question naming them. Whatever the user declines refuses the press, which then writes nothing.
struct BatchCorrection {
    bool refused = false;
    // What the documents issued anew changed, with what is still missing: shown once the press is stored.
    ReissueReport reissued;
};

// `oldQuantity` is the batch's quantity before the press (none for a new batch).
BatchCorrection SettleCorrectedBatch(db::Database& database, long long receiptId, long long batchId,
                                     const std::optional<double>& oldQuantity);
