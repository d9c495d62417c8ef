// The store document writes against the raw SQLite C API doing the same work, in one run: copying a
// receipt of 200 lines; executing an expense of 200 lines made from a menu-requirement of a day menu
// (the day-menu lookups, the balance check of its batches, the writes made once in one transaction with
// the day's stored total and its menu-requirements' costs, the scan for later documents to issue again; the batch remainders the
// program keeps brought up to date inside the timing, as the raw side counts its balances there); and
// writing off the expired batches that still hold something (220 of 240, at differing remainders and
// prices, in the order of the products' names). Every run starts from the same rows (what the previous
// run wrote is taken out again outside the timing), and before timing both sides are checked to write
// the same rows (for the expense: the statuses of the documents and the day menu, the lines issued and
// what every batch holds after; for the write-off: its lines in their order and its total). After the
// runs the ratio layer/raw is printed for each (target: within 2, the write-off within 1.5). Each, a
// millisecond or two long, is timed as runs of 10 (the write-off 50) on each side taken in turn
// (support/TurnTiming.h), the median of 21 rounds' ratios, and the first one after a fresh opening of each
// side (the one a user makes), timed apart over 21 openings in turn with a goal of its own (the layer's
// connection reads its tables' definitions and translates its statements once then); any goal missed
// ends the program with a failure. Every raw side opens its file with the layer's cache and memory map (support/RawSql.h).
//
// SettledSave: a draft receipt of 20 lines dated today executed through the OK command in a store with
// a settled inventory at every month's end behind it, for a year (12 inventories) and for ten years
// (120), against the raw side executing it by hand and reading the inventories' counted lines on and
// after its day (none). Both sides are checked to write the same rows, every inventory of the history to
// stand settled, and the program's check to reach none of them. Goals: the save at ten years at most
// 1.3 times its cost at one (SettledGrowth: a run is 400 saves, each timed alone with the receipt made a
// draft again between them, the two files' runs taken in turn as support/TurnTiming.h does, the median
// of 21 rounds' ratios, and the first save after a fresh opening of each file at most 1.3 times too; a
// goal missed there ends the program with a failure), and within 9 times the raw
// side at both sizes (measured 5 to 6.5 on an idle machine; a run is 100 saves on each side, the sides
// in turn, the median of 21 rounds' ratios), its first save after a fresh opening within 50 ms of CPU
// time, what the user waits for as the window closes (see SettledFirstGoalMs). Build with
// CMAKE_BUILD_TYPE=Release for meaningful figures.

#include "data/common/AppState.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/ProcessConnections.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/DocumentCopy.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/ExpiredWriteOff.h"
#include "logic/stock/HeaderForm.h"
#include "logic/stock/OkCommand.h"
#include "logic/stock/SettledBooksCheck.h"
#include "logic/stock/StoreReports.h"
#include "logic/stock/StoreDocumentState.h"
#include "logic/stock/menureq/MenuRequirementRoutines.h"
#include "support/EndedByTheProgram.h"
#include "support/PlainHeaderForm.h"
#include "support/RatioBenchmark.h"
#include "support/RawSql.h"
#include "support/TurnTiming.h"

#include <sqlite3.h>

#include <QFile>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Lines = 200;
constexpr int ExtraBatches = 40;   // batches of the receipt the expense does not draw on
QString g_path, g_template;
long long g_receipt = 0;   // an approved receipt of 200 batches
long long g_expense = 0;   // a draft expense of 200 lines on them
QDate g_today;

db::Database& database() { return *appState().currentDatabase; }

// The remainder of every approved batch.
std::map<long long, double> rawBalance(sqlite3* h, const std::string& batchFilter)
{
    std::map<long long, double> rest;
    int part = 0;
    for (const std::string& sql : std::vector<std::string>{
         "SELECT s.id, s.quantity FROM storage s LEFT JOIN receipt r ON s.id_receipt=r.id WHERE (CASE WHEN s.status=-1 "
          "THEN s.status ELSE r.status END)=-1 AND s.IDSS IN (SELECT IDSS FROM STORAGES) " + batchFilter,
          "SELECT l.id_storage, sum(l.quantity) FROM expense l JOIN expence_docum d ON l.id_expence_docum=d.id WHERE "
          "d.status=-1 GROUP BY l.id_storage",
          "SELECT l.id_storage, sum(l.quantity) FROM spisanie_point l JOIN spisanie d ON l.id_spisanie=d.id WHERE "
          "d.status=-1 GROUP BY l.id_storage"}) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const long long id = sqlite3_column_int64(st, 0);
            if (part == 0)
                rest[id] = sqlite3_column_double(st, 1);
            else if (rest.count(id))
                rest[id] -= sqlite3_column_double(st, 1);
        }
        sqlite3_finalize(st);
        ++part;
    }
    return rest;
}

