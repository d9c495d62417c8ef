// How the program ends when the user does not end it with «Выход» in peace: the display taken away
// from the running program, the session's end while the start's box is up, and «Выход» reached while a
// command has its editor up. The program itself runs as a user runs it where the display is concerned.
#include "OnAShippedDatabase.h"
#include "RunningProgram.h"
#include "SampleMenuRequirement.h"
#include "support/ScriptedMessages.h"
#include "support/ShippedDatabase.h"
#include "support/TempDir.h"
#include "support/WhenModal.h"

#include "app/ProgramEnding.h"
#include "data/common/AppState.h"
#include "data/maintenance/DatabaseCheck.h"
#include "data/maintenance/DatabaseClaim.h"
#include "platform/db/Database.h"
#include "shell/LaterFileCheck.h"
#include "store/StoreDocumentWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QToolBar>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <unistd.h>

namespace {

// The program started as a user starts it, on its own copy of the shipped database, with its own data
// and settings folders.
class ProgramRun {
public:
    ProgramRun()
    {
        database = dir.file(QStringLiteral("shipped.db"));
        QFile::copy(ShippedDatabaseFile(), database);
        QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
        QDir().mkpath(dir.file(QStringLiteral("home")));
        QDir().mkpath(dir.file(QStringLiteral("config/Korvel")));
        QSettings settings(dir.file(QStringLiteral("config/Korvel/korvel.ini")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("User/DB"), database);
        settings.sync();
        environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_STATUS_FILE", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("KORVEL_HOME"), dir.file(QStringLiteral("home")));
        environment.insert(QStringLiteral("HOME"), dir.file(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.file(QStringLiteral("config")));
    }
    ~ProgramRun()
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    void start()
    {
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(KORVEL_PROGRAM), {});
    }
    // True once the program's log says its main window is open (within `ms`).
    bool mainWindowOpen(int ms = 90000)
    {
        QElapsedTimer clock;
        clock.start();
        do {
            QFile log(dir.file(QStringLiteral("home/logger")));
            if (log.open(QIODevice::ReadOnly) && QString::fromUtf8(log.readAll()).contains(QStringLiteral("Открыто главное окно")))
                return true;
            QThread::msleep(100);
        } while (clock.elapsed() < ms && program.state() != QProcess::NotRunning);
        return false;
    }
    QString output() { return QString::fromLocal8Bit(program.readAll()); }

    TempDir dir;
    QString database;
    QProcessEnvironment environment;
    QProcess program;
};

// A display of the test's own, taken away when the test says.
class PrivateDisplay {
public:
    bool start()
    {
        for (int number = 300 + int(::getpid() % 400); number < 1000; ++number) {
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
            if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)) || QFileInfo::exists(socket))
                continue;
            m_server.start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(number), QStringLiteral("-screen"), QStringLiteral("0"),
                                                    QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            if (!m_server.waitForStarted(5000))
                return false;
            for (int i = 0; i < 200 && !QFileInfo::exists(socket) && m_server.state() == QProcess::Running; ++i)
                QThread::msleep(50);
            if (QFileInfo::exists(socket) && m_server.state() == QProcess::Running) {
                m_display = QStringLiteral(":%1").arg(number);
                return true;
            }
            m_server.kill();
            m_server.waitForFinished(5000);
        }
        return false;
    }
    void takeAway()
    {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
    ~PrivateDisplay() { takeAway(); }
    QString display() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};

// What the file holds after the end: whole, free, and still the shipped data.
void ExpectTheFileWholeAndFree(const QString& path)
{
    const db::QuickCheckResult checked = db::Database::quickCheckFile(path, 0);
    EXPECT_TRUE(checked.sound()) << checked.problems.join('\n').toStdString();
    auto database = db::Database::open(path, true);
    EXPECT_GT(database->lookupValue(QStringLiteral("select count(*) as n from products"), QStringLiteral("n")).value_or(0).toInt(), 0);
    database->close();
    QString refusal;
    EXPECT_TRUE(DatabaseClaim::take(path, &refusal)) << refusal.toStdString();
    DatabaseClaim::keepOnly(QString());
}

}  // namespace

