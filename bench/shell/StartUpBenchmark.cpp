// The program's start on a store with a new database, 2.5 years and 10 years of history
// (support/StoreHistory.h), timed from the start routine to the main window shown:
//
//  - FirstStart: the first start of the day, no daily archive of today made yet (goal: the main window
//    within 1.5 s at ten years). The daily archive is made after the window shows: printed with it are
//    the time from the window to the archive written and the longest the program's event loop was held
//    meanwhile (the user's work waits no longer than that);
//  - SecondStart: a start with today's archive made (goal: 1 s at ten years).
//  - Uncounted: a start with nothing kept from the last close (after a kill, or of a file another program
//    changed): the file is checked and its remainders counted on the start's check thread, in the wall
//    time of the start (printed, no wall goal).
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
// a thread of their own, or taken from the program's last close of the file while it is as closed).
//
// Each start is the routine main() runs (without the splash, but for the splash starts) in this process, on the file as a user
// keeps it in the data folder (opened and closed by the program once before the starts timed), followed,
// untimed, by closing the window and the database as the program ends (which checks the file and keeps
// its remainders for the next start). Three starts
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

#include <algorithm>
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
Start startOnce(bool firstOfTheDay, int splash = 0)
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
    UnloadRecordDialog();
    main->close();
    QApplication::processEvents();
    delete main.data();
    // (closed as the program closes it, which checks the file and keeps its remainders for the next start)
    QElapsedTimer closing;
    closing.start();
    WorkingDatabase::close();
    s.close = double(closing.nsecsElapsed()) / 1e6;
    appState().databasePrepared = false;
    appState().mainWindowLoaded = false;
    return s;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Makes each history, starts the program on it as a user does and prints the times with their goals.
bench::Outcome measureStarts(int argc, char** argv, const QString& home)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const QString made = home + QStringLiteral("/made.db");
    std::printf("Load average at the start: %.1f\n", loadAverage());
    std::printf("%-12s %-8s %10s %10s %10s %12s %12s %10s  %s\n", "Start", "days", "window ms", "CPU ms", "goal ms", "archive ms",
                "longest ms", "thread ms", "");
    // The median CPU time of the main window's thread, by kind of start and size.
    std::map<QString, std::map<int, double>> mainThread;
    for (const int size : Sizes) {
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
        // The file as a user keeps it: opened and closed by the program before (untimed).
        startOnce(false);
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
                QFile::remove(BatchBalance::remaindersKeptAtClosePath(working));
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
                    QFile::remove(BatchBalance::remaindersKeptAtClosePath(working));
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
