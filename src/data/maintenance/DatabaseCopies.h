#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace db {
class Database;
}

// Copies of an open database that leave it open and untouched: a plain copy any reader opens, and a
// zipped copy for the archive folder "Архив" and for letters. Every copy is taken through the
// engine's backup, so the file in use is never copied byte by byte.
namespace DatabaseCopies {

// The outcome of one copy: the file written, or the reason in the user's words.
struct Result {
    QString path;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// True when both names are the same file.
bool sameFile(const QString& a, const QString& b);

// A consistent copy of `database` at `target` (replaced when it exists), readable and writable by its
// owner only. Refused when `target` is the database's own file.
Result copyTo(db::Database& database, const QString& target);

// The copy zipped into `zipPath` as one entry named `entryName`. Nothing is left behind on failure.
Result zippedCopy(db::Database& database, const QString& zipPath, const QString& entryName);

// The archive folder "Архив" of the data folder.
QString archiveFolder();
// How many archive copies are kept ("User", "ArchiveKeep"; 10 unless set to a number of at least 1).
int archivesKept();
// A zipped copy into "Архив" named "<base>_<what>_<yyyyMMdd_HHmmss>.zip", where <base> is the name of
// the database file; afterwards only the newest `archivesKept()` archives of that base are kept.
Result archive(db::Database& database, const QString& what, const QDateTime& now = QDateTime::currentDateTime());
// The archives of the base in "Архив", newest first.
QStringList archives(const QString& databasePath);

// The daily archive: made once a day, at the first call of the day ("User", "ArchiveDay"). False only
// when it was due and failed (`error` then tells why).
bool archiveOncePerDay(db::Database& database, const QDate& today = QDate::currentDate(), QString* error = nullptr);

}  // namespace DatabaseCopies
