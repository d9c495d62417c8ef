#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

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
// after `milliseconds` so that a large file does not hold up the start (the full check is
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
    // Found sound by the check of the program's last close of the file, which it is byte for byte.
    bool checkedAtClose = false;
};
DatabaseFileCheck CheckDatabaseFile(const QString& path, int milliseconds);

// The same check of the working file when the program ends, once it is closed, kept for the file's next
// start: when the check finds it sound within `milliseconds`, the file's state and a digest of its whole
// content are kept beside the program's data. That start takes the file as checked without checking
// it again while it is byte for byte as it was closed (the same file, untouched since, with the same
// digest); the record serves one start at most, and a kill or anything else leaves the check to the start.
void CheckDatabaseFileAtClose(const QString& path, int milliseconds);
// Where the record of that check is kept.
QString DatabaseFileCheckedAtClosePath(const QString& path);

// CheckDatabaseFile (or the check of the last close, for a file as it was closed) run on a thread of
// its own, followed there, when the file was found sound, by
// `thenAside` (what else is read of the file before it is opened for work, on a connection of its
// own). Meanwhile this thread only waits, so the check costs the start's thread no time of its own,
// and nothing opens the file for work before it has passed.
DatabaseFileCheck CheckDatabaseFileAside(const QString& path, int milliseconds, std::function<void()> thenAside = {});
