// The database layer against the raw SQLite C API on the same work, in one run:
//  - Insert: 20,000 rows through AddNew/Update (raw: one prepared INSERT with bound values), on a file
//    just made and opened;
//  - Balance: a stock-balance query with LEFT JOINs, GROUP BY and IIf over 100,000 rows, read in full
//    (raw: the equivalent SQLite query, prepared and stepped);
//  - Lookup: 10,000 lookups by key written as SQL text with the key in it, as the program writes them
//    (raw: each text prepared, stepped and finalized);
//  - Autocommit: 1,000 single-row INSERT statements outside any transaction, each committed on its
//    own (raw: each text prepared, stepped and finalized on a connection with the layer's journal
//    settings). Measured in wall-clock time, since a commit's cost is mostly waiting for the disk.
// Before timing, each pair is run once and both sides are checked to give the same result. The pairs take
// turns, layer against raw run by run (support/TurnTiming.h), Insert, Balance and Lookup in CPU time,
// Autocommit in wall-clock time, the ratio the median of the rounds'; beside each, its first run after a
// fresh opening of the file, the statement translations the layer's connections share forgotten, as on
// the first run after the program starts. Goal for every ratio: within 1.3. Build with
// CMAKE_BUILD_TYPE=Release for meaningful figures.

#include "platform/db/Database.h"
#include "platform/db/ProcessConnections.h"
#include "support/RatioBenchmark.h"
#include "support/RawSql.h"
#include "support/TurnTiming.h"

#include <QDir>
#include <QFileInfo>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>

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
    QFile::remove(path + QStringLiteral(".raw"));
    QFile::copy(path, path + QStringLiteral(".raw"));
    return path;
}

// The raw side reads its own copy of the balance file: each side holds its file for itself, as the
// layer does, and the two are open at once while they take turns.
QString rawBalanceFile() { return balanceFile() + QStringLiteral(".raw"); }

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
    sqlite3* h = rawOpen(rawBalanceFile());
    const double balanceFromRaw = balanceRaw(h), lookupFromRaw = lookupRaw(h);
    sqlite3_close(h);
    auto db = db::Database::open(balanceFile());
    const double balance = balanceLayer(*db), lookup = lookupLayer(*db);
    db.reset();
    ok &= bench::Agree("Balance", balance == balanceFromRaw && balance != 0);
    ok &= bench::Agree("Lookup", lookup == lookupFromRaw && lookup != 0);
    return ok;
}

constexpr int Runs = 15;

// A run on a file of its own is some tens of milliseconds, short enough for a busy spell of the machine
// to take a good part of one run: twenty-one runs and openings of each side give the median of the
// rounds' ratios enough rounds to stand on.
constexpr int FreshRuns = 21;

// A run on a file just made and opened: the file made and opened, and closed again, outside the timing;
// `first`: the translations of earlier connections forgotten before the opening, as on the first use
// after the program starts.
void onFreshFile(bench::Stopwatch& watch, const char* name, bool layer, bool first, void (*layerWork)(db::Database&),
                 void (*rawWork)(sqlite3*))
{
    const QString path = freshFile((std::string(name) + (layer ? "-layer.db" : "-raw.db")).c_str());
    makeSchema(path);
    if (first)
        db::forgetSharedTranslations();
    if (layer) {
        auto db = db::Database::open(path);
        watch.start();
        layerWork(*db);
        watch.stop();
    } else {
        sqlite3* h = rawOpen(path);
        watch.start();
        rawWork(h);
        watch.stop();
        sqlite3_close(h);
    }
}

bench::TurnPair onFreshFiles(const char* name, void (*layerWork)(db::Database&), void (*rawWork)(sqlite3*), const char* unit, double goal,
                             double firstGoal, bench::Clock clock)
{
    const std::string n = name;
    const auto side = [=](bool layer) {
        return bench::TurnSide{n + (layer ? "_Layer" : "_Raw"),
                               [=](bench::Stopwatch& w) { onFreshFile(w, name, layer, false, layerWork, rawWork); },
                               [=](bench::Stopwatch& w) { onFreshFile(w, name, layer, true, layerWork, rawWork); }};
    };
    return {n, side(true), side(false), goal, firstGoal, unit, FreshRuns, FreshRuns, clock};
}

// 20,000 rows in one transaction, in CPU time.
bool insertInTurn()
{
    return bench::TimePairInTurn(onFreshFiles("Insert", insertLayer, insertRaw, "20,000 rows", 1.3, 1.3, bench::Clock::Cpu));
}

// 1,000 statements each committed on its own, in wall-clock time: a commit's cost is writing the log
// and waiting for the disk, which the user waits for. Runs in turn, so that another program's writing
// to the same disk falls on both sides alike.
bool autocommitInTurn()
{
    return bench::TimePairInTurn(onFreshFiles("Autocommit", autocommitLayer, autocommitRaw, "1,000 commits", 1.3, 1.3,
                                              bench::Clock::Wall));
}

// A read of the balance file: a run is `PerRun` reads on a connection opened before the run; the first
// use is one read on a connection opened afresh (the layer's shared translations forgotten).
constexpr int PerRun = 3;

bool readInTurn(const char* name, double (*layerRead)(db::Database&), double (*rawRead)(sqlite3*), const char* unit)
{
    auto db = db::Database::open(balanceFile());
    sqlite3* h = rawOpen(rawBalanceFile());
    const bench::TurnSide layer{std::string(name) + "_Layer",
                                [&](bench::Stopwatch& w) {
                                    w.start();
                                    for (int i = 0; i < PerRun; ++i)
                                        benchmark::DoNotOptimize(layerRead(*db));
                                    w.stop();
                                },
                                [&](bench::Stopwatch& w) {
                                    db.reset();
                                    db::forgetSharedTranslations();
                                    db = db::Database::open(balanceFile());
                                    w.start();
                                    benchmark::DoNotOptimize(layerRead(*db));
                                    w.stop();
                                }};
    const bench::TurnSide raw{std::string(name) + "_Raw",
                              [&](bench::Stopwatch& w) {
                                  w.start();
                                  for (int i = 0; i < PerRun; ++i)
                                      benchmark::DoNotOptimize(rawRead(h));
                                  w.stop();
                              },
                              [&](bench::Stopwatch& w) {
                                  sqlite3_close(h);
                                  h = rawOpen(rawBalanceFile());
                                  w.start();
                                  benchmark::DoNotOptimize(rawRead(h));
                                  w.stop();
                              }};
    const auto [layerTimes, rawTimes] = bench::TimeInTurn(layer, raw, Runs);
    db.reset();
    sqlite3_close(h);
    return bench::PrintGrowth(name, layerTimes, rawTimes, 1.3, (std::to_string(PerRun) + " × " + unit).c_str());
}

// The data made in the run's folder and both sides checked to agree.
bool prepare(const QString& path)
{
    g_folder = QFileInfo(path).absolutePath();
    return agree();
}

// Times every pair, whatever the earlier ones found.
bench::Outcome measure()
{
    const bool insert = insertInTurn();
    const bool autocommit = autocommitInTurn();
    const bool balance = readInTurn("Balance", balanceLayer, balanceRaw, "one balance");
    const bool lookup = readInTurn("Lookup", lookupLayer, lookupRaw, "10,000 lookups");
    return insert && autocommit && balance && lookup ? bench::Outcome::GoalsMet : bench::Outcome::GoalMissed;
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunBenchmarkProgram(argc, argv, {[](const QString& home) { return prepare(home + QStringLiteral("/revoded.db")); }, measure, {}});
}
