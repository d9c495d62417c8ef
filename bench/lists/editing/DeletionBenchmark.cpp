// Deleting 2,000 selected products through their guarded rule (code 12: batches, order lines, recipes,
// norms, replacements and vitamin contents counted, then the product and its dependent rows deleted,
// in one transaction, a run of rows in a savepoint) against the raw work: the same counts and deletes through
// the SQLite C API with prepared statements in one transaction. Every product but each tenth, which has
// a batch and is refused, carries dependent rows: a food norm with two norm lines, a replacement each
// way, two vitamin contents and a seasonal loss. Every run starts from the same rows, written anew on
// each side's own file; before timing both sides are checked to write the same rows and to delete the
// same products with the same dependants (the keys left in every table involved). The two sides then
// take turns, deletion against deletion, in CPU time (support/TurnTiming.h), the ratio the median of the
// rounds'; beside it the first deletion after a fresh opening of the file (the statement translations
// the layer's connections share forgotten). Goals: within 2, the first use within 1.7. Build with CMAKE_BUILD_TYPE=Release
// for meaningful figures.

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "logic/lists/editing/RowDeletion.h"
#include "platform/db/Database.h"
#include "platform/db/ProcessConnections.h"
#include "support/RatioBenchmark.h"
#include "support/RawSql.h"
#include "support/TurnTiming.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>

