// The database layer against the raw SQLite C API on the same work, in one run:
//  - Insert: 20,000 rows through AddNew/Update (raw: one prepared INSERT with bound values);
//  - Balance: a stock-balance query with LEFT JOINs, GROUP BY and IIf over 100,000 rows, read in full
//    (raw: the equivalent SQLite query, prepared and stepped);
//  - Lookup: 10,000 lookups by key written as SQL text with the key in it, as the program writes them
//    (raw: each text prepared, stepped and finalized);
//  - Autocommit: 1,000 single-row INSERT statements outside any transaction, each committed on its
//    own (raw: each text prepared, stepped and finalized on a connection with the layer's journal
//    settings). Measured in wall-clock time, since a commit's cost is mostly waiting for the disk.
// Before timing, each pair is run once and both sides are checked to give the same result. After the
// runs the ratio layer/raw is printed for each workload (target: within 1.3), with the first run of
// Balance and Lookup after the program starts, timed once before the check (the translations the layer
// shares between its connections not yet made). Build with
// CMAKE_BUILD_TYPE=Release for meaningful figures.

#include "platform/db/Database.h"
#include "support/RatioBenchmark.h"
#include "support/RawSql.h"

#include <QDir>
#include <QFileInfo>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>

namespace {

QString g_folder;

QString freshFile(const char* name)
{
    QString path = QDir(g_folder).filePath(QString::fromLatin1(name));
    QFile::remove(path);
    return path;
}

const char* kSchema[] = {
    "CREATE TABLE products (id COUNTER PRIMARY KEY, pname TEXT(50), price DOUBLE)",
    "CREATE TABLE storage (id COUNTER PRIMARY KEY, id_product LONG, quantity DOUBLE, status LONG, sdate DATETIME)",
    "CREATE TABLE expense (id COUNTER PRIMARY KEY, id_storage LONG, quantity DOUBLE)",
    "CREATE INDEX id_product ON storage (id_product)",
    "CREATE INDEX id_storage ON expense (id_storage)",
};

void makeSchema(const QString& path)
{
    auto db = db::Database::create(path);
    for (const char* s : kSchema)
        db->execute(QString::fromUtf8(s));
}

// The raw connection gets the journal settings the layer gives an exclusive connection.
sqlite3* rawOpen(const QString& path)
{
    sqlite3* h = bench::RawOpen(path);
    sqlite3_exec(h, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr,
                 nullptr, nullptr);
    return h;
}

// A file with 1,000 products, 100,000 storage rows and 50,000 expense rows.
const QString& balanceFile()
{
    static QString path;
    if (!path.isEmpty())
        return path;
    path = freshFile("balance.db");
    makeSchema(path);
    sqlite3* h = rawOpen(path);
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO products (pname, price) VALUES (?, ?)", -1, &st, nullptr);
    for (int i = 0; i < 1000; ++i) {
        QByteArray name = QStringLiteral("Продукт %1").arg(i).toUtf8();
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 2, i * 0.5);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(h, "INSERT INTO storage (id_product, quantity, status, sdate) VALUES (?, ?, ?, ?)", -1, &st, nullptr);
    for (int i = 0; i < 100000; ++i) {
        sqlite3_bind_int(st, 1, 1 + i % 1000);
        sqlite3_bind_double(st, 2, 1 + i % 7);
        sqlite3_bind_int(st, 3, i % 3 == 0 ? 0 : -1);
        sqlite3_bind_double(st, 4, 45000 + i % 365);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(h, "INSERT INTO expense (id_storage, quantity) VALUES (?, ?)", -1, &st, nullptr);
    for (int i = 0; i < 50000; ++i) {
        sqlite3_bind_int(st, 1, 1 + (i * 2) % 100000);
        sqlite3_bind_double(st, 2, 0.5);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    return path;
}

// ---------------------------------------------------------------------------------------------

// The rows of storage as one figure: their count and the sums of their values.
double storageSum(db::Database& db)
{
    auto rs = db.openRecordset(QStringLiteral("SELECT count(*) + sum(id_product) + sum(quantity) + sum(status) + sum(sdate) FROM storage"),
                               db::RecordsetType::Snapshot);
    return rs->value(0).toDouble();
}

void insertLayer(db::Database& db)
{
    db.beginTrans();
    auto rs = db.openRecordset("storage");
    for (int i = 0; i < 20000; ++i) {
        rs->addNew();
        rs->setValue(QStringLiteral("id_product"), 1 + i % 1000);
        rs->setValue(QStringLiteral("quantity"), 1.5 + i % 7);
        rs->setValue(QStringLiteral("status"), -1);
        rs->setValue(QStringLiteral("sdate"), 45000.0 + i % 365);
        rs->update();
    }
    rs->close();
    db.commitTrans();
}

void insertRaw(sqlite3* h)
{
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO storage (id_product, quantity, status, sdate) VALUES (?, ?, ?, ?)", -1, &st, nullptr);
    for (int i = 0; i < 20000; ++i) {
        sqlite3_bind_int(st, 1, 1 + i % 1000);
        sqlite3_bind_double(st, 2, 1.5 + i % 7);
        sqlite3_bind_int(st, 3, -1);
        sqlite3_bind_double(st, 4, 45000.0 + i % 365);
        sqlite3_step(st);
        sqlite3_reset(st);
        benchmark::DoNotOptimize(sqlite3_last_insert_rowid(h));
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
}

void Insert_Layer(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QString path = freshFile("insert-layer.db");
        makeSchema(path);
        auto db = db::Database::open(path);
        state.ResumeTiming();
        insertLayer(*db);
        // closing the file is outside the timing, as for the raw run
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
}

void Insert_Raw(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QString path = freshFile("insert-raw.db");
        makeSchema(path);
        sqlite3* h = rawOpen(path);
        state.ResumeTiming();
        insertRaw(h);
        state.PauseTiming();
        sqlite3_close(h);
        state.ResumeTiming();
    }
}

const char* kBalanceJet =
    "SELECT p.id, p.pname, Sum(IIf(s.status = -1, s.quantity, 0)) - IIf(Sum(x.quantity) Is Null, 0, Sum(x.quantity)) AS ost "
    "FROM (products AS p LEFT JOIN storage AS s ON s.id_product = p.id) LEFT JOIN expense AS x ON x.id_storage = s.id "
    "GROUP BY p.id, p.pname";
const char* kBalanceRaw =
    "SELECT p.id, p.pname, sum(CASE WHEN s.status = -1 THEN s.quantity ELSE 0 END) - "
    "CASE WHEN sum(x.quantity) IS NULL THEN 0 ELSE sum(x.quantity) END AS ost "
    "FROM products AS p LEFT JOIN storage AS s ON s.id_product = p.id LEFT JOIN expense AS x ON x.id_storage = s.id "
    "GROUP BY p.id, p.pname";

double balanceLayer(db::Database& db)
{
    auto rs = db.openRecordset(QString::fromUtf8(kBalanceJet), db::RecordsetType::Snapshot);
    double total = 0;
    for (; !rs->eof(); rs->moveNext()) {
        benchmark::DoNotOptimize(rs->value(1).toString());
        total += rs->value(0).toInt() + rs->value(2).toDouble();
    }
    return total;
}

double balanceRaw(sqlite3* h)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, kBalanceRaw, -1, &st, nullptr);
    double total = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        benchmark::DoNotOptimize(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))));
        total += sqlite3_column_int(st, 0) + sqlite3_column_double(st, 2);
    }
    sqlite3_finalize(st);
    return total;
}

