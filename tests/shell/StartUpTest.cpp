#include "ShellTestDatabase.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/ManualChapters.h"
#include "data/maintenance/DatabaseClaim.h"
#include "data/maintenance/DatabaseSwap.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "platform/core/Folders.h"
#include "platform/core/Settings.h"
#include "platform/db/UnfinishedAction.h"
#include "platform/db/Database.h"
#include "shell/StartUp.h"
#include "shell/NewVersionNotice.h"
#include "data/maintenance/ProgramVersion.h"
#include "shell/DatabaseProblemDialog.h"
#include "shell/MainWindow.h"
#include "shell/WorkingDatabase.h"
#include "support/WhenModal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class StartUpRun : public ::testing::Test {
protected:
    void TearDown() override
    {
        delete m_window;
        ShellTestDatabase::resetState();
        DeleteSetting(appExeName(), QStringLiteral("User"), QStringLiteral("DB"));
    }
    // Starts on the database the settings name. When that file is missing the start asks, and the
    // test answers that a new database is to be made.
    MainWindow* start(const QString& databasePath)
    {
        SaveSetting(QStringLiteral("User"), QStringLiteral("DB"), databasePath);
        if (!QFileInfo::exists(databasePath))
            whenModal<DatabaseProblemDialog>([](DatabaseProblemDialog* question) { question->CreateButton->click(); });
        StartUp::Options options;
        options.showSplash = false;
        m_window = StartUp::Main({}, options);
        return m_window;
    }
    TempDir m_dir;
    MainWindow* m_window = nullptr;
};

}  // namespace

TEST(StartUp, ExclusiveSwitchIsLowerCaseSlashMAnywhere)
{
    EXPECT_TRUE(StartUp::hasExclusiveSwitch({QStringLiteral("/m")}));
    EXPECT_TRUE(StartUp::hasExclusiveSwitch({QStringLiteral("x"), QStringLiteral("/mono")}));
    EXPECT_TRUE(StartUp::hasExclusiveSwitch({QStringLiteral("abc/m")}));
    EXPECT_FALSE(StartUp::hasExclusiveSwitch({QStringLiteral("/M")}));
    EXPECT_FALSE(StartUp::hasExclusiveSwitch({}));
}

TEST(StartUp, DefaultDatabaseIsRevodedInTheDataFolder)
{
    DeleteSetting(appExeName(), QStringLiteral("User"), QStringLiteral("DB"));
    EXPECT_TRUE(StartUp::databasePathSetting().endsWith(QStringLiteral("/revoded.db")));
    // An emptied setting (an edited settings file) is the usual database, never a file named "".
    for (const QString& emptied : {QString(), QStringLiteral("  ")}) {
        SaveSetting(QStringLiteral("User"), QStringLiteral("DB"), emptied);
        EXPECT_EQ(StartUp::databasePathSetting(), Folders::dataFile(QStringLiteral("revoded.db")));
    }
    DeleteSetting(appExeName(), QStringLiteral("User"), QStringLiteral("DB"));
}

TEST_F(StartUpRun, AFirstStartCreatesTheDatabaseAndOpensIt)
{
    // No database named in the settings yet: the first start makes one in the data folder unasked.
    const QByteArray home = qgetenv("KORVEL_HOME");
    qputenv("KORVEL_HOME", m_dir.path().toUtf8());
    const QString path = m_dir.file(QStringLiteral("revoded.db"));
    ASSERT_FALSE(QFileInfo::exists(path));
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("tochOkrugl"), QStringLiteral("2"));
    appState().roundingDigits = 3;
    DeleteSetting(appExeName(), QStringLiteral("User"), QStringLiteral("DB"));
    StartUp::Options options;
    options.showSplash = false;
    m_window = StartUp::Main({}, options);
    qputenv("KORVEL_HOME", home);
    ASSERT_NE(m_window, nullptr);
    DeleteSetting(appExeName(), QStringLiteral("Settings"), QStringLiteral("tochOkrugl"));
    EXPECT_EQ(appState().roundingDigits, 2);
    EXPECT_TRUE(QFileInfo::exists(path));
    ASSERT_NE(currentDatabase(), nullptr);
    EXPECT_EQ(currentDatabase()->path(), path);
    EXPECT_EQ(appState().databasePath, path);
    EXPECT_TRUE(appState().databasePrepared);
    EXPECT_EQ(DbRecordCount(QStringLiteral("select * from INF")), 1);
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Korvel - revoded.db"));
    EXPECT_EQ(m_window->panelText(1), QStringLiteral("Готово"));
}

TEST_F(StartUpRun, AnExistingDatabaseIsOpenedNotReplaced)
{
    const QString path = m_dir.file(QStringLiteral("kept.db"));
    {
        ShellTestDatabase seed(m_dir.path());
        currentDatabase()->execute(QStringLiteral("insert into days (dname, id_type_menu) values ('Мой день', 0)"));
        appState().currentDatabase.reset();
        QFile::rename(seed.path(), path);
    }
    ASSERT_NE(start(path), nullptr);
    EXPECT_EQ(DbLookupValue(QStringLiteral("select * from days"), QStringLiteral("dname")).toString(),
              QStringLiteral("Мой день"));
}

