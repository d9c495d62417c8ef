#include "shell/DatabaseFileCommands.h"
#include "data/common/ManualChapters.h"
#include "platform/core/ManualHelp.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/MainWindowHost.h"
#include "data/maintenance/DatabaseCheck.h"
#include "data/maintenance/DatabaseCheckAndRepair.h"
#include "data/maintenance/DatabaseCopies.h"
#include "data/maintenance/DatabaseRestore.h"
#include "data/maintenance/DatabaseSwap.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "platform/core/Folders.h"
#include "platform/core/Messages.h"
#include "platform/core/SavedFileMessage.h"
#include "platform/core/PartialFile.h"
#include "platform/core/StopPoint.h"
#include "platform/core/StatusReporter.h"
#include "platform/core/StrayLog.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseFile.h"
#include "platform/zip/ZipArchive.h"
#include "shell/CommandHooks.h"
#include "shell/WorkingDatabase.h"
#include "shell/dialogs/SupportLetter.h"
#include "shell/dialogs/SupportLetterDialog.h"
#include "shell/DatabaseCheckDialog.h"
#include "shell/DriveChooserDialog.h"
#include "shell/RestoreCopyDialog.h"

#include <QApplication>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <optional>

namespace DatabaseFileCommands {

namespace {

const QString kFilter = QStringLiteral("Базы данных Korvel (*.db)");
const QString kStillOpen = QStringLiteral("Работа продолжается с прежней базой данных.");
const DriveList* g_drives = nullptr;

QWidget* mainWidget()
{
    MainWindowHost* host = MainWindowHost::instance();
    return host ? host->mainWidget() : nullptr;
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The database file dialog: an existing file to open, or a name to save under.
QString chooseDatabaseFile(bool save, const QString& title, const QString& suggested)
{
    QFileDialog dialog(mainWidget(), title, Folders::dataFolder(), kFilter);
    ManualHelp::setChapter(&dialog, ManualChapters::Database);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save) {
        dialog.setDefaultSuffix(QStringLiteral("db"));
        dialog.selectFile(suggested);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

const DriveList& drives()
{
    return g_drives ? *g_drives : DriveList::removable();
}

// A removable disk from the drive chooser; without one, a folder the user picks after being told.
QString chooseRemovableFolder(const QString& title)
{
    if (drives().drives().isEmpty()) {
        const QString told = QStringLiteral("Съемный диск не найден. Подключите съемный диск (подключенные диски "
                                            "появляются в папках /media/%1 и /run/media/%1) или нажмите OK и "
                                            "выберите папку на диске.")
                                 .arg(qEnvironmentVariable("USER"));
        if (Messages::show(told, MsgIcon::Information, MsgButtons::OkCancel) != MsgAnswer::Ok)
            return QString();
        QFileDialog dialog(mainWidget(), title, QDir::homePath());
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().first();
    }
    DriveChooserDialog chooser(mainWidget(), drives());
    chooser.setWindowTitle(title);
    chooser.exec();
    return DriveChooserDialog::dialogResult ? DriveChooserDialog::chosenDrive : QString();
}

QString sizeText(qint64 bytes)
{
    return QLocale().toString(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" КБ");
}

// Reads a database file's bytes through a private copy of them, so that the file itself is only read
// (a removable disk, an archive). Nothing is done when the bytes are no database.
void readThroughProbe(const QByteArray& bytes, const std::function<void(db::Database&)>& read)
{
    PartialFile probe(QDir(Folders::scratchFolder()).filePath(QStringLiteral("probe.db")));
    if (!probe.isOpen() || !probe.write(bytes))
        return;
    probe.unlock();
    try {
        auto database = db::Database::open(probe.path(), true);
        read(*database);
        database->close();
    } catch (const std::exception&) {
    }
}

// The organisation of a database file.
void readOrganisation(DatabaseCopyFound& copy, const QByteArray& bytes)
{
    readThroughProbe(bytes, [&copy](db::Database& database) {
        if (database.hasTable(QStringLiteral("INF"))) {
            copy.isProgramDatabase = true;
            copy.organisation = DbLookupValue(&database, QStringLiteral("select * from INF"), QStringLiteral("Naim")).toString().simplified();
        }
    });
}

// The organisation of a database file's bytes, and whether the program wrote them as a copy.
void describeDatabase(DatabaseCopyFound& copy, const QByteArray& bytes)
{
    readOrganisation(copy, bytes);
    copy.madeByProgram = copy.isProgramDatabase && DatabaseCopies::writtenAsCopy(bytes.left(20));
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The database inside an archive: the entry `name`, else its one entry, or the entry named "*.db".
std::optional<QByteArray> unzippedDatabase(const QString& zipPath, QString* error, const QString& name = QString())
{
    const auto entries = ZipArchive::readAll(zipPath, error, DatabaseRestore::kMaxDatabaseBytes);
    if (!entries)
        return std::nullopt;
    for (const ZipEntry& entry : *entries)
        if (name.isEmpty() ? entries->size() == 1 || entry.name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive)
                           : entry.name == name)
            return entry.data;
    if (error)
        *error = QStringLiteral("в архиве нет файла базы данных");
    return std::nullopt;
}

const QString kArchiveKinds[][2] = {
    {QStringLiteral("day"), QStringLiteral("ежедневный архив")},
    {QStringLiteral("arh"), QStringLiteral("архив")},
    {QStringLiteral("restore"), QStringLiteral("архив перед восстановлением")},
    {QStringLiteral("sanpin"), QStringLiteral("архив перед переходом на новый СанПиН")},
    {QStringLiteral("idmenu"), QStringLiteral("архив перед импортом идеального меню")},
};

// The archives in "Архив": every base and kind but the copies of damaged files.
QList<DatabaseCopyFound> archivedCopies()
{
    // Today's daily archive, when it is still being zipped, is finished first so that it is offered.
    DatabaseCopies::finishDailyArchive();
    QList<DatabaseCopyFound> copies;
    const QDir folder(DatabaseCopies::archiveFolder());
    for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("*.zip"), QStringLiteral("*.db")}, QDir::Files | QDir::Readable)) {
        const auto name = DatabaseCopies::parseArchiveName(file.fileName());
        if (!name || name->kind == QLatin1String(DatabaseCopies::kDamaged))
            continue;
        DatabaseCopyFound copy;
        copy.path = file.absoluteFilePath();
        copy.madeAt = name->madeAt;
        copy.size = file.size();
        copy.zipped = name->zipped;
        copy.where = QStringLiteral("архив");
        for (const auto& kind : kArchiveKinds)
            if (kind[0] == name->kind)
                copy.where = kind[1];
        const QString comment = copy.zipped ? ZipArchive::comment(copy.path) : QString();
        if (comment.startsWith(QLatin1String("Korvel"))) {
            copy.isProgramDatabase = true;
            copy.madeByProgram = true;
            copy.organisation = DatabaseCopies::organisationOfArchive(copy.path);
        } else if (copy.zipped) {
            // Another archive is told by what it holds; of several databases none is named before the
            // user picks one.
            copy.databases = std::max<int>(1, int(DatabaseRestore::DatabasesIn(copy.path).names.size()));
            if (copy.databases == 1)
                if (const auto bytes = unzippedDatabase(copy.path, nullptr))
                    describeDatabase(copy, *bytes);
        } else {
            describeDatabase(copy, fileBytes(copy.path));
        }
        copies << copy;
    }
    return copies;
}

// The copies of a database in a folder (a removable disk): the time from a copy's name, else the file's.
QList<DatabaseCopyFound> copiesIn(const QString& folder)
{
    static const QRegularExpression stamp(QStringLiteral("(\\d\\d\\.\\d\\d\\.\\d{4}-\\d\\d\\.\\d\\d)"));
    QList<DatabaseCopyFound> copies;
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.db")}, QDir::Files | QDir::Readable);
    for (const QFileInfo& file : files) {
        if (DatabaseCopies::sameFile(file.absoluteFilePath(), appState().databasePath))
            continue;
        DatabaseCopyFound copy;
        copy.path = file.absoluteFilePath();
        const QRegularExpressionMatch m = stamp.match(file.fileName());
        copy.madeAt = m.hasMatch() ? QDateTime::fromString(m.captured(1), QStringLiteral("dd.MM.yyyy-HH.mm")) : QDateTime();
        if (!copy.madeAt.isValid())
            copy.madeAt = file.lastModified();
        copy.size = file.size();
        copy.where = native(folder);
        describeDatabase(copy, fileBytes(copy.path));
        copies << copy;
    }
    return copies;
}

// Every copy the program made that it can find: the archives and the copies on the removable disks.
QList<DatabaseCopyFound> everyCopy()
{
    QList<DatabaseCopyFound> copies = archivedCopies();
    for (const QString& drive : drives().drives())
        copies << copiesIn(drive);
    return copies;
}

// The chosen copy written beside the working file as the swap's incoming file, checked by the engine
// and brought up to date as at start. False when it is refused (the user has been told why).
bool stageCopy(const DatabaseCopyFound& copy, const QString& working)
{
    return DatabaseRestore::Stage(copy.path, copy.zipped, working, copy.entry);
}

// The copy the user picks among every copy found; nullopt when none is picked.
std::optional<DatabaseCopyFound> chooseCopy()
{
    const QList<DatabaseCopyFound> copies = everyCopy();
    RestoreCopyDialog chooser(mainWidget(), copies, &copiesIn);
    if (copies.isEmpty())
        Messages::info(QStringLiteral("В папке \"Архив\" и на подключенных съемных дисках копии базы данных не найдены. Нажмите "
                                      "\"Другая папка...\" и выберите папку с копией."));
    if (chooser.exec() != QDialog::Accepted || !chooser.chosen())
        return std::nullopt;
    return *chooser.chosen();
}

// The copy in the user's words: its date, its organisation and its file (the database of an archive
// by its name in the archive).
QString describeCopy(const DatabaseCopyFound& copy)
{
    const QString file = copy.zipped && !copy.entry.isEmpty() && copy.databases > 1
                             ? QStringLiteral("база данных «%1» из архива %2").arg(copy.entry, native(copy.path))
                             : QStringLiteral("файл %1").arg(native(copy.path));
    return QStringLiteral("%1 (%2)").arg(copy.madeAt.toString(QStringLiteral("dd.MM.yyyy HH:mm")),
                                         copy.organisation.isEmpty() ? file : copy.organisation + QStringLiteral(", ") + file);
}

// What the user is told of a copy the program did not make: the file of a working database copied by
// other means may lack the changes of its last minutes.
QString notMadeByProgram(const DatabaseCopyFound& copy)
{
    return QStringLiteral("Файл %1 не является копией, которую сделала программа (архивом или копией базы данных): так выглядит "
                          "файл рабочей базы данных, скопированный другим способом, например вручную во время работы программы. "
                          "В таком файле может не быть последних изменений.")
        .arg(native(copy.path));
}

// The database of the chosen copy that is to be restored: of an archive of several, the one the user
// picks, asked before anything else; the copy is then described by it. False when none is taken (the
// user has been told why, or cancelled).
bool settleChosenDatabase(DatabaseCopyFound& copy)
{
    if (!copy.zipped)
        return true;
    const DatabaseRestore::ArchiveDatabases found = DatabaseRestore::DatabasesIn(copy.path);
    if (!found.error.isEmpty()) {
        Messages::error(QStringLiteral("Архив %1 не принят: %2. Рабочая база данных не изменена.").arg(native(copy.path), found.error));
        return false;
    }
    const std::optional<QString> entry = DatabaseRestore::ChooseDatabase(copy.path, found.names);
    if (!entry)
        return false;
    copy.entry = *entry;
    copy.databases = int(found.names.size());
    if (copy.databases > 1) {
        copy.organisation.clear();
        copy.isProgramDatabase = false;
        if (const auto bytes = unzippedDatabase(copy.path, nullptr, *entry))
            describeDatabase(copy, *bytes);
    }
    return true;
}

// The documents of the working database the copy lacks: they leave the working file with the restore.
QStringList documentsAbsentFrom(const DatabaseCopyFound& copy)
{
    db::Database* working = currentDatabase();
    if (!working || !commandHooks().documentsAbsentFromCopy)
        return {};
    const std::optional<QByteArray> bytes = copy.zipped ? unzippedDatabase(copy.path, nullptr, copy.entry) : fileBytes(copy.path);
    QStringList documents;
    if (bytes)
        readThroughProbe(*bytes, [&](db::Database& database) {
            try {
                documents = commandHooks().documentsAbsentFromCopy(*working, database);
            } catch (const std::exception&) {
            }
        });
    return documents;
}

// The documents named, the first ones by name and the count of the rest when there are many.
QString documentList(const QStringList& documents)
{
    constexpr int kNamedAtMost = 10;
    QString listed = documents.mid(0, kNamedAtMost).join(QStringLiteral(", "));
    if (documents.size() > kNamedAtMost)
        listed += QStringLiteral(" и еще %1").arg(documents.size() - kNamedAtMost);
    return listed;
}

void finishedStatus(const QString& text)
{
    StatusReporter::current().setStatusText(text);
}

}  // namespace