void Balance_Layer(benchmark::State& state)
{
    auto db = db::Database::open(balanceFile());
    for (auto _ : state)
        benchmark::DoNotOptimize(balanceLayer(*db));
}

void Balance_Raw(benchmark::State& state)
{
    sqlite3* h = rawOpen(balanceFile());
    for (auto _ : state)
        benchmark::DoNotOptimize(balanceRaw(h));
    sqlite3_close(h);
}

double lookupLayer(db::Database& db)
{
    double sum = 0;
    for (int i = 0; i < 10000; ++i) {
        auto rs = db.openRecordset(QStringLiteral("SELECT id_product, quantity FROM storage WHERE id = %1").arg(1 + (i * 7) % 100000));
        if (!rs->eof())
            sum += rs->value(0).toInt() + rs->value(1).toDouble();
    }
    return sum;
}

double lookupRaw(sqlite3* h)
{
    double sum = 0;
    for (int i = 0; i < 10000; ++i) {
        QByteArray sql = QStringLiteral("SELECT id_product, quantity FROM storage WHERE id = %1").arg(1 + (i * 7) % 100000).toUtf8();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW)
            sum += sqlite3_column_int(st, 0) + sqlite3_column_double(st, 1);
        sqlite3_finalize(st);
    }
    return sum;
}

void Lookup_Layer(benchmark::State& state)
{
    auto db = db::Database::open(balanceFile());
    for (auto _ : state)
        benchmark::DoNotOptimize(lookupLayer(*db));
}

void Lookup_Raw(benchmark::State& state)
{
    sqlite3* h = rawOpen(balanceFile());
    for (auto _ : state)
        benchmark::DoNotOptimize(lookupRaw(h));
    sqlite3_close(h);
}

const char* kAutocommitInsert = "INSERT INTO storage (id_product, quantity, status, sdate) VALUES (%1, %2, -1, 45000)";

void autocommitLayer(db::Database& db)
{
    for (int i = 0; i < 1000; ++i)
        db.execute(QString::fromLatin1(kAutocommitInsert).arg(1 + i % 1000).arg(1.5 + i % 7));
}