namespace {

constexpr int Rows = 2000;

// Each tenth product has a batch, and is refused; the others are deleted with their dependants.
constexpr int Refused = Rows / 10;

QList<DeletionRow> fillProducts()
{
    auto& db = *appState().currentDatabase;
    db.beginTrans();
    for (const char* table : {"products", "storage", "norms", "NORMS_POINT", "replace", "vitamin_quantity", "SEZON"})
        db.execute(QStringLiteral("DELETE FROM ") + QLatin1String(table));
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
    products.reset();
    // The dependants, written a table at a time from the products.
    const QString first = QString::number(rows.front().id), tenth = QStringLiteral("(id - %1 + 1) mod 10 = 0").arg(first);
    db.execute(QStringLiteral("INSERT INTO storage (id_product, quantity, status) SELECT id, 1, -1 FROM products WHERE ") + tenth);
    db.execute(QStringLiteral("INSERT INTO norms (id_type_eating, norm, id_product) SELECT 1, 50, id FROM products WHERE not ") + tenth);
    for (int eating = 1; eating <= 2; ++eating) {
        db.execute(QStringLiteral("INSERT INTO NORMS_POINT (id_norms, id_eating, kol) SELECT id, %1, 25 FROM norms").arg(eating));
        db.execute(QStringLiteral("INSERT INTO vitamin_quantity (id_product, id_vitamin, quantity) SELECT id, %1, 0.5 FROM products WHERE not ")
                       .arg(eating)
                   + tenth);
    }
    // A replacement each way: of the product by the next one, and of the one before by the product.
    db.execute(QStringLiteral("INSERT INTO replace (id_product, id_product_replace, pr_weight, repl_weight) SELECT id, id + 1, 100, 90 "
                              "FROM products WHERE not ") + tenth + QStringLiteral(" and not (id - %1 + 2) mod 10 = 0").arg(first));
    db.execute(QStringLiteral("INSERT INTO SEZON (id_PRODUCT, DAY_N, MES_N, DAY_O, MES_O, PROZ) SELECT id, 1, 9, 31, 12, 10 FROM products "
                              "WHERE not ") + tenth);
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
    long long deleted = 0;
    const size_t counts = std::size(kCounts);
    for (const DeletionRow& row : rows) {
        // A product with batches, order lines or recipes stays; any other goes with its dependants.
        bool used = false;
        for (size_t i = 0; i < counts; ++i) {
            sqlite3_stmt* st = statements[i];
            sqlite3_bind_int64(st, 1, row.id);
            if (sqlite3_step(st) == SQLITE_ROW && i < 3 && sqlite3_column_int64(st, 0) > 0)
                used = true;
            sqlite3_reset(st);
        }
        if (used)
            continue;
        for (size_t i = counts; i < statements.size(); ++i) {
            sqlite3_stmt* st = statements[i];
            sqlite3_bind_int64(st, 1, row.id);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        ++deleted;
    }
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    for (sqlite3_stmt* st : statements)
        sqlite3_finalize(st);
    return deleted;
}

// The same products and dependants as fillProducts, written through the raw connection to the raw
// side's own file; the keys of the products made, in order.
QList<DeletionRow> fillProductsRaw(sqlite3* raw)
{
    bench::RawExec(raw, "BEGIN");
    for (const char* table : {"products", "storage", "norms", "NORMS_POINT", "replace", "vitamin_quantity", "SEZON"})
        bench::RawExec(raw, std::string("DELETE FROM ") + table);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(raw, "INSERT INTO products (pname) VALUES (?)", -1, &insert, nullptr);
    QList<DeletionRow> rows;
    for (int i = 1; i <= Rows; ++i) {
        const QByteArray name = QStringLiteral("Продукт %1").arg(i).toUtf8();
        sqlite3_bind_text(insert, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        DeletionRow row;
        row.id = sqlite3_last_insert_rowid(raw);
        row.position = i;
        rows << row;
    }
    sqlite3_finalize(insert);
    const std::string first = std::to_string(rows.front().id), tenth = "(id - " + first + " + 1) % 10 = 0";
    bench::RawExec(raw, "INSERT INTO storage (id_product, quantity, status) SELECT id, 1, -1 FROM products WHERE " + tenth);
    bench::RawExec(raw, "INSERT INTO norms (id_type_eating, norm, id_product) SELECT 1, 50, id FROM products WHERE not " + tenth);
    for (int eating = 1; eating <= 2; ++eating) {
        bench::RawExec(raw, "INSERT INTO NORMS_POINT (id_norms, id_eating, kol) SELECT id, " + std::to_string(eating) + ", 25 FROM norms");
        bench::RawExec(raw, "INSERT INTO vitamin_quantity (id_product, id_vitamin, quantity) SELECT id, " + std::to_string(eating) +
                                ", 0.5 FROM products WHERE not " + tenth);
    }
    bench::RawExec(raw, "INSERT INTO replace (id_product, id_product_replace, pr_weight, repl_weight) SELECT id, id + 1, 100, 90 "
                        "FROM products WHERE not " + tenth + " and not (id - " + first + " + 2) % 10 = 0");
    bench::RawExec(raw, "INSERT INTO SEZON (id_PRODUCT, DAY_N, MES_N, DAY_O, MES_O, PROZ) SELECT id, 1, 9, 31, 12, 10 FROM products "
                        "WHERE not " + tenth);
    bench::RawExec(raw, "COMMIT");
    return rows;
}

// How many rows a table holds.
int rowsIn(const char* table)
{
    return appState().currentDatabase->openRecordset(QStringLiteral("select count(*) from ") + QLatin1String(table))->value(0).toInt();
}

// What a deletion leaves: the products left, and the rows left in every table that hangs on them, each
// named by its product (every run makes its products anew, under new keys).
QString leftRows()
{
    QString left;
    for (const auto& [table, sql] :
         {std::pair{"products", "select p.pname from products as p"},
          {"storage", "select p.pname from storage as s, products as p where p.id=s.id_product"},
          {"norms", "select p.pname from norms as n, products as p where p.id=n.id_product"},
          {"NORMS_POINT", "select p.pname from (NORMS_POINT as np inner join norms as n on n.id=np.id_norms) inner join products as p on "
                          "p.id=n.id_product"},
          {"replace", "select p.pname & ' > ' & r.id_product_replace - p.id from replace as r, products as p where p.id=r.id_product"},
          {"vitamin_quantity", "select p.pname & ' ' & q.id_vitamin from vitamin_quantity as q, products as p where p.id=q.id_product"},
          {"SEZON", "select p.pname from SEZON as z, products as p where p.id=z.id_PRODUCT"}}) {
        QStringList rows;
        for (auto rs = appState().currentDatabase->openRecordset(QLatin1String(sql), db::RecordsetType::Snapshot); !rs->eof(); rs->moveNext())
            rows << rs->value(0).toString();
        rows.sort();
        const int all = rowsIn(table);
        left += QLatin1String(table) + QStringLiteral(": %1 rows (%2)\n").arg(all).arg(rows.join(QLatin1Char(',')));
    }
    return left;
}

// The raw side works on its own copy of the file: each side holds its file for itself, as the program
// does, and the two are open at once while they take turns.
QString g_path;
QString rawPath() { return g_path + QStringLiteral(".raw"); }

sqlite3* rawOpen()
{
    sqlite3* raw = bench::RawOpen(rawPath(), SQLITE_OPEN_READWRITE);
    bench::RawAsTheLayer(raw);
    return raw;
}

// What the rows of the file at `path` are after `work`, as leftRows reads them.
QString rowsOf(const QString& path)
{
    appState().currentDatabase = db::Database::open(path, true);
    const QString rows = leftRows();
    appState().currentDatabase.reset();
    return rows;
}

bool prepare(const QString& path)
{
    if (!OpenAndVerifyDatabase(path, true) || !OpenAndVerifyDatabase(path, false))
        return false;
    g_path = path;
    appState().databasePath = path;
    QFile::remove(rawPath());
    if (!QFile::copy(path, rawPath()))
        return false;
    appState().currentDatabase = db::Database::open(path, true);
    const QList<DeletionRow> layerRows = fillProducts();
    // Every kind of dependant is there to be deleted, and the raw side's file holds the same rows.
    const bool dependants = rowsIn("norms") > 0 && rowsIn("NORMS_POINT") > 0 && rowsIn("replace") > 0 && rowsIn("vitamin_quantity") > 0
                            && rowsIn("SEZON") > 0 && rowsIn("storage") == Refused;
    const QString filled = leftRows();
    const int deleted = deleteLayer(layerRows);
    const QString layer = leftRows();
    appState().currentDatabase.reset();
    sqlite3* raw = rawOpen();
    const QList<DeletionRow> rows = fillProductsRaw(raw);
    sqlite3_close(raw);
    const QString rawFilled = rowsOf(rawPath());
    raw = rawOpen();
    const long long rawDeleted = deleteRaw(raw, rows);
    sqlite3_close(raw);
    const QString rawLeft = rowsOf(rawPath());
    appState().currentDatabase = db::Database::open(path, true);
    QString shown;
    for (const QString& line : layer.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        shown += line.section(QLatin1Char('('), 0, 0);
    return bench::Agree("Deletion", dependants && filled == rawFilled && deleted == Rows - Refused && rawDeleted == deleted && layer == rawLeft,
                        std::to_string(deleted) + " products deleted by the rule, " + std::to_string(rawDeleted) + " raw; left: " +
                            shown.toStdString() + (filled == rawFilled ? "" : "; the raw side's file filled differently"));
}

// A deletion of 2,000 products is tens of milliseconds, a run one deletion: each side's products and
// dependants written anew on the connection it holds (untimed), then deleted. The first use after an
// opening: the rows written, the connection closed and opened afresh (the layer's statement translations
// forgotten), then the deletion, as a user's first after opening the file.
bool deletionInTurn()
{
    sqlite3* raw = rawOpen();
    const auto layerRun = [](bench::Stopwatch& w, bool first) {
        const QList<DeletionRow> rows = fillProducts();
        if (first) {
            appState().currentDatabase.reset();
            db::forgetSharedTranslations();
            appState().currentDatabase = db::Database::open(g_path, true);
        }
        w.start();
        const int deleted = deleteLayer(rows);
        w.stop();
        if (deleted != Rows - Refused)
            std::printf("%-16s the rule deleted %d products, not %d\n", "Deletion", deleted, Rows - Refused);
    };
    const auto rawRun = [&raw](bench::Stopwatch& w, bool first) {
        const QList<DeletionRow> rows = fillProductsRaw(raw);
        if (first) {
            sqlite3_close(raw);
            raw = rawOpen();
        }
        w.start();
        benchmark::DoNotOptimize(deleteRaw(raw, rows));
        w.stop();
    };
    bench::TurnPair pair;
    pair.name = "Deletion";
    pair.layer = {"Deletion_Layer", [&](bench::Stopwatch& w) { layerRun(w, false); }, [&](bench::Stopwatch& w) { layerRun(w, true); }};
    pair.raw = {"Deletion_Raw", [&](bench::Stopwatch& w) { rawRun(w, false); }, [&](bench::Stopwatch& w) { rawRun(w, true); }};
    pair.goal = 2.0;
    // Measured 1.06 to 1.25 in nine rounds at a load of 7 to 23.
    pair.firstGoal = 1.7;
    pair.unit = "one deletion of 2,000 products";
    const bool met = bench::TimePairInTurn(pair);
    sqlite3_close(raw);
    return met;
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunBenchmarkProgram(argc, argv,
                                      {[](const QString& home) { return prepare(home + QStringLiteral("/revoded.db")); },
                                       [] { return deletionInTurn() ? bench::Outcome::GoalsMet : bench::Outcome::GoalMissed; },
                                       [] { appState().currentDatabase.reset(); }});
}
