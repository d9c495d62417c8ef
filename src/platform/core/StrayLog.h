#pragma once
#include <QString>
#include <QStringList>

// The database engine's log files ("-wal", "-journal", "-shm") found under a database's name where no
// file of that name stands: the file was moved away, renamed, or is on a disk not mounted now, and its
// last commits may live only in that log. Such a log belongs to that file and to no other: a new file
// put under the name would take it as its own and be spoilt by it (or lose it). Before a new database,
// a restored copy or a copy takes the name, the log is moved aside under a name that says whose it is
// and since when it lies there, and is never removed by the program.
namespace StrayLog {

// The logs standing under `databasePath` without its file, moved aside; their new paths (none when the
// file is there or there is no log).
QStringList setAside(const QString& databasePath);

// What the user is told of the logs `setAside` moved: where they are now and why.
QString note(const QString& databasePath, const QStringList& setAside);

// Both: moves the logs aside and returns the note ("" when nothing was moved).
QString setAsideAndNote(const QString& databasePath);

}  // namespace StrayLog
