#include "shell/StartUp.h"

#include "shell/CommandHooks.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/maintenance/DatabaseCheck.h"
#include "data/maintenance/DatabaseCheckAndRepair.h"
#include "data/maintenance/DatabaseClaim.h"
#include "data/maintenance/DatabaseSwap.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "data/maintenance/StartUpLeftovers.h"
#include "data/common/FailedAction.h"
#include "data/maintenance/WholeDatabaseFile.h"
#include "platform/core/Folders.h"
#include "platform/core/Messages.h"
#include "platform/core/SavedFileMessage.h"
#include "platform/core/Settings.h"
#include "platform/core/StopPoint.h"
#include "platform/core/StrayLog.h"
#include "platform/db/UnfinishedAction.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseFile.h"
#include "shell/dialogs/OpenAssistant.h"
#include "shell/dialogs/ProgramPassword.h"
#include "shell/dialogs/PasswordDialog.h"
#include "shell/dialogs/SplashScreen.h"
#include "shell/DatabaseFileCommands.h"
#include "shell/NewDatabaseCommand.h"
#include "shell/NewVersionNotice.h"
#include "shell/VanishedDatabase.h"
#include "shell/DatabaseProblemDialog.h"
#include "shell/MainWindow.h"
#include "shell/LaterFileCheck.h"

#include <QApplication>
#include <QPointer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The working file the start left unchecked (too large to be read whole before the main window): it is
// checked beside the work once the window shows.
QString& checkLeftForLater()
{
    static QString path;
    return path;
}

}  // namespace

namespace {

// An error of a start-up step, as the user is shown it: the number and the description.
void showUnexpectedError(const std::exception& error)
{
    int number = 0;
    QString description = QString::fromLocal8Bit(error.what());
    if (const auto* dbError = dynamic_cast<const db::DbError*>(&error)) {
        number = dbError->code();
        description = dbError->message();
    }
    Messages::show(QStringLiteral("Произошла непредвиденная ошибка. ") + QString::number(number) + QLatin1Char(' ')
                       + description,
                   MsgIcon::Error);
}

template <class F>
void secondPhaseStep(F&& step)
{
    try {
        step();
    } catch (const std::exception& error) {
        showUnexpectedError(error);
    }
}

// Makes the rename of a new file in `folder` survive a power cut.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

}  // namespace

QString StartUp::creationPath(const QString& databasePath)
{
    return NewDatabaseCreationPath(databasePath);
}

void StartUp::protectDataFolder()
{
    QFile::setPermissions(Folders::dataFolder(), kOwnerOnly | QFile::ExeOwner);
}

bool StartUp::warnIfDataFolderReadOnly()
{
    const QString folder = Folders::dataFolder();
    // Tried by writing, since the permission bits do not tell everything (a read-only mount, a full disk).
    QFile probe(QDir(folder).filePath(QStringLiteral(".korvel-write-check")));
    const bool writable = probe.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (writable) {
        probe.close();
        probe.remove();
        return true;
    }
    Messages::show(QStringLiteral("Папка данных программы ") + QDir::toNativeSeparators(folder)
                       + QStringLiteral(" недоступна для записи. Журнал действий, документы, архивы и новые файлы "
                                        "программы сохраняться не будут. Проверьте права доступа к этой папке."),
                   MsgIcon::Warning);
    return false;
}

bool StartUp::hasExclusiveSwitch(const QStringList& arguments)
{
    return arguments.join(QLatin1Char(' ')).contains(QLatin1String("/m"), Qt::CaseSensitive);
}

QString StartUp::databasePathSetting()
{
    // An emptied setting (an edited settings file, an interrupted change) means the usual database.
    const QString path = GetSetting(QStringLiteral("User"), QStringLiteral("DB"), QString()).trimmed();
    return path.isEmpty() ? Folders::dataFile(QStringLiteral("revoded.db")) : path;
}

