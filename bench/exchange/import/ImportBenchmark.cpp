// The spreadsheet import of 10,000 suppliers from an .xlsx: the workbook read, the rows loaded under
// the column set, checked ("Проверка") and added ("OK"), against reading the same file with the
// spreadsheet layer and inserting its rows through the raw SQLite C API in one transaction, in one run.
// Before timing both sides are checked to store the same suppliers. After the runs the ratio layer/raw is
// printed (target: within 3). Build with
// CMAKE_BUILD_TYPE=Release for meaningful figures.

#include "support/RatioBenchmark.h"
#include "support/RawSql.h"

#include "data/common/AppState.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "logic/exchange/import/ImportColumns.h"
#include "logic/exchange/import/ImportLoading.h"
#include "logic/exchange/import/ImportPasses.h"
#include "platform/db/Database.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/WorkbookReader.h"
#include "platform/sheet/Worksheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int Suppliers = 10000;
constexpr int SupplierCode = 29;
const char* const kCaptions[] = {"Наименование", "Контактное лицо", "Телефон", "Адрес", "Директор", "Примечание"};
QString g_template, g_work, g_book;

bool writeBook()
{
    Workbook book;
    Worksheet* sheet = book.sheet(0);
    for (int c = 0; c < 6; ++c)
        sheet->setText(1, c + 1, QString::fromUtf8(kCaptions[c]));
    for (int i = 1; i <= Suppliers; ++i) {
        const int row = i + 1;
        sheet->setText(row, 1, QStringLiteral("Поставщик %1").arg(i));
        sheet->setText(row, 2, QStringLiteral("Иванов И. И."));
        sheet->setText(row, 3, QStringLiteral("8-800-%1").arg(i, 6, 10, QLatin1Char('0')));
        sheet->setText(row, 4, QStringLiteral("г. Тверь, ул. Садовая, д. %1").arg(i % 200 + 1));
        sheet->setText(row, 5, QStringLiteral("Петров П. П."));
        sheet->setText(row, 6, QStringLiteral("Поставки по вторникам"));
    }
    return book.save(g_book);
}

void freshCopy()
{
    QFile::remove(g_work);
    QFile::copy(g_template, g_work);
    QFile(g_work).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

int importLayer()
{
    appState().currentDatabase = db::Database::open(g_work, true);
    db::Database& database = *appState().currentDatabase;
    const std::vector<ImportColumn> columns = ImportColumnSet(SupplierCode, &database);
    std::vector<ImportRow> rows;
    auto reader = WorkbookReader::open(g_book);
    LoadImportRows(*reader, SupplierCode, columns, QString(), rows, nullptr);
    reader.reset();
    RunImportPass(database, SupplierCode, columns, rows, true, {}, 0);
    return RunImportPass(database, SupplierCode, columns, rows, false, {}, 0).accepted;
}

void ImportSuppliers_Layer(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        freshCopy();
        state.ResumeTiming();
        importLayer();
        state.PauseTiming();
        appState().currentDatabase->close();
        appState().currentDatabase.reset();
        state.ResumeTiming();
    }
}

void exec(sqlite3* db, const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

void importRaw(sqlite3* db)
{
    auto reader = WorkbookReader::open(g_book);
    exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO supplier (sname, contact, phone, address, director, notes) VALUES (?, ?, ?, ?, ?, ?)", -1,
                       &insert, nullptr);
    const int last = reader->lastUsedCell().first;
    for (int row = 2; row <= last; ++row) {
        QByteArray cells[6];
        for (int c = 0; c < 6; ++c) {
            cells[c] = reader->value(row, c + 1).toText().toUtf8();
            sqlite3_bind_text(insert, c + 1, cells[c].constData(), -1, SQLITE_TRANSIENT);
        }
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    exec(db, "COMMIT");
}

void ImportSuppliers_Raw(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        freshCopy();
        sqlite3* db = bench::RawOpen(g_work, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        state.ResumeTiming();
        importRaw(db);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
}

std::vector<std::string> suppliers()
{
    std::vector<std::string> out;
    sqlite3* h = bench::RawOpen(g_work, SQLITE_OPEN_READONLY);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "SELECT sname, contact, phone, address, director, notes FROM supplier ORDER BY id", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string line;
        for (int c = 0; c < 6; ++c) {
            const unsigned char* t = sqlite3_column_text(st, c);
            line += std::string(t ? reinterpret_cast<const char*>(t) : "null") + "|";
        }
        out.push_back(line);
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    return out;
}

bool sameSuppliers()
{
    freshCopy();
    const int imported = importLayer();
    appState().currentDatabase->close();
    appState().currentDatabase.reset();
    const std::vector<std::string> layer = suppliers();
    freshCopy();
    sqlite3* db = bench::RawOpen(g_work, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    importRaw(db);
    sqlite3_close(db);
    const std::vector<std::string> raw = suppliers();
    return bench::Agree("ImportSuppliers", imported == Suppliers && layer == raw, std::to_string(raw.size()) + " suppliers");
}

BENCHMARK(ImportSuppliers_Layer)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ComputeStatistics("min", bench::Minimum);
BENCHMARK(ImportSuppliers_Raw)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ComputeStatistics("min", bench::Minimum);

bool prepare(const QString& folder)
{
    const QDir home(folder);
    g_template = home.filePath(QStringLiteral("template.db"));
    g_work = home.filePath(QStringLiteral("work.db"));
    g_book = home.filePath(QStringLiteral("suppliers.xlsx"));
    if (!OpenAndVerifyDatabase(g_template, true) || !OpenAndVerifyDatabase(g_template, false))
        return false;
    {
        auto d = db::Database::open(g_template, true);
        d->execute(QStringLiteral("DELETE FROM supplier"));
        d->close();
    }
    return writeBook() && sameSuppliers();
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunRatioBenchmarks(
        argc, argv, [](const QString& path) { return prepare(QFileInfo(path).absolutePath()); }, {bench::Pair("ImportSuppliers", 3)});
}