// The first start of a new version says which version is now installed, and which ran before when the
// settings recorded it; the next start says nothing. A user's first start ever says nothing either.
TEST_F(StartUpRun, TheFirstStartAfterAnUpgradeNamesTheNewVersionOnce)
{
    const QString current = ProgramVersion::text();
    const QString key = QStringLiteral("ProgramVersion");
    const QString path = m_dir.file(QStringLiteral("upgraded.db"));
    {
        ShellTestDatabase seed(m_dir.path());
        appState().currentDatabase.reset();
        QFile::rename(seed.path(), path);
    }
    const struct {
        const char* what;
        const char* recorded;   // nullptr: none recorded
        bool databaseNamed;
        QStringList said;       // the parts of the one message, none when nothing is said
    } cases[] = {
        {"after a version that recorded itself", "1.0.0.1", true, {current, QStringLiteral("1.0.0.1")}},
        {"after a version that recorded nothing", nullptr, true, {current}},
        {"the same version again", "", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.recorded)
            SaveSetting(QStringLiteral("User"), key, *c.recorded ? QString::fromLatin1(c.recorded) : current);
        else
            DeleteSetting(appExeName(), QStringLiteral("User"), key);
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            ScriptedMessages msgs;
            msgs.refuseUnexpected();
            if (run == 0 && !c.said.isEmpty())
                msgs.expect(QStringLiteral("Программа обновлена: установлена версия ") + current);
            ASSERT_NE(start(path), nullptr);
            EXPECT_TRUE(msgs.allUsed());
            const QString shown = msgs.shown().join(QLatin1Char('|'));
            for (const QString& part : c.said)
                if (run == 0)
                    EXPECT_TRUE(shown.contains(part)) << shown.toStdString();
            // F1, which the notice names, opens the manual where updating is told.
            for (const MessageRequest& r : msgs.requests())
                if (r.text.startsWith(QStringLiteral("Программа обновлена")))
                    EXPECT_EQ(r.chapter, ManualChapters::Upgrade);
            EXPECT_EQ(GetSetting(QStringLiteral("User"), key), current);
            delete m_window;
            m_window = nullptr;
            ShellTestDatabase::resetState();
        }
    }
    // The very first start (no database named yet, nothing recorded) only records the version.
    DeleteSetting(appExeName(), QStringLiteral("User"), key);
    EXPECT_EQ(NewVersionNotice::text(QString(), current, false), std::nullopt);
    EXPECT_NE(NewVersionNotice::text(QString(), current, true), std::nullopt);
    SaveSetting(QStringLiteral("User"), key, current);
}

// The notice of a new version says what it does to the database and sends the user to the news of the
// versions only where their page is set: without it, "Обновить программу" only says that none is set.
TEST(NewVersionNoticeText, SaysWhatTheFirstStartDoesAndNamesTheNewsOnlyWhereTheyAre)
{
    const struct {
        const char* what;
        QString newsPage;
        bool namesTheNews;
    } cases[] = {
        {"no news page", QString(), false},
        {"a blank news page", QStringLiteral("  "), false},
        {"a news page", QStringLiteral("https://example.org/korvel/news"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<QString> text = NewVersionNotice::text(QStringLiteral("1.0.0.1"), QStringLiteral("1.0.0.2"), true, c.newsPage);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->contains(QStringLiteral("Обновить программу")), c.namesTheNews) << text->toStdString();
        EXPECT_FALSE(text->contains(QStringLiteral("не меняется"))) << text->toStdString();
        EXPECT_TRUE(text->contains(QStringLiteral("При первом запуске новая версия дополняет базу данных"))) << text->toStdString();
    }
}

TEST_F(StartUpRun, ASecondInstanceIsRefusedByTheExclusiveOpen)
{
    const QString path = m_dir.file(QStringLiteral("busy.db"));
    {
        ShellTestDatabase seed(m_dir.path());
        appState().currentDatabase.reset();
        QFile::rename(seed.path(), path);
    }
    // The first copy of the program holds the file.
    auto first = db::Database::open(path, true);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("требуется монопольный доступ"));
    EXPECT_EQ(start(path), nullptr);
    EXPECT_EQ(currentDatabase(), nullptr);
    EXPECT_FALSE(appState().databasePrepared);
    // The file was not touched: the first copy still works on it.
    EXPECT_NO_THROW(first->execute(QStringLiteral("insert into days (dname, id_type_menu) values ('x', 0)")));
}

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A complete working database, made by the start-up preparation in a folder of its own.
QByteArray completeDatabaseBytes()
{
    static QByteArray bytes;
    if (bytes.isEmpty()) {
        ShellTestDatabase seed(QDir::tempPath());
        appState().currentDatabase.reset();
        bytes = bytesOf(seed.path());
        QFile::remove(seed.path());
    }
    return bytes;
}

