#pragma once
#include "data/common/AppState.h"

// The opening values a store document's editor reads, as its journal sets them before opening document
// `id` of window code `code` (11 a day menu, 22 an expense, 24 a receipt, 25 a write-off, 28 an order);
// with `copy`, as its journal sets them to open a new document copied from `id`.
inline void PresetStoreDocument(int code, long long id, bool copy = false)
{
    AppState& app = appState();
    app.windowCode = code;
    app.currentRecordId = id;
    app.copyRecord = copy;
    app.normsId = copy ? id : 0;
    app.expenseDocCreated = false;
    app.documentFromBasis = false;
    app.documentJustMade = false;
}
