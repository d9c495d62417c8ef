#pragma once
#include <QString>

#include <sys/types.h>

namespace db {

// What tells one state of a closed database file from another: the file itself (its device and
// inode), its size and when its content last changed, and the size of a log beside it (changes not yet
// in the file). Every write into the file changes its time of change, and a file put in its place is
// another file.
struct ClosedFileState {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;   // -1: no file to be read
    long long changedSeconds = 0;
    long long changedNanoseconds = 0;
    off_t logSize = 0;
    bool operator==(const ClosedFileState&) const = default;
};

ClosedFileState closedFileState(const QString& path);

// The system stamps a change with a clock that moves in steps of a few milliseconds: a file written
// within the step its last change was stamped in would keep its time. Waits until that clock has moved
// past the time `state` gives, so that any later write changes the state; false when it has not within
// a tenth of a second.
bool clockPast(const ClosedFileState& state);

// Where the program keeps what it learnt of the database file at `path` at its close, for the next start:
// a file of the data folder's «Кэш» named for the database file and its whole path, ending in `suffix`.
QString keptAtClosePath(const QString& path, const QString& suffix);

}  // namespace db