bool StartUp::prepareWorkingDatabase()
{
    AppState& state = appState();
    const QString path = state.databasePath;
    const QString temporary = creationPath(path);
    // What a creation cut short (a kill, a power cut) left under the temporary name goes: the file under
    // the real name is only ever a complete one.
    db::removeUnusedDatabaseFile(temporary);
    if (!QFileInfo::exists(path)) {
        UnfinishedAction creation(QStringLiteral("создание базы данных %1").arg(QDir::toNativeSeparators(path)),
                                  QStringLiteral("база данных будет создана заново при следующем запуске"), path);
        // A new database is made under the temporary name, which becomes the real one when the creation
        // has finished: complete, with its parameters and reference data, when the program is wired;
        // the shell alone can give it only its schema with one empty INF row.
        const bool created = commandHooks().createNewDatabase ? commandHooks().createNewDatabase(temporary)
                                                              : OpenAndVerifyDatabase(temporary, true);
        if (!created) {
            db::removeUnusedDatabaseFile(temporary);
            return false;
        }
        // The log of a file that stood under this name once is that file's: it is set aside, never
        // replayed into the new one.
        const QString strayLogs = StrayLog::setAsideAndNote(path);
        if (!strayLogs.isEmpty()) {
            WriteLog(strayLogs);
            Messages::show(strayLogs, MsgIcon::Warning);
        }
        // The rename is the creation's commit: a kill after it is told as a database made.
        creation.setDoneWhenRenamed(temporary, path, QStringLiteral("база данных создана"));
        if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            db::removeUnusedDatabaseFile(temporary);
            Messages::show(QStringLiteral("Не удалось создать файл базы данных ") + QDir::toNativeSeparators(path)
                               + QStringLiteral(": ") + reason,
                           MsgIcon::Error);
            return false;
        }
        StopPoint("creation-renamed");
        syncFolder(QFileInfo(path).absolutePath());
    }
    if (!OpenAndVerifyDatabase(path, false))
        return false;
    // The organisation's data are for its user only (a file of another owner is left as it is).
    QFile::setPermissions(path, kOwnerOnly);
    // Another program may have taken the file since the verification released it: shown as an error.
    try {
        state.currentDatabase = db::Database::open(path, true);
    } catch (const std::exception& error) {
        showUnexpectedError(error);
        return false;
    }
    // A copy of the file alone, taken by any means while the program runs, is the whole database.
    WholeDatabaseFile::keep(*state.currentDatabase);
    if (commandHooks().workingDatabaseOpened)
        commandHooks().workingDatabaseOpened();
    return true;
}

