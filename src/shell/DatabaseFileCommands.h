#pragma once
#include <QDateTime>
#include <exception>
#include <QString>

class DriveList;
class QWidget;

// The commands on the database file of the "&Файл" and "С&ервис" menus. None of them closes or
// changes the working database unless the user has chosen a database that replaces it; every failure
// leaves the working database open and says why.
namespace DatabaseFileCommands {

// "&Открыть базу данных...": a database file chosen in the data folder is verified and brought up to
// date as at start, then becomes the working database.
void open();
// "Сохранить базу данных &как...": a consistent copy under a chosen name; the working database stays.
void saveAs();
// "Скопировать на съемный &диск": a copy "revoded-<dd.MM.yyyy-HH.mm>.db" on a chosen removable disk.
void copyToRemovable();
// "Восстановить со съем&ного диска", the one way to restore the database: every copy the program made
// (the archives in "Архив", the copies on the removable disks, the copies in a folder the user picks)
// is offered; the chosen one is checked, the working database is archived as a safety copy, and the
// copy takes the working file's place (DatabaseSwap), so a kill at any instant leaves one whole file.
void restoreFromRemovable();
// The same at start, before any database is open: the chosen copy takes the place of `working`, which
// is missing or damaged (what is left of it is archived as it is). False when nothing was restored.
bool restoreAtStart(const QString& working);
// "&Сжать базу данных".
void compact();
// What the user is told when the compaction of `databasePath` fails with `failure`: a full disk asks
// to free space (the rebuilt copy needs about as much again, on the database's disk and in the
// temporary folder), anything else to close the program's windows and try again.
QString compactionFailure(const std::exception& failure, const QString& databasePath);
// "&Архивировать базу данных": a zipped copy into "Архив".
void archive();
// "&Вложить в письмо базу данных": the letter to technical support with a zipped copy attached.
void mail(QWidget* owner);
// "Проверить базу данных": the check, its report and the repair on demand.
void check(QWidget* owner);

// The archive made at the first start of a day: the copy is taken at once, then checked and zipped
// while the user works, its progress shown in the status bar; a failure is told there and in the log.
void archiveOfTheDay();

// The name of a copy on a removable disk made at `at`.
QString removableCopyName(const QDateTime& at);
// The drives offered for removable copies; nullptr restores the removable media of the machine.
void setDriveList(const DriveList* drives);

}  // namespace DatabaseFileCommands