// The X server goes (a session ended, a remote display dropped) under the running program: the program
// ends with status 1, not a crash, and leaves its file whole and free.
TEST(ProgramEnd, TheDisplayGoingAwayEndsTheProgramWithItsFileWhole)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    PrivateDisplay display;
    ASSERT_TRUE(display.start());
    ProgramRun run;
    run.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    run.environment.insert(QStringLiteral("DISPLAY"), display.display());
    run.start();
    ASSERT_TRUE(run.mainWindowOpen()) << run.output().toStdString();
    // The start's work behind the window (the daily archive among it) is let go on a moment.
    QThread::msleep(1500);
    display.takeAway();
    ASSERT_TRUE(run.program.waitForFinished(30000)) << "the program did not end without its display";
    const QString output = run.output();
    EXPECT_EQ(run.program.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(run.program.exitCode(), 1) << output.toStdString();
    ExpectTheFileWholeAndFree(run.database);
}

// The session ends (SIGTERM) while the start shows its box that another copy of the program works on
// the database: the box is answered, and the program ends at once instead of waiting for a user who is
// gone.
TEST(ProgramEnd, TheSessionsEndClosesTheStartsBox)
{
    ProgramRun run;
    run.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // This test holds the database as another copy of the program would.
    ASSERT_TRUE(DatabaseClaim::take(run.database));
    run.start();
    ASSERT_TRUE(run.program.waitForStarted(10000));
    QThread::msleep(4000);
    ASSERT_EQ(run.program.state(), QProcess::Running) << run.output().toStdString();
    ::kill(pid_t(run.program.processId()), SIGTERM);
    const bool ended = run.program.waitForFinished(20000);
    DatabaseClaim::keepOnly(QString());
    ASSERT_TRUE(ended) << "the program waited on its box after the session's end";
    EXPECT_EQ(run.program.exitStatus(), QProcess::NormalExit) << run.output().toStdString();
    ExpectTheFileWholeAndFree(run.database);
}

// The session's end closes a window with unsaved changes at once: its question whether to store them
// is answered «Нет» (nothing half made is written for a user who is gone; the file stays as the last
// stored action left it), every other box as its «Отмена» answers it, so no command goes on unasked.
TEST(ProgramEnd, TheSessionsEndClosesAWindowWithUnsavedChangesWithoutStoringThem)
{
    struct Case {
        QString text;
        MsgButtons buttons;
        MsgAnswer answer;
    };
    const Case cases[] = {
        {Messages::saveBeforeClosingText(), MsgButtons::YesNoCancel, MsgAnswer::No},
        {QStringLiteral("Сохранить изменения?"), MsgButtons::YesNoCancel, MsgAnswer::No},
        {QStringLiteral("Пересчитать нормы?"), MsgButtons::YesNoCancel, MsgAnswer::Cancel},
        {QStringLiteral("Выполнить расход?"), MsgButtons::YesNo, MsgAnswer::No},
        {QStringLiteral("Сохранить изменения?"), MsgButtons::OkCancel, MsgAnswer::Cancel},
        {QStringLiteral("Готово"), MsgButtons::Ok, MsgAnswer::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        MessageRequest request;
        request.text = c.text;
        request.buttons = c.buttons;
        EXPECT_EQ(ProgramEnding::replyWhileEnding(request).answer, c.answer);
    }
}

namespace {

class ProgramEndOnAShippedDatabase : public OnAShippedDatabase {};

}  // namespace

// «Выход» reached while the re-issue of the sample day has its expense in the store document editor
// (by a probe, by a shortcut): the program is not closed under the command, which goes on once the
// editor is closed, with its window still there.
TEST_F(ProgramEndOnAShippedDatabase, ExitWhileTheReissuesEditorIsUpIsRefusedAndTheCommandGoesOn)
{
    RunningProgram program;
    QPointer<MainWindow> main = program.main;
    ASSERT_TRUE(main);
    QPointer<MenuReqWindow> window = OpenTheSampleMenuRequirement(*main);
    ASSERT_TRUE(window);
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Создать заново меню-требование по меню на день?"), MsgAnswer::Yes);
        window->toolbar()->findChild<QAction*>(QStringLiteral("keyOtm"))->trigger();
    }
    bool editorShown = false;
    QStringList refusals;
    ScriptedMessages messages;
    messages.refuseUnexpected()
        .answerBeyondScript(QStringLiteral("Выполнить расход?"), MsgAnswer::Yes)
        .answerBeyondScript(QStringLiteral("которых либо нет на складе"), MsgAnswer::Yes)
        .answerBeyondScript(QStringLiteral("Программу нельзя закрыть"), MsgAnswer::Ok);
    whenModal<StoreDocumentWindow>([&](StoreDocumentWindow* editor) {
        editorShown = true;
        main->menuItem(QStringLiteral("mnuFileExit"))->trigger();
        QApplication::processEvents();
        refusals = messages.shown().filter(QStringLiteral("Программу нельзя закрыть"));
        EXPECT_TRUE(main && main->isVisible());
        EXPECT_TRUE(window);
        editor->done(QDialog::Rejected);
    });
    window->toolbar()->findChild<QAction*>(QStringLiteral("keySav"))->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(editorShown) << messages.shown().join('\n').toStdString();
    ASSERT_EQ(refusals.size(), 1) << messages.shown().join('\n').toStdString();
    EXPECT_TRUE(refusals.front().startsWith(QStringLiteral("Программу нельзя закрыть, пока открыто окно «"))) << refusals.front().toStdString();
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->isVisible());
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(appState().currentDatabase->transactionLevel(), 0);
    CloseWindow(window);
}

