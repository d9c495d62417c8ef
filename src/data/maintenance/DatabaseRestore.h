#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Taking a copy the user chose (an archive of "Архив", a plain copy on a removable disk or in a folder)
// as far as the swap's incoming file (DatabaseSwap): judged, unpacked, checked and brought up to date
// beside the working database, before anything of the working database is touched. The restore is
// noted as begun before the copy is read, so a kill at any step of it is told at the next start.
namespace DatabaseRestore {

// The largest database a restore takes: a copy that would unpack past it is refused before anything
// is unpacked.
inline constexpr qint64 kMaxDatabaseBytes = 512LL * 1024 * 1024;

// The databases of an archive: its entries named "*.db", else its only entry. Names and declared sizes
// are judged before anything is unpacked; `error` says why the archive is refused ("" when it is not).
struct ArchiveDatabases {
    QStringList names;
    QList<qint64> sizes;   // their declared unpacked sizes
    QString error;
};
ArchiveDatabases DatabasesIn(const QString& zipPath);

// The database of the archive `zipPath` to restore among its `names`: the only one, or the one whose
// number the user types. Nothing typed, or a number that is not in the list, is told and gives nullopt,
// as "Отмена" does (untold).
std::optional<QString> ChooseDatabase(const QString& zipPath, const QStringList& names);

// Writes the copy at `copyPath` (`zipped`: an archive, whose database is `entry`, or asked for when
// that is not one of it and it holds more than one) as the swap's incoming file beside `working`, checks it, asks before taking a copy a later
// version of the program made ("Нет" the default), and brings it up to date as at start. False when it
// is refused or cancelled (the user has been told why, nothing is left beside the working file).
// True leaves the incoming file and the begun note for the swap.
bool Stage(const QString& copyPath, bool zipped, const QString& working, const QString& entry = QString());

// Gives up a staged copy: removes the incoming file and the begun note.
void Abandon(const QString& working);

}  // namespace DatabaseRestore
