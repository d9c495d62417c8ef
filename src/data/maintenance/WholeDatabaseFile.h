#pragma once

namespace db {
class Database;
}

// Keeps the working database's file whole on its own. The connection writes its commits to a write-ahead
// log beside the file; whoever copies the file alone while the program runs (by hand, a backup tool)
// would get the database as it was before those commits. So once the program is idle after a change
// (a user action has run to its end and no other commit follows within a moment), what the log holds is
// folded into the file.
namespace WholeDatabaseFile {

// How long after the last commit the program counts as idle.
inline constexpr int kIdleMilliseconds = 200;

// Keeps `database` (the working database just opened) whole from now on, until it is closed. Needs the
// program's event loop: the folding runs when it next waits for the user.
void keep(db::Database& database);

// Folds the log of the working database into its file now, unless a transaction is open; true when the
// file holds every commit.
bool foldNow();

}  // namespace WholeDatabaseFile