// The test program run again as a child for one task (see StartUpChild.RunsTheTaskItIsGiven).
QProcess* startChild(const QString& task, const QString& path, const QString& tempFolder)
{
    auto* child = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVEL_CHILD_TASK"), task);
    env.insert(QStringLiteral("KORVEL_CHILD_PATH"), path);
    env.insert(QStringLiteral("KORVEL_CHILD_DATA"), Folders::dataFolder());
    env.insert(QStringLiteral("TMPDIR"), tempFolder);   // what a killed child leaves goes with the test's folder
    child->setProcessEnvironment(env);
    child->setProcessChannelMode(QProcess::MergedChannels);
    child->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=StartUpChild.RunsTheTaskItIsGiven")});
    return child;
}

}  // namespace

// Runs only as a child of the tests below.
TEST(StartUpChild, RunsTheTaskItIsGiven)
{
    const QString task = qEnvironmentVariable("KORVEL_CHILD_TASK");
    const QString path = qEnvironmentVariable("KORVEL_CHILD_PATH");
    if (task.isEmpty())
        GTEST_SKIP() << "a child task only";
    if (task == QLatin1String("create")) {
        appState().databasePath = path;
        EXPECT_TRUE(StartUp::prepareWorkingDatabase());
        appState().currentDatabase.reset();
    } else if (task == QLatin1String("killed-after-creating")) {
        // The creation at a start, killed right after the new file took its name, in the data folder of
        // the test that started it.
        qputenv("KORVEL_HOME", qgetenv("KORVEL_CHILD_DATA"));
        qputenv("KORVEL_STOP_AT", "creation-renamed");
        appState().databasePath = path;
        StartUp::prepareWorkingDatabase();
        ADD_FAILURE() << "the creation was not stopped after its rename";
    } else if (task == QLatin1String("killed-while-approving")) {
        // The program goes as a kill ends it: in the middle of the action, nothing of it finished. It
        // works in the data folder of the test that started it.
        qputenv("KORVEL_HOME", qgetenv("KORVEL_CHILD_DATA"));
        new UnfinishedAction(QStringLiteral("выполнение документа «Приход № 5 от 01.12.2026»"), QStringLiteral("документ остался черновиком"),
                             path);
        ::kill(::getpid(), SIGKILL);
    } else if (task == QLatin1String("start")) {
        // A second copy of the program started on the database: what it says is echoed to the parent.
        ScriptedMessages msgs;
        msgs.refuseUnexpected().echoShown();
        StartUp::Options options;
        options.showSplash = false;
        options.databasePath = path;
        MainWindow* main = StartUp::Main({}, options);
        std::cout << (main ? "[started]" : "[not started]") << std::endl;
        delete main;
    } else if (task == QLatin1String("open-as-another-user")) {
        // Root may write any file: the check runs as the unprivileged user.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            GTEST_SKIP() << "this container does not let root become another user";
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Нет прав на чтение и запись файла базы данных ") + path);
        EXPECT_FALSE(OpenAndVerifyDatabase(path, false));
    }
}

// A copy of the program restoring its database has the copy staged beside the file; a second copy
// started on the same database then touches none of its files: it says another copy is at work and
// ends, and the restore's files are all still there for the first copy to finish with.
TEST_F(StartUpRun, ASecondStartDuringARestoreTouchesNoFileOfTheDatabase)
{
    const QString path = m_dir.file(QStringLiteral("revoded.db"));
    ASSERT_NE(start(path), nullptr);
    EXPECT_TRUE(DatabaseClaim::holds(path));
    // The restore under way: begun, its copy staged beside the working file.
    ASSERT_TRUE(DatabaseSwap::begin(path, QStringLiteral("/media/flash/revoded-01.12.2026.db"), nullptr));
    writeBytes(DatabaseSwap::incomingPath(path), completeDatabaseBytes());
    const QStringList before = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
    std::unique_ptr<QProcess> child(startChild(QStringLiteral("start"), path, m_dir.path()));
    ASSERT_TRUE(child->waitForFinished(60000));
    const QString output = QString::fromUtf8(child->readAll());
    EXPECT_TRUE(output.contains(QStringLiteral("[not started]"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("уже работает другая копия программы"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("прервано"))) << output.toStdString();
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), before);
    EXPECT_EQ(bytesOf(DatabaseSwap::incomingPath(path)), completeDatabaseBytes());
    EXPECT_TRUE(QFileInfo::exists(DatabaseSwap::begunPath(path)));
    // Once the first copy has ended, the database is free again: its claim is gone with it.
    QPointer<MainWindow> main(m_window);
    m_window = nullptr;
    main->close();
    QCoreApplication::processEvents();
    delete main.data();
    WorkingDatabase::close();
    ShellTestDatabase::resetState();
    EXPECT_FALSE(QFileInfo::exists(DatabaseClaim::claimPath(path)));
}