QString removableCopyName(const QDateTime& at)
{
    return QStringLiteral("revoded-%1.db").arg(at.toString(QStringLiteral("dd.MM.yyyy-HH.mm")));
}

void setDriveList(const DriveList* driveList)
{
    g_drives = driveList;
}

void open()
{
    const QString path = chooseDatabaseFile(false, QStringLiteral("Открыть базу данных"), QString());
    if (path.isEmpty())
        return;
    if (DatabaseCopies::sameFile(path, appState().databasePath)) {
        Messages::info(QStringLiteral("База данных ") + native(path) + QStringLiteral(" уже открыта."));
        return;
    }
    // Checked and brought up to date before anything of the working database is closed.
    if (!OpenAndVerifyDatabase(path, false))
        return;
    if (!WorkingDatabase::switchTo(QFileInfo(path).absoluteFilePath()))
        return;
    finishedStatus(QStringLiteral("Открыта база данных ") + native(path));
    // A database opened later in the day gets its daily archive as one opened at start.
    archiveOfTheDay();
}

void saveAs()
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    const QString suggested = QStringLiteral("%1-копия-%2.db")
                                  .arg(QFileInfo(database->path()).completeBaseName(),
                                       QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    const QString path = chooseDatabaseFile(true, QStringLiteral("Сохранить базу данных как"), suggested);
    if (path.isEmpty())
        return;
    DatabaseCopies::Result copy = DatabaseCopies::copyTo(*database, path);
    // The copy is said to be saved only while it is there as written.
    if (copy.ok())
        copy.error = DatabaseCopies::copyGoneSince(copy);
    if (!copy.ok()) {
        Messages::error(QStringLiteral("Копия базы данных не сохранена. ") + copy.error + QLatin1Char(' ') + kStillOpen
                        + copy.strayLogNote());
        return;
    }
    WriteLog(QStringLiteral("Сохранена копия базы данных ") + native(path));
    SavedFileMessage::show(QStringLiteral("Копия базы данных сохранена в файл ") + native(path)
                                + QStringLiteral(". Работа продолжается с базой данных ") + native(database->path()) + QLatin1Char('.')
                                + copy.strayLogNote(),
                            path);
}

