#pragma once
#include <QString>

// One copy of the program at a time works on a database file, from the first look at its files (the
// finishing of a restore a kill cut short, the clean-up) to the end of the work with it: a restore in
// one copy and a start of another on the same database exclude each other before either touches a
// file. The claim is a lock on the small file ".<name>.in-use" beside the database, held while the
// program works on it; a killed program's lock is free with its process, and the file goes when the
// program ends normally. A folder where that file cannot be made (a read-only medium) gives no claim,
// and the database's own lock alone keeps two copies apart.
namespace DatabaseClaim {

QString claimPath(const QString& database);

// Claims `database` for this program (also when it holds others); false with the user's message in
// `refusal` when another running copy holds it. A copy that is ending (markEnding) is waited for, up to
// half a minute, rather than refused.
bool take(const QString& database, QString* refusal = nullptr);
// Marks every claim this program holds as that of a copy that is ending: its window has gone and it
// only closes its files, so a start of another copy waits for it instead of saying it is at work. The
// claims are held until keepOnly gives them up.
void markEnding();
// Gives up every claim but that of `database` ("" gives up all).
void keepOnly(const QString& database);
// True while this program holds the claim of `database`.
bool holds(const QString& database);
// Removes the claim files of `folder` no running program holds (what a kill left); how many went.
int removeUnheld(const QString& folder);

}  // namespace DatabaseClaim