// A copy of the program whose window has gone holds its database only while it closes the file: a start
// of another copy meanwhile waits for it and then starts, rather than saying another copy is at work.
TEST_F(StartUpRun, AStartWaitsForACopyThatIsEnding)
{
    const QString path = m_dir.file(QStringLiteral("revoded.db"));
    ASSERT_NE(start(path), nullptr);
    QPointer<MainWindow> main(m_window);
    m_window = nullptr;
    main->close();
    QCoreApplication::processEvents();
    delete main.data();
    // The window is gone; the file is not closed yet.
    EXPECT_TRUE(DatabaseClaim::holds(path));
    std::unique_ptr<QProcess> child(startChild(QStringLiteral("start"), path, m_dir.path()));
    ASSERT_TRUE(child->waitForStarted(10000));
    QThread::msleep(1500);
    EXPECT_EQ(child->state(), QProcess::Running);
    WorkingDatabase::close();
    ShellTestDatabase::resetState();
    ASSERT_TRUE(child->waitForFinished(60000));
    const QString output = QString::fromUtf8(child->readAll());
    EXPECT_TRUE(output.contains(QStringLiteral("[started]"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("уже работает другая копия программы"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("монопольный доступ"))) << output.toStdString();
}

TEST_F(StartUpRun, DamagedFilesAreNamedAndLeftUnchanged)
{
    const QByteArray complete = completeDatabaseBytes();
    QByteArray random(8192, '\0');
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) % 251);
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"an empty file", QByteArray()},
        {"random bytes", random},
        {"a text file", QByteArray("Это не база данных\n")},
        {"the first half of a database", complete.left(complete.size() / 2)},
        {"a database without its first page", complete.mid(4096)},
    };
    for (const auto& c : cases) {
        const QString path = m_dir.file(QStringLiteral("damaged.db"));
        writeBytes(path, c.bytes);
        {
            // The start says which file and what is wrong, and ends when the user chooses so.
            QString said;
            whenModal<DatabaseProblemDialog>([&said](DatabaseProblemDialog* question) {
                said = question->Message->text();
                question->ExitButton->click();
            });
            EXPECT_EQ(start(path), nullptr) << c.what;
            // (a file cut short may open and show its damaged pages)
            EXPECT_TRUE(said.contains(QStringLiteral("Файл ") + path + QStringLiteral(" не является базой данных программы или поврежден"))
                        || said.contains(QStringLiteral("База данных ") + path + QStringLiteral(" повреждена")))
                << c.what << said.toStdString();
        }
        EXPECT_EQ(bytesOf(path), c.bytes) << c.what;
        EXPECT_EQ(QFileInfo(path).size(), c.bytes.size()) << c.what;
        for (const char* companion : {"-journal", "-wal", "-shm"})
            EXPECT_FALSE(QFileInfo::exists(path + QLatin1String(companion))) << c.what << companion;
        EXPECT_EQ(currentDatabase(), nullptr) << c.what;
        ShellTestDatabase::resetState();
        QFile::remove(path);
    }
}

TEST_F(StartUpRun, AFileTheUserMayNotWriteIsToldApart)
{
    // The file and its folder open to everybody but the file written by its owner only.
    QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFile::ReadOther | QFile::ExeOther);
    const QString path = m_dir.file(QStringLiteral("readonly.db"));
    writeBytes(path, completeDatabaseBytes());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    std::unique_ptr<QProcess> child(startChild(QStringLiteral("open-as-another-user"), path, m_dir.path()));
    ASSERT_TRUE(child->waitForFinished(60000));
    EXPECT_EQ(child->exitCode(), 0) << child->readAll().toStdString();
    EXPECT_EQ(bytesOf(path), completeDatabaseBytes());
}

TEST_F(StartUpRun, AKilledCreationNeverBlocksTheNextStart)
{
    const QString path = m_dir.file(QStringLiteral("revoded.db"));
    // How long one whole creation in a child takes, to spread the kills over it.
    QElapsedTimer clock;
    clock.start();
    {
        std::unique_ptr<QProcess> child(startChild(QStringLiteral("create"), path, m_dir.path()));
        ASSERT_TRUE(child->waitForFinished(60000));
        ASSERT_EQ(child->exitCode(), 0) << child->readAll().toStdString();
    }
    const qint64 whole = std::max<qint64>(clock.elapsed(), 50);
    ASSERT_TRUE(QFileInfo::exists(path));
    QFile::remove(path);

    QRandomGenerator random(20261212);
    for (int round = 0; round < 8; ++round) {
        const qint64 killAt = random.bounded(whole);
        {
            std::unique_ptr<QProcess> child(startChild(QStringLiteral("create"), path, m_dir.path()));
            ASSERT_TRUE(child->waitForStarted(10000));
            QThread::msleep(static_cast<unsigned long>(killAt));
            child->kill();
            child->waitForFinished(10000);
        }
        // A file under the real name is a complete database, or there is none; either way the next start
        // works without anybody's help and leaves no temporary file.
        const bool completed = QFileInfo::exists(path);
        ScriptedMessages msgs;
        appState().databasePath = path;
        EXPECT_TRUE(StartUp::prepareWorkingDatabase()) << "kill at " << killAt << " ms";
        EXPECT_EQ(DbRecordCount(QStringLiteral("select * from INF")), 1) << "kill at " << killAt << " ms";
        EXPECT_FALSE(QFileInfo::exists(StartUp::creationPath(path)));
        ShellTestDatabase::resetState();
        if (!completed || round % 2 == 0)
            QFile::remove(path);
    }
}

