#pragma once
#include <QString>

class HeaderForm;
struct StoreDocumentState;
namespace db {
class Database;
}

// The copy of a document opened as a copy: its header is written as a new row and, when the user
// agrees, the source's lines are copied under it, all in one transaction (a refused header copies no
// line). Copied receipt batches start as drafts: a batch counts as received only through its approved
// receipt. `state.normsId` names the source document.
class DocumentCopy {
public:
    // True when the source document has lines (the question about copying them is then asked).
    static bool sourceHasLines(db::Database& database, const StoreDocumentState& state);
    // The question asked before the lines are copied.
    static QString question(int code);
    // Writes the copy's header and, with `withLines`, its lines. False after a refusal or a failed write.
    static bool write(db::Database& database, StoreDocumentState& state, HeaderForm& form, bool withLines);
    // Copies the lines of `state.normsId` to `state.headerId()` (inside the caller's transaction).
    static void copyLines(db::Database& database, const StoreDocumentState& state);
};
