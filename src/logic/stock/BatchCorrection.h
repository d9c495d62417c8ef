#pragma once
#include "logic/stock/ShortageReport.h"

#include <QString>
#include <optional>

namespace db {
class Database;
}

// A batch corrected (or added) by the press of its record dialog, in the press's transaction, after the
// batch is written: a line of an approved receipt, or a row of the store's balances (a balance entered
// directly, or a receipt's batch shown there). A correction that changes only the price issues nothing
// anew. Otherwise the approved issues must stay within the batch: a quantity below what the batch has
// issued is refused, naming the documents that took from it, unless the user agrees to issue them anew
// in date order; any other change of what the store holds issues anew, in date order, the approved
// documents dated from the batch's day on that take its product, when that changes something and the
// user agrees to the question naming them. Whatever the user declines refuses the press, which then
// writes nothing.
struct BatchCorrection {
    bool refused = false;
    // What the documents issued anew changed, with what is still missing: shown once the press is stored.
    ReissueReport reissued;
};

// What the store's allocation depends on in a batch, as one text: its quantity, product, unit, store,
// dates, status and receipt. The price is not part of it: a new price only re-prices what it issued.
QString BatchStockFacts(db::Database& database, long long batchId);

// `factsBefore` are the batch's stock facts before the press (none for a new batch).
BatchCorrection SettleCorrectedBatch(db::Database& database, long long batchId, const std::optional<QString>& factsBefore);
