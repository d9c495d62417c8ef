// The open call of OpenAndVerifyDatabase on an up-to-date full database against reading the same
// schema with the raw SQLite C API (PRAGMA table_info and index_list of every table), in one run.
// After the runs the ratio open call/raw is printed (target: within 3), in wall-clock time and in CPU
// time: the first counts the file system's work too and varies with what else the disk is doing.
// Build with CMAKE_BUILD_TYPE=Release for meaningful figures.

#include "data/maintenance/OpenAndVerifyDatabase.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>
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

void Open_Raw(benchmark::State& state)
{
    const QByteArray path = g_path.toUtf8();
    for (auto _ : state) {
        sqlite3* h = nullptr;
        sqlite3_open_v2(path.constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
        std::vector<std::string> tables;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        long long cells = 0;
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

double minimum(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

// Five repetitions each, in wall-clock time (opening a file is mostly waiting for it); the ratio uses
// the fastest, which is least disturbed by other work on the machine.
BENCHMARK(Open_Layer)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)->UseRealTime()->ComputeStatistics("min", minimum);
BENCHMARK(Open_Raw)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)->UseRealTime()->ComputeStatistics("min", minimum);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "min") {
                wall[r.run_name.function_name] = r.GetAdjustedRealTime();
                cpu[r.run_name.function_name] = r.GetAdjustedCPUTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> wall, cpu;
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("KORVEL_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    g_path = home.filePath(QStringLiteral("revoded.db"));
    // an up-to-date full database: the create call, then the open call that adds the later tables
    if (!OpenAndVerifyDatabase(g_path, true) || !OpenAndVerifyDatabase(g_path, false)) {
        std::fprintf(stderr, "could not make the database\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (auto* times : {&reporter.wall, &reporter.cpu}) {
        const double layer = (*times)["Open_Layer"], raw = (*times)["Open_Raw"];
        if (layer > 0 && raw > 0)
            std::printf("Open     open call/raw = %.2f in %s time (%.2f ms against %.2f ms, fastest of 5)\n", layer / raw,
                        times == &reporter.wall ? "wall-clock" : "CPU", layer, raw);
    }
    benchmark::Shutdown();
    return 0;
}
