// The record dialog against raw work on the same lists, in one run:
//  - Replacement: loading a new replacement (two lists of 10,000 products each) in the record dialog
//    (raw: the list query stepped through the SQLite C API, the same texts and ids added to two plain
//    combo boxes).
// After the runs the ratio dialog/raw is printed (target: within 2). Build with CMAKE_BUILD_TYPE=Release.

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "platform/db/Database.h"
#include "records/frmSD1.h"

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>

namespace {

QString g_path;

void makeDatabase(const QString& path)
{
    OpenAndVerifyDatabase(path, true);
    OpenAndVerifyDatabase(path, false);
    auto database = db::Database::open(path, true);
    database->beginTrans();
    for (int i = 0; i < 10000; ++i)
        database->execute(QStringLiteral("INSERT INTO products (pname, id_ed_izmer) VALUES (\"Продукт %1\", 1)").arg(i, 5, 10, QLatin1Char('0')));
    database->commitTrans();
}

void Replacement_Dialog(benchmark::State& state)
{
    appState().currentDatabase = db::Database::open(g_path, true);
    appState().windowCode = KindReplacements;
    appState().currentRecordId = 0;
    for (auto _ : state) {
        frmSD1 dialog;
        dialog.load();
        benchmark::DoNotOptimize(dialog.comboCount(1));
    }
    appState().currentDatabase.reset();
}

void Replacement_Raw(benchmark::State& state)
{
    sqlite3* h = nullptr;
    sqlite3_open_v2(g_path.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        QComboBox first;
        QComboBox second;
        for (QComboBox* box : {&first, &second}) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(h, "select id, pname from products order by pname", -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
                box->addItem(QString::fromUtf8(text), sqlite3_column_int(st, 0));
            }
            sqlite3_finalize(st);
        }
        benchmark::DoNotOptimize(second.count());
    }
    sqlite3_close(h);
}

double minimum(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

#define KORVEL_RECORDS_BENCH(name) \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)->ComputeStatistics("min", minimum)
KORVEL_RECORDS_BENCH(Replacement_Dialog);
KORVEL_RECORDS_BENCH(Replacement_Raw);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "min")
                times[r.run_name.function_name] = r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("KORVEL_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    g_path = home.filePath(QStringLiteral("bench.db"));
    makeDatabase(g_path);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* w : {"Replacement"}) {
        auto dialog = reporter.times.find(std::string(w) + "_Dialog");
        auto raw = reporter.times.find(std::string(w) + "_Raw");
        if (dialog != reporter.times.end() && raw != reporter.times.end() && raw->second > 0)
            std::printf("%-12s dialog/raw = %.2f (fastest CPU time of 5)\n", w, dialog->second / raw->second);
    }
    benchmark::Shutdown();
    return 0;
}
