// The spreadsheet import of 10,000 suppliers from an .xlsx: the workbook read, the rows loaded under
// the column set, checked ("Проверка") and added ("OK"), against reading the same file with the
// spreadsheet layer and inserting its rows through the raw SQLite C API in one transaction. Before timing
// both sides are checked to store the same suppliers. The two sides then take turns, import against
// import on the connection each holds to its own file, in CPU time (support/TurnTiming.h), the ratio the
// median of the rounds'; beside it the first import after a fresh opening of a file with no suppliers
// (the statement translations the layer's connections share forgotten). Goals: within 3, the first use within 2. Build
// with CMAKE_BUILD_TYPE=Release for meaningful figures.

#include "support/RatioBenchmark.h"
#include "support/RawSql.h"
#include "support/TurnTiming.h"

#include "data/common/AppState.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "logic/exchange/import/ImportColumns.h"
#include "logic/exchange/import/ImportLoading.h"
#include "logic/exchange/import/ImportPasses.h"
#include "platform/db/Database.h"
#include "platform/db/ProcessConnections.h"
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

// The raw side works on its own file: each side holds its file for itself, as the program does, and
// the two are open at once while they take turns.
QString rawWork() { return g_work + QStringLiteral(".raw"); }

// The file with no suppliers at `path`, as made before the runs.
void freshCopy(const QString& path)
{
    QFile::remove(path);
    QFile::copy(g_template, path);
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The import through the program's passes on the connection the program holds.
int importLayer()
{
    db::Database& database = *appState().currentDatabase;
    const std::vector<ImportColumn> columns = ImportColumnSet(SupplierCode, &database);
    std::vector<ImportRow> rows;
    auto reader = WorkbookReader::open(g_book);
    LoadImportRows(*reader, SupplierCode, columns, QString(), rows, nullptr);
    reader.reset();
    RunImportPass(database, SupplierCode, columns, rows, true, {}, 0);
    return RunImportPass(database, SupplierCode, columns, rows, false, {}, 0).accepted;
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

std::vector<std::string> suppliers(const QString& path)
{
    std::vector<std::string> out;
    sqlite3* h = bench::RawOpen(path, SQLITE_OPEN_READONLY);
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
    freshCopy(g_work);
    appState().currentDatabase = db::Database::open(g_work, true);
    const int imported = importLayer();
    appState().currentDatabase->close();
    appState().currentDatabase.reset();
    const std::vector<std::string> layer = suppliers(g_work);
    freshCopy(rawWork());
    sqlite3* db = bench::RawOpen(rawWork(), SQLITE_OPEN_READWRITE);
    importRaw(db);
    sqlite3_close(db);
    const std::vector<std::string> raw = suppliers(rawWork());
    return bench::Agree("ImportSuppliers", imported == Suppliers && layer == raw, std::to_string(raw.size()) + " suppliers");
}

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

// An import of 10,000 suppliers is a few hundred milliseconds, a run one import: the suppliers of the
// last run taken out on the connection each side holds (untimed), then the workbook read and its rows
// stored. The first use after an opening: a fresh copy of the file with no suppliers opened afresh (the
// layer's statement translations forgotten), then the import, as a user's first after opening the file.
bool importInTurn()
{
    bool imported = true;
    freshCopy(g_work);
    appState().currentDatabase = db::Database::open(g_work, true);
    freshCopy(rawWork());
    sqlite3* raw = bench::RawOpen(rawWork(), SQLITE_OPEN_READWRITE);
    const auto layerRun = [&imported](bench::Stopwatch& w, bool first) {
        if (first) {
            appState().currentDatabase->close();
            appState().currentDatabase.reset();
            freshCopy(g_work);
            db::forgetSharedTranslations();
            appState().currentDatabase = db::Database::open(g_work, true);
        } else {
            appState().currentDatabase->execute(QStringLiteral("DELETE FROM supplier"));
        }
        w.start();
        const int accepted = importLayer();
        w.stop();
        imported = imported && accepted == Suppliers;
    };
    const auto rawRun = [&raw](bench::Stopwatch& w, bool first) {
        if (first) {
            sqlite3_close(raw);
            freshCopy(rawWork());
            raw = bench::RawOpen(rawWork(), SQLITE_OPEN_READWRITE);
        } else {
            exec(raw, "DELETE FROM supplier");
        }
        w.start();
        importRaw(raw);
        w.stop();
    };
    bench::TurnPair pair;
    pair.name = "ImportSuppliers";
    pair.layer = {"ImportSuppliers_Layer", [&](bench::Stopwatch& w) { layerRun(w, false); },
                  [&](bench::Stopwatch& w) { layerRun(w, true); }};
    pair.raw = {"ImportSuppliers_Raw", [&](bench::Stopwatch& w) { rawRun(w, false); }, [&](bench::Stopwatch& w) { rawRun(w, true); }};
    pair.goal = 3.0;
    // Measured 1.40 to 1.57 in nine rounds at a load of 7 to 23.
    pair.firstGoal = 2.0;
    pair.unit = "one import of 10,000 suppliers";
    const bool met = bench::TimePairInTurn(pair);
    appState().currentDatabase->close();
    appState().currentDatabase.reset();
    sqlite3_close(raw);
    if (!imported)
        std::printf("%-16s an import did NOT store every supplier\n", "ImportSuppliers");
    return met && imported;
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunBenchmarkProgram(argc, argv,
                                      {[](const QString& home) { return prepare(home); },
                                       [] { return importInTurn() ? bench::Outcome::GoalsMet : bench::Outcome::GoalMissed; },
                                       [] { appState().currentDatabase.reset(); }});
}