TEST_F(StartUpRun, ALeftOverTemporaryFileIsRemovedAtTheNextStart)
{
    const QString path = m_dir.file(QStringLiteral("revoded.db"));
    writeBytes(StartUp::creationPath(path), QByteArray("half-made"));
    writeBytes(StartUp::creationPath(path) + QStringLiteral("-journal"), QByteArray("journal"));
    ASSERT_NE(start(path), nullptr);
    EXPECT_FALSE(QFileInfo::exists(StartUp::creationPath(path)));
    EXPECT_FALSE(QFileInfo::exists(StartUp::creationPath(path) + QStringLiteral("-journal")));
    EXPECT_EQ(DbRecordCount(QStringLiteral("select * from INF")), 1);
}

// What a kill left under the program's own partial names goes at the next start; files of names the
// program never gives stay, however much they look like its own ("budget.db.new", a log without its
// database).
TEST_F(StartUpRun, OnlyThePartialFilesOfKilledWorkGoAtTheNextStartNeverAFileOfAnotherName)
{
    const QDir data(Folders::dataFolder());
    ASSERT_TRUE(data.mkpath(QStringLiteral("Документы")));
    const QStringList leftovers = {
        data.filePath(QStringLiteral(".revoded2.db.4242.partial")), data.filePath(QStringLiteral(".revoded2.db.4242.partial-wal")),
        m_dir.file(QStringLiteral(".другая.db.77.partial")),
        data.filePath(QStringLiteral("Документы/.Меню-требование.xlsx.4242.partial")),
        data.filePath(QStringLiteral(".Акт.docx.77-1.partial")),
        // The claims of databases whose program a kill ended: nobody holds them.
        data.filePath(QStringLiteral(".старая.db.in-use")), m_dir.file(QStringLiteral(".другая.db.in-use")),
    };
    const QStringList kept = {data.filePath(QStringLiteral("Документы/Меню-требование.xlsx")), data.filePath(QStringLiteral("заметки.new")),
                              m_dir.file(QStringLiteral("revoded.db.new.txt")),   m_dir.file(QStringLiteral("budget.db.new")),
                              data.filePath(QStringLiteral("budget.db.new")),      data.filePath(QStringLiteral("revoded5.db.new-shm")),
                              m_dir.file(QStringLiteral("photos.db-wal")),         m_dir.file(QStringLiteral("letter.db-journal")),
                              data.filePath(QStringLiteral("gone.db-wal")),        data.filePath(QStringLiteral("gone.db-shm")),
                              // A user's file in the partial files' pattern, of a kind the program never writes so.
                              data.filePath(QStringLiteral(".notes.txt.77.partial")),  m_dir.file(QStringLiteral(".notes.txt.77.partial"))};
    // A folder of the data folder that is a link: what it points to is not the program's, whatever its names.
    const QString elsewhere = m_dir.file(QStringLiteral("чужая папка"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, data.filePath(QStringLiteral("ссылка"))));
    const QString behindTheLink = elsewhere + QStringLiteral("/.отчет.xlsx.4242.partial");
    writeBytes(behindTheLink, QByteArray("left"));
    for (const QString& file : leftovers + kept)
        writeBytes(file, QByteArray("left"));
    ASSERT_NE(start(m_dir.file(QStringLiteral("revoded.db"))), nullptr);
    EXPECT_EQ(bytesOf(behindTheLink), QByteArray("left")) << "a file was removed through a link";
    QFile::remove(data.filePath(QStringLiteral("ссылка")));
    for (const QString& file : leftovers)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    // The working database's own claim, held, stays.
    EXPECT_TRUE(QFileInfo::exists(DatabaseClaim::claimPath(m_dir.file(QStringLiteral("revoded.db")))));
    for (const QString& file : kept) {
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
        EXPECT_EQ(bytesOf(file), QByteArray("left")) << file.toStdString();
    }
    for (const QString& file : kept)
        QFile::remove(file);
}

// A kill leaves the last commits in the engine's log beside the file. A start made while the file is
// away (renamed, its disk not mounted) keeps that log, and the commits are there when the file is back.
TEST_F(StartUpRun, TheLogOfADatabaseAwayAtAStartKeepsItsCommitsForWhenTheFileIsBack)
{
    const QString path = m_dir.file(QStringLiteral("away.db"));
    {
        ShellTestDatabase seed(m_dir.path());
        appState().currentDatabase.reset();
        ASSERT_TRUE(QFile::rename(seed.path(), path));
    }
    // A program killed after its commit: the rows are only in the log.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto database = db::Database::open(path, true);
        database->execute(QStringLiteral("insert into days (dname, id_type_menu) values ('После копии', 0)"));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(QFileInfo::exists(path + QStringLiteral("-wal")));
    const QString away = m_dir.file(QStringLiteral("away.db.moved"));
    ASSERT_TRUE(QFile::rename(path, away));
    ASSERT_NE(start(m_dir.file(QStringLiteral("other.db"))), nullptr);
    delete m_window;
    m_window = nullptr;
    ShellTestDatabase::resetState();
    EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("-wal")));
    ASSERT_TRUE(QFile::rename(away, path));
    auto database = db::Database::open(path, true);
    EXPECT_EQ(DbLookupValue(database.get(), QStringLiteral("select count(*) as n from days where dname='После копии'"), QStringLiteral("n")).toInt(), 1);
}

