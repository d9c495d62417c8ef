#include "shell/DatabaseFileCommands.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/MainWindowHost.h"
#include "data/maintenance/DatabaseCheck.h"
#include "data/maintenance/DatabaseCheckAndRepair.h"
#include "data/maintenance/DatabaseCopies.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "platform/core/Folders.h"
#include "platform/core/Messages.h"
#include "platform/core/SavedFileMessage.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "shell/WorkingDatabase.h"
#include "shell/dialogs/SupportLetter.h"
#include "shell/dialogs/frmTPmail.h"
#include "shell/frmDatabaseCheck.h"
#include "shell/frmDrive.h"
#include "shell/frmRestoreCopy.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>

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
    frmDrive chooser(mainWidget(), drives());
    chooser.setWindowTitle(title);
    chooser.exec();
    return frmDrive::dialogResult ? frmDrive::chosenDrive : QString();
}

QString sizeText(qint64 bytes)
{
    return QLocale().toString(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" КБ");
}

// The organisation of a copy, read from a private copy of the file so the disk is only read.
void readOrganisation(DatabaseCopyFound& copy, const QString& scratchFolder)
{
    const QString probe = QDir(scratchFolder).filePath(QStringLiteral("probe.db"));
    QFile::remove(probe);
    if (!QFile::copy(copy.path, probe))
        return;
    QFile::setPermissions(probe, QFile::ReadOwner | QFile::WriteOwner);
    try {
        auto database = db::Database::open(probe, true);
        if (database->hasTable(QStringLiteral("INF"))) {
            copy.isProgramDatabase = true;
            copy.organisation = DbLookupValue(database.get(), QStringLiteral("select * from INF"), QStringLiteral("Naim"))
                                    .toString()
                                    .simplified();
        }
        database->close();
    } catch (const std::exception&) {
    }
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(probe + QLatin1String(suffix));
}

// The copies of a database in a folder, newest first: the time from a copy's name, else the file's.
QList<DatabaseCopyFound> copiesIn(const QString& folder, const QString& scratchFolder)
{
    static const QRegularExpression stamp(QStringLiteral("(\\d\\d\\.\\d\\d\\.\\d{4}-\\d\\d\\.\\d\\d)"));
    QList<DatabaseCopyFound> copies;
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.db")}, QDir::Files | QDir::Readable);
    for (const QFileInfo& file : files) {
        DatabaseCopyFound copy;
        copy.path = file.absoluteFilePath();
        const QRegularExpressionMatch m = stamp.match(file.fileName());
        copy.madeAt = m.hasMatch() ? QDateTime::fromString(m.captured(1), QStringLiteral("dd.MM.yyyy-HH.mm")) : QDateTime();
        if (!copy.madeAt.isValid())
            copy.madeAt = file.lastModified();
        readOrganisation(copy, scratchFolder);
        copies << copy;
    }
    std::stable_sort(copies.begin(), copies.end(),
                     [](const DatabaseCopyFound& a, const DatabaseCopyFound& b) { return a.madeAt > b.madeAt; });
    return copies;
}

const char* const kCompanions[] = {"", "-wal", "-shm", "-journal"};

bool moveWithCompanions(const QString& from, const QString& to)
{
    for (const char* suffix : kCompanions) {
        const QString source = from + QLatin1String(suffix);
        if (QFileInfo::exists(source) && !QFile::rename(source, to + QLatin1String(suffix)))
            return false;
    }
    return true;
}