// The check of a large file runs beside the work; the engine cannot break off its check of one table,
// so an end (or a change of file) that came while it was inside one used to wait for the whole table to
// be read, the file held meanwhile. The stop now leaves such a check to end on its own, only reading the
// closed file, and lets go at once.
TEST(ProgramEnd, AStoppedCheckOfALargeFileLetsGoAtOnce)
{
    const TempDir folder;
    const QString path = folder.file(QStringLiteral("large.db"));
    {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &h), SQLITE_OK);
        // (one table of some 96 MB: the engine's check of it is one step it cannot interrupt)
        ASSERT_EQ(sqlite3_exec(h,
                               "PRAGMA journal_mode=OFF; CREATE TABLE t(id INTEGER PRIMARY KEY, b BLOB); "
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 24000) "
                               "INSERT INTO t(b) SELECT randomblob(4000) FROM n;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(h);
    }
    QElapsedTimer whole;
    whole.start();
    const std::atomic<bool> never{false};
    EXPECT_EQ(CheckDatabaseFileInUse(path, never).state, DatabaseFileCheck::Sound);
    const qint64 wholeCheck = whole.elapsed();
    if (wholeCheck < 200)
        GTEST_SKIP() << "the check took " << wholeCheck << " ms: too quick to stop in the middle";
    LaterFileCheck::start(path);
    QThread::msleep(wholeCheck / 4);
    QElapsedTimer stopping;
    stopping.start();
    LaterFileCheck::stop();
    EXPECT_LT(stopping.elapsed(), wholeCheck / 2) << "the whole check takes " << wholeCheck << " ms";
    QElapsedTimer ended;
    ended.start();
    while (LaterFileCheck::stillReading() && ended.elapsed() < 60000)
        QThread::msleep(10);
    EXPECT_FALSE(LaterFileCheck::stillReading());
}

// The later check of a file tells what it finds once it has read it, on the window's thread: a sound file
// only in the action log, a damaged one also to the user, naming the file.
TEST(ProgramEnd, TheLaterCheckOfAFileTellsADamagedFileToTheUser)
{
    const TempDir folder;
    const QString path = folder.file(QStringLiteral("later.db"));
    {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &h), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(h,
                               "PRAGMA journal_mode=OFF; CREATE TABLE t(id INTEGER PRIMARY KEY, b BLOB); "
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                               "INSERT INTO t(b) SELECT randomblob(300) FROM n;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(h);
    }
    {
        ScriptedMessages sound;
        sound.refuseUnexpected();
        LaterFileCheck::start(path);
        EXPECT_TRUE(LaterFileCheck::waitForEnd(30000));
        EXPECT_TRUE(sound.shown().isEmpty()) << sound.shown().join('\n').toStdString();
    }
    // A page of the table's tree overwritten, as a disk that failed leaves it.
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(4096 * 3 + 8));
        file.write(QByteArray(64, '\xff'));
    }
    ScriptedMessages damaged;
    damaged.refuseUnexpected().expect(QStringLiteral("нашла повреждения"));
    LaterFileCheck::start(path);
    EXPECT_TRUE(LaterFileCheck::waitForEnd(30000));
    ASSERT_EQ(damaged.shown().size(), 1);
    EXPECT_TRUE(damaged.shown().front().contains(QDir::toNativeSeparators(path))) << damaged.shown().front().toStdString();
    LaterFileCheck::stop();
}