void copyToRemovable()
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    const QString folder = chooseRemovableFolder(QStringLiteral("Скопировать на съемный диск"));
    if (folder.isEmpty())
        return;
    const QString target = QDir(folder).filePath(removableCopyName(QDateTime::currentDateTime()));
    finishedStatus(QStringLiteral("Выполняется копирование базы данных..."));
    DatabaseCopies::Result copy = DatabaseCopies::copyTo(*database, target);
    finishedStatus(QStringLiteral("Готово"));
    // A removable disk can be pulled out at any moment: the copy is said to be written only while it is
    // on the disk as written, looked at last of all before the user is told.
    if (copy.ok())
        copy.error = DatabaseCopies::copyGoneSince(copy);
    if (!copy.ok()) {
        Messages::error(QStringLiteral("Копия базы данных на съемный диск не записана. ") + copy.error + QLatin1Char(' ')
                        + kStillOpen + copy.strayLogNote());
        return;
    }
    WriteLog(QStringLiteral("Копия базы данных на съемный диск ") + native(target));
    SavedFileMessage::show(QStringLiteral("Копия базы данных записана в файл ") + native(target) + copy.strayLogNote(), target);
}

void restoreFromRemovable()
{
    const QString working = appState().databasePath;
    std::optional<DatabaseCopyFound> copy = chooseCopy();
    if (!copy || !settleChosenDatabase(*copy))
        return;
    QString question = QStringLiteral("Заменить рабочую базу данных копией от %1?").arg(describeCopy(*copy));
    if (!copy->madeByProgram)
        question += QLatin1Char(' ') + notMadeByProgram(*copy);
    question += QStringLiteral(" Текущая база данных будет сохранена в папке \"Архив\".");
    const QStringList leaving = documentsAbsentFrom(*copy);
    if (!leaving.isEmpty())
        question += QStringLiteral(" В рабочей базе данных есть документы и технологические карты, которых нет в копии (введены "
                                   "после нее) или которые в ней другие (изменены после нее), всего %1: %2. Из "
                                   "рабочей базы данных они уйдут и останутся только в архиве текущей базы данных в папке \"Архив\" "
                                   "(архив перед восстановлением).")
                        .arg(leaving.size())
                        .arg(documentList(leaving));
    if (!Messages::askYesNo(question, MsgAnswer::No))
        return;
    // The copy is written beside the working file, checked and brought up to date before anything of
    // the working database is touched.
    if (!stageCopy(*copy, working))
        return;
    db::Database* database = currentDatabase();
    if (!database) {
        DatabaseRestore::Abandon(working);
        return;
    }
    const DatabaseCopies::Result safety = DatabaseCopies::archive(*database, QString::fromLatin1(DatabaseCopies::kBeforeRestore));
    if (!safety.ok()) {
        DatabaseRestore::Abandon(working);
        Messages::error(QStringLiteral("Не удалось сохранить текущую базу данных в архив, восстановление не выполнено. ")
                        + safety.error + QLatin1Char(' ') + kStillOpen);
        return;
    }
    StopPoint("restore-safety-copied");
    WorkingDatabase::FileChange change;
    change.apply = [&] {
        QString error;
        if (DatabaseSwap::swap(working, native(copy->path), safety.path, &error))
            return true;
        DatabaseRestore::Abandon(working);
        Messages::error(QStringLiteral("Не удалось заменить файл базы данных ") + native(working) + QStringLiteral(": ") + error
                        + QStringLiteral(". ") + kStillOpen);
        return false;
    };
    change.undo = [&] { DatabaseSwap::undo(working); };
    if (!WorkingDatabase::switchTo(working, change)) {
        // Refused before the swap, or undone after it: nothing of the restore stays beside the file.
        DatabaseRestore::Abandon(working);
        return;
    }
    // The swap's marker goes only once the user has been told: a run cut short before that tells it at
    // the next start.
    StopPoint("restore-switched");
    WriteLog(QStringLiteral("База данных восстановлена из копии ") + native(copy->path));
    Messages::info(QStringLiteral("База данных восстановлена из копии ") + native(copy->path)
                   + QStringLiteral(". Прежняя база данных сохранена в архив ") + native(safety.path) + QLatin1Char('.')
                   + (leaving.isEmpty() ? QString()
                                        : QStringLiteral(" Документы и технологические карты, введенные или измененные после копии (%1: %2), "
                                                             "есть только в этом архиве.")
                                              .arg(leaving.size())
                                              .arg(documentList(leaving))));
    DatabaseSwap::finish(working);
}