void autocommitRaw(sqlite3* h)
{
    for (int i = 0; i < 1000; ++i) {
        QByteArray sql = QString::fromLatin1(kAutocommitInsert).arg(1 + i % 1000).arg(1.5 + i % 7).toUtf8();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr);
        sqlite3_step(st);
        sqlite3_finalize(st);
    }
}

void Autocommit_Layer(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QString path = freshFile("autocommit-layer.db");
        makeSchema(path);
        auto db = db::Database::open(path);
        state.ResumeTiming();
        autocommitLayer(*db);
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
}

void Autocommit_Raw(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QString path = freshFile("autocommit-raw.db");
        makeSchema(path);
        sqlite3* h = rawOpen(path);
        state.ResumeTiming();
        autocommitRaw(h);
        state.PauseTiming();
        sqlite3_close(h);
        state.ResumeTiming();
    }
}

// Five repetitions each.
#define KORVEL_DB_BENCH(name) \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)->ComputeStatistics("min", bench::Minimum)
KORVEL_DB_BENCH(Insert_Layer);
KORVEL_DB_BENCH(Insert_Raw);
KORVEL_DB_BENCH(Balance_Layer);
KORVEL_DB_BENCH(Balance_Raw);
KORVEL_DB_BENCH(Lookup_Layer);
KORVEL_DB_BENCH(Lookup_Raw);
BENCHMARK(Autocommit_Layer)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->UseRealTime()->ComputeStatistics("min", bench::Minimum);
BENCHMARK(Autocommit_Raw)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->UseRealTime()->ComputeStatistics("min", bench::Minimum);

// The CPU time `run` takes on this thread, in milliseconds.
template <class Run>
double cpuMilliseconds(Run run)
{
    timespec start{}, end{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    run();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    return double(end.tv_sec - start.tv_sec) * 1e3 + double(end.tv_nsec - start.tv_nsec) / 1e6;
}

// Each pair once on fresh files, the results compared.
bool agree()
{
    bool ok = true;
    {
        const QString layerPath = freshFile("check-layer.db"), rawPath = freshFile("check-raw.db");
        makeSchema(layerPath);
        makeSchema(rawPath);
        auto layer = db::Database::open(layerPath);
        insertLayer(*layer);
        sqlite3* h = rawOpen(rawPath);
        insertRaw(h);
        sqlite3_close(h);
        auto raw = db::Database::open(rawPath);
        const double inserted = storageSum(*layer);
        ok &= bench::Agree("Insert", inserted == storageSum(*raw) && inserted > 0);
        raw.reset();
        autocommitLayer(*layer);
        h = rawOpen(rawPath);
        autocommitRaw(h);
        sqlite3_close(h);
        raw = db::Database::open(rawPath);
        // The rows each statement commits on its own are added to what was there.
        ok &= bench::Agree("Autocommit", storageSum(*layer) == storageSum(*raw) && storageSum(*layer) > inserted);
    }
    // The first run of each after the program starts is timed here too: the translations are shared by
    // every connection of the process, so every timed run below finds them made; a user's first run
    // after the start does not.
    double cold[2][2] = {};
    // The raw side first, so that the file's pages come to the layer no warmer than to it.
    sqlite3* h = rawOpen(balanceFile());
    double balanceFromRaw = 0, lookupFromRaw = 0;
    cold[0][1] = cpuMilliseconds([&] { balanceFromRaw = balanceRaw(h); });
    cold[1][1] = cpuMilliseconds([&] { lookupFromRaw = lookupRaw(h); });
    sqlite3_close(h);
    auto db = db::Database::open(balanceFile());
    double balance = 0, lookup = 0;
    cold[0][0] = cpuMilliseconds([&] { balance = balanceLayer(*db); });
    cold[1][0] = cpuMilliseconds([&] { lookup = lookupLayer(*db); });
    db.reset();
    ok &= bench::Agree("Balance", balance == balanceFromRaw && balance != 0);
    ok &= bench::Agree("Lookup", lookup == lookupFromRaw && lookup != 0);
    const char* names[] = {"BalanceCold", "LookupCold"};
    for (int i = 0; i < 2; ++i)
        std::printf("%-16s layer/raw = %.2f in CPU time on the first run after the start (%.2f ms against %.2f ms), target 1.3 %s\n",
                    names[i], cold[i][0] / cold[i][1], cold[i][0], cold[i][1], bench::Verdict(cold[i][0] <= 1.3 * cold[i][1]));
    return ok;
}

// The data made in the run's folder and both sides checked to agree.
bool prepare(const QString& path)
{
    g_folder = QFileInfo(path).absolutePath();
    return agree();
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunRatioBenchmarks(argc, argv, prepare,
                                     {bench::Pair("Insert", 1.3), bench::Pair("Balance", 1.3), bench::Pair("Lookup", 1.3), bench::Pair("Autocommit", 1.3, true)});
}
