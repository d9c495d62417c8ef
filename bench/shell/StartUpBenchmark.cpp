// The program's start on a store with a new database, 2.5 years and 10 years of history
// (support/StoreHistory.h), timed from the start routine to the main window shown:
//
//  - FirstStart: the first start of the day, no daily archive of today made yet (goal: the main window
//    within 1.5 s at ten years). The daily archive is made after the window shows: printed with it are
//    the time from the window to the archive written and the longest the program's event loop was held
//    meanwhile (the user's work waits no longer than that);
//  - SecondStart: a start with today's archive made (goal: 1 s at ten years).
//  - Uncounted: a start with nothing the file keeps for it (after a kill, or of a file another program
//    changed): the file is checked and its remainders counted on the start's check thread, in the wall
//    time of the start (printed, no wall goal).
//  - WarmStart, ColdStart, UpdatedStart: on the ten-year file and on a large one (~850 MB, made once from
//    the ten-year file by repeating its store's books in further stores, and kept under the system's
//    temporary folder for later runs): a start with the file in the system's memory, one with its pages
//    dropped as after a reboot (posix_fadvise), and the first start after an update of the program (the
//    file stamped by the version before and holding nothing this version keeps for its next start).
//    Goal: the main window within 3 s each; the CPU time of the window's thread and the process's peak
//    resident memory printed beside (a large file is checked, and counted when it keeps nothing, on
//    threads of their own once the window shows).
//  - Release: on the same two files, the end as the user meets it: from «Выход» (the main window's close)
//    to the database closed and free for another copy of the program, after a run that changed the file
//    (its remainders kept in it) and after one that changed nothing (nothing written). Goal: 300 ms at ten
//    years, 1 s on the large file.
//
//  - SplashStart: a start as the user meets it, with its splash, which closes after its 2 seconds
//    (SplashStart) or, at a key pressed as it appears, as soon as the start's work behind it is done
//    (SplashKey); the figure is the time from the splash gone to the main window shown (goal: 300 ms at
//    ten years): the start's work is done behind the splash, so the window is ready when it closes.
//
// Each start is also timed in the CPU time of the main window's thread alone, from the start routine to
// the window shown and through the first three turns of its event loop that follow (where what the
// start leaves for later is done): the files carry a settled inventory at every month's
// end (support/MonthlyInventories.h), and the goal of every kind of start is a flat one, the ten-year
// file costing that thread no more than 1.3 times the 2.5-year one (the whole-file check and the
// count of the batches' remainders are the start's work that grows with the history: they are done on
// a thread of their own, or taken from what the file keeps for its next start while they still hold).
//
// Each start is the routine main() runs (without the splash, but for the splash starts) in this process, on the file as a user
// keeps it in the data folder (opened, written and closed by the program once before the starts timed,
// which keeps its remainders in it), followed, untimed, by closing the window and the database as the
// program ends (its time printed). Three starts
// of each kind per size; the median of their wall-clock times is judged (the machine may be busy with
// other work: the CPU time of the start is printed beside it). Build with CMAKE_BUILD_TYPE=Release for
// meaningful figures.

#include "app/ProgramWiring.h"
#include "data/common/AppState.h"
#include "data/maintenance/DatabaseCopies.h"
#include "platform/core/Folders.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "records/ShowRecordDialog.h"
#include "logic/stock/BatchBalance.h"
#include "shell/StartUp.h"
#include "shell/WorkingDatabase.h"
#include "shell/dialogs/SplashScreen.h"
#include "shell/MainWindow.h"
#include "shell/NewVersionNotice.h"
#include "support/BenchmarkStart.h"
#include "support/MonthlyInventories.h"
#include "support/StoreHistory.h"
#include "support/TurnTiming.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <vector>

namespace {

using namespace bench::history;

double cpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
}

// CPU time of the calling thread alone.
double threadCpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
}

// The machine's load over the last minute, as the figures are read beside it.
double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readAll().split(' ').value(0).toDouble();
}

struct Start {
    double window = 0;        // wall-clock ms to the main window shown
    double cpu = 0;           // CPU ms of the same
    double mainThread = 0;    // CPU ms of the main window's thread alone, to the window and three turns after it
    double archive = 0;       // wall-clock ms from the window to the daily archive written (0: none made)
    double longestHold = 0;   // the longest ms one turn of the event loop took meanwhile
    bool archived = false;
    double afterSplash = 0;   // wall-clock ms from the splash gone to the main window shown
    double close = 0;         // wall-clock ms of the database's close as the program ends
    double release = 0;       // wall-clock ms from the main window's close («Выход») to the database free for another copy
};

