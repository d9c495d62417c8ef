#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace db {
class Database;
}

// The check of "Проверить базу данных": the engine's check of the file's pages and indexes, then the
// program's own references between tables (plan-menu lines to tech cards, food norms to products,
// document lines to their documents, batches to receipts and lines to batches). It only reads.
struct DatabaseCheckReport {
    struct Reference {
        QString description;   // what refers to what, in the user's words
        QString childTable;
        QString childField;
        QString parentTable;
        long long dangling = 0;   // rows whose reference finds no row
    };
    QString databasePath;
    QDateTime checkedAt;
    QStringList pageProblems;       // the engine's findings; empty when the file is sound
    QString failure;                // the check could not run to the end (the reason)
    QList<Reference> references;

    bool sound() const;
    // The report as the user reads and saves it.
    QString text() const;
};

DatabaseCheckReport CheckDatabase(db::Database& database);

// The check of the working database's file at start: the engine's quick check of its pages, stopped
// after `milliseconds` so that a damaged file's long check does not hold up the start (the full check is
// "Проверить базу данных"). It only reads.
struct DatabaseFileCheck {
    enum State {
        Sound,          // no damage found (or the check ran out of time first: `finished` is false)
        NotADatabase,   // the file does not open as a database
        Damaged,        // the quick check found damaged pages
        CannotTell,     // the file could not be opened for the check (held by another program, no rights)
    };
    State state = Sound;
    QStringList damaged;   // the damaged tables and indexes in the user's words
    bool finished = true;
    // Not checked at the start: the file is larger than the start reads whole (CheckedWholeAtStartBytes);
    // its check runs once the program works (CheckDatabaseFileInUse).
    bool leftForLater = false;
};
DatabaseFileCheck CheckDatabaseFile(const QString& path, int milliseconds);

// The largest file the start checks whole before it opens it: a check reads every page, which a file
// of this size costs a fraction of a second even when the system holds none of it; a larger one is
// opened at once and checked while the program works.
constexpr qint64 CheckedWholeAtStartBytes = 64LL * 1024 * 1024;

// CheckDatabaseFile run on a thread of its own (for a file of at most CheckedWholeAtStartBytes; a larger
// one is left for later), followed there, when the file was not found wanting, by
// `thenAside` (what else is read of the file before it is opened for work, on a connection of its own).
// Meanwhile this thread only waits, so the check costs the start's thread no time of its own, and
// nothing opens the file for work before it has passed.
DatabaseFileCheck CheckDatabaseFileAside(const QString& path, int milliseconds, std::function<void()> thenAside = {});

// The check of the working file while the program works on it (a file the start left for later): the
// engine's quick check read beside the work, on the calling thread, until it ends or `stop` is set. It
// only reads, and takes no lock.
DatabaseFileCheck CheckDatabaseFileInUse(const QString& path, const std::atomic<bool>& stop);
