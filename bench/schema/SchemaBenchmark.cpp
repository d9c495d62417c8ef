// The open call of OpenAndVerifyDatabase on an up-to-date full database against reading the same
// schema with the raw SQLite C API (PRAGMA table_info and index_list of every table), in one run.
// After the runs the ratio open call/raw is printed (target: within 3), in wall-clock time and in CPU
// time: the first counts the file system's work too and varies with what else the disk is doing.
// Before timing both are checked to see the same tables. Build with CMAKE_BUILD_TYPE=Release for
// meaningful figures.

#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "platform/db/Database.h"
#include "support/RatioBenchmark.h"
#include "support/RawSql.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

QString g_path;

void Open_Layer(benchmark::State& state)
{
    for (auto _ : state) {
        if (!OpenAndVerifyDatabase(g_path, false))
            state.SkipWithError("the open call failed");
    }
}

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

void Open_Raw(benchmark::State& state)
{
    for (auto _ : state) {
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
}

// Five repetitions each, in wall-clock time (opening a file is mostly waiting for it) and CPU time.
BENCHMARK(Open_Layer)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)->UseRealTime()->ComputeStatistics("min", bench::Minimum);
BENCHMARK(Open_Raw)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)->UseRealTime()->ComputeStatistics("min", bench::Minimum);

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

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunRatioBenchmarks(argc, argv, prepare,
                                     {bench::Pair("Open", 3, true), {"Open (CPU)", "Open_Layer", "Open_Raw", 3, false}});
}