// When the last splash of a start went.
class SplashGone : public QObject {
public:
    explicit SplashGone(bool keyed) : m_keyed(keyed)
    {
        qApp->installEventFilter(this);
        clock.start();
    }
    ~SplashGone() override { qApp->removeEventFilter(this); }
    QElapsedTimer clock;
    qint64 goneAt = -1;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (auto* splash = qobject_cast<SplashScreen*>(object)) {
            if (event->type() == QEvent::Hide)
                goneAt = clock.nsecsElapsed();
            // (the key a user presses as the splash appears: it waits while the start works)
            if (event->type() == QEvent::Show && m_keyed)
                QTimer::singleShot(0, splash, [splash] { QTest::keyClick(splash, Qt::Key_Space); });
        }
        return false;
    }

private:
    bool m_keyed;
};

// One start of the program on the working database, and its close.
Start startOnce(bool firstOfTheDay, int splash = 0, bool change = false)
{
    Start s;
    const QString working = StartUp::databasePathSetting();
    if (firstOfTheDay)
        for (const QString& archive : DatabaseCopies::archives(working))
            QFile::remove(archive);
    StartUp::Options options;
    options.showSplash = splash > 0;
    std::optional<SplashGone> gone;
    if (splash > 0)
        gone.emplace(splash == 2);
    QElapsedTimer clock;
    const double cpuBefore = cpuMilliseconds();
    const double threadBefore = threadCpuMilliseconds();
    clock.start();
    QPointer<MainWindow> main = StartUp::Main({}, options);
    s.window = double(clock.nsecsElapsed()) / 1e6;
    s.cpu = cpuMilliseconds() - cpuBefore;
    if (gone) {
        // From the splash gone to the window shown; a splash still up when the window shows counts whole.
        const qint64 shown = gone->clock.nsecsElapsed();
        s.afterSplash = gone->goneAt < 0 ? s.window : double(shown - gone->goneAt) / 1e6;
        gone.reset();
    }
    if (!main) {
        std::fprintf(stderr, "the program did not start\n");
        return s;
    }
    // The work after the window shows, to the archive written: each turn of the event loop is timed.
    QElapsedTimer after;
    after.start();
    for (int turn = 0; turn < 3 || DatabaseCopies::dailyArchiveUnderWay(); ++turn) {
        QElapsedTimer one;
        one.start();
        QApplication::processEvents();
        s.longestHold = std::max(s.longestHold, double(one.nsecsElapsed()) / 1e6);
        // (what the start left to the first turns after the window is the start's; the turns this loop
        // spins while the archive is written on its worker are not the program's)
        if (turn == 2)
            s.mainThread = threadCpuMilliseconds() - threadBefore;
        if (DatabaseCopies::dailyArchiveUnderWay())
            QThread::msleep(2);
    }
    s.archive = double(after.nsecsElapsed()) / 1e6;
    s.archived = !DatabaseCopies::archives(working).isEmpty();
    // (a session of the user's work, a receipt's line and an expense's line saved: what the end keeps for
    // the next start is brought up to date with them and kept in the file)
    if (change) {
        currentDatabase()->execute(QStringLiteral("UPDATE storage SET quantity = quantity WHERE id IN (SELECT max(id) FROM storage)"));
        currentDatabase()->execute(QStringLiteral("UPDATE expense SET quantity = quantity WHERE id IN (SELECT max(id) FROM expense)"));
    }
    UnloadRecordDialog();
    // («Выход»: the window closes, then the database as main() closes it, which keeps the remainders in a
    // file the run changed and then frees the database for another copy)
    QElapsedTimer released;
    released.start();
    main->close();
    QApplication::processEvents();
    delete main.data();
    QElapsedTimer closing;
    closing.start();
    WorkingDatabase::close();
    s.close = double(closing.nsecsElapsed()) / 1e6;
    s.release = double(released.nsecsElapsed()) / 1e6;
    appState().databasePrepared = false;
    appState().mainWindowLoaded = false;
    return s;
}

