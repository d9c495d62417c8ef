// Deleting 2,000 selected products through their guarded rule (code 12: batches, order lines, recipes,
// norms, replacements and vitamin contents counted, then the product and its detail rows deleted, each
// row in a savepoint of one transaction) against the raw work: the same counts and deletes through the
// SQLite C API with prepared statements in one transaction. The ratio rule/raw is printed after the
// runs (target: within 2). Build with CMAKE_BUILD_TYPE=Release for meaningful figures.

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "lists/editing/RowDeletion.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int Rows = 2000;
double g_rule = 0, g_raw = 0;

QList<DeletionRow> fillProducts()
{
    auto& db = *appState().currentDatabase;
    db.beginTrans();
    db.execute(QStringLiteral("DELETE FROM products"));
    auto products = db.openRecordset(QStringLiteral("products"));
    QList<DeletionRow> rows;
    for (int i = 1; i <= Rows; ++i) {
        products->addNew();
        products->setValue(QStringLiteral("pname"), QStringLiteral("Продукт %1").arg(i));
        DeletionRow row;
        row.id = products->value(QStringLiteral("id")).toLongLong();
        row.position = i;
        row.texts = QStringList{QString(), QStringLiteral("Продукт %1").arg(i)};
        products->update();
        rows << row;
    }
    db.commitTrans();
    return rows;
}

void Rule(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QList<DeletionRow> rows = fillProducts();
        state.ResumeTiming();
        DeletionRun run;
        run.code = KindProducts;
        run.remaining = Rows;
        RunDeletionWalk(*appState().currentDatabase, run, rows);
        if (run.deleted != Rows)
            state.SkipWithError("not every product was deleted");
    }
}

void Raw(benchmark::State& state)
{
    const QString path = appState().databasePath;
    for (auto _ : state) {
        state.PauseTiming();
        const QList<DeletionRow> rows = fillProducts();
        appState().currentDatabase.reset();
        sqlite3* raw = nullptr;
        sqlite3_open(path.toUtf8().constData(), &raw);
        const char* counts[] = {"SELECT Count(*) FROM storage WHERE id_product=?", "SELECT Count(*) FROM order_point WHERE id_product=?",
                                "SELECT Count(*) FROM recipes WHERE id_product=?", "SELECT Count(*) FROM norms WHERE id_product=?",
                                "SELECT Count(*) FROM replace WHERE id_product=?", "SELECT Count(*) FROM replace WHERE id_product_replace=?",
                                "SELECT Count(*) FROM vitamin_quantity WHERE id_product=?"};
        const char* deletes[] = {"DELETE FROM products WHERE id=?",
                                 "DELETE FROM NORMS_POINT WHERE id_norms IN (SELECT n.id FROM norms AS n WHERE n.id_product=?)",
                                 "DELETE FROM norms WHERE id_product=?", "DELETE FROM replace WHERE id_product=?",
                                 "DELETE FROM replace WHERE id_product_replace=?", "DELETE FROM vitamin_quantity WHERE id_product=?",
                                 "DELETE FROM SEZON WHERE id_product=?"};
        state.ResumeTiming();
        std::vector<sqlite3_stmt*> statements;
        for (const char* sql : counts) {
            statements.push_back(nullptr);
            sqlite3_prepare_v2(raw, sql, -1, &statements.back(), nullptr);
        }
        for (const char* sql : deletes) {
            statements.push_back(nullptr);
            sqlite3_prepare_v2(raw, sql, -1, &statements.back(), nullptr);
        }
        sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
        long long found = 0;
        for (const DeletionRow& row : rows) {
            for (size_t i = 0; i < statements.size(); ++i) {
                sqlite3_stmt* st = statements[i];
                sqlite3_bind_int64(st, 1, row.id);
                while (sqlite3_step(st) == SQLITE_ROW)
                    found += sqlite3_column_int64(st, 0);
                sqlite3_reset(st);
            }
        }
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        for (sqlite3_stmt* st : statements)
            sqlite3_finalize(st);
        benchmark::DoNotOptimize(found);
        state.PauseTiming();
        sqlite3_close(raw);
        appState().currentDatabase = db::Database::open(path, true);
        state.ResumeTiming();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("bench.db"));
    if (!OpenAndVerifyDatabase(path, true) || !OpenAndVerifyDatabase(path, false))
        return 1;
    appState().databasePath = path;
    appState().currentDatabase = db::Database::open(path, true);
    benchmark::Initialize(&argc, argv);
    struct Reporter : benchmark::ConsoleReporter {
        void ReportRuns(const std::vector<Run>& runs) override
        {
            for (const Run& run : runs) {
                if (run.run_name.function_name == "Rule")
                    g_rule = run.GetAdjustedRealTime();
                else if (run.run_name.function_name == "Raw")
                    g_raw = run.GetAdjustedRealTime();
            }
            ConsoleReporter::ReportRuns(runs);
        }
    } reporter;
    benchmark::RegisterBenchmark("Rule", Rule)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Raw", Raw)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (g_raw > 0)
        std::printf("ratio rule/raw: %.2f (target within 2)\n", g_rule / g_raw);
    appState().currentDatabase.reset();
    return 0;
}
