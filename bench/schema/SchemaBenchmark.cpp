// The open call of OpenAndVerifyDatabase on an up-to-date full database against reading the same
// schema with the raw SQLite C API (PRAGMA table_info and index_list of every table), in one run.
// The two take turns, call against call (support/TurnTiming.h), judged in wall-clock time (target: within
// 3), with the CPU time of the same runs judged beside it: the first counts the file system's work too
// and varies with what else the disk is doing. Beside the steady figure, the first call after the
// translations the process's connections share are forgotten, as the program's first opening after it
// starts. Before timing both are checked to see the same tables. Build with CMAKE_BUILD_TYPE=Release
// for meaningful figures.

#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/ProcessConnections.h"
#include "support/RatioBenchmark.h"
#include "support/RawSql.h"
#include "support/TurnTiming.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace {

QString g_path;

std::vector<std::string> rawTables(sqlite3* h)
{
    std::vector<std::string> tables;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return tables;
}

// The raw reading of the schema: the file opened, every table's columns and indexes read, the file closed.
void openRaw()
{
    sqlite3* h = bench::RawOpen(g_path);
    const std::vector<std::string> tables = rawTables(h);
    long long cells = 0;
    sqlite3_stmt* st = nullptr;
    for (const std::string& t : tables) {
        for (const char* pragma : {"table_info", "index_list"}) {
            const std::string sql = std::string("PRAGMA ") + pragma + "(\"" + t + "\")";
            sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW) {
                benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
                ++cells;
            }
            sqlite3_finalize(st);
        }
    }
    benchmark::DoNotOptimize(cells);
    sqlite3_close(h);
}

bool g_opened = true;

void openLayer()
{
    g_opened = OpenAndVerifyDatabase(g_path, false) && g_opened;
}

// The open call leaves the file with the tables the raw reading sees: the layer's own tables and the
// engine's sequence table.
bool sameTables()
{
    if (!OpenAndVerifyDatabase(g_path, false))
        return false;
    const int layer = int(db::Database::open(g_path)->tableNames().size());
    sqlite3* h = bench::RawOpen(g_path, SQLITE_OPEN_READONLY);
    int raw = 0;
    for (const std::string& t : rawTables(h))
        raw += t.rfind("sqlite_", 0) != 0;
    sqlite3_close(h);
    return bench::Agree("Open", layer == raw && layer > 0, std::to_string(raw) + " tables");
}

// The data made in the run's folder and both sides checked to agree.
bool prepare(const QString& path)
{
    g_path = path;
    // an up-to-date full database: the create call, then the open call that adds the later tables
    return OpenAndVerifyDatabase(g_path, true) && OpenAndVerifyDatabase(g_path, false) && sameTables();
}

// The CPU time of each side's runs and first uses, taken over the same sections as the wall-clock time
// the turns judge.
struct CpuTimes {
    std::vector<double> runs, firsts;
};

// Times `work` `times` times on `watch` and notes the CPU time of the same section.
void timed(bench::Stopwatch& watch, std::vector<double>& cpu, void (*work)(), int times)
{
    bench::Stopwatch cpuWatch(bench::Clock::Cpu);
    cpuWatch.start();
    watch.start();
    for (int i = 0; i < times; ++i)
        work();
    watch.stop();
    cpuWatch.stop();
    cpu.push_back(cpuWatch.milliseconds());
}

// An open call is a few milliseconds: a run makes several, for the clock.
constexpr int PerRun = 10;
constexpr int Runs = 15;
// A first use is one call of a few milliseconds, which a busy spell of the machine may double in
// wall-clock time: twenty-one of each side give its median enough to stand on.
constexpr int Openings = 21;
constexpr double Goal = 3;
constexpr double FirstGoal = 3;

bench::TurnSide side(const char* name, void (*work)(), CpuTimes& cpu)
{
    return {name, [work, &cpu](bench::Stopwatch& w) { timed(w, cpu.runs, work, PerRun); },
            [work, &cpu](bench::Stopwatch& w) {
                db::forgetSharedTranslations();
                timed(w, cpu.firsts, work, 1);
            }};
}

bench::TurnTimes cpuTimes(const bench::TurnTimes& wall, CpuTimes cpu)
{
    // The untimed run before the runs left its time first.
    if (cpu.runs.size() > wall.runs.size())
        cpu.runs.erase(cpu.runs.begin(), cpu.runs.begin() + std::ptrdiff_t(cpu.runs.size() - wall.runs.size()));
    return {wall.name, cpu.runs, cpu.firsts, bench::Clock::Cpu};
}

bool openInTurn()
{
    CpuTimes layerCpu, rawCpu;
    const auto [layer, raw] = bench::TimeInTurn(side("Open_Layer", openLayer, layerCpu), side("Open_Raw", openRaw, rawCpu), Runs, Openings,
                                                bench::Clock::Wall);
    const std::string unit = std::to_string(PerRun) + " opens";
    const bool wall = bench::PrintGrowth("Open", layer, raw, Goal, unit.c_str(), FirstGoal);
    const bool cpu = bench::PrintGrowth("Open (CPU)", cpuTimes(layer, layerCpu), cpuTimes(raw, rawCpu), Goal, unit.c_str(), FirstGoal);
    if (!g_opened)
        std::printf("%-16s an open call FAILED\n", "Open");
    return wall && cpu && g_opened;
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunBenchmarkProgram(argc, argv,
                                      {[](const QString& home) { return prepare(home + QStringLiteral("/revoded.db")); },
                                       [] { return openInTurn() ? bench::Outcome::GoalsMet : bench::Outcome::GoalMissed; },
                                       {}});
}