// Another program's write to what the remainders are counted from (a store's name written as it is):
// the figures the file keeps for the next start are stale, and the start counts them.
void writtenByAnotherProgram(const QString& working)
{
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(working).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        sqlite3_exec(h, "UPDATE STORAGES SET name = name", nullptr, nullptr, nullptr);
    sqlite3_close_v2(h);
}

// The file's pages dropped from the system's memory, as after a reboot: the next start reads the file
// from the disk.
void pagesDropped(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// The file as the first start after an update of the program finds it: stamped by the version before
// (so the opening upgrades it) and without what this version keeps in it for the next start, as an
// earlier version left it; the notice of the new version not yet shown.
void asBeforeAnUpdate(const QString& path)
{
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_exec(h, "UPDATE INF SET appRevision = appRevision - 1", nullptr, nullptr, nullptr);
        std::vector<std::string> triggers;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, "SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'korvel_kept_%'", -1, &st, nullptr)
            == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                triggers.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        for (const std::string& trigger : triggers)
            sqlite3_exec(h, ("DROP TRIGGER \"" + trigger + "\"").c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(h, "DROP TABLE IF EXISTS korvel_kept", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(h);
    SaveSetting(QStringLiteral("User"), NewVersionNotice::settingKey(), QStringLiteral("0.0.0.0"));
}

// The peak of the process's resident memory so far, in MB.
double peakResidentMb()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A start on `file` of each kind a user meets besides the daily ones: warm (WarmStart), after the file's
// pages were dropped (ColdStart) and the first start after an update (UpdatedStart), the median of
// `rounds` judged against 3 s. Each start is ended as the program ends; the file is worked on and closed
// once before, untimed, as a user keeps it.
void measureKinds(const QString& label, const QString& file, int rounds, double releaseGoal)
{
    SaveSetting(QStringLiteral("User"), QStringLiteral("DB"), file);
    startOnce(false, 0, true);
    // The end: from «Выход» to the database free for another copy, after a run that changed the file (its
    // remainders kept in it) and after one that changed nothing (nothing written).
    for (const bool change : {true, false}) {
        std::vector<double> release;
        for (int round = 0; round < rounds; ++round)
            release.push_back(startOnce(false, 0, change).release);
        const double m = median(release);
        std::printf("%-12s %-8s %10.1f %10s %10.0f %12s %12s %10s  database free %.1f ms after «Выход» (%s)  goal %s\n", "Release",
                    label.toUtf8().constData(), m, "-", releaseGoal, "-", "-", "-", m, change ? "a run that changed the file" : "a run that changed nothing",
                    bench::Verdict(m <= releaseGoal));
    }
    constexpr double goal = 3000;
    for (const char* kind : {"WarmStart", "ColdStart", "UpdatedStart"}) {
        const QString name = QString::fromLatin1(kind);
        std::vector<double> window, thread, close;
        for (int round = 0; round < rounds; ++round) {
            if (name == QLatin1String("UpdatedStart")) {
                asBeforeAnUpdate(file);
                // (the first start after an update ends having changed the file: its upgrade)
            }
            if (name != QLatin1String("WarmStart"))
                pagesDropped(file);
            const Start s = startOnce(false);
            window.push_back(s.window);
            thread.push_back(s.mainThread);
            close.push_back(s.close);
        }
        const double m = median(window);
        std::printf("%-12s %-8s %10.1f %10s %10.0f %12s %12s %10.1f  (close %.1f ms, peak resident %.0f MB)  goal %s\n", kind,
                    label.toUtf8().constData(), m, "-", goal, "-", "-", median(thread), median(close), peakResidentMb(),
                    bench::Verdict(m <= goal));
    }
}

// A large store's file (~850 MB) made from the ten-year file: its documents and batches repeated in
// further stores until the file holds that much. Made once and kept under the system's temporary folder
// (KORVEL_LARGE_START_FILE names another place) for later runs; a copy of it is started. "" when it
// cannot be made.
QString largeFile(const QString& tenYearFile)
{
    const QString kept = qEnvironmentVariableIsEmpty("KORVEL_LARGE_START_FILE") ? QDir::temp().filePath(QStringLiteral("korvel-large-start.db"))
                                                                                : qEnvironmentVariable("KORVEL_LARGE_START_FILE");
    constexpr qint64 target = 850LL * 1024 * 1024;
    if (QFileInfo(kept).size() < target) {
        QElapsedTimer made;
        made.start();
        QFile::remove(kept);
        if (!QFile::copy(tenYearFile, kept + QStringLiteral(".part")))
            return QString();
        sqlite3* h = nullptr;
        bool ok = sqlite3_open_v2(QFile::encodeName(kept + QStringLiteral(".part")).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
        const auto exec = [&](const std::string& sql) {
            char* error = nullptr;
            if (ok && sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
                std::fprintf(stderr, "large file: %s\n%s\n", error ? error : "?", sql.c_str());
                ok = false;
            }
            sqlite3_free(error);
        };
        const auto columnsOf = [&](const char* table) {
            std::vector<std::string> columns;
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(h, (std::string("PRAGMA table_info(\"") + table + "\")").c_str(), -1, &st, nullptr) == SQLITE_OK)
                while (sqlite3_step(st) == SQLITE_ROW)
                    columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            sqlite3_finalize(st);
            return columns;
        };
        const auto number = [&](const std::string& sql) {
            sqlite3_stmt* st = nullptr;
            long long n = 0;
            if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                n = sqlite3_column_int64(st, 0);
            sqlite3_finalize(st);
            return n;
        };
        // Every table of the store's books, with the columns that refer to a row of one of them.
        const char* tables[] = {"receipt", "storage", "expence_docum", "expense", "spisanie", "spisanie_point"};
        const std::map<std::string, std::string> keys = {{"id_receipt", "receipt"}, {"id_storage", "storage"},
                                                         {"id_expence_docum", "expence_docum"}, {"id_spisanie", "spisanie"}};
        std::map<std::string, long long> last;
        for (const char* table : tables)
            last[table] = number(std::string("SELECT max(id) FROM ") + table);
        const long long stores = number("SELECT max(IDSS) FROM STORAGES");
        exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF");
        for (int copy = 1; ok && copy < 200 && number("PRAGMA page_count") * number("PRAGMA page_size") < target; ++copy) {
            exec("BEGIN");
            exec("INSERT INTO STORAGES (IDSS, name) VALUES (" + std::to_string(stores + copy) + ", 'Склад " + std::to_string(copy + 1) + "')");
            for (const char* table : tables) {
                std::string names, values;
                for (const std::string& column : columnsOf(table)) {
                    names += (names.empty() ? "\"" : ", \"") + column + "\"";
                    std::string value = "\"" + column + "\"";
                    std::string lower = column;
                    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
                    if (lower == "id")
                        value += " + " + std::to_string(copy * (last[table] + 1));
                    else if (const auto key = keys.find(lower); key != keys.end())
                        value = "iif(" + value + " > 0, " + value + " + " + std::to_string(copy * (last[key->second] + 1)) + ", " + value + ")";
                    else if (lower == "idss")
                        value = "iif(" + value + " > 0, " + std::to_string(stores + copy) + ", " + value + ")";
                    values += (values.empty() ? "" : ", ") + value;
                }
                exec("INSERT INTO " + std::string(table) + " (" + names + ") SELECT " + values + " FROM " + table + " WHERE id <= " +
                     std::to_string(last[table]));
            }
            exec("COMMIT");
        }
        exec("PRAGMA journal_mode=WAL");
        sqlite3_close_v2(h);
        if (!ok || !QFile::rename(kept + QStringLiteral(".part"), kept)) {
            QFile::remove(kept + QStringLiteral(".part"));
            return QString();
        }
        std::printf("%-12s %-8s large file of %.0f MB made in %.1f s (%s)\n", "History", "large", QFileInfo(kept).size() / 1048576.0,
                    made.elapsed() / 1000.0, kept.toUtf8().constData());
    }
    const QString working = Folders::dataFile(QStringLiteral("revoded-large.db"));
    QFile::remove(working);
    if (!QFile::copy(kept, working))
        return QString();
    return working;
}

// Makes each history, starts the program on it as a user does and prints the times with their goals.
bench::Outcome measureStarts(int argc, char** argv, const QString& home)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    // (each figure shown as it is timed: the whole run takes a while)
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QString made = home + QStringLiteral("/made.db");
    std::printf("Load average at the start: %.1f\n", loadAverage());
    std::printf("%-12s %-8s %10s %10s %10s %12s %12s %10s  %s\n", "Start", "days", "window ms", "CPU ms", "goal ms", "archive ms",
                "longest ms", "thread ms", "");
    // The median CPU time of the main window's thread, by kind of start and size.
    std::map<QString, std::map<int, double>> mainThread;
    // KORVEL_START_KINDS_ONLY=1: only the warm, cold and updated starts and the end, on the ten-year
    // file and the large one (the history of ten years is made for them, its daily starts not timed).
    const bool kindsOnly = !qEnvironmentVariableIsEmpty("KORVEL_START_KINDS_ONLY");
    for (const int size : Sizes) {
        if (kindsOnly && size != Sizes[std::size(Sizes) - 1])
            continue;
        QFile::remove(made);
        QElapsedTimer built;
        built.start();
        if (!build(made, size)) {
            std::fprintf(stderr, "could not make the history of %d days\n", size);
            return bench::Outcome::Failed;
        }
        const int inventories = size > 0 ? addMonthlyInventories(made, size) : 0;
        // (each size its own working file, kept for the starts in turn at the end)
        const QString working = Folders::dataFile(QStringLiteral("revoded-%1.db").arg(size));
        QFile::remove(working);
        QFile::copy(made, working);
        SaveSetting(QStringLiteral("User"), QStringLiteral("DB"), working);
        std::printf("%-12s %-8d history with %d monthly inventories made in %.1f s (%.1f MB)\n", "History", size, inventories,
                    built.elapsed() / 1000.0, QFileInfo(working).size() / 1048576.0);
        // The file as a user keeps it: opened, worked on and closed by the program before (untimed).
        startOnce(false, 0, true);
        if (kindsOnly)
            continue;
        for (const bool first : {true, false}) {
            std::vector<double> window, cpu, archive, hold, thread, close;
            bool archived = true;
            for (int round = 0; round < rounds; ++round) {
                if (!first && DatabaseCopies::archives(working).isEmpty())
                    startOnce(true);
                const Start s = startOnce(first);
                window.push_back(s.window);
                cpu.push_back(s.cpu);
                archive.push_back(s.archive);
                hold.push_back(s.longestHold);
                thread.push_back(s.mainThread);
                close.push_back(s.close);
                archived = archived && s.archived;
            }
            mainThread[first ? QStringLiteral("FirstStart") : QStringLiteral("SecondStart")][size] = median(thread);
            const double goal = size == Sizes[std::size(Sizes) - 1] ? (first ? 1500 : 1000) : 0;
            const double m = median(window);
            std::printf("%-12s %-8d %10.1f %10.1f ", first ? "FirstStart" : "SecondStart", size, m, median(cpu));
            if (goal > 0)
                std::printf("%10.0f ", goal);
            else
                std::printf("%10s ", "-");
            if (first)
                std::printf("%12.1f %12.1f %10.1f  %s", median(archive), median(hold), median(thread),
                            archived ? "archive made" : "NO ARCHIVE MADE");
            else
                std::printf("%12s %12.1f %10.1f ", "-", median(hold), median(thread));
            if (goal > 0)
                std::printf("  goal %s", bench::Verdict(m <= goal));
            std::printf("  (close %.1f ms)\n", median(close));
        }
        // A start without the remainders of the last close (after a kill, or a file another program
        // changed): they are counted on the start's check thread, in the wall time of the start.
        {
            std::vector<double> window, thread;
            for (int round = 0; round < rounds; ++round) {
                writtenByAnotherProgram(working);
                const Start s = startOnce(false);
                window.push_back(s.window);
                thread.push_back(s.mainThread);
            }
            mainThread[QStringLiteral("Uncounted")][size] = median(thread);
            std::printf("%-12s %-8d %10.1f %10s %10s %12s %12s %10.1f  no remainders kept: counted at the start\n", "Uncounted", size,
                        median(window), "-", "-", "-", "-", median(thread));
        }
        for (const int splash : {1, 2}) {
            std::vector<double> after, window, thread;
            for (int round = 0; round < rounds; ++round) {
                const Start s = startOnce(false, splash);
                after.push_back(s.afterSplash);
                window.push_back(s.window);
                thread.push_back(s.mainThread);
            }
            mainThread[splash == 1 ? QStringLiteral("SplashStart") : QStringLiteral("SplashKey")][size] = median(thread);
            const double goal = size == Sizes[std::size(Sizes) - 1] ? 300 : 0;
            const double m = median(after);
            std::printf("%-12s %-8d %10.1f %10s ", splash == 1 ? "SplashStart" : "SplashKey", size, median(window), "-");
            if (goal > 0)
                std::printf("%10.0f ", goal);
            else
                std::printf("%10s ", "-");
            std::printf("%12s %12s %10.1f  window %.1f ms after the splash closed", "-", "-", median(thread), m);
            if (goal > 0)
                std::printf("  goal %s", bench::Verdict(m <= goal));
            std::printf("\n");
        }
    }
    // The starts a user meets besides: after a reboot (the file's pages dropped) and the first after an
    // update of the program, on the ten-year file and on a large one (~850 MB). Goal: the main window
    // within 3 s each, the window's thread never reading the whole file (its CPU time printed).
    const int tenYears = Sizes[std::size(Sizes) - 1];
    const QString tenYearFile = Folders::dataFile(QStringLiteral("revoded-%1.db").arg(tenYears));
    measureKinds(QStringLiteral("%1").arg(tenYears), tenYearFile, rounds, 300);
    if (const QString large = largeFile(tenYearFile); !large.isEmpty())
        measureKinds(QStringLiteral("%1 MB").arg(QFileInfo(large).size() / 1048576), large, rounds, 1000);
    if (kindsOnly)
        return bench::JudgedOutcome();
    // A flat start: the main window's thread at ten years within 1.3 times the 2.5-year file. The two
    // files are started in turn, round by round (the side that goes first alternating), so that whatever
    // else the machine does weighs on both alike. The ratio of each side's fastest start is judged (what
    // the history adds, the least the machine's other work weighs in), the median of the rounds' ratios
    // printed beside it.
    const int quarter = Sizes[1], whole = Sizes[std::size(Sizes) - 1];
    const int turns = std::max(7, rounds);
    std::printf("In turn, %d rounds; load average %.1f\n", turns, loadAverage());
    for (const char* kind : {"FirstStart", "SecondStart", "Uncounted", "SplashStart", "SplashKey"}) {
        const QString name = QString::fromLatin1(kind);
        std::map<int, std::vector<double>> times;
        for (int round = 0; round < turns; ++round) {
            for (int side = 0; side < 2; ++side) {
                const int size = (side == 0) == (round % 2 == 0) ? quarter : whole;
                const QString working = Folders::dataFile(QStringLiteral("revoded-%1.db").arg(size));
                SaveSetting(QStringLiteral("User"), QStringLiteral("DB"), working);
                if (name == QLatin1String("Uncounted"))
                    writtenByAnotherProgram(working);
                const int splash = name == QLatin1String("SplashStart") ? 1 : name == QLatin1String("SplashKey") ? 2 : 0;
                times[size].push_back(startOnce(name == QLatin1String("FirstStart"), splash).mainThread);
            }
        }
        const double fastestQuarter = *std::min_element(times[quarter].begin(), times[quarter].end());
        const double fastestWhole = *std::min_element(times[whole].begin(), times[whole].end());
        const double ratio = fastestQuarter > 0 ? fastestWhole / fastestQuarter : 0;
        std::printf("%-12s main window's thread %.1f ms at %d days, %.1f ms at %d days (fastest; medians %.1f, %.1f): x%.2f "
                    "(goal x1.30; median of the rounds' ratios x%.2f)  goal %s\n",
                    kind, fastestQuarter, quarter, fastestWhole, whole, median(times[quarter]), median(times[whole]), ratio,
                    bench::MedianRatio(times[whole], times[quarter]), bench::Verdict(ratio > 0 && ratio <= 1.3));
    }
    std::printf("Load average at the end: %.1f\n", loadAverage());
    return bench::JudgedOutcome();
}

}  // namespace

int main(int argc, char** argv)
{
    QString home;
    return bench::RunBenchmarkProgram(argc, argv,
                                      {[&](const QString& folder) {
                                           home = folder;
                                           // (the offscreen platform's remarks on every window would bury the figures)
                                           qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
                                               if (type != QtDebugMsg && type != QtInfoMsg &&
                                                   !message.contains(QLatin1String("propagateSizeHints")))
                                                   std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
                                           });
                                           WireProgram();
                                           return true;
                                       },
                                       [&] { return measureStarts(argc, argv, home); },
                                       {}});
}
