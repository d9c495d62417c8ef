#pragma once
#include <functional>

namespace db {
class Database;
}

// Runs `writes` in one transaction of `database`: committed when they return; when they (or the commit)
// throw, everything they wrote is rolled back and the error goes on to the caller, which says what
// failed in its own words. Transactions nest: inside an outer one, the outer commit makes it land.
void RunInTransaction(db::Database& database, const std::function<void()>& writes);

// A document written for an editor to show (AppState::documentJustMade): its writes are held in a
// transaction begun before them, which the editor takes over (takeOver), so that leaving the editor
// without keeping the document rolls them back whole and the file is as before they were written.
// Whatever the editor did not take over or end is committed when this goes, as the writes were
// before; discard() rolls them back at once (writes that failed).
class HeldForEditor {
public:
    explicit HeldForEditor(db::Database& database);
    ~HeldForEditor();
    HeldForEditor(const HeldForEditor&) = delete;
    HeldForEditor& operator=(const HeldForEditor&) = delete;
    void discard();
    // The level of the transaction an editor opened now may take over (0: none); taking it clears it,
    // and it is only given while it is still the innermost transaction of `database`.
    static int takeOver(db::Database& database);

private:
    db::Database& m_database;
    int m_level = 0;
};