// The file as it was made, copied back before every run of either side.
void restoreFile()
{
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(g_path + QLatin1String(suffix));
    QFile::copy(g_template, g_path);
    QFile(g_path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// What a run writes is taken out again before the next one (outside the timing), on the same
// connection, so that every run starts from the same rows with the connection as the program keeps it.
// The batch remainders it keeps are brought up to date for the rows taken out by the timed work's first
// question, as the raw side counts the balances it needs inside its timing. Each pair takes out only
// what its own runs write: the rows the copy and the write-off add, and for the approval also the
// statuses it sets (set again where they stand, they would have the write-off count the batches of the
// expenses anew for nothing).
std::vector<std::string> g_reset, g_approvalReset;


// A connection with the schema read and the settings of the layer's, as the layer's is when it opens (on
// the benchmark's file unless `path` names another).
sqlite3* rawOpen(const QString& path = QString())
{
    sqlite3* h = bench::RawOpen(path.isEmpty() ? g_path : path);
    bench::RawAsTheLayer(h);
    bench::RawExec(h, "SELECT count(*) FROM sqlite_master");
    return h;
}


bool copyReceiptLayer()
{
    StoreDocumentState s;
    s.code = 24;
    s.copyRecord = true;
    s.normsId = g_receipt;
    bench::PlainHeaderForm form;
    form.date = g_today;
    return DocumentCopy::write(database(), s, form, true);
}

void copyReceiptRaw(sqlite3* h)
{
    bench::RawExec(h, "BEGIN");
    bench::RawExec(h, "INSERT INTO receipt (\"№docum\", rdate, rtime, status, sum) VALUES ('x', 46000, 0.375, 0, 0)");
    const std::string id = std::to_string(sqlite3_last_insert_rowid(h));
    bench::RawExec(h, "INSERT INTO storage (id_product, quantity, id_ed_izmer, cost, date_realization, IDSS, id_receipt, status) "
            "SELECT id_product, quantity, id_ed_izmer, cost, date_realization, IDSS, " + id +
                ", 0 FROM storage WHERE id_receipt=" + std::to_string(g_receipt) + " ORDER BY id");
    bench::RawExec(h, "COMMIT");
}

bool executeExpenseLayer()
{
    StoreDocumentState s;
    s.code = 22;
    s.documentId = g_expense;
    bench::PlainHeaderForm form;
    form.date = g_today;
    return OkCommand::run(database(), s, form).kind == OkResult::Close;
}

// The approval as a hand-written program makes it, step for step with the program's command: the day
// menu the expense's menu-requirement belongs to and the expense's date; the check: what the document
// takes from each batch, with the names and dates a shortage question would show, then the balance of
// those batches at the document's date with the document's own lines counted; then the writes, made
// once in one transaction: the other menu-requirements of the day menu
// and their expenses back to drafts, the expense's menu-requirement, the day menu and the expense
// approved with its stored total (its dish lines priced: the benchmark's day has none) and the costs of its
// menu-requirements (what the expense issued, the planned cost of the others), and the scan for
// approved documents dated after it that draw on its products, looking at the lines of those documents
// only, as the program does (to be issued again; the benchmark's data has none).
void executeExpenseRaw(sqlite3* h)
{
    const std::string id = std::to_string(g_expense);
    sqlite3_stmt* st = nullptr;
    const auto firstNumber = [&](const std::string& sql) {
        double value = 0;
        sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW)
            value = sqlite3_column_double(st, 0);
        sqlite3_finalize(st);
        return value;
    };
    const long long dayMenu = static_cast<long long>(
        firstNumber("SELECT t.id_day_menu FROM menutr m JOIN menutm t ON t.idm=m.idm WHERE m.id_ex=" + id));
    const std::string day = std::to_string(static_cast<long long>(firstNumber("SELECT ddate FROM expence_docum WHERE id=" + id)));
    struct Taken {
        long long batch;
        double quantity;
        std::string product, receipt;
        double received, useBy;
        int status;
    };
    std::vector<Taken> taken;
    sqlite3_prepare_v2(h, ("SELECT l.id_storage, sum(l.quantity), p.pname, r.\"№docum\", CASE WHEN s.status=-1 THEN s.rddate ELSE "
                           "r.rdate END, s.status, s.date_realization FROM expense l LEFT JOIN storage s ON s.id=l.id_storage LEFT JOIN "
                           "products p ON p.id=s.id_product LEFT JOIN receipt r ON r.id=s.id_receipt WHERE l.id_expence_docum=" + id +
                           " GROUP BY l.id_storage ORDER BY l.id_storage").c_str(),
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        auto text = [st](int i) {
            const unsigned char* t = sqlite3_column_text(st, i);
            return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
        };
        taken.push_back({sqlite3_column_int64(st, 0), sqlite3_column_double(st, 1), text(2), text(3), sqlite3_column_double(st, 4),
                         sqlite3_column_double(st, 6), sqlite3_column_int(st, 5)});
    }
    sqlite3_finalize(st);
    const std::string batches = "(SELECT id_storage FROM expense WHERE id_expence_docum=" + id + ")";
    std::map<long long, double> rest;
    int part = 0;
    for (const std::string& sql : std::vector<std::string>{
             "SELECT s.id, s.quantity FROM storage s LEFT JOIN receipt r ON s.id_receipt=r.id WHERE (CASE WHEN s.status=-1 THEN "
             "s.status ELSE r.status END)=-1 AND (CASE WHEN s.status=-1 THEN coalesce(s.rddate, 32874) ELSE r.rdate END)<=" + day +
                 " AND EXISTS (SELECT 1 FROM STORAGES st WHERE st.IDSS=s.IDSS) AND s.id IN " + batches + " ORDER BY s.id",
             "SELECT l.id_storage, sum(l.quantity) FROM expense l JOIN expence_docum d ON l.id_expence_docum=d.id WHERE (d.id=" + id +
                 " OR d.status=-1) AND l.id_storage IN " + batches + " GROUP BY l.id_storage",
             "SELECT l.id_storage, sum(l.quantity) FROM spisanie_point l JOIN spisanie d ON l.id_spisanie=d.id WHERE d.status=-1 AND "
             "l.id_storage IN " + batches + " GROUP BY l.id_storage"}) {
        sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const long long batch = sqlite3_column_int64(st, 0);
            if (part == 0)
                rest[batch] = sqlite3_column_double(st, 1);
            else if (rest.count(batch))
                rest[batch] -= std::max(0.0, sqlite3_column_double(st, 1));
        }
        sqlite3_finalize(st);
        ++part;
    }
    for (const Taken& t : taken)
        if (!rest.count(t.batch) || rest[t.batch] < -1e-9)
            return;   // a shortage: the program asks, the benchmark's data has none
    const auto writes = [&] {
        if (dayMenu > 0) {
            std::vector<std::pair<long long, long long>> others;   // menu-requirement, its expense
            sqlite3_prepare_v2(h, ("SELECT m.idm, m.id_ex FROM menutr m JOIN menutm t ON t.idm=m.idm WHERE t.id_day_menu=" +
                                   std::to_string(dayMenu) + " AND m.id_ex<>" + id).c_str(),
                               -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW)
                others.emplace_back(sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1));
            sqlite3_finalize(st);
            for (const auto& [requirement, expense] : others) {
                bench::RawExec(h, "UPDATE expence_docum SET status=0 WHERE id=" + std::to_string(expense));
                bench::RawExec(h, "UPDATE menutr SET status=0 WHERE idm=" + std::to_string(requirement));
            }
        }
        bench::RawExec(h, "UPDATE menutr SET status=-1 WHERE id_ex=" + id);
        if (dayMenu > 0) {
            bench::RawExec(h, "UPDATE day_menu SET status=-1 WHERE id=" + std::to_string(dayMenu));
            // The day's stored total, as it stands once issued: its dish lines (with their outputs, the
            // cards' costs and the eaters) priced by what the expense gave them; the benchmark's day has
            // none, so it costs nothing.
            int dishLines = 0;
            sqlite3_prepare_v2(h, ("SELECT o.id_card_recipe, o.output1, c.cost, qe.quantity, dmp.id_eating FROM day_menu_point dmp JOIN "
                                   "output o ON o.id_card_recipe=dmp.id_card_recipe JOIN card_recipes c ON c.id=o.id_card_recipe JOIN "
                                   "eating ee ON ee.id=dmp.id_eating JOIN quantity_eating qe ON qe.id_day_menu_point=dmp.id JOIN "
                                   "type_eating te ON te.id=qe.id_type_eating AND o.id_type_eating=te.id WHERE dmp.id_day_menu=" +
                                   std::to_string(dayMenu)).c_str(),
                               -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW)
                ++dishLines;
            sqlite3_finalize(st);
            if (dishLines > 0)
                std::fprintf(stderr, "raw: %d dish lines of the day to price, which the benchmark does not do\n", dishLines);
            bench::RawExec(h, "UPDATE day_menu SET \"SUM\"=0 WHERE id=" + std::to_string(dayMenu));
            // With it, the cost of each of the day's menu-requirements: the one now issued costs what its
            // expense issued (its lines' sums, those of one batch added up first), the others their planned
            // cost (the prices of their lines' products: the benchmark's have none).
            std::vector<std::pair<long long, long long>> ofDay;   // menu-requirement, its expense
            sqlite3_prepare_v2(h, ("SELECT m.idm, m.id_ex FROM menutm t JOIN menutr m ON m.idm=t.idm WHERE t.id_day_menu=" +
                                   std::to_string(dayMenu) + " ORDER BY m.idm").c_str(),
                               -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW)
                ofDay.emplace_back(sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1));
            sqlite3_finalize(st);
            for (const auto& [requirement, expense] : ofDay) {
                double cost = 0;
                if (std::to_string(expense) == id) {
                    sqlite3_prepare_v2(h, ("SELECT sum(l.quantity), s.cost FROM expense l JOIN storage s ON s.id=l.id_storage WHERE "
                                           "l.id_expence_docum=" + id + " GROUP BY l.id_storage").c_str(),
                                       -1, &st, nullptr);
                    while (sqlite3_step(st) == SQLITE_ROW)
                        cost += StoreLineSum(sqlite3_column_double(st, 0), sqlite3_column_double(st, 1));
                    sqlite3_finalize(st);
                } else {
                    int planned = 0;
                    sqlite3_prepare_v2(h, ("SELECT id_product, kolv FROM menutr_point WHERE idm=" + std::to_string(requirement)).c_str(), -1,
                                       &st, nullptr);
                    while (sqlite3_step(st) == SQLITE_ROW)
                        ++planned;
                    sqlite3_finalize(st);
                    if (planned > 0)
                        std::fprintf(stderr, "raw: %d lines of a menu-requirement to price, which the benchmark does not do\n", planned);
                }
                sqlite3_prepare_v2(h, "UPDATE menutr SET STOIM=? WHERE idm=?", -1, &st, nullptr);
                sqlite3_bind_double(st, 1, db::JetValue::roundMoney(cost));
                sqlite3_bind_int64(st, 2, requirement);
                sqlite3_step(st);
                sqlite3_finalize(st);
            }
        }
        bench::RawExec(h, "UPDATE expence_docum SET status=-1 WHERE id=" + id);
        // The documents to issue again: approved, dated after the expense, drawing on its products.
        std::string products;
        sqlite3_prepare_v2(h, ("SELECT DISTINCT s.id_product FROM expense l JOIN storage s ON s.id=l.id_storage WHERE "
                               "l.id_expence_docum=" + id).c_str(),
                           -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            products += (products.empty() ? "" : ",") + std::to_string(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
        int later = 0;
        for (const std::string& sql : std::vector<std::string>{
                 "SELECT d.id, d.ddate FROM expence_docum d WHERE d.status=-1 AND d.ddate>" + day + " AND d.id<>" + id +
                     " AND (EXISTS (SELECT 1 FROM expense l JOIN storage s ON s.id=l.id_storage WHERE l.id_expence_docum=d.id AND "
                     "s.id_product IN (" + products + ")) OR EXISTS (SELECT 1 FROM menutr m JOIN menutr_point p ON p.idm=m.idm WHERE "
                     "m.id_ex=d.id AND m.status=-1 AND p.id_product IN (" + products + ")))",
                 "SELECT d.id, d.wdate FROM spisanie d WHERE d.status=-1 AND d.wdate>" + day + " AND EXISTS (SELECT 1 FROM "
                 "spisanie_point l JOIN storage s ON s.id=l.id_storage WHERE l.id_spisanie=d.id AND s.id_product IN (" + products + "))"}) {
            sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW)
                ++later;
            sqlite3_finalize(st);
        }
        if (later > 0)
            std::fprintf(stderr, "raw: %d documents to issue again, which the benchmark does not do\n", later);
    };
    bench::RawExec(h, "BEGIN");
    writes();
    bench::RawExec(h, "COMMIT");
}

