#include "RunningProgram.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"
#include "support/WhenModal.h"

#include "app/CommandLine.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "shell/DatabaseProblemDialog.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/types.h>

namespace {

struct ProgramRun {
    int status = -1;
    QString out;
    QStringList errorLines;
};

// Runs the built program with `arguments`, without a display unless `environment` gives one.
ProgramRun runProgram(const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KORVEL_PROGRAM), arguments);
    ProgramRun run;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 128 + process.exitCode();
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.errorLines = QString::fromLocal8Bit(process.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

QProcessEnvironment withoutDisplay(const TempDir& dir)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("KORVEL_HOME"), dir.file(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.file(QStringLiteral("config")));
    return environment;
}

}  // namespace

// Help and version answer and end at once, with no display and no database; every refusal is one line
// on the error stream and a non-zero status, and nothing is made in the data folder.
TEST(CommandLine, HelpVersionAndRefusalsAnswerWithoutADisplay)
{
    TempDir dir;
    const QString text = dir.file(QStringLiteral("not-a-base.txt"));
    QFile(text).open(QIODevice::WriteOnly);
    struct Case {
        QStringList arguments;
        int status;
        const char* out;      // part of the standard output
        const char* error;    // part of the one error line; empty: no error line
    } const cases[] = {
        {{QStringLiteral("--help")}, 0, "Использование: korvel", ""},
        {{QStringLiteral("-h")}, 0, "--version", ""},
        {{QStringLiteral("--version")}, 0, "korvel 11.", ""},
        {{QStringLiteral("--bogus")}, kExitUsage, "", "неизвестный параметр \"--bogus\""},
        {{dir.file(QStringLiteral("missing.db"))}, kExitStartFailed, "", "missing.db\" не найден"},
        {{text, dir.file(QStringLiteral("second.db"))}, kExitUsage, "", "только один файл"},
        {{}, kExitStartFailed, "", "нет графического экрана"},
        {{text}, kExitStartFailed, "", "нет графического экрана"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const ProgramRun run = runProgram(c.arguments, withoutDisplay(dir));
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(run.out.contains(QString::fromUtf8(c.out))) << run.out.toStdString();
        if (*c.error) {
            ASSERT_EQ(run.errorLines.size(), 1) << run.errorLines.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(run.errorLines.first().startsWith(QStringLiteral("korvel: ")));
            EXPECT_TRUE(run.errorLines.first().contains(QString::fromUtf8(c.error))) << run.errorLines.first().toStdString();
        } else {
            EXPECT_TRUE(run.errorLines.isEmpty()) << run.errorLines.join(QLatin1Char('|')).toStdString();
        }
    }
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("home/revoded.db"))));
    EXPECT_EQ(CommandLine::parse({QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("/m")}).action,
              CommandLine::Action::Start);
}

// A display that cannot be reached ends the start with one line, not Qt's abort.
TEST(CommandLine, AnUnreachableDisplayIsOneLineAndStatusOne)
{
    TempDir dir;
    QProcessEnvironment environment = withoutDisplay(dir);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":9753"));
    const ProgramRun run = runProgram({}, environment);
    EXPECT_EQ(run.status, kExitStartFailed);
    ASSERT_EQ(run.errorLines.size(), 1) << run.errorLines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(run.errorLines.first().startsWith(QStringLiteral("korvel: не удалось открыть окно программы")))
        << run.errorLines.first().toStdString();
}

// A database file on the command line is the one the program opens, for this run: the settings keep
// naming their own database. A file that is not a database ends the start with status 1 and its reason.
// The start's question about the file offers its choices; leaving it ends the start.
TEST(CommandLine, ADatabaseFileArgumentIsOpenedForThisRun)
{
    TempDir dir;
    WireProgram();
    const QString named = dir.file(QStringLiteral("named.db"));
    ASSERT_TRUE(OpenAndVerifyDatabase(named, true));
    const QString setting = StartUp::databasePathSetting();

    StartUp::Options options;
    options.showSplash = false;
    QString failure;
    QPointer<MainWindow> main = StartProgram(CommandLine::parse({named}), options, &failure);
    ASSERT_NE(main, nullptr) << failure.toStdString();
    EXPECT_EQ(appState().databasePath, named);
    ASSERT_NE(currentDatabase(), nullptr);
    EXPECT_EQ(currentDatabase()->path(), named);
    EXPECT_EQ(DbRecordCount(QStringLiteral("select * from INF")), 1);
    EXPECT_EQ(StartUp::databasePathSetting(), setting);
    main->close();
    QApplication::processEvents();
    delete main.data();
    appState().currentDatabase.reset();
    appState().databasePrepared = false;
    appState().mainWindowLoaded = false;

    const QString text = dir.file(QStringLiteral("letter.db"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Dear colleagues, this is a letter.\n");
    }
    QString asked;
    whenModal<DatabaseProblemDialog>([&asked](DatabaseProblemDialog* question) {
        asked = question->Message->text();
        question->ExitButton->click();
    });
    EXPECT_EQ(StartProgram(CommandLine::parse({text}), options, &failure), nullptr);
    EXPECT_TRUE(asked.contains(QStringLiteral("не является базой данных программы"))) << asked.toStdString();
    EXPECT_TRUE(failure.startsWith(QStringLiteral("запуск не удался: Файл "))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral("не является базой данных программы")));
    EXPECT_FALSE(failure.contains(QLatin1Char('\n')));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Dear colleagues, this is a letter.\n"));
}