QString compactionFailure(const std::exception& failure, const QString& databasePath)
{
    const auto* error = dynamic_cast<const db::DbError*>(&failure);
    const QString what = error ? error->message() : QString::fromUtf8(failure.what());
    if (db::isDiskFull(failure))
        return QStringLiteral("Не удалось сжать базу данных «%1»: на диске недостаточно места. Данные не изменены. Для сжатия "
                              "нужно свободное место не меньше размера базы данных (%2) на диске с ней (папка %3) и во "
                              "временной папке %4. Освободите место на диске и повторите сжатие.")
            .arg(native(databasePath), sizeText(QFileInfo(databasePath).size()), native(QFileInfo(databasePath).absolutePath()),
                 native(QDir::tempPath()));
    return QStringLiteral("Не удалось сжать базу данных «%1»: ").arg(native(databasePath)) + what
           + QStringLiteral(" Данные не изменены. Закройте окна программы и повторите сжатие.");
}

bool restoreAtStart(const QString& working)
{
    std::optional<DatabaseCopyFound> copy = chooseCopy();
    if (!copy || !settleChosenDatabase(*copy))
        return false;
    if (!copy->madeByProgram
        && !Messages::askYesNo(notMadeByProgram(*copy) + QStringLiteral(" Восстановить базу данных из копии от %1?").arg(describeCopy(*copy)),
                               MsgAnswer::No))
        return false;
    if (!stageCopy(*copy, working))
        return false;
    QString safetyPath;
    QString strayLogs;
    if (QFileInfo::exists(working)) {
        // What is left of the file is kept as it is, whatever state it is in.
        const DatabaseCopies::Result safety = DatabaseCopies::archiveFileAsItIs(working);
        if (!safety.ok()) {
            DatabaseRestore::Abandon(working);
            Messages::error(QStringLiteral("Не удалось сохранить файл ") + native(working)
                            + QStringLiteral(" в архив, восстановление не выполнено. ") + safety.error);
            return false;
        }
        safetyPath = safety.path;
        QString error;
        if (!DatabaseSwap::swap(working, native(copy->path), safetyPath, &error)) {
            DatabaseRestore::Abandon(working);
            Messages::error(QStringLiteral("Не удалось заменить файл базы данных ") + native(working) + QStringLiteral(": ") + error);
            return false;
        }
        DatabaseSwap::finish(working);
    } else {
        // The log of the file that stood under this name is that file's: set aside, never replayed into the copy.
        strayLogs = StrayLog::setAsideAndNote(working);
        if (!strayLogs.isEmpty())
            WriteLog(strayLogs);
        if (!QFile::rename(DatabaseSwap::incomingPath(working), working)) {
            DatabaseRestore::Abandon(working);
            Messages::error(QStringLiteral("Не удалось записать файл базы данных ") + native(working) + QLatin1Char('.')
                            + (strayLogs.isEmpty() ? QString() : QStringLiteral("\n\n") + strayLogs));
            return false;
        }
    }
    DatabaseSwap::end(working);
    PartialFile::syncFolder(QFileInfo(working).absolutePath());
    WriteLog(QStringLiteral("База данных восстановлена из копии ") + native(copy->path));
    Messages::info(QStringLiteral("База данных ") + native(working) + QStringLiteral(" восстановлена из копии ") + native(copy->path)
                   + (safetyPath.isEmpty() ? QStringLiteral(".")
                                           : QStringLiteral(". Прежний файл сохранен в архив ") + native(safetyPath) + QLatin1Char('.'))
                   + (strayLogs.isEmpty() ? QString() : QStringLiteral("\n\n") + strayLogs));
    return true;
}