// A log with the last commits of a file that is away is that file's: a new database made under the
// name at the start sets it aside, byte for byte, under a name that says whose it is, says where, and is
// itself whole, with nothing of the log in it.
TEST_F(StartUpRun, ALogWithoutItsFileIsSetAsideBeforeANewDatabaseTakesTheName)
{
    const QString path = m_dir.file(QStringLiteral("away.db"));
    {
        ShellTestDatabase seed(m_dir.path());
        appState().currentDatabase.reset();
        ASSERT_TRUE(QFile::rename(seed.path(), path));
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto database = db::Database::open(path, true);
        for (int i = 0; i < 200; ++i)
            database->execute(QStringLiteral("insert into days (dname, id_type_menu) values ('После копии %1', 0)").arg(i));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const QByteArray log = bytesOf(path + QStringLiteral("-wal"));
    ASSERT_GT(log.size(), 1000);
    ASSERT_TRUE(QFile::rename(path, m_dir.file(QStringLiteral("away.db.moved"))));

    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("журнал изменений базы данных без самого файла"));
    ASSERT_NE(start(path), nullptr);
    EXPECT_TRUE(msgs.allUsed()) << msgs.shown().join('\n').toStdString();
    const QStringList aside = QDir(m_dir.path()).entryList({QStringLiteral("away.db-wal.отложен-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1) << QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
    EXPECT_EQ(bytesOf(m_dir.file(aside.first())), log);
    EXPECT_TRUE(msgs.shown().value(0).contains(m_dir.file(aside.first()))) << msgs.shown().value(0).toStdString();
    // The new file is whole and holds nothing of the log.
    ASSERT_NE(currentDatabase(), nullptr);
    EXPECT_TRUE(currentDatabase()->integrityProblems().isEmpty());
    EXPECT_EQ(DbLookupValue(currentDatabase(), QStringLiteral("select count(*) as n from days where dname like 'После копии*'"),
                            QStringLiteral("n")).toInt(),
              0);
    delete m_window;
    m_window = nullptr;
    ShellTestDatabase::resetState();
    EXPECT_EQ(bytesOf(m_dir.file(aside.first())), log) << "a later start leaves what was set aside";
    ASSERT_NE(start(path), nullptr);
    EXPECT_EQ(bytesOf(m_dir.file(aside.first())), log);
}

// The copy's own scratch folder is made afresh: a link standing under its name goes as a link, and what
// it points to is left as it was.
TEST_F(StartUpRun, AScratchFolderNameThatIsALinkIsNeverFollowed)
{
    TempDir elsewhere;
    writeBytes(elsewhere.file(QStringLiteral("письмо.txt")), QByteArray("theirs"));
    ASSERT_TRUE(QDir().mkpath(Folders::dataFolder() + QStringLiteral("/Tempp")));
    int done[2];
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A fresh copy of the program whose folder's name a link of the user's already takes.
        const QString own = Folders::dataFolder() + QStringLiteral("/Tempp/") + QString::number(::getpid());
        const bool linked = QFile::link(elsewhere.path(), own);
        const QString made = Folders::scratchFolder();
        const bool real = linked && made == own && QFileInfo(own).isDir() && !QFileInfo(own).isSymLink();
        Folders::removeScratchFolder();
        (void)!::write(done[1], real ? "1" : "0", 1);
        ::_exit(0);
    }
    char answer = 0;
    ASSERT_EQ(::read(done[0], &answer, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(done[0]);
    ::close(done[1]);
    EXPECT_EQ(answer, '1') << "the scratch folder is a real folder of its own";
    EXPECT_EQ(bytesOf(elsewhere.file(QStringLiteral("письмо.txt"))), QByteArray("theirs"));
    EXPECT_FALSE(QFileInfo::exists(Folders::dataFolder() + QStringLiteral("/Tempp/") + QString::number(child)));
}

// What the scratch folder kept for over an hour goes at the next start, and the scratch folder of a
// copy of the program that has ended; a scratch file in use and the folder of a copy still at work
// stay, and a "Tempp" that is a link is left with everything it points to.
TEST_F(StartUpRun, StaleScratchGoesAtTheNextStartButNotAnotherCopysNorThroughALink)
{
    const QDir data(Folders::dataFolder());
    ASSERT_TRUE(data.mkpath(QStringLiteral("Tempp/Корвел 2025")));
    writeBytes(data.filePath(QStringLiteral("kept.db")), QByteArray());
    const QStringList stale = {data.filePath(QStringLiteral("Tempp/Продукты.xml")), data.filePath(QStringLiteral("Tempp/Корвел 2025/СанПиН.xml"))};
    const QStringList kept = {data.filePath(QStringLiteral("kept.db-wal")), data.filePath(QStringLiteral("Tempp/probe.db"))};
    for (const QString& file : stale + kept)
        writeBytes(file, QByteArray());
    // Left yesterday: a day older than now.
    const struct timespec yesterday[2] = {{::time(nullptr) - 86400, 0}, {::time(nullptr) - 86400, 0}};
    for (const QString& file : stale + QStringList{data.filePath(QStringLiteral("Tempp/Корвел 2025"))})
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), yesterday, 0), 0) << file.toStdString();
    // Two other copies of the program with their scratch folders: one at work, one killed.
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    QString folders[2];
    pid_t copies[2];
    for (int i = 0; i < 2; ++i) {
        copies[i] = ::fork();
        ASSERT_GE(copies[i], 0);
        if (copies[i] == 0) {
            // One write of the whole line: the two copies write to one pipe, and two writes of each
            // could interleave into one line naming both folders and an empty one.
            const QByteArray own = QFile::encodeName(Folders::scratchFolder()) + '\n';
            QFile file(Folders::scratchFolder() + QStringLiteral("/Сборник.xml"));
            file.open(QIODevice::WriteOnly);
            file.close();
            (void)!::write(ready[1], own.constData(), size_t(own.size()));
            char c;
            (void)!::read(release[0], &c, 1);
            ::_exit(0);
        }
    }
    QByteArray said;
    while (said.count('\n') < 2) {
        char buffer[512];
        const ssize_t n = ::read(ready[0], buffer, sizeof buffer);
        ASSERT_GT(n, 0);
        said.append(buffer, n);
    }
    for (int i = 0; i < 2; ++i)
        folders[i] = QFile::decodeName(said.split('\n').at(i));
    ASSERT_NE(folders[0], folders[1]);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(QFileInfo(folders[i]).fileName() == QString::number(copies[0]) || QFileInfo(folders[i]).fileName() == QString::number(copies[1]))
            << folders[i].toStdString();
    EXPECT_NE(folders[0], Folders::scratchFolder());
    ::kill(copies[1], SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(copies[1], &status, 0), copies[1]);
    const QString killedFolder = QFileInfo(folders[0]).fileName() == QString::number(copies[1]) ? folders[0] : folders[1];
    const QString workingFolder = killedFolder == folders[0] ? folders[1] : folders[0];

    ASSERT_NE(start(m_dir.file(QStringLiteral("revoded.db"))), nullptr);
    for (const QString& file : stale)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_FALSE(QFileInfo::exists(data.filePath(QStringLiteral("Tempp/Корвел 2025"))));
    EXPECT_FALSE(QFileInfo::exists(killedFolder));
    EXPECT_TRUE(QFileInfo::exists(workingFolder + QStringLiteral("/Сборник.xml")));
    for (const QString& file : kept)
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    (void)!::write(release[1], "x", 1);
    ASSERT_EQ(::waitpid(copies[0], &status, 0), copies[0]);
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        ::close(fd);
    for (const QString& file : kept + QStringList{data.filePath(QStringLiteral("kept.db"))})
        QFile::remove(file);
    delete m_window;
    m_window = nullptr;
    ShellTestDatabase::resetState();

    // "Tempp" a link to a folder of the user's: nothing of it is touched.
    QDir(data.filePath(QStringLiteral("Tempp"))).removeRecursively();
    TempDir elsewhere;
    ASSERT_TRUE(QDir().mkpath(elsewhere.file(QStringLiteral("Фото"))));
    const QStringList theirs = {elsewhere.file(QStringLiteral("письмо.txt")), elsewhere.file(QStringLiteral("Фото/лето.jpg"))};
    for (const QString& file : theirs)
        writeBytes(file, QByteArray("theirs"));
    for (const QString& file : theirs + QStringList{elsewhere.file(QStringLiteral("Фото"))})
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), yesterday, 0), 0) << file.toStdString();
    ASSERT_TRUE(QFile::link(elsewhere.path(), data.filePath(QStringLiteral("Tempp"))));
    ASSERT_NE(start(m_dir.file(QStringLiteral("revoded.db"))), nullptr);
    for (const QString& file : theirs)
        EXPECT_EQ(bytesOf(file), QByteArray("theirs")) << file.toStdString();
    delete m_window;
    m_window = nullptr;
    ShellTestDatabase::resetState();
    QFile::remove(data.filePath(QStringLiteral("Tempp")));
}

