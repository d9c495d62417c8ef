// The database layer against the raw SQLite C API on the same work, in one run:
//  - Insert: 20,000 rows through AddNew/Update (raw: one prepared INSERT with bound values);
//  - Balance: a stock-balance query with LEFT JOINs, GROUP BY and IIf over 100,000 rows, read in full
//    (raw: the equivalent SQLite query, prepared and stepped);
//  - Lookup: 10,000 lookups by key written as SQL text with the key in it, as the program writes them
//    (raw: each text prepared, stepped and finalized);
//  - Autocommit: 1,000 single-row INSERT statements outside any transaction, each committed on its
//    own (raw: each text prepared, stepped and finalized on a connection with the layer's journal
//    settings). Measured in wall-clock time, since a commit's cost is mostly waiting for the disk.
// After the runs the ratio layer/raw is printed for each workload (target: within 1.3). Build with
// CMAKE_BUILD_TYPE=Release for meaningful figures.

#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>

namespace {

QTemporaryDir* g_dir = nullptr;

QString freshFile(const char* name)
{
    QString path = g_dir->filePath(QString::fromLatin1(name));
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
    sqlite3* h = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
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

void Insert_Layer(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QString path = freshFile("insert-layer.db");
        makeSchema(path);
        auto db = db::Database::open(path);
        state.ResumeTiming();
        db->beginTrans();
        auto rs = db->openRecordset("storage");
        for (int i = 0; i < 20000; ++i) {
            rs->addNew();
            rs->setValue(QStringLiteral("id_product"), 1 + i % 1000);
            rs->setValue(QStringLiteral("quantity"), 1.5 + i % 7);
            rs->setValue(QStringLiteral("status"), -1);
            rs->setValue(QStringLiteral("sdate"), 45000.0 + i % 365);
            rs->update();
        }
        rs->close();
        db->commitTrans();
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
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "INSERT INTO storage (id_product, quantity, status, sdate) VALUES (?, ?, ?, ?)", -1, &st,
                           nullptr);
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

void Balance_Layer(benchmark::State& state)
{
    auto db = db::Database::open(balanceFile());
    for (auto _ : state) {
        auto rs = db->openRecordset(QString::fromUtf8(kBalanceJet), db::RecordsetType::Snapshot);
        double total = 0;
        for (; !rs->eof(); rs->moveNext())
            total += rs->value(2).toDouble();
        benchmark::DoNotOptimize(total);
    }
}

void Balance_Raw(benchmark::State& state)
{
    sqlite3* h = rawOpen(balanceFile());
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, kBalanceRaw, -1, &st, nullptr);
        double total = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_int(st, 0));
            benchmark::DoNotOptimize(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))));
            total += sqlite3_column_double(st, 2);
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(total);
    }
    sqlite3_close(h);
}

void Lookup_Layer(benchmark::State& state)
{
    auto db = db::Database::open(balanceFile());
    for (auto _ : state) {
        qint64 sum = 0;
        for (int i = 0; i < 10000; ++i) {
            auto rs = db->openRecordset(QStringLiteral("SELECT id_product, quantity FROM storage WHERE id = %1").arg(1 + (i * 7) % 100000));
            if (!rs->eof())
                sum += rs->value(0).toInt();
        }
        benchmark::DoNotOptimize(sum);
    }
}

void Lookup_Raw(benchmark::State& state)
{
    sqlite3* h = rawOpen(balanceFile());
    for (auto _ : state) {
        qint64 sum = 0;
        for (int i = 0; i < 10000; ++i) {
            QByteArray sql = QStringLiteral("SELECT id_product, quantity FROM storage WHERE id = %1").arg(1 + (i * 7) % 100000).toUtf8();
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr);
            if (sqlite3_step(st) == SQLITE_ROW) {
                sum += sqlite3_column_int(st, 0);
                benchmark::DoNotOptimize(sqlite3_column_double(st, 1));
            }
            sqlite3_finalize(st);
        }
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_close(h);
}

const char* kAutocommitInsert = "INSERT INTO storage (id_product, quantity, status, sdate) VALUES (%1, %2, -1, 45000)";

void Autocommit_Layer(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QString path = freshFile("autocommit-layer.db");
        makeSchema(path);
        auto db = db::Database::open(path);
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i)
            db->execute(QString::fromLatin1(kAutocommitInsert).arg(1 + i % 1000).arg(1.5 + i % 7));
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
        for (int i = 0; i < 1000; ++i) {
            QByteArray sql = QString::fromLatin1(kAutocommitInsert).arg(1 + i % 1000).arg(1.5 + i % 7).toUtf8();
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr);
            sqlite3_step(st);
            sqlite3_finalize(st);
        }
        state.PauseTiming();
        sqlite3_close(h);
        state.ResumeTiming();
    }
}

double minimum(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

// Five repetitions each; the ratios use the fastest, which is least disturbed by other work on the machine.
#define KORVEL_DB_BENCH(name) \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)->ComputeStatistics("min", minimum)
KORVEL_DB_BENCH(Insert_Layer);
KORVEL_DB_BENCH(Insert_Raw);
KORVEL_DB_BENCH(Balance_Layer);
KORVEL_DB_BENCH(Balance_Raw);
KORVEL_DB_BENCH(Lookup_Layer);
KORVEL_DB_BENCH(Lookup_Raw);
BENCHMARK(Autocommit_Layer)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->UseRealTime()->ComputeStatistics("min", minimum);
BENCHMARK(Autocommit_Raw)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->UseRealTime()->ComputeStatistics("min", minimum);

// Keeps the time per iteration of each run (wall-clock time for the runs measured in it), to print the
// ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "min")
                times[r.run_name.function_name] = wallClock(r.run_name.function_name) ? r.GetAdjustedRealTime()
                                                                                        : r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    static bool wallClock(const std::string& name) { return name.rfind("Autocommit", 0) == 0; }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* w : {"Insert", "Balance", "Lookup", "Autocommit"}) {
        auto layer = reporter.times.find(std::string(w) + "_Layer");
        auto raw = reporter.times.find(std::string(w) + "_Raw");
        if (layer != reporter.times.end() && raw != reporter.times.end() && raw->second > 0)
            std::printf("%-10s layer/raw = %.2f (%.1f ms against %.1f ms, fastest of 5)\n", w, layer->second / raw->second,
                        layer->second, raw->second);
    }
    benchmark::Shutdown();
    return 0;
}