void compact()
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    finishedStatus(QStringLiteral("Выполняется сжатие базы данных..."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    db::Database::CompactSizes sizes;
    QString failure;
    try {
        sizes = database->compact();
    } catch (const std::exception& e) {
        failure = compactionFailure(e, database->path());
    }
    QApplication::restoreOverrideCursor();
    finishedStatus(QStringLiteral("Готово"));
    if (!failure.isEmpty()) {
        Messages::error(failure);
        return;
    }
    WriteLog(QStringLiteral("Сжатие базы данных"));
    Messages::info(QStringLiteral("Сжатие базы данных завершено.\nРазмер до сжатия: %1\nРазмер после сжатия: %2")
                       .arg(sizeText(sizes.before), sizeText(sizes.after)));
}

void archive()
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    finishedStatus(QStringLiteral("Выполняется архивирование базы данных..."));
    const DatabaseCopies::Result copy = DatabaseCopies::archive(*database, QStringLiteral("arh"));
    finishedStatus(QStringLiteral("Готово"));
    if (!copy.ok()) {
        Messages::error(QStringLiteral("Архивная копия базы данных не сохранена. ") + copy.error + QLatin1Char(' ') + kStillOpen);
        return;
    }
    WriteLog(QStringLiteral("Архивирование базы данных ") + native(copy.path));
    SavedFileMessage::show(QStringLiteral("Архивная копия базы данных сохранена в файл ") + native(copy.path)
                                + QStringLiteral(". Хранятся последние %1 архивных копий.").arg(DatabaseCopies::archivesKept()),
                            copy.path);
}