// Settings that name a folder instead of the database file get the choices a missing file gets; a new
// database is made under a free name and the folder is left as it is.
TEST_F(StartUpRun, AFolderNamedAsTheDatabaseIsAskedAboutLikeAMissingFile)
{
    const QString folder = m_dir.file(QStringLiteral("Базы"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/старое")));
    writeBytes(folder + QStringLiteral("/заметка.txt"), QByteArray("x"));
    QString said;
    whenModal<DatabaseProblemDialog>([&said](DatabaseProblemDialog* question) {
        said = question->Message->text();
        question->CreateButton->click();
    });
    ASSERT_NE(start(folder), nullptr);
    EXPECT_EQ(said, folder + QStringLiteral(" — это папка, а не файл базы данных. Найдите файл базы данных, восстановите базу данных из "
                                            "копии или создайте новую базу данных."));
    EXPECT_TRUE(QFileInfo(appState().databasePath).isFile());
    EXPECT_EQ(QFileInfo(appState().databasePath).absolutePath(), QFileInfo(Folders::dataFolder()).absoluteFilePath());
    EXPECT_EQ(GetSetting(QStringLiteral("User"), QStringLiteral("DB"), QString()), appState().databasePath);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{QStringLiteral("заметка.txt"), QStringLiteral("старое")}));
    delete m_window;
    m_window = nullptr;
    ShellTestDatabase::resetState();
    QFile::remove(GetSetting(QStringLiteral("User"), QStringLiteral("DB"), QString()));
}