bool writeOffLayer()
{
    StoreDocumentState s;
    s.code = 25;
    s.documentChanged = true;
    bench::PlainHeaderForm form;
    form.date = g_today;
    return ExpiredWriteOff::offer(database(), s, form) == ExpiredWriteOff::Written;
}

// The write-off as a hand-written program makes it: the remainder of every approved batch whose use-by
// date has passed, with its product's name, and a line for each that holds something, in the order of
// the products' names (the program's lines stand so), then the header's total.
void writeOffRaw(sqlite3* h)
{
    // A batch whose use-by date is the day itself may still be issued that day.
    const std::string today = std::to_string(g_today.toJulianDay() - QDate(1899, 12, 30).toJulianDay());
    const std::string expired = "AND s.date_realization<" + today;
    const std::map<long long, double> rest = rawBalance(h, expired);
    struct Line {
        std::string product;
        long long batch;
        double quantity;
    };
    std::vector<Line> lines;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, ("SELECT s.id, p.pname FROM storage s LEFT JOIN products p ON p.id=s.id_product WHERE s.IDSS IN (SELECT IDSS "
                           "FROM STORAGES) " + expired).c_str(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const auto left = rest.find(sqlite3_column_int64(st, 0));
        const double quantity = left == rest.end() ? 0 : std::round(left->second * 1000) / 1000;
        if (quantity > 0)
            lines.push_back({reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), left->first, quantity});
    }
    sqlite3_finalize(st);
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return std::tie(a.product, a.batch) < std::tie(b.product, b.batch); });
    bench::RawExec(h, "BEGIN");
    bench::RawExec(h, "INSERT INTO spisanie (\"№docum\", wdate, wtime, status, sum) VALUES ('x', 46000, 0.375, 0, 0)");
    const sqlite3_int64 document = sqlite3_last_insert_rowid(h);
    const std::string id = std::to_string(document);
    sqlite3_prepare_v2(h, "INSERT INTO spisanie_point (id_storage, quantity, id_spisanie, why) VALUES (?, ?, ?, ?)", -1,
                       &st, nullptr);
    for (const Line& line : lines) {
        sqlite3_bind_int64(st, 1, line.batch);
        sqlite3_bind_double(st, 2, line.quantity);
        sqlite3_bind_int64(st, 3, document);
        sqlite3_bind_text(st, 4, "Истек срок реализации", -1, SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    bench::RawExec(h, "UPDATE spisanie SET sum=(SELECT round(sum(round(s.cost*u.quantity,2)),2) FROM spisanie_point u, storage s WHERE "
            "s.id=u.id_storage AND u.id_spisanie=" + id + ") WHERE id=" + id);
    bench::RawExec(h, "COMMIT");
}


// What a run wrote, as texts to compare: the rows of `sql` on the file (the benchmark's own by default).
std::vector<std::string> rowsOf(const std::string& sql, const QString& path = QString())
{
    std::vector<std::string> out;
    sqlite3* h = nullptr;
    if (path.isEmpty())
        h = rawOpen();
    else
        h = bench::RawOpen(path);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string row;
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            row += std::string(sqlite3_column_type(st, c) == SQLITE_NULL ? "null" : reinterpret_cast<const char*>(sqlite3_column_text(st, c))) + "|";
        out.push_back(row);
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    return out;
}

// Each pair once from the made file: the rows the layer wrote against the rows the raw side wrote.
bool agree(const char* name, bool (*layer)(), void (*raw)(sqlite3*), const std::string& check)
{
    appState().currentDatabase.reset();
    restoreFile();
    appState().currentDatabase = db::Database::open(g_path, true);
    const bool written = layer();
    appState().currentDatabase.reset();
    const std::vector<std::string> layerRows = rowsOf(check);
    restoreFile();
    sqlite3* h = rawOpen();
    raw(h);
    sqlite3_close(h);
    const std::vector<std::string> rawRows = rowsOf(check);
    restoreFile();
    appState().currentDatabase = db::Database::open(g_path, true);
    for (size_t i = 0, shown = 0; i < std::min(layerRows.size(), rawRows.size()) && shown < 5; ++i)
        if (layerRows[i] != rawRows[i]) {
            std::fprintf(stderr, "%s row %zu: layer %s, raw %s\n", name, i, layerRows[i].c_str(), rawRows[i].c_str());
            ++shown;
        }
    return bench::Agree(name, written && layerRows == rawRows && !rawRows.empty(), std::to_string(rawRows.size()) + " rows");
}

// The write-off's check compares what can differ: its lines take remainders of several sizes from
// batches at several prices, in an order other than the batches', and the expired batches with nothing
// left and those still within their date give none.
bool writeOffVaries()
{
    appState().currentDatabase.reset();
    restoreFile();
    sqlite3* h = rawOpen();
    writeOffRaw(h);
    sqlite3_close(h);
    const std::vector<std::string> shape = rowsOf(
        "SELECT (SELECT count(DISTINCT l.quantity) FROM spisanie_point l WHERE l.why='Истек срок реализации'), (SELECT count(DISTINCT "
        "s.cost) FROM spisanie_point l JOIN storage s ON s.id=l.id_storage WHERE l.why='Истек срок реализации'), (SELECT count(*) FROM "
        "spisanie_point a JOIN spisanie_point b ON b.id>a.id AND b.id_storage<a.id_storage WHERE a.why='Истек срок реализации' AND "
        "b.why=a.why), (SELECT count(*) FROM storage s WHERE NOT EXISTS (SELECT 1 FROM spisanie_point l WHERE l.id_storage=s.id AND "
        "l.why='Истек срок реализации'))");
    restoreFile();
    appState().currentDatabase = db::Database::open(g_path, true);
    int quantities = 0, prices = 0, reordered = 0, passedOver = 0;
    return shape.size() == 1 && std::sscanf(shape.front().c_str(), "%d|%d|%d|%d|", &quantities, &prices, &reordered, &passedOver) == 4
           && quantities > 2 && prices > 2 && reordered > 0 && passedOver > 0;
}

// ---- a receipt saved today in a store with a settled inventory every month behind it -----------------

// The store's history: every month a receipt on the 1st of 10 kg of each of 20 products, an expense on
// the 15th of 6 kg of each, and on the month's last day an inventory of the store whose count agrees
// with the books (so it stands settled), for the year or the ten years before today; and a draft
// receipt of 2 kg of each product dated today.
constexpr int SettledProducts = 20;
struct SettledFile {
    QString path, made;
    long long receipt = 0;   // the draft receipt of today
};
std::map<int, SettledFile> g_settled;   // by years of history

double jetDay(const QDate& d)
{
    return double(QDate(1899, 12, 30).daysTo(d));
}

// The settled file as it was made, put back at its path (or at `path`, a copy of its own).
void restoreSettled(const SettledFile& f, const QString& path = QString())
{
    const QString to = path.isEmpty() ? f.path : path;
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(to + QLatin1String(suffix));
    QFile::copy(f.made, to);
    QFile(to).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool makeSettled(int years)
{
    SettledFile& f = g_settled[years];
    f.path = g_path + QStringLiteral(".settled%1").arg(years);
    if (!OpenAndVerifyDatabase(f.path, true) || !OpenAndVerifyDatabase(f.path, false))
        return false;
    {
        // The inventories' tables, as the program makes them with the first count.
        const auto d = db::Database::open(f.path, true);
        SaveStoreInventory(*d, 1, g_today.addYears(-years), {});
    }
    sqlite3* h = bench::RawOpen(f.path);
    bench::RawExec(h, "BEGIN");
    bench::RawExec(h, "DELETE FROM ed_izmer; DELETE FROM products; INSERT INTO ed_izmer (id, ename, koef) VALUES (1, 'кг', 1000)");
    for (int p = 1; p <= SettledProducts; ++p)
        bench::RawExec(h, "INSERT INTO products (id, pname, id_ed_izmer) VALUES (" + std::to_string(p) + ", 'Продукт " + std::to_string(p) + "', 1)");
    const auto last = [&] { return std::to_string(sqlite3_last_insert_rowid(h)); };
    double books = 0;
    int number = 0;
    const QDate thisMonth(g_today.year(), g_today.month(), 1);
    for (QDate month = thisMonth.addYears(-years); month < thisMonth; month = month.addMonths(1)) {
        const std::string no = std::to_string(++number);
        bench::RawExec(h, "INSERT INTO receipt (\"№docum\", rdate, status) VALUES ('" + no + "', " + std::to_string(jetDay(month)) + ", -1)");
        const std::string receipt = last();
        std::vector<std::string> batches;
        for (int p = 1; p <= SettledProducts; ++p) {
            bench::RawExec(h, "INSERT INTO storage (id_receipt, id_product, quantity, cost, date_realization, IDSS, status, id_ed_izmer) "
                              "VALUES (" + receipt + ", " + std::to_string(p) + ", 10, " + std::to_string(40 + p % 7) + ", " +
                                  std::to_string(jetDay(month.addMonths(6))) + ", 1, 0, 1)");
            batches.push_back(last());
        }
        bench::RawExec(h, "INSERT INTO expence_docum (\"№docum\", ddate, status) VALUES ('" + no + "', " +
                              std::to_string(jetDay(month.addDays(14))) + ", -1)");
        const std::string expense = last();
        for (const std::string& batch : batches)
            bench::RawExec(h, "INSERT INTO expense (id_expence_docum, id_storage, quantity, id_type_eating) VALUES (" + expense + ", " + batch + ", 6, 1)");
        books += 4;
        const std::string counted = std::to_string(jetDay(month.addMonths(1).addDays(-1)));
        for (int p = 1; p <= SettledProducts; ++p)
            bench::RawExec(h, "INSERT INTO INVENT (IDSS, idate, id_product, id_ed_izmer, kolf) VALUES (1, " + counted + ", " +
                                  std::to_string(p) + ", 1, " + std::to_string(books) + ")");
    }
    bench::RawExec(h, "INSERT INTO receipt (\"№docum\", rdate, status) VALUES ('" + std::to_string(++number) + "', " +
                          std::to_string(jetDay(g_today)) + ", 0)");
    f.receipt = sqlite3_last_insert_rowid(h);
    for (int p = 1; p <= SettledProducts; ++p)
        bench::RawExec(h, "INSERT INTO storage (id_receipt, id_product, quantity, cost, date_realization, IDSS, status, id_ed_izmer) "
                          "VALUES (" + std::to_string(f.receipt) + ", " + std::to_string(p) + ", 2, 50, " +
                              std::to_string(jetDay(g_today.addMonths(6))) + ", 1, 0, 1)");
    bench::RawExec(h, "UPDATE receipt SET sum=" + std::to_string(SettledProducts * 100) + " WHERE id=" + std::to_string(f.receipt));
    bench::RawExec(h, "COMMIT");
    sqlite3_close(h);
    f.made = f.path + QStringLiteral(".made");
    QFile::remove(f.made);
    return QFile::copy(f.path, f.made);
}

// The receipt executed through the program's OK (its question answered "Да"), the check of the settled
// inventories its day may move made before its writes and after them.
bool settledSaveLayer(int years)
{
    StoreDocumentState s;
    s.code = 24;
    s.documentId = g_settled[years].receipt;
    bench::PlainHeaderForm form;
    form.date = g_today;
    return OkCommand::run(database(), s, form).kind == OkResult::Close;
}

// The same by hand: the counted lines of the store's inventories on and after the receipt's day read
// (the settled books a save on that day may move; none), the receipt executed.
void settledSaveRaw(sqlite3* h, int years)
{
    const std::string id = std::to_string(g_settled[years].receipt);
    bench::RawExec(h, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, ("SELECT IDSS, idate, id_product, id_ed_izmer, kolf FROM INVENT WHERE idate>=(SELECT rdate FROM receipt WHERE id=" +
                           id + ") AND IDSS IN (SELECT IDSS FROM storage WHERE id_receipt=" + id + ")").c_str(),
                       -1, &st, nullptr);
    int counted = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        ++counted;
    sqlite3_finalize(st);
    if (counted != 0)
        std::fprintf(stderr, "raw: %d counted lines after the receipt's day\n", counted);
    bench::RawExec(h, "UPDATE receipt SET status=-1 WHERE id=" + id);
    bench::RawExec(h, "COMMIT");
}

// The save on the file of `years` against the raw side's, in turn, each side on a copy of the file of its
// own: each side's connection opened once as the program keeps it (the layer's with the batches'
// remainders counted, as the program counts them when it opens the file; the raw one with the layer's
// settings and the schema read), a run of saves on it, each timed alone with the receipt made a draft
// again between them (outside the timing); and the first save after a fresh opening of each side (its
// copy put back as it was made, the layer's statement translations of earlier connections forgotten),
// the sides in turn. The layer's save within 9 times the raw side's (measured 5 to 6.5 on an idle
// machine); its first one translates the command's statements and reads the definitions of the tables
// it touches once, which the raw side's few statements written out do not.
constexpr int SettledPairSaves = 100;   // a layer's run lasts some 15 ms
constexpr int SettledPairOpenings = 21;
// The first save after an opening is judged on its own CPU time: the user presses OK and waits for the
// window to close, and what is felt as at once is a tenth of a second; the first save, which translates
// the command's statements and reads the definitions of the tables it touches once, is given half of
// that, the rest left to the window's own work. Its ratio to the raw side's first save (half a
// millisecond, measured 2.3 to 10 times at load 1 to 21) is printed without a goal: on so short a base
// it judges the machine's other work more than the program.
constexpr double SettledFirstGoalMs = 50;

bool settledSaveInTurn(int years, double firstGoalMs)
{
    const SettledFile& f = g_settled[years];
    const QString rawPath = f.path + QStringLiteral(".raw");
    const std::string reset = "UPDATE receipt SET status=0 WHERE id=" + std::to_string(f.receipt);
    appState().currentDatabase.reset();
    std::unique_ptr<db::Database> layerDb;
    sqlite3* rawDb = nullptr;
    bool written = true;
    // Each side's copy put back as it was made and opened afresh.
    const auto openLayer = [&] {
        layerDb.reset();
        restoreSettled(f);
        db::forgetSharedTranslations();
        layerDb = db::Database::open(f.path, true);
        BatchBalance::keepRemainders(*layerDb);
    };
    const auto openRaw = [&] {
        if (rawDb)
            sqlite3_close(rawDb);
        restoreSettled(f, rawPath);
        rawDb = rawOpen(rawPath);
    };
    const auto layerSaves = [&](bench::Stopwatch& watch, int saves) {
        std::swap(appState().currentDatabase, layerDb);
        for (int i = 0; i < saves; ++i) {
            database().execute(QString::fromStdString(reset));
            watch.start();
            const bool saved = settledSaveLayer(years);
            watch.stop();
            written = written && saved;
        }
        std::swap(appState().currentDatabase, layerDb);
    };
    const auto rawSaves = [&](bench::Stopwatch& watch, int saves) {
        for (int i = 0; i < saves; ++i) {
            bench::RawExec(rawDb, reset);
            watch.start();
            settledSaveRaw(rawDb, years);
            watch.stop();
        }
    };
    const std::string name = "SettledSave" + std::to_string(years);
    bench::TurnPair pair;
    pair.name = name;
    // A side's run saves on its open connection (opened at its first run); its first use opens it afresh.
    const auto side = [](const std::string& sideName, const std::function<bool()>& isOpen, const std::function<void()>& open,
                         const std::function<void(bench::Stopwatch&, int)>& saves) {
        return bench::TurnSide{sideName,
                               [=](bench::Stopwatch& watch) {
                                   if (!isOpen())
                                       open();
                                   saves(watch, SettledPairSaves);
                               },
                               [=](bench::Stopwatch& watch) {
                                   open();
                                   saves(watch, 1);
                               }};
    };
    pair.layer = side(name + "_Layer", [&] { return layerDb != nullptr; }, openLayer, layerSaves);
    pair.raw = side(name + "_Raw", [&] { return rawDb != nullptr; }, openRaw, rawSaves);
    pair.goal = 9;
    pair.firstWithinMs = firstGoalMs;
    pair.unit = std::to_string(SettledPairSaves) + " saves";
    pair.runs = 21;
    pair.openings = SettledPairOpenings;
    const bool met = bench::TimePairInTurn(pair);
    layerDb.reset();
    sqlite3_close(rawDb);
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(rawPath + QLatin1String(suffix));
    restoreSettled(f);
    restoreFile();
    appState().currentDatabase = db::Database::open(g_path, true);
    if (!written)
        std::printf("%-16s a receipt was NOT executed\n", name.c_str());
    return met && written;
}

// The rows of the receipt after either side, and the settled inventories the layer's check reads for a
// save on its day against the raw side's count of them.
bool settledAgree(int years)
{
    const SettledFile& f = g_settled[years];
    const std::string id = std::to_string(f.receipt);
    const std::string check = "SELECT 'receipt', id, status, sum FROM receipt WHERE id=" + id +
                              " UNION ALL SELECT 'batch', id, quantity, cost FROM storage WHERE id_receipt=" + id +
                              " UNION ALL SELECT 'counted', count(*), min(idate), max(idate) FROM INVENT";
    const auto rowsIn = [&] { return rowsOf(check, f.path); };
    appState().currentDatabase.reset();
    restoreSettled(f);
    appState().currentDatabase = db::Database::open(f.path, true);
    // Every inventory of the history stands settled, and none is on or after the receipt's day.
    const size_t settled = SettledInventories(database()).size();
    const size_t reached = SettledInventories(database(), StoreDocumentChange(database(), 24, f.receipt)).size();
    const bool written = settledSaveLayer(years);
    appState().currentDatabase.reset();
    const std::vector<std::string> layerRows = rowsIn();
    restoreSettled(f);
    sqlite3* h = bench::RawOpen(f.path);
    settledSaveRaw(h, years);
    sqlite3_close(h);
    const std::vector<std::string> rawRows = rowsIn();
    restoreSettled(f);
    appState().currentDatabase = db::Database::open(g_path, true);
    for (size_t i = 0; i < std::min(layerRows.size(), rawRows.size()); ++i)
        if (layerRows[i] != rawRows[i])
            std::fprintf(stderr, "SettledSave%d row %zu: layer %s, raw %s\n", years, i, layerRows[i].c_str(), rawRows[i].c_str());
    const std::string name = "SettledSave" + std::to_string(years);
    return bench::Agree(name.c_str(), written && !rawRows.empty() && layerRows == rawRows && reached == 0 && settled == size_t(12 * years),
                        std::to_string(rawRows.size()) + " rows, " + std::to_string(settled) + " settled inventories behind");
}

// The save at ten years against one, both files open as the program keeps them, the runs taken in turn;
// the ratio printed with its goal, false when it is not met. The first save after each file is opened
// afresh is timed too, in turn, and printed beside it with the same goal.
constexpr int SavesPerRun = 400;   // a run lasts about 60 ms
constexpr int SettledRuns = 21;
constexpr int SettledOpenings = 21;   // a first save is a few milliseconds: many openings to a median

bool settledGrowth()
{
    appState().currentDatabase.reset();
    std::map<int, std::unique_ptr<db::Database>> open;
    for (const int years : {1, 10}) {
        restoreSettled(g_settled[years]);
        open[years] = db::Database::open(g_settled[years].path, true);
    }
    bool written = true;
    const auto side = [&](int years) {
        const QString reset = QStringLiteral("UPDATE receipt SET status=0 WHERE id=%1").arg(g_settled[years].receipt);
        return bench::TurnSide{"SettledSave" + std::to_string(years) + "_Layer", [&open, &written, years, reset](bench::Stopwatch& watch) {
                                   std::swap(appState().currentDatabase, open[years]);
                                   for (int i = 0; i < SavesPerRun; ++i) {
                                       database().execute(reset);
                                       watch.start();
                                       const bool saved = settledSaveLayer(years);
                                       watch.stop();
                                       written = written && saved;
                                   }
                                   std::swap(appState().currentDatabase, open[years]);
                               },
                               [&open, &written, years, reset](bench::Stopwatch& watch) {
                                   open[years].reset();
                                   db::forgetSharedTranslations();
                                   open[years] = db::Database::open(g_settled[years].path, true);
                                   std::swap(appState().currentDatabase, open[years]);
                                   database().execute(reset);
                                   watch.start();
                                   const bool saved = settledSaveLayer(years);
                                   watch.stop();
                                   written = written && saved;
                                   std::swap(appState().currentDatabase, open[years]);
                               }};
    };
    const auto [tenYears, oneYear] = bench::TimeInTurn(side(10), side(1), SettledRuns, SettledOpenings);
    open.clear();
    for (const int years : {1, 10})
        restoreSettled(g_settled[years]);
    restoreFile();
    appState().currentDatabase = db::Database::open(g_path, true);
    if (!written)
        std::printf("%-16s a receipt was NOT executed\n", "SettledGrowth");
    return bench::PrintGrowth("SettledGrowth", tenYears, oneYear, 1.3, (std::to_string(SavesPerRun) + " saves").c_str()) && written;
}

// A copy, an issue or a write-off takes a millisecond or two: too short for one run of it to tell the
// program's path from the machine's other work. A run of each side is a series of them on its own
// connection (the layer's on the program's database, the raw one with the layer's closed), each taken out
// again outside the timing; the two sides' runs take turns and the ratio is the median of the rounds'.
// The first one after an opening, left out of those runs, is timed apart: each side's connection opened
// afresh (the layer's statement translations of earlier connections forgotten), then one timed, the
// sides in turn.
constexpr int DocumentRuns = 21;
constexpr int DocumentOpenings = 21;   // a first document is a millisecond or two: many openings to a median

struct DocumentPair {
    const char* name;
    std::function<bool()> layer;
    std::function<void(sqlite3*)> raw;
    const std::vector<std::string>* reset;
    int perRun;
    double goal;
    double firstGoal;
};

bool documentInTurn(const DocumentPair& pair)
{
    bool written = true;
    const auto layerRun = [&](bench::Stopwatch& watch, bool timeFirst) {
        appState().currentDatabase.reset();
        restoreFile();
        if (timeFirst)
            db::forgetSharedTranslations();
        appState().currentDatabase = db::Database::open(g_path, true);
        // The program counts the batches' remainders as it opens the file, before the user's first action.
        BatchBalance::keepRemainders(database());
        for (int i = 0; i <= (timeFirst ? 0 : pair.perRun); ++i) {
            for (const std::string& sql : *pair.reset)
                database().execute(QString::fromStdString(sql));
            if (timeFirst || i > 0)
                watch.start();
            const bool done = pair.layer();
            if (timeFirst || i > 0)
                watch.stop();
            written = written && done;
        }
    };
    const auto rawRun = [&](bench::Stopwatch& watch, bool timeFirst) {
        appState().currentDatabase.reset();
        restoreFile();
        sqlite3* h = rawOpen();
        for (int i = 0; i <= (timeFirst ? 0 : pair.perRun); ++i) {
            for (const std::string& sql : *pair.reset)
                bench::RawExec(h, sql);
            if (timeFirst || i > 0)
                watch.start();
            pair.raw(h);
            if (timeFirst || i > 0)
                watch.stop();
        }
        sqlite3_close(h);
    };
    const std::string name = pair.name;
    const bench::TurnSide layer{name + "_Layer", [&](bench::Stopwatch& watch) { layerRun(watch, false); },
                                [&](bench::Stopwatch& watch) { layerRun(watch, true); }};
    const bench::TurnSide raw{name + "_Raw", [&](bench::Stopwatch& watch) { rawRun(watch, false); },
                              [&](bench::Stopwatch& watch) { rawRun(watch, true); }};
    const auto [layerTimes, rawTimes] = bench::TimeInTurn(layer, raw, DocumentRuns, DocumentOpenings);
    restoreFile();
    appState().currentDatabase = db::Database::open(g_path, true);
    if (!written)
        std::printf("%-16s a document was NOT written\n", pair.name);
    return bench::PrintGrowth(pair.name, layerTimes, rawTimes, pair.goal, (std::to_string(pair.perRun) + " documents").c_str(),
                              pair.firstGoal) &&
           written;
}

// The write-off's first use within twice the raw side's: the layer's connection then reads the
// definitions of the tables it writes and translates each statement once, and the write-off stores the
// day's stock-balance queries in its commit (the steady runs, on the same day, find them as they stand),
// which the raw side, with its statements written out, does not (measured 1.53 to 1.70).
bool writeOffInTurn()
{
    return documentInTurn({"WriteOffExpired", writeOffLayer, writeOffRaw, &g_reset, 50, 1.5, 2.0});
}

// The copy and the issue, each within twice the raw side's. Their first use after an opening likewise
// reads the definitions of the tables they write and translates their statements once: the copy's few
// statements within 2.5 times the raw side's (measured 1.85 to 2.0), the issue's, with the day menu's
// lookups, the balance check, the writes with the day's total and costs and the scan for later documents, within
// 4 times (measured 3.2 to 3.7: about 3 ms paid once after the file is opened).
bool copyAndIssueInTurn()
{
    const bool copied = documentInTurn({"CopyReceipt", copyReceiptLayer, copyReceiptRaw, &g_reset, 10, 2.0, 2.5});
    const bool issued = documentInTurn({"ExecuteExpense", executeExpenseLayer, executeExpenseRaw, &g_approvalReset, 10, 2.0, 4.0});
    return copied && issued;
}

// The receipt's save in a settled store, at one year and at ten, each within 9 times the raw side's
// and its first use after an opening within its own goal.
bool settledSavesInTurn()
{
    const bool one = settledSaveInTurn(1, SettledFirstGoalMs);
    const bool ten = settledSaveInTurn(10, SettledFirstGoalMs);
    return one && ten;
}

bool prepare(const QString& path)
{
    // The approval re-issues later documents through the hook the program fills at start.
    RegisterMenuRequirementRoutines();
    g_path = path;
    if (!OpenAndVerifyDatabase(g_path, true) || !OpenAndVerifyDatabase(g_path, false) || !OpenAndVerifyDatabase(g_path, false))
        return false;
    appState().currentDatabase = db::Database::open(g_path, true);
    db::Database& d = database();
    g_today = QDate::currentDate();
    const QString past = g_today.addDays(-30).toString(QStringLiteral("#MM/dd/yyyy#"));
    const QString expired = g_today.addDays(-1).toString(QStringLiteral("#MM/dd/yyyy#"));
    d.beginTrans();
    d.execute(QStringLiteral("insert into ed_izmer (ename, koef) values (\"кг\", 1000)"));
    d.execute(QStringLiteral("insert into receipt ([№docum], rdate, status) values (\"1\", %1, -1)").arg(past));
    g_receipt = d.openRecordset(QStringLiteral("select max(id) from receipt"))->value(0).toLongLong();
    d.execute(QStringLiteral("insert into expence_docum ([№docum], ddate, status) values (\"1\", %1, 0)").arg(past));
    g_expense = d.openRecordset(QStringLiteral("select max(id) from expence_docum"))->value(0).toLongLong();
    for (int i = 1; i <= Lines; ++i) {
        d.execute(QStringLiteral("insert into products (pname, id_ed_izmer) values (\"Продукт %1\", 1)").arg(i));
        d.execute(QStringLiteral("insert into storage (id_receipt, id_product, quantity, cost, date_realization, IDSS, "
                                 "status, id_ed_izmer) values (%1, %2, 1000, 12.5, %3, 1, 0, 1)")
                      .arg(g_receipt)
                      .arg(i)
                      .arg(expired));
        d.execute(QStringLiteral("insert into expense (id_expence_docum, id_storage, quantity, id_type_eating) values (%1, "
                                 "%2, 0.001, 1)")
                      .arg(g_expense)
                      .arg(i));
    }
    // Batches the expense does not draw on, of the same products at other prices: some still within
    // their use-by date (the day itself too), the others issued in part, in full or written off in part
    // by documents approved earlier, so that the write-off takes differing remainders of some of them
    // and passes over the rest.
    const QString earlier = g_today.addDays(-31).toString(QStringLiteral("#MM/dd/yyyy#"));
    d.execute(QStringLiteral("insert into expence_docum ([№docum], ddate, status) values (\"0\", %1, -1)").arg(earlier));
    const long long issued = d.openRecordset(QStringLiteral("select max(id) from expence_docum"))->value(0).toLongLong();
    d.execute(QStringLiteral("insert into spisanie ([№docum], wdate, status, [sum]) values (\"0\", %1, -1, 0)").arg(earlier));
    const long long writtenOff = d.openRecordset(QStringLiteral("select max(id) from spisanie"))->value(0).toLongLong();
    for (int i = 1; i <= ExtraBatches; ++i) {
        const QString useBy = i % 4 == 0 ? g_today.addDays(i % 8 == 0 ? 0 : 3).toString(QStringLiteral("#MM/dd/yyyy#")) : expired;
        d.execute(QStringLiteral("insert into storage (id_receipt, id_product, quantity, cost, date_realization, IDSS, status, id_ed_izmer) "
                                 "values (%1, %2, 1000, %3, %4, 1, 0, 1)")
                      .arg(g_receipt)
                      .arg((i * 7) % Lines + 1)
                      .arg(10 + (i % 9) * 1.25)
                      .arg(useBy));
        const long long batch = d.openRecordset(QStringLiteral("select max(id) from storage"))->value(0).toLongLong();
        if (i % 3 != 1)
            d.execute(QStringLiteral("insert into expense (id_expence_docum, id_storage, quantity, id_type_eating) values (%1, %2, %3, 1)")
                          .arg(issued)
                          .arg(batch)
                          .arg(i % 3 == 0 ? 1000.0 : i * 17.5));
        if (i % 5 == 1)
            d.execute(QStringLiteral("insert into spisanie_point (id_spisanie, id_storage, quantity, why) values (%1, %2, %3, \"Порча\")")
                          .arg(writtenOff)
                          .arg(batch)
                          .arg(i * 3.5));
    }
    // The expense was made from a menu-requirement of a day menu that has another one, whose approved
    // expense the approval takes back to a draft.
    d.execute(QStringLiteral("insert into day_menu (ddate, nom, status) values (%1, \"1\", 0)").arg(past));
    const QString dayMenu = d.openRecordset(QStringLiteral("select max(id) from day_menu"))->value(0).toString();
    d.execute(QStringLiteral("insert into expence_docum ([№docum], ddate, status) values (\"2\", %1, -1)").arg(past));
    const QString other = d.openRecordset(QStringLiteral("select max(id) from expence_docum"))->value(0).toString();
    for (const QString& expense : {QString::number(g_expense), other}) {
        d.execute(QStringLiteral("insert into menutr (date, STOIM, status, id_ex, nom_m, date_m) values (%1, 0, %2, %3, \"1\", %1)")
                      .arg(past, expense == other ? QStringLiteral("-1") : QStringLiteral("0"), expense));
        d.execute(QStringLiteral("insert into menutm (IDM, ID_day_menu, IDSkl) values (%1, %2, 0)")
                      .arg(d.openRecordset(QStringLiteral("select max(idm) from menutr"))->value(0).toString(), dayMenu));
    }
    d.commitTrans();
    // (store writes are measured on a file the program has ended, as a user's is)
    if (!bench::EndAsTheProgram(appState().currentDatabase))
        return false;
    db::Database& ended = database();
    g_template = g_path + QStringLiteral(".made");
    ended.backupTo(g_template);
    const auto last = [&](const char* table) {
        return std::to_string(ended.openRecordset(QStringLiteral("select max(id) from ") + QLatin1String(table))->value(0).toLongLong());
    };
    g_reset = {"DELETE FROM storage WHERE id>" + last("storage"), "DELETE FROM receipt WHERE id>" + last("receipt"),
               "DELETE FROM spisanie_point WHERE id>" + last("spisanie_point"), "DELETE FROM spisanie WHERE id>" + last("spisanie")};
    g_approvalReset = g_reset;
    g_approvalReset.insert(g_approvalReset.end(), {
               "UPDATE expence_docum SET status=0 WHERE id=" + std::to_string(g_expense),
               "UPDATE expence_docum SET status=-1 WHERE id=" + other.toStdString(),
               "UPDATE menutr SET status=0 WHERE id_ex=" + std::to_string(g_expense),
               "UPDATE menutr SET status=-1 WHERE id_ex=" + other.toStdString(), "UPDATE day_menu SET status=0"});
    const std::string expense = std::to_string(g_expense);
    return agree("CopyReceipt", copyReceiptLayer, copyReceiptRaw,
                 "SELECT id_product, quantity, id_ed_izmer, cost, date_realization, IDSS, status FROM storage WHERE id_receipt="
                 "(SELECT max(id) FROM receipt) ORDER BY id")
           // The statuses of the documents and the day menu, the lines issued and what every batch holds after.
           & agree("ExecuteExpense", executeExpenseLayer, executeExpenseRaw,
                   "SELECT 'expense', id, status, sum FROM expence_docum UNION ALL SELECT 'requirement', idm, status, id_ex || ' ' || coalesce(STOIM, 'null') FROM menutr "
                   "UNION ALL SELECT 'day menu', id, status, sum FROM day_menu UNION ALL SELECT 'line', id, id_storage, quantity FROM expense "
                   "WHERE id_expence_docum=" + expense + " UNION ALL SELECT 'batch', s.id, s.quantity, s.quantity - coalesce((SELECT "
                   "sum(l.quantity) FROM expense l JOIN expence_docum d ON d.id=l.id_expence_docum WHERE d.status=-1 AND "
                   "l.id_storage=s.id), 0) FROM storage s")
           & agree("WriteOffExpired", writeOffLayer, writeOffRaw,
                   "SELECT l.id_storage, l.quantity, l.why, d.sum FROM spisanie_point l JOIN spisanie d ON d.id=l.id_spisanie "
                   "WHERE l.why='Истек срок реализации' ORDER BY l.id")
           // Of what was there before, the write-off takes some batches in part and passes over others.
           & bench::Agree("WriteOffData", writeOffVaries(), "remainders and prices differ")
           & makeSettled(1) & makeSettled(10) && settledAgree(1) & settledAgree(10);
}

}  // namespace

// Every question is answered Yes: execute, write off.
int main(int argc, char** argv)
{
    return bench::RunBenchmarkProgram(argc, argv,
                                      {[](const QString& home) { return prepare(home + QStringLiteral("/revoded.db")); },
                                       [] {
                                           // Every pair runs, whatever the earlier ones find.
                                           const bool documents = copyAndIssueInTurn();
                                           const bool writeOff = writeOffInTurn();
                                           const bool saves = settledSavesInTurn();
                                           const bool growth = settledGrowth();
                                           return documents && writeOff && saves && growth ? bench::Outcome::GoalsMet
                                                                                           : bench::Outcome::GoalMissed;
                                       },
                                       [] { appState().currentDatabase.reset(); }});
}
