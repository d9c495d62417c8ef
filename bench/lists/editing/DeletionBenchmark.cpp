// Deleting 2,000 selected products through their guarded rule (code 12: batches, order lines, recipes,
// norms, replacements and vitamin contents counted, then the product and its detail rows deleted, each
// row in a savepoint of one transaction) against the raw work: the same counts and deletes through the
// SQLite C API with prepared statements in one transaction. Every run starts from the same 2,000
// products; before timing both sides are checked to leave the same rows. The ratio rule/raw is printed
// after the runs (target: within 2). Build with CMAKE_BUILD_TYPE=Release for meaningful figures.

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "logic/lists/editing/RowDeletion.h"
#include "platform/db/Database.h"
#include "support/RatioBenchmark.h"
#include "support/RawSql.h"

#include <QDir>
#include <QFileInfo>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int Rows = 2000;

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

int deleteLayer(const QList<DeletionRow>& rows)
{
    DeletionRun run;
    run.code = KindProducts;
    run.remaining = Rows;
    RunDeletionWalk(*appState().currentDatabase, run, rows);
    return run.deleted;
}

const char* const kCounts[] = {"SELECT Count(*) FROM storage WHERE id_product=?", "SELECT Count(*) FROM order_point WHERE id_product=?",
                               "SELECT Count(*) FROM recipes WHERE id_product=?", "SELECT Count(*) FROM norms WHERE id_product=?",
                               "SELECT Count(*) FROM replace WHERE id_product=?", "SELECT Count(*) FROM replace WHERE id_product_replace=?",
                               "SELECT Count(*) FROM vitamin_quantity WHERE id_product=?"};
const char* const kDeletes[] = {"DELETE FROM products WHERE id=?",
                                "DELETE FROM NORMS_POINT WHERE id_norms IN (SELECT n.id FROM norms AS n WHERE n.id_product=?)",
                                "DELETE FROM norms WHERE id_product=?", "DELETE FROM replace WHERE id_product=?",
                                "DELETE FROM replace WHERE id_product_replace=?", "DELETE FROM vitamin_quantity WHERE id_product=?",
                                "DELETE FROM SEZON WHERE id_product=?"};

long long deleteRaw(sqlite3* raw, const QList<DeletionRow>& rows)
{
    std::vector<sqlite3_stmt*> statements;
    for (const char* sql : kCounts) {
        statements.push_back(nullptr);
        sqlite3_prepare_v2(raw, sql, -1, &statements.back(), nullptr);
    }
    for (const char* sql : kDeletes) {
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
    return found;
}

void Deletion_Layer(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QList<DeletionRow> rows = fillProducts();
        state.ResumeTiming();
        if (deleteLayer(rows) != Rows)
            state.SkipWithError("not every product was deleted");
    }
}

void Deletion_Raw(benchmark::State& state)
{
    const QString path = appState().databasePath;
    for (auto _ : state) {
        state.PauseTiming();
        const QList<DeletionRow> rows = fillProducts();
        appState().currentDatabase.reset();
        sqlite3* raw = nullptr;
        sqlite3_open(path.toUtf8().constData(), &raw);
        bench::RawAsTheLayer(raw);
        state.ResumeTiming();
        benchmark::DoNotOptimize(deleteRaw(raw, rows));
        state.PauseTiming();
        sqlite3_close(raw);
        appState().currentDatabase = db::Database::open(path, true);
        state.ResumeTiming();
    }
}

KORVEL_RATIO_BENCHMARK_PAIR(Deletion);

// What a deletion leaves: the rows of products and of the tables that hang on them.
QString leftRows()
{
    QString left;
    for (const char* table : {"products", "norms", "NORMS_POINT", "replace", "vitamin_quantity", "SEZON"})
        left += QString::number(appState().currentDatabase->openRecordset(QStringLiteral("select count(*) from ") + QLatin1String(table))
                                    ->value(0)
                                    .toLongLong())
                + QLatin1Char(' ');
    return left;
}

bool prepare(const QString& path)
{
    if (!OpenAndVerifyDatabase(path, true) || !OpenAndVerifyDatabase(path, false))
        return false;
    appState().databasePath = path;
    appState().currentDatabase = db::Database::open(path, true);
    const int deleted = deleteLayer(fillProducts());
    const QString layer = leftRows();
    const QList<DeletionRow> rows = fillProducts();
    appState().currentDatabase.reset();
    sqlite3* raw = nullptr;
    sqlite3_open(path.toUtf8().constData(), &raw);
    bench::RawAsTheLayer(raw);
    deleteRaw(raw, rows);
    sqlite3_close(raw);
    appState().currentDatabase = db::Database::open(path, true);
    const QString rawLeft = leftRows();
    return bench::Agree("Deletion", deleted == Rows && layer == rawLeft, ("rows left " + layer).toStdString());
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunRatioBenchmarks(argc, argv, prepare, {bench::Pair("Deletion", 2)}, [] { appState().currentDatabase.reset(); });
}