// An action a kill cut short is told at the next start in one message, a line for it, and only once.
TEST_F(StartUpRun, TheNextStartTellsWhatAKillLeftUndone)
{
    const QString path = m_dir.file(QStringLiteral("revoded.db"));
    ASSERT_NE(start(path), nullptr);
    delete m_window;
    m_window = nullptr;
    ShellTestDatabase::resetState();
    std::unique_ptr<QProcess> child(startChild(QStringLiteral("killed-while-approving"), path, m_dir.path()));
    ASSERT_TRUE(child->waitForFinished(60000));
    {
        // Another database of the same data folder: the marker is not its own, neither told nor forgotten.
        ScriptedMessages none;
        ASSERT_NE(start(m_dir.file(QStringLiteral("другая.db"))), nullptr);
        EXPECT_TRUE(none.shown().filter(QStringLiteral("прервалась")).isEmpty()) << none.shown().join('\n').toStdString();
        delete m_window;
        m_window = nullptr;
        ShellTestDatabase::resetState();
    }
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Прошлая работа программы прервалась во время действия «выполнение документа «Приход № 5 от "
                                   "01.12.2026»»: оно не выполнено, документ остался черновиком."));
        ASSERT_NE(start(path), nullptr);
        EXPECT_EQ(msgs.shown().size(), 1) << msgs.shown().join('\n').toStdString();
        EXPECT_FALSE(msgs.shown().value(0).contains(QLatin1Char('\n')));
    }
    delete m_window;
    m_window = nullptr;
    ShellTestDatabase::resetState();
    ScriptedMessages none;
    ASSERT_NE(start(path), nullptr);
    EXPECT_TRUE(none.shown().isEmpty()) << none.shown().join('\n').toStdString();
}

// A creation at the start killed right after the new file took its name: the file is whole, and the
// next start tells the creation as made, never as one to be made again.
TEST_F(StartUpRun, ACreationKilledRightAfterItsRenameIsToldAsMade)
{
    const QString path = m_dir.file(QStringLiteral("revoded.db"));
    std::unique_ptr<QProcess> child(startChild(QStringLiteral("killed-after-creating"), path, m_dir.path()));
    ASSERT_TRUE(child->waitForFinished(60000));
    ASSERT_EQ(child->exitStatus(), QProcess::CrashExit) << child->readAll().toStdString();
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(StartUp::creationPath(path)));
    const QStringList told = UnfinishedAction::takeInterrupted(path);
    EXPECT_EQ(told, QStringList{UnfinishedAction::doneLine(QStringLiteral("создание базы данных %1").arg(QDir::toNativeSeparators(path)),
                                                           QStringLiteral("база данных создана"))});
    ScriptedMessages msgs;
    appState().databasePath = path;
    EXPECT_TRUE(StartUp::prepareWorkingDatabase());
    EXPECT_EQ(DbRecordCount(QStringLiteral("select * from INF")), 1);
    EXPECT_TRUE(currentDatabase()->integrityProblems().isEmpty());
}

TEST_F(StartUpRun, TheDataFolderAndTheStoredFilesAreTheOwnersOnly)
{
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("Tool0"), QStringLiteral("True"));
    QFile::setPermissions(settingsFilePath(appExeName()), QFile::permissions(settingsFilePath(appExeName()))
                                                              | QFile::ReadOther | QFile::ReadGroup);
    const QString path = m_dir.file(QStringLiteral("revoded.db"));
    ASSERT_NE(start(path), nullptr);
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(path) & (ownerOnly | others), ownerOnly);
    EXPECT_EQ(QFile::permissions(Folders::dataFolder()) & others, QFile::Permissions());
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("Tool0"), QStringLiteral("False"));
    EXPECT_EQ(QFile::permissions(settingsFilePath(appExeName())) & (ownerOnly | others), ownerOnly);
}

TEST_F(StartUpRun, AReadOnlyDataFolderIsNamedAtStart)
{
    // A data folder that cannot be made: its parent is a file.
    writeBytes(m_dir.file(QStringLiteral("not-a-folder")), QByteArray("x"));
    const QByteArray home = qgetenv("KORVEL_HOME");
    const QString folder = m_dir.file(QStringLiteral("not-a-folder/Korvel"));
    qputenv("KORVEL_HOME", folder.toUtf8());
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Папка данных программы ") + folder + QStringLiteral(" недоступна для записи"));
        EXPECT_NE(start(m_dir.file(QStringLiteral("revoded.db"))), nullptr);
    }
    qputenv("KORVEL_HOME", home);
}
