// The spreadsheet import of 10,000 suppliers from an .xlsx: the workbook read, the rows loaded under
// the column set, checked ("Проверка") and added ("OK"), against reading the same file with the
// spreadsheet layer and inserting its rows through the raw SQLite C API in one transaction, in one run.
// After the runs the ratio layer/raw is printed (target: within 3). Build with
// CMAKE_BUILD_TYPE=Release for meaningful figures.

#include "support/RatioBenchmark.h"

#include "data/common/AppState.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "exchange/import/ImportColumns.h"
#include "exchange/import/ImportLoading.h"
#include "exchange/import/ImportPasses.h"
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

int g_imported = -1;

void ImportSuppliers_Layer(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        freshCopy();
        appState().currentDatabase = db::Database::open(g_work, true);
        db::Database& database = *appState().currentDatabase;
        state.ResumeTiming();
        const std::vector<ImportColumn> columns = ImportColumnSet(SupplierCode, &database);
        std::vector<ImportRow> rows;
        auto reader = WorkbookReader::open(g_book);
        LoadImportRows(*reader, SupplierCode, columns, QString(), rows, nullptr);
        reader.reset();
        RunImportPass(database, SupplierCode, columns, rows, true, {}, 0);
        g_imported = RunImportPass(database, SupplierCode, columns, rows, false, {}, 0).accepted;
        state.PauseTiming();
        appState().currentDatabase->close();
        appState().currentDatabase.reset();
        state.ResumeTiming();
    }
}

void exec(sqlite3* db, const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

void ImportSuppliers_Raw(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        freshCopy();
        sqlite3* db = nullptr;
        sqlite3_open(g_work.toUtf8().constData(), &db);
        state.ResumeTiming();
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
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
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
    return writeBook();
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunRatioBenchmarks(
        argc, argv, [](const QString& path) { return prepare(QFileInfo(path).absolutePath()); }, {"ImportSuppliers"},
        [] { std::printf("suppliers imported by the layer: %d of %d\n", g_imported, Suppliers); });
}