// The end of the desktop session (SIGTERM), a closed terminal (SIGHUP) and Ctrl+C (SIGINT) end the
// running program as «Выход» does: it closes with status 0 and leaves its database a single file, with
// no log, no shared-memory file and no claim beside it, and reports no failure.
TEST(CommandLine, TheSessionsEndClosesTheProgramAsItsExitDoes)
{
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        TempDir dir;
        QProcessEnvironment environment = withoutDisplay(dir);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString home = dir.file(QStringLiteral("home"));
        ASSERT_TRUE(QDir().mkpath(home));
        const QString database = QDir(home).filePath(QStringLiteral("revoded.db"));
        ASSERT_TRUE(OpenAndVerifyDatabase(database, true));

        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(KORVEL_PROGRAM), {database});
        ASSERT_TRUE(program.waitForStarted(10000));
        // The main window is open once the program's log says so.
        QFile log(QDir(home).filePath(QStringLiteral("logger")));
        QDeadlineTimer opened(30000);
        while (!opened.hasExpired() && program.state() == QProcess::Running) {
            if (log.open(QIODevice::ReadOnly)) {
                const bool open = QString::fromUtf8(log.readAll()).contains(QStringLiteral("Открыто главное окно"));
                log.close();
                if (open)
                    break;
            }
            program.waitForReadyRead(50);
        }
        ASSERT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();
        ASSERT_FALSE(opened.hasExpired()) << "the main window did not open";

        ::kill(static_cast<pid_t>(program.processId()), signal);
        ASSERT_TRUE(program.waitForFinished(30000)) << signal;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(program.exitCode(), 0) << signal;
        // (the offscreen platform's own notes aside)
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_FALSE(errors.contains(QStringLiteral("korvel:")) || errors.contains(QStringLiteral("QObject"))) << errors.toStdString();
        const QStringList beside = QDir(home).entryList({QStringLiteral("revoded.db*"), QStringLiteral(".revoded.db*")},
                                                        QDir::Files | QDir::Hidden);
        EXPECT_EQ(beside.join(QStringLiteral(", ")).toStdString(), "revoded.db") << signal;
    }
}

// The session's end while the first start makes the working database and asks about it: the question
// is answered, the start ends with status 1 and its one line, never an abort, and the data folder is
// left as before the start (no half-made database, no claim, no scratch folder).
TEST(CommandLine, TheSessionsEndDuringTheFirstStartEndsItWithItsStatus)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        QProcessEnvironment environment = withoutDisplay(dir);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString home = dir.file(QStringLiteral("home"));
        ASSERT_TRUE(QDir().mkpath(home));

        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(KORVEL_PROGRAM), {});
        ASSERT_TRUE(program.waitForStarted(10000));
        // The new database is being made under its hidden name (the end is listened for by then).
        QDeadlineTimer making(30000);
        while (!making.hasExpired() && program.state() == QProcess::Running
               && QDir(home).entryList({QStringLiteral(".revoded.db.*.partial")}, QDir::Files | QDir::Hidden).isEmpty())
            program.waitForReadyRead(50);
        ASSERT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();
        ASSERT_FALSE(making.hasExpired()) << "the first start made no database";
        // (and its question is let come up)
        program.waitForFinished(1500);

        ::kill(static_cast<pid_t>(program.processId()), signal);
        ASSERT_TRUE(program.waitForFinished(30000));
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(program.exitCode(), kExitStartFailed) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("korvel: запуск не удался: "))) << errors.toStdString();
        EXPECT_EQ(QDir(home).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).join(QStringLiteral(", ")),
                  QString());
    }
}