void mail(QWidget* owner)
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    const QString base = QFileInfo(database->path()).completeBaseName();
    const QString zipPath = QDir(Folders::scratchFolder())
                                .filePath(QStringLiteral("%1-%2.zip")
                                              .arg(base, QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy-HH.mm"))));
    const DatabaseCopies::Result copy = DatabaseCopies::zippedCopy(*database, zipPath, base + QStringLiteral(".db"));
    if (!copy.ok()) {
        Messages::error(QStringLiteral("Не удалось подготовить копию базы данных для письма. ") + copy.error);
        return;
    }
    WriteLog(QStringLiteral("Письмо в ТП с базой данных"));
    // The letter deletes the zipped copy when it closes, sent or not.
    SupportLetter::letterTempFile() = zipPath;
    SupportLetterDialog letter(owner);
    letter.attach(0, zipPath);
    letter.exec();
}

void check(QWidget* owner)
{
    if (!currentDatabase())
        return;
    WriteLog(QStringLiteral("Проверка базы данных"));
    const auto checkNow = [] {
        db::Database* database = currentDatabase();
        return database ? CheckDatabase(*database) : DatabaseCheckReport();
    };
    // The repair is one change of the file: all of it or, when it fails, none.
    const auto repair = [] {
        db::Database* database = currentDatabase();
        if (!database)
            return;
        try {
            database->beginTrans();
            DatabaseCheckAndRepair(false, false, database);
            database->commitTrans();
        } catch (const std::exception& e) {
            if (database->transactionLevel() > 0)
                database->rollback();
            Messages::error(QStringLiteral("Ошибки не устранены: ") + QString::fromUtf8(e.what()));
        }
        finishedStatus(QStringLiteral("Готово"));
        StatusReporter::current().setProgressRange(0);
    };
    DatabaseCheckDialog dialog(owner, checkNow, repair);
    finishedStatus(QStringLiteral("Готово"));
    dialog.exec();
}

void archiveOfTheDay()
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    // The copy is checked and zipped while the user works; the status bar tells how far it is.
    StatusReporter& status = StatusReporter::current();
    status.setStatusText(QStringLiteral("Сохраняется ежедневная архивная копия базы данных..."));
    status.setProgressRange(1000);
    status.setProgressValue(0);
    const bool started = DatabaseCopies::startDailyArchive(*database, [path = database->path()](const DatabaseCopies::Result& result) {
        StatusReporter::current().setProgressRange(0);
        if (result.ok()) {
            finishedStatus(QStringLiteral("Ежедневная архивная копия базы данных сохранена"));
            return;
        }
        WriteLog(QStringLiteral("Ежедневная архивная копия базы данных не сохранена: ") + result.error);
        finishedStatus(QStringLiteral("Ежедневная архивная копия базы данных не сохранена"));
        // The user closed the database before the copy was whole: nothing to warn of.
        if (result.cutByClosing)
            return;
        // Told once, in a message: the user's only copy of the day is missing and they should know why.
        Messages::warning(QStringLiteral("Ежедневная архивная копия базы данных %1 не сохранена. %2\n\nРабота с базой данных "
                                         "продолжается; копия будет сделана при следующем запуске программы.")
                              .arg(native(path), result.error));
    });
    if (!started) {
        status.setProgressRange(0);
        finishedStatus(QStringLiteral("Готово"));
    } else if (DatabaseCopies::dailyArchiveUnderWay()) {
        // The bar tells how far the copy, its check and the zipping are, until the archive is whole.
        auto* timer = new QTimer(qApp);
        QObject::connect(timer, &QTimer::timeout, timer, [timer] {
            const int permille = DatabaseCopies::dailyArchivePermille();
            if (permille < 0) {
                timer->deleteLater();
                return;
            }
            StatusReporter::current().setProgressValue(permille);
        });
        timer->start(250);
    }
}

}  // namespace DatabaseFileCommands
