#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace db {
class Database;
}

// Copies of an open database that leave it open and untouched: a plain copy any reader opens (save
// as, a removable disk), and the archives in "Архив". Every copy is taken through the engine's backup
// and written under the partial files' rule (platform/core/PartialFile.h): it takes its real name only
// when whole, and what a killed copy leaves is removed at the next start and before the next copy into
// the same folder.
//
// Every copy the program makes of the working database on its own (the daily archive, the safety copy
// before a restore, the copies before a legal-act transition and before an ideal-menu import) and on
// command ("Архивировать базу данных") is an archive: a zipped copy named
// "<base>_<kind>_<yyyyMMdd_HHmmss>.zip", where <base> is the name of the database file. An archive is
// made only of a copy that passes the engine's quick check; the zip's comment records the organisation
// and the check. After each archive only the newest `archivesKept()` of the base stay, and never without
// the newest one that passed the check.
namespace DatabaseCopies {

// The outcome of one copy: the file written, or the reason in the user's words.
struct Result {
    QString path;
    QString error;
    qint64 size = 0;   // the bytes written (a plain copy)
    // The engine's logs of another file that stood under the copy's name, moved aside (StrayLog::note).
    QString strayLogs;
    // The database was closed (another one opened, the program ended) before the copy was whole: no
    // fault of the file or the disk, and the copy is made at the next start.
    bool cutByClosing = false;
    bool ok() const { return error.isEmpty(); }
    // The note of them to add to what the user is told ("" when none).
    QString strayLogNote() const { return strayLogs.isEmpty() ? QString() : QStringLiteral("\n\n") + strayLogs; }
};

// True when both names are the same file.
bool sameFile(const QString& a, const QString& b);

// A consistent copy of `database` at `target` (replaced when it exists), readable and writable by its
// owner only. What killed copies left in the target's folder goes first. Refused when `target` is the
// database's own file. The copy counts as made only when, written, it is found at `target` and passes
// the engine's check as a whole database; else the error says what went wrong. While the copy is being
// written its folder is on the list of copy folders, so a start after a kill clears it (a folder that
// cannot be reached stays listed until it can).
Result copyTo(db::Database& database, const QString& target);

// Why the file at `path` is not a sound copy (missing, does not open, fails the check), "" when it is.
// The file is read back from its disk, not from what the system still holds of it in memory.
QString copyProblem(const QString& path);
// Why the plain copy `copy` made is no longer on its disk as it was written (its disk or folder gone, the
// file removed or cut short), "" when it is: asked right before the user is told the copy is written.
QString copyGoneSince(const Result& copy);

// Whether a database file, by its first bytes (`head`, at least its first 20), was written as a copy: a
// file complete on its own, with no log, as every copy and archive the program writes is. The file of a
// working database keeps a write-ahead log beside it, and so does whatever copy of it is taken by other
// means (by hand, while the program runs): false for those, and for what is not a database file.
bool writtenAsCopy(const QByteArray& head);
bool fileWrittenAsCopy(const QString& path);

// The folders copies were being written to when the program last stopped (a kill leaves them listed).
QStringList copyFolders();
void rememberCopyFolder(const QString& folder);
void forgetCopyFolder(const QString& folder);
// Removes what copies cut short left in `folder`; true when the folder is there and none is left.
bool removePartialCopies(const QString& folder);

// The copy zipped into `zipPath` as one entry named `entryName` (a letter's attachment). Nothing is
// left behind on failure.
Result zippedCopy(db::Database& database, const QString& zipPath, const QString& entryName);

// The archive folder "Архив" of the data folder.
QString archiveFolder();
// How many archive copies are kept ("User", "ArchiveKeep"; 10 unless set to a number of at least 1).
int archivesKept();

// The parts of an archive's name.
struct ArchiveName {
    QString base;
    QString kind;
    QDateTime madeAt;
    bool zipped = true;   // earlier versions wrote some copies as plain ".db" files of the same name
};
QString archiveFileName(const QString& base, const QString& kind, const QDateTime& at);
std::optional<ArchiveName> parseArchiveName(const QString& fileName);

// The kinds of archives.
inline constexpr const char* kDaily = "day";
inline constexpr const char* kOnCommand = "arh";
inline constexpr const char* kBeforeRestore = "restore";
inline constexpr const char* kBeforeLegalAct = "sanpin";
inline constexpr const char* kBeforeIdealMenu = "idmenu";
inline constexpr const char* kDamaged = "damaged";   // the bytes of a file that failed the check

// The archive of `database` of the given kind. Refused, with the damaged tables named, when the copy
// fails the quick check.
Result archive(db::Database& database, const QString& kind, const QDateTime& now = QDateTime::currentDateTime());
// The bytes of a database file that cannot be archived through the engine (it fails its check or does
// not open), zipped as it is into "Архив" under the kind `kDamaged`, so that nothing of it is lost.
Result archiveFileAsItIs(const QString& databasePath, const QDateTime& now = QDateTime::currentDateTime());
// The archives of the base in "Архив", newest first.
QStringList archives(const QString& databasePath);

// The daily archive: made when the base has no daily archive of `today` yet. False only when it was
// due and failed (`error` then tells why).
bool archiveOncePerDay(db::Database& database, const QDate& today = QDate::currentDate(), QString* error = nullptr);

// The daily archive made without holding up the work: when the base has no daily archive of `today`
// (one under way is finished first), the copy is taken on a worker thread (the engine's backup of the
// open file, alongside the work on the connection: see db::Database::copyAlongside), then checked and
// zipped there, and the old archives rotated; `finished` is called on this thread with the outcome (at
// once when the copy's file could not be made). False when nothing was started.
bool startDailyArchive(db::Database& database, const std::function<void(const Result&)>& finished,
                       const QDate& today = QDate::currentDate());
bool dailyArchiveUnderWay();
// Waits for the daily archive under way, if any, and tells its `finished`.
void finishDailyArchive();
// Waits for the daily archive under way at most `milliseconds`; when it is whole by then, tells its
// `finished` and returns true (also when none was under way).
bool finishDailyArchiveWithin(int milliseconds);
// How far the daily archive under way is, in thousandths of its work (the copy, its check, the
// zipping); -1 when none is under way.
int dailyArchivePermille();
// The work is over (the program ends): the daily archive under way takes its copy without giving way to
// the work, and a copy taken and checked is kept as it is, unzipped, in place of the zip not yet made
// (a large file's zipping would hold the end for minutes). The archive of the day is there either way.
void hurryDailyArchive();

// What an archive's comment says.
QString organisationOfArchive(const QString& archivePath);

}  // namespace DatabaseCopies