namespace {

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The file chosen in place of the one that was not found or is damaged; "" when none.
QString findDatabaseFile(const QString& lookedFor)
{
    const QDir folder = QFileInfo(lookedFor).absoluteDir();
    QFileDialog dialog(nullptr, QStringLiteral("Найти файл базы данных"), folder.exists() ? folder.path() : Folders::dataFolder(),
                       QStringLiteral("Базы данных Korvel (*.db)"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
}

}  // namespace

void StartUp::tellInterrupted(const QString& databasePath)
{
    const QStringList interrupted = UnfinishedAction::takeInterrupted(databasePath);
    QStringList told = interrupted;
    if (commandHooks().mendAfterKill)
        told << commandHooks().mendAfterKill(databasePath);
    for (const QString& line : told)
        WriteLog(line);
    if (!told.isEmpty())
        Messages::info(told.join(QLatin1Char('\n')));
}

bool StartUp::databasePathIsSet()
{
    return !GetSetting(QStringLiteral("User"), QStringLiteral("DB"), QString()).trimmed().isEmpty();
}

bool StartUp::openWorkingDatabaseAtStart(bool forThisRunOnly)
{
    if (!settleWorkingDatabase(forThisRunOnly)) {
        DatabaseClaim::keepOnly(QString());
        return false;
    }
    // The files the start looked at on the way (a file found in place of a missing one) are free again.
    DatabaseClaim::keepOnly(appState().databasePath);
    if (forThisRunOnly)
        return true;
    // The file opened is the one the next start looks for (and misses, should it go).
    const QString path = appState().databasePath;
    if (GetSetting(QStringLiteral("User"), QStringLiteral("DB"), QString()) != path)
        SaveSetting(QStringLiteral("User"), QStringLiteral("DB"), path);
    return true;
}

bool StartUp::settleWorkingDatabase(bool named)
{
    AppState& state = appState();
    // No file of a database is looked at before this program holds it: another copy at work on it
    // (restoring it from a copy, say) is left alone, and the start ends saying so.
    const auto claim = [](const QString& database) {
        QString refusal;
        if (DatabaseClaim::take(database, &refusal))
            return true;
        WriteLog(refusal);
        Messages::show(refusal, MsgIcon::Error);
        return false;
    };
    for (;;) {
        const QString path = state.databasePath;
        if (!claim(path))
            return false;
        // What a kill cut short the last time on this database is said before the start goes on (and
        // perhaps repeats it); of a file that is gone, once it is there again (a restore cut short brings
        // it back, else the user is told first that it is gone).
        const bool there = QFileInfo(path).isFile();
        if (there)
            tellInterrupted(path);
        const QString told = DatabaseSwap::recover(path);
        if (!told.isEmpty()) {
            WriteLog(told);
            Messages::show(told, MsgIcon::Information);
        }
        if (!there && QFileInfo(path).isFile())
            tellInterrupted(path);
        QString problem;
        bool canOpenAsItIs = false;
        if (const QFileInfo entry(path); entry.exists() && !entry.isFile()) {
            // A folder (or anything else that is no file) where the database should be is asked about as
            // a missing file is: the user finds the file, restores a copy or makes a new database.
            problem = QStringLiteral("%1 — это папка, а не файл базы данных. Найдите файл базы данных, восстановите базу данных "
                                     "из копии или создайте новую базу данных.")
                          .arg(native(path));
        } else if (!QFileInfo::exists(path)) {
            // A true first start makes the database; a file the settings name that is gone is asked about.
            if (!named && !databasePathIsSet())
                return prepareWorkingDatabase();
            problem = QStringLiteral("Файл базы данных %1, с которым работала программа, не найден: он перемещен, переименован "
                                     "или удален, либо отключен диск, на котором он записан.\n\nНайдите этот файл, восстановите "
                                     "базу данных из копии или создайте новую базу данных.")
                          .arg(native(path));
        } else {
            // The check (of a file small enough to be read whole at once; a larger one is checked once the
            // window shows), and then what the logic keeps for the file, run on a thread of their own
            // while this one waits; the file is opened for work once the check passed.
            const auto readyAside = commandHooks().readyAtStartCheck;
            const DatabaseFileCheck checked =
                CheckDatabaseFileAside(path, kStartCheckMilliseconds, readyAside ? std::function<void()>([readyAside, path] { readyAside(path); })
                                                                                 : std::function<void()>());
            checkLeftForLater() = checked.leftForLater ? path : QString();
            if (!checked.finished && !checked.leftForLater)
                WriteLog(QStringLiteral("Проверка файла базы данных при запуске прервана по времени: ") + native(path));
            if (checked.state == DatabaseFileCheck::NotADatabase) {
                problem = QStringLiteral("Файл %1 не является базой данных программы или поврежден. Файл оставлен без изменений.\n\n"
                                         "Восстановите базу данных из копии, найдите другой файл базы данных или создайте новую.")
                              .arg(native(path));
            } else if (checked.state == DatabaseFileCheck::Damaged) {
                canOpenAsItIs = true;
                problem = QStringLiteral("База данных %1 повреждена. Повреждены: %2.\n\nВ поврежденном файле часть данных может "
                                         "быть потеряна, а новые записи — испорчены. Восстановите базу данных из копии; файл "
                                         "будет сохранен в папке \"Архив\" как есть. Поврежденный файл можно и открыть как "
                                         "есть, чтобы посмотреть или перенести из него то, что уцелело.")
                              .arg(native(path), checked.damaged.join(QStringLiteral(", ")));
            } else {
                return prepareWorkingDatabase();
            }
        }
        WriteLog(problem);
        ShownProblems::remember(problem);
        DatabaseProblemDialog question(nullptr, problem, canOpenAsItIs);
        question.exec();
        switch (question.choice()) {
        case DatabaseProblemDialog::Exit:
            return false;
        case DatabaseProblemDialog::Find: {
            const QString found = findDatabaseFile(path);
            if (!found.isEmpty())
                state.databasePath = found;
            break;
        }
        case DatabaseProblemDialog::Restore: {
            // A folder in the file's place is left as it is: the copy becomes a database of a free name.
            const QString target = QFileInfo(path).isDir() ? NewDatabaseCommand::firstFreePath(Folders::dataFolder()) : path;
            if (!claim(target))
                return false;
            if (DatabaseFileCommands::restoreAtStart(target))
                state.databasePath = target;
            break;
        }
        case DatabaseProblemDialog::CreateNew: {
            const QString folder = QFileInfo(path).absolutePath();
            state.databasePath = !QFileInfo::exists(path) && QDir(folder).exists() ? path
                                                                                   : NewDatabaseCommand::firstFreePath(Folders::dataFolder());
            return claim(state.databasePath) && prepareWorkingDatabase();
        }
        case DatabaseProblemDialog::OpenAsItIs:
            WriteLog(QStringLiteral("Поврежденная база данных открыта как есть: ") + native(path));
            return prepareWorkingDatabase();
        }
    }
}

MainWindow* StartUp::Main(const QStringList& arguments, const Options& options)
{
    AppState& state = appState();
    // Whether the start asks for the program password decides how the splash is shown; the password
    // itself is asked in the second phase, whatever happens in the first.
    bool passwordAsked = false;
    try {
        passwordAsked = ProgramPassword::isSet();
    } catch (const std::exception&) {
    }
    // The splash the start works behind: the database is checked, opened and its remainders had (those
    // kept at its last close, else counted) while the splash is up, so that the main window is ready when
    // it closes. A key pressed on it ends its 2 seconds: it stays up while the file is opened and checked
    // and goes as the window shows (remainders not yet had are then counted once the window is up).
    QPointer<SplashScreen> splash;
    // Settings that named a database before this start are those of a user of an earlier run.
    bool usedBefore = false;
    // First phase: an error ends the phase; start-up goes on with the password.
    try {
        state.roundingDigits = ReadRoundingDigits();
        usedBefore = databasePathIsSet();
        state.exclusiveSwitch = hasExclusiveSwitch(arguments);
        state.multiUserMode = false;
        state.comboAutoComplete = true;
        state.assistantPagePath = assistantPagePath();
        state.databasePath = options.databasePath.isEmpty() ? databasePathSetting() : options.databasePath;
        db::setDatabaseFileGoneHandler(&OfferCopyOfVanishedDatabase);
        // A list or report that cannot read the file says so, as a write that cannot does.
        db::setUnreadFileHandler(&FailedAction::tellUnreadFile);
        protectDataFolder();
        // Nothing of the file is touched before the password is passed: with a password the first
        // splash is only waited for, and the work is done behind the second one.
        if (options.showSplash && passwordAsked)
            SplashScreen::showModalSplash();
        else if (options.showSplash)
            splash = SplashScreen::showModelessSplash();
    } catch (const std::exception& error) {
        WriteLog(QStringLiteral("Ошибка при запуске программы: ") + QString::fromLocal8Bit(error.what()));
    }

    // Second phase: an error is shown and start-up goes on with the next step.
    bool passed = true;
    secondPhaseStep([&passed] {
        if (ProgramPassword::isSet())
            passed = PasswordDialog::runCheck();
    });
    if (!passed)
        return nullptr;
    secondPhaseStep([&state] { state.mainWindowTitle = Messages::appTitle(); });
    if (options.showSplash && passwordAsked)
        secondPhaseStep([&splash] { splash = SplashScreen::showModelessSplash(); });

    const auto closeSplash = [&splash] {
        if (splash)
            splash->close();
    };
    secondPhaseStep([] { warnIfDataFolderReadOnly(); });
    bool prepared = false;
    secondPhaseStep([&prepared, &options] { prepared = openWorkingDatabaseAtStart(!options.databasePath.isEmpty()); });
    if (!prepared) {
        closeSplash();
        return nullptr;
    }
    state.databasePrepared = true;
    // Only now, with the working database held, is every other leftover known to be nobody's work.
    secondPhaseStep([&state] { RemoveStartUpLeftovers(state.databasePath); });
    secondPhaseStep([] { DatabaseCheckAndRepair(true, true); });

    // The main window shows when the splash has gone, so that nothing can be opened over the splash. Its
    // wait turns the event loop, where the remainders of a file the opening changed are counted while it
    // is up.
    if (splash)
        secondPhaseStep([&splash] { splash->waitUntilClosed(); });
    MainWindow* mainWindow = nullptr;
    secondPhaseStep([&mainWindow] {
        mainWindow = new MainWindow;
        mainWindow->setAttribute(Qt::WA_DeleteOnClose);
        mainWindow->show();
    });
    // A file too large for the start to check is checked now, beside the work, the window free.
    if (mainWindow && !checkLeftForLater().isEmpty() && checkLeftForLater() == state.databasePath)
        QTimer::singleShot(0, mainWindow, [path = checkLeftForLater()] {
            if (appState().databasePath == path && currentDatabase())
                LaterFileCheck::start(path);
        });
    checkLeftForLater().clear();
    // The first start of a new version says so over the main window.
    if (mainWindow)
        secondPhaseStep([usedBefore] { NewVersionNotice::showOnce(usedBefore); });
    return mainWindow;
}