void removeWithCompanions(const QString& file)
{
    for (const char* suffix : kCompanions)
        QFile::remove(file + QLatin1String(suffix));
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
    if (WorkingDatabase::switchTo(QFileInfo(path).absoluteFilePath()))
        finishedStatus(QStringLiteral("Открыта база данных ") + native(path));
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
    const DatabaseCopies::Result copy = DatabaseCopies::copyTo(*database, path);
    if (!copy.ok()) {
        Messages::error(QStringLiteral("Копия базы данных не сохранена. ") + copy.error + QLatin1Char(' ') + kStillOpen);
        return;
    }
    WriteLog(QStringLiteral("Сохранена копия базы данных ") + native(path));
    SavedFileMessage::show(QStringLiteral("Копия базы данных сохранена в файл ") + native(path)
                                + QStringLiteral(". Работа продолжается с базой данных ") + native(database->path()) + QLatin1Char('.'),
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
    const DatabaseCopies::Result copy = DatabaseCopies::copyTo(*database, target);
    finishedStatus(QStringLiteral("Готово"));
    if (!copy.ok()) {
        Messages::error(QStringLiteral("Копия базы данных на съемный диск не записана. ") + copy.error + QLatin1Char(' ')
                        + kStillOpen);
        return;
    }
    WriteLog(QStringLiteral("Копия базы данных на съемный диск ") + native(target));
    SavedFileMessage::show(QStringLiteral("Копия базы данных записана в файл ") + native(target), target);
}

void restoreFromRemovable()
{
    const QString folder = chooseRemovableFolder(QStringLiteral("Восстановить со съемного диска"));
    if (folder.isEmpty())
        return;
    QTemporaryDir scratch(QDir(Folders::dataFolder()).filePath(QStringLiteral(".restore-XXXXXX")));
    if (!scratch.isValid()) {
        Messages::error(QStringLiteral("Не удалось создать временную папку в папке данных программы ")
                        + native(Folders::dataFolder()) + QStringLiteral(". ") + kStillOpen);
        return;
    }
    const QList<DatabaseCopyFound> copies = copiesIn(folder, scratch.path());
    if (copies.isEmpty()) {
        Messages::warning(QStringLiteral("В папке ") + native(folder) + QStringLiteral(" копии базы данных не найдены."));
        return;
    }
    frmRestoreCopy chooser(mainWidget(), copies);
    if (chooser.exec() != QDialog::Accepted || chooser.chosen() < 0)
        return;
    const DatabaseCopyFound& copy = copies.at(chooser.chosen());
    const QString question = QStringLiteral("Заменить рабочую базу данных копией от %1 (%2)? Текущая база данных будет "
                                            "сохранена в папке \"Архив\".")
                                 .arg(copy.madeAt.toString(QStringLiteral("dd.MM.yyyy HH:mm")),
                                      copy.organisation.isEmpty() ? QFileInfo(copy.path).fileName() : copy.organisation);
    if (!Messages::askYesNo(question, MsgAnswer::No))
        return;

    // The copy is checked and brought up to date in the scratch folder, under its own name: the disk
    // is only read, and a file that is not a database of the program is refused before anything of
    // the working database is touched.
    const QString staged = QDir(scratch.path()).filePath(QFileInfo(copy.path).fileName());
    if (!QFile::copy(copy.path, staged)) {
        Messages::error(QStringLiteral("Не удалось прочитать файл ") + native(copy.path) + QStringLiteral(". ") + kStillOpen);
        return;
    }
    QFile::setPermissions(staged, QFile::ReadOwner | QFile::WriteOwner);
    if (!OpenAndVerifyDatabase(staged, false))
        return;

    db::Database* database = currentDatabase();
    if (!database)
        return;
    const DatabaseCopies::Result safety = DatabaseCopies::archive(*database, QStringLiteral("restore"));
    if (!safety.ok()) {
        Messages::error(QStringLiteral("Не удалось сохранить текущую базу данных в архив, восстановление не выполнено. ")
                        + safety.error + QLatin1Char(' ') + kStillOpen);
        return;
    }

    const QString working = appState().databasePath;
    const QString replaced = working + QStringLiteral(".replaced");
    const QString incoming = working + QStringLiteral(".restore");
    WorkingDatabase::FileChange change;
    change.apply = [&] {
        removeWithCompanions(replaced);
        removeWithCompanions(incoming);
        bool done = QFile::copy(staged, incoming);
        if (done)
            done = moveWithCompanions(working, replaced);
        if (done && !QFile::rename(incoming, working)) {
            moveWithCompanions(replaced, working);
            done = false;
        }
        if (!done) {
            removeWithCompanions(incoming);
            Messages::error(QStringLiteral("Не удалось заменить файл базы данных ") + native(working)
                            + QStringLiteral(". ") + kStillOpen);
        }
        return done;
    };
    change.undo = [&] {
        removeWithCompanions(working);
        moveWithCompanions(replaced, working);
    };
    if (!WorkingDatabase::switchTo(working, change))
        return;
    removeWithCompanions(replaced);
    WriteLog(QStringLiteral("База данных восстановлена из копии ") + native(copy.path));
    Messages::info(QStringLiteral("База данных восстановлена из копии ") + native(copy.path)
                   + QStringLiteral(". Прежняя база данных сохранена в архив ") + native(safety.path) + QLatin1Char('.'));
}

QString compactionFailure(const std::exception& failure, const QString& databasePath)
{
    const auto* error = dynamic_cast<const db::DbError*>(&failure);
    const QString what = error ? error->message() : QString::fromUtf8(failure.what());
    constexpr int kDiskFull = 13;   // the engine's code for a full disk
    if (error && (error->code() & 0xff) == kDiskFull)
        return QStringLiteral("Не удалось сжать базу данных: на диске недостаточно места. Данные не изменены. Для сжатия "
                              "нужно свободное место не меньше размера базы данных (%1) на диске с ней (папка %2) и во "
                              "временной папке %3. Освободите место на диске и повторите сжатие.")
            .arg(sizeText(QFileInfo(databasePath).size()), native(QFileInfo(databasePath).absolutePath()), native(QDir::tempPath()));
    return QStringLiteral("Не удалось сжать базу данных: ") + what
           + QStringLiteral(" Данные не изменены. Закройте окна программы и повторите сжатие.");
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
    const QString zipPath = QDir(Folders::dataSubfolder(QStringLiteral("Tempp")))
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
    frmTPmail letter(owner);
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
    frmDatabaseCheck dialog(owner, checkNow, repair);
    finishedStatus(QStringLiteral("Готово"));
    dialog.exec();
}

void archiveOfTheDay()
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    QString error;
    if (!DatabaseCopies::archiveOncePerDay(*database, QDate::currentDate(), &error)) {
        WriteLog(QStringLiteral("Ежедневная архивная копия базы данных не сохранена: ") + error);
        finishedStatus(QStringLiteral("Ежедневная архивная копия базы данных не сохранена: ") + error);
    }
}

}  // namespace DatabaseFileCommands
