// How a kitchen's day grows with its store's history, on the menu's own products, for a new database,
// 2.5 years and 10 years of history (support/StoreHistory.h), with a settled inventory at every month's
// end of the history as a user's file has (support/MonthlyInventories.h). On each file:
//
//  - MenuRequirement: the next day's menu-requirement computed (32 products, two eater types) with its
//    total at the latest delivery prices, against the raw SQLite C API doing the same reads and writes
//    (the menu products' balances, the lines, the prices); printed with the opening's cost beside it
//    (FirstBalance), since the lookups answer from what the opening counted;
//  - DayMenuOpening: the day menu of the menu's day opened in its editor as a double click opens it (its
//    lines with each portion priced at its products' latest receipts), for two eater types (16 lines)
//    and for a big institution's twenty (17 dishes, 340 lines), against raw SQL reading the lines, the
//    recipes, each product's latest-receipt price and figuring the portions and lines (goals: ten years
//    at most 1.3 times two and a half, a line of the big day no dearer than one of the small, the big
//    day within 300 ms);
//  - StoreBalances: the store-balances list filled ("Остатки на складе": every product and unit of the
//    store with its balance) with the batches of its first row, against the same counts in raw SQL;
//  - BalancesAfterApproval: the same list filled right after a receipt dated 5 days back was approved
//    through the program's command (its trial, question and re-issue), on the connection that approved
//    it, against the raw count on the approved file (goal 150 ms);
//  - BalancesWholeAfterApproval: the same right after the approval with the lower pane read whole (every
//    page of the first row's batches, as when the user sorts it: every batch the product received into
//    the store by the day, those with nothing left among them, as the pane lists them), against the raw
//    count of the same rows and batches on the approved file, reading every field the pane shows (goals:
//    at most 1.5 times the raw side with history; a batch of the pane at ten years at most 1.5 times one
//    at two and a half; the whole pane's growth is printed without a goal, since its rows, four times as
//    many at ten years, grow with the years by what it must show);
//  - Turnover: the turnover statement of the month before the menu's day (goal 300 ms), and
//    MaterialBook: the book of material values of the year before it (goal 1 s), against a raw program
//    that counts every batch's remainder at the period's start from its documents, reads the period's
//    movements and closes each batch with its opening plus its movements, valuing both ends batch by
//    batch (each remainder at its price to the kopeck);
//  - Reissue: a receipt dated 5 days, 5 weeks and a year back approved, with the re-issue of the
//    approved expenses and write-offs after it (the program's one balance pass over the period),
//    against a raw re-issue doing the same in one pass: the same documents, lines, totals, costs and
//    scratch balances, each timed on a fresh copy of the file, the layer's opened as the program opens
//    it (its remainders counted, as FirstBalance times) before the approval is timed (goals: 1 s five
//    weeks and a year back, and a year back at most twice the raw re-issue);
//  - ReissueForAll: a receipt dated a year back of every menu product, so much and so long in use that
//    every expense after it draws on it, approved: every later expense's lines rewritten, against the
//    raw re-issue doing the same (goal: at most twice the raw re-issue);
//  - FirstBalance: the file opened and the remainder of every batch counted, which the batch-balance
//    service keeps for the connection from then on (the program counts them when it opens the file,
//    so the steps above start from them), against the raw SQLite opening and counting the same
//    remainders.
//
// Both sides are checked to agree before anything is timed (the same balances, lines, pages, documents
// and rows; for the re-issue every stored line of the expenses and write-offs from its date on, with
// their batches, eater types and quantities, the documents' totals and the menu-requirements' costs).
// After the runs the median times of three (for the re-issues the fastest of seven) are printed per size
// with the ratio to the raw side, the growth from the new database and the goals in milliseconds. Every
// goal that compares two figures (a growth with the history, the layer against the raw side) is then
// judged on the two sides timed again in turn, run against run (support/TurnTiming.h): the reads on an
// open file in steady runs and in their first use after a fresh opening, each with its goal; the reads
// after an approval and the re-issues, which each run on a fresh copy, in rounds that take every side
// once, the order turned each round. A goal not met makes the program end with 2. Build with
// CMAKE_BUILD_TYPE=Release for meaningful figures.

#include "data/common/AppState.h"
#include "data/common/StoreDocumentOpening.h"
#include "data/common/WindowCodes.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "logic/lists/DetailRows.h"
#include "logic/lists/ListColumns.h"
#include "logic/lists/MasterRows.h"
#include "logic/stock/DayCost.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/OkCommand.h"
#include "logic/stock/StoreDocumentState.h"
#include "logic/stock/StoreReports.h"
#include "logic/stock/menureq/BatchRecalculation.h"
#include "logic/stock/menureq/MenuRequirementRoutines.h"
#include "logic/stock/menureq/MenuRequirementWork.h"
#include "platform/core/Messages.h"
#include "platform/controls/ListViewControl.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "store/StoreDocumentWindow.h"
#include "support/EndedByTheProgram.h"
#include "support/PlainHeaderForm.h"
#include "support/RatioBenchmark.h"
#include "support/RawSql.h"
#include "support/MonthlyInventories.h"
#include "support/StoreHistory.h"
#include "support/TurnTiming.h"
#include "platform/db/ProcessConnections.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QCoreApplication>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace bench::history;

QString g_home;
std::map<int, QString> g_files;              // by size
long long g_dayMenu = 0;                     // the menu of kDay in the file being worked on
std::map<int, long long> g_dayMenus;         // the menu of kDay, by size
std::map<int, long long> g_bigDayMenus;      // the big institution's menu of kDay, by size
std::map<int, std::map<int, long long>> g_lateReceipt;   // by size and days back: the draft receipt
std::map<int, long long> g_yearBackForAll;   // by size: the draft receipt a year back every later expense draws on
std::map<int, QString> g_approved;           // by size: a copy with the receipt 5 days back approved
std::map<int, size_t> g_wholePane;          // by size: the batches the lower pane lists read whole

// ---- the menu-requirement --------------------------------------------------------------------------

struct MenuReqFigures {
    std::map<std::pair<long long, long long>, double> balances;   // (product, eater type): the line's balance
    double cost = 0;
    // The same balances, and totals within a kopeck's rounding.
    bool agrees(const MenuReqFigures& o) const
    {
        if (std::fabs(cost - o.cost) > 0.011 || balances.size() != o.balances.size())
            return false;
        for (const auto& [key, b] : balances)
            if (!o.balances.count(key) || std::fabs(o.balances.at(key) - b) > 1e-9)
                return false;
        return true;
    }
};

MenuReqFigures menuReqLayer(db::Database& d, bool keep = false)
{
    MenuRequirementWork work(d);
    const long long id = work.compute(g_dayMenu, true);
    MenuReqFigures f;
    f.cost = PlannedCostOfLines(d, MenuRequirementLines::WorkCopy, id, g_dayMenu, 0).total;
    if (keep) {
        auto rs = d.openRecordset(QStringLiteral("select id_product, id_type_eating, ost from menutr_point1 where idm1=%1").arg(id),
                                  db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            f.balances[{rs->value(0).toLongLong(), rs->value(1).toLongLong()}] = rs->value(2).toDouble();
    }
    work.clear(id);
    return f;
}

// The latest delivery price of each of the products `ids` (a comma list) up to `day`: the highest price among
// its batches of their latest date; `perUnitFactor` divides a batch's price by its unit's factor.
std::map<long long, double> latestPricesRaw(sqlite3* h, const std::string& day, const std::string& ids, bool perUnitFactor)
{
    std::map<long long, double> price;
    sqlite3_stmt* st = nullptr;
    const std::string sql = std::string("SELECT m.pid, max(") + (perUnitFactor ? "s.cost/u.koef" : "s.cost") +
                            ") FROM (SELECT s0.id_product AS pid, max(r0.rdate) AS dd FROM storage s0 JOIN receipt r0 ON "
                            "r0.id=s0.id_receipt WHERE r0.status=-1 AND r0.rdate<=" + day +
                            " AND s0.id_product IN (" + ids + ") GROUP BY s0.id_product) m JOIN storage s ON s.id_product=m.pid "
                            "JOIN receipt r ON r.id=s.id_receipt" + (perUnitFactor ? " JOIN ed_izmer u ON u.id=s.id_ed_izmer" : "") +
                            " WHERE r.status=-1 AND r.rdate=m.dd AND s.cost IS NOT NULL GROUP BY m.pid";
    sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        price[sqlite3_column_int64(st, 0)] = sqlite3_column_double(st, 1);
    sqlite3_finalize(st);
    return price;
}

// The same work in raw SQL: the need of each line, the balance of its product at the day counted from
// the documents, the lines written, the latest delivery prices of the distinct products and the total.
MenuReqFigures menuReqRaw(sqlite3* h, bool keep = false)
{
    MenuReqFigures f;
    const std::string day = std::to_string(jetDay(kDay));
    bench::RawExec(h, "BEGIN");
    struct Line {
        long long product, type, card;
        double gross, net, kolv, kolNv;
        double eaters, grossUnrounded, koef;
    };
    std::vector<Line> lines;
    std::set<long long> products;
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h,
                           "SELECT r.id_product, q.id_type_eating, d.id_card_recipe, q.quantity, r.brutto*o.output1/100, "
                           "r.netto*o.output1/100, e.koef FROM day_menu_point d JOIN quantity_eating q ON q.id_day_menu_point=d.id "
                           "JOIN recipes r ON r.id_card_recipes=d.id_card_recipe JOIN output o ON o.id_card_recipe=d.id_card_recipe "
                           "AND o.id_type_eating=q.id_type_eating JOIN products p ON p.id=r.id_product JOIN ed_izmer e ON "
                           "e.id=p.id_ed_izmer WHERE d.id_day_menu=? AND q.quantity>0 ORDER BY d.id, q.id",
                           -1, &st, nullptr);
        sqlite3_bind_int64(st, 1, g_dayMenu);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const double eaters = sqlite3_column_double(st, 3), koef = sqlite3_column_double(st, 6);
            const double gross = thousandths(sqlite3_column_double(st, 4)), net = thousandths(sqlite3_column_double(st, 5));
            lines.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2), gross, net,
                             thousandths(eaters * gross / koef), thousandths(eaters * net / koef), eaters, gross, koef});
            products.insert(lines.back().product);
        }
        sqlite3_finalize(st);
    }
    std::string ids;
    for (long long p : products)
        ids += (ids.empty() ? "" : ",") + std::to_string(p);
    std::map<long long, double> balance;
    {
        sqlite3_stmt* st = nullptr;
        const std::string sql =
            "SELECT s.id_product, sum((s.quantity - max(0, coalesce((SELECT sum(x.quantity) FROM expense x JOIN expence_docum d ON "
            "d.id=x.id_expence_docum WHERE d.status=-1 AND d.ddate<=" + day + " AND x.id_storage=s.id),0)) - max(0, coalesce((SELECT "
            "sum(w.quantity) FROM spisanie_point w JOIN spisanie v ON v.id=w.id_spisanie WHERE v.status=-1 AND v.wdate<=" + day +
            " AND w.id_storage=s.id),0))) * u.koef) / 1000 FROM storage s JOIN receipt r ON r.id=s.id_receipt JOIN ed_izmer u ON "
            "u.id=s.id_ed_izmer WHERE r.status=-1 AND r.rdate<=" + day + " AND s.id_product IN (" + ids + ") GROUP BY s.id_product";
        sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            balance[sqlite3_column_int64(st, 0)] = sqlite3_column_double(st, 1);
        sqlite3_finalize(st);
    }
    bench::RawExec(h, "INSERT INTO menutr1 (date, stoim, status, id_ex, nom_m, date_m, nk) VALUES (" + day + ", 0, 0, 0, 'М', " + day + ", 1)");
    const std::string work = std::to_string(sqlite3_last_insert_rowid(h));
    bench::RawExec(h, "INSERT INTO menutm1 (IDM1, ID_day_menu, IDSkl) VALUES (" + work + ", " + std::to_string(g_dayMenu) + ", 0)");
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h,
                           "INSERT INTO menutr_point1 (id_product, id_type_eating, id_eating, id_card, kol, kolN, kolv, kolNv, output, "
                           "IDM1, ost) VALUES (?,?,1,?,?,?,?,?,150,?,?)",
                           -1, &st, nullptr);
        for (const Line& l : lines) {
            sqlite3_bind_int64(st, 1, l.product);
            sqlite3_bind_int64(st, 2, l.type);
            sqlite3_bind_int64(st, 3, l.card);
            sqlite3_bind_double(st, 4, l.gross);
            sqlite3_bind_double(st, 5, l.net);
            sqlite3_bind_double(st, 6, l.kolv);
            sqlite3_bind_double(st, 7, l.kolNv);
            sqlite3_bind_text(st, 8, work.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 9, thousandths(balance[l.product]));
            sqlite3_step(st);
            sqlite3_reset(st);
            if (keep)
                f.balances[{l.product, l.type}] = thousandths(balance[l.product]);
        }
        sqlite3_finalize(st);
    }
    // The latest delivery price of each product: the highest price among its batches of their latest date.
    std::map<long long, double> price = latestPricesRaw(h, day, ids, false);
    // A product's day need is rounded once and shared among the eater types so that their parts add up
    // to it: the day costs each product's rounded need at its price.
    std::map<long long, double> need;
    for (const Line& l : lines)
        need[l.product] += l.eaters * l.grossUnrounded / l.koef;
    double total = 0;
    for (const auto& [p, q] : need)
        total += price[p] * thousandths(q);
    f.cost = std::nearbyint(total * 100) / 100;
    bench::RawExec(h, "DELETE FROM menutr_point1 WHERE IDM1=" + work + "; DELETE FROM menutm1 WHERE IDM1=" + work +
                          "; DELETE FROM menutr1 WHERE IDM1=" + work);
    bench::RawExec(h, "COMMIT");
    return f;
}

// ---- the store-balances list -------------------------------------------------------------------------

using BalanceRows = std::map<std::pair<long long, long long>, double>;   // (product, unit): the balance shown
// The rows of a page of the balances pane, as the list window reads them.
constexpr int kBatchPage = 100;

const ListCodeSetup& balanceSetup()
{
    static const ListCodeSetup setup = ListColumnSetup(KindStoreBalances, ReadListSetupInputs());
    return setup;
}

// The batches of one product and unit as the balances pane lists them: (batch, remainder) in their order.
using BatchRows = std::vector<std::pair<long long, double>>;
// The invoice number the pane shows on each of them, in the same order.
using BatchInvoices = std::vector<QString>;

// The rows the pane reads as the list shows the product: the first page; with `all`, every page after it.
BatchRows batchPagesLayer(long long product, long long unit, bool all, BatchInvoices* invoices = nullptr)
{
    DetailInputs in;
    in.code = KindStoreBalances;
    in.recordId = product;
    in.unitId = unit;
    in.filter1 = int(Store);
    in.balanceDate = kDay;
    in.today = kDay;
    in.rowLimit = kBatchPage;
    BatchRows rows;
    while (true) {
        const DetailFill detail = FillDetailRows(in, balanceSetup().detail);
        for (const ListRow& r : detail.rows) {
            rows.emplace_back(r.text(14).toLongLong(), QLocale(QLocale::Russian).toDouble(r.text(4)));
            if (invoices)
                invoices->push_back(r.text(9).trimmed());
        }
        if (!all || !detail.moreRows)
            break;
        in.afterBatchId = detail.lastBatchId;
    }
    return rows;
}

BalanceRows storeBalancesLayer(BatchRows* batches = nullptr)
{
    const ColumnSet& columns = balanceSetup().master;
    const MasterFill fill = StoreBalanceRows(columns, Store, kDay);
    BalanceRows rows;
    for (const ListRow& r : fill.rows)
        rows[{r.text(5).toLongLong(), r.text(4).toLongLong()}] = QLocale(QLocale::Russian).toDouble(r.text(3));
    // The first row's batches, as the window shows them under it: their first page.
    const BatchRows page = batchPagesLayer(fill.rows.empty() ? 0 : fill.rows.front().text(5).toLongLong(),
                                           fill.rows.empty() ? 0 : fill.rows.front().text(4).toLongLong(), false);
    if (batches)
        *batches = page;
    return rows;
}

// The same list right after the approval with its lower pane read whole, as when the user sorts it: the
// rows and every page of the first row's batches, against the raw count of the same rows and batches.
BalanceRows balancesWholeLayer(BatchRows* all = nullptr, BatchInvoices* invoices = nullptr)
{
    const BalanceRows rows = storeBalancesLayer();
    const BatchRows pages =
        rows.empty() ? BatchRows() : batchPagesLayer(rows.begin()->first.first, rows.begin()->first.second, true, invoices);
    if (all)
        *all = pages;
    return rows;
}

// The batches of one product and unit with their remainders at the day, in their order: `limit` of them
// (0: all). Every field the pane shows is read and formatted as its row shows it (the product, the unit,
// the received quantity, the remainder, the price, the storage temperature, the use-by date, the delivery
// date and time, the invoice, the production date, the maker, the safety document), as the program's
// side reads them; the invoices go to `invoices`.
BatchRows batchesRaw(sqlite3* h, long long product, long long unit, int limit, BatchInvoices* invoices = nullptr)
{
    const std::string day = std::to_string(jetDay(kDay));
    const auto dayText = [](const std::string& field) {
        return "strftime('%d.%m.%Y', '1899-12-30', '+' || CAST(" + field + " AS INTEGER) || ' days')";
    };
    const std::string sql =
        "SELECT s.id, round(s.quantity - max(0, coalesce((SELECT sum(x.quantity) FROM expense x JOIN expence_docum d ON "
        "d.id=x.id_expence_docum WHERE d.status=-1 AND d.ddate<=" + day + " AND x.id_storage=s.id),0)) - max(0, coalesce((SELECT "
        "sum(w.quantity) FROM spisanie_point w JOIN spisanie v ON v.id=w.id_spisanie WHERE v.status=-1 AND v.wdate<=" + day +
        " AND w.id_storage=s.id),0)), 3), r.\"№docum\", s.cost, p.pname, u.ename, s.quantity, s.temphr, " + dayText("s.date_realization") +
        ", " + dayText("r.rdate") + " || ' ' || coalesce(r.rtime, ''), s.id_receipt, s.date_izg, s.izg, s.nom_sert FROM storage s JOIN "
        "receipt r ON r.id=s.id_receipt JOIN products p ON p.id=s.id_product LEFT JOIN ed_izmer u ON u.id=s.id_ed_izmer WHERE "
        "s.IDSS=1 AND r.status=-1 AND r.rdate<=" + day + " AND s.id_product=" + std::to_string(product) + " AND s.id_ed_izmer=" +
        std::to_string(unit) + " ORDER BY s.id" + (limit > 0 ? " LIMIT " + std::to_string(limit) : std::string());
    BatchRows rows;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr);
    std::string shown;
    while (sqlite3_step(st) == SQLITE_ROW) {
        rows.emplace_back(sqlite3_column_int64(st, 0), thousandths(sqlite3_column_double(st, 1)));
        shown.clear();
        for (int c = 2; c < sqlite3_column_count(st); ++c)
            if (const unsigned char* text = sqlite3_column_text(st, c))
                shown += reinterpret_cast<const char*>(text);
        benchmark::DoNotOptimize(shown.data());
        if (invoices) {
            const unsigned char* invoice = sqlite3_column_text(st, 2);
            invoices->push_back(invoice ? QString::fromUtf8(reinterpret_cast<const char*>(invoice)).trimmed() : QString());
        }
    }
    sqlite3_finalize(st);
    return rows;
}

BalanceRows storeBalancesRaw(sqlite3* h, BatchRows* batches = nullptr, BatchRows* allBatches = nullptr,
                             BatchInvoices* invoices = nullptr)
{
    const std::string day = std::to_string(jetDay(kDay));
    BalanceRows rows;
    sqlite3_stmt* st = nullptr;
    const std::string sql =
        "SELECT s.id_product, s.id_ed_izmer, round(sum(s.quantity - max(0, coalesce((SELECT sum(x.quantity) FROM expense x JOIN "
        "expence_docum d ON d.id=x.id_expence_docum WHERE d.status=-1 AND d.ddate<=" + day + " AND x.id_storage=s.id),0)) - max(0, "
        "coalesce((SELECT sum(w.quantity) FROM spisanie_point w JOIN spisanie v ON v.id=w.id_spisanie WHERE v.status=-1 AND v.wdate<=" +
        day + " AND w.id_storage=s.id),0))), 3), min(p.pname), min(u.ename) FROM storage s JOIN receipt r ON r.id=s.id_receipt JOIN "
        "products p ON p.id=s.id_product JOIN ed_izmer u ON u.id=s.id_ed_izmer WHERE s.IDSS=1 AND r.status=-1 AND r.rdate<=" + day +
        " GROUP BY s.id_product, s.id_ed_izmer";
    sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr);
    long long first = 0, firstUnit = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        rows[{sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1)}] = thousandths(sqlite3_column_double(st, 2));
        if (first == 0) {
            first = sqlite3_column_int64(st, 0);
            firstUnit = sqlite3_column_int64(st, 1);
        }
    }
    sqlite3_finalize(st);
    // The first product's first page of batches with their remainders.
    const BatchRows page = batchesRaw(h, first, firstUnit, kBatchPage);
    if (batches)
        *batches = page;
    if (allBatches)
        *allBatches = batchesRaw(h, first, firstUnit, 0, invoices);
    return rows;
}

// ---- the period reports ----------------------------------------------------------------------------------

// The month before the menu's day (the turnover statement) and the year before it (the book of material
// values).
const QDate kMonthFrom(2026, 2, 1), kMonthTo(2026, 2, 28);
const QDate kYearFrom = kDay.addYears(-1), kYearTo = kDay.addDays(-1);

// What a statement shows of a product in one unit, or a book's page of one at one price: the quantities
// at both ends and of each kind of movement, and the value at both ends, each batch's remainder at its
// price to the kopeck, added up: both sides value what is left alike, to the kopeck.
struct PeriodFigures {
    double opening = 0, receipts = 0, expenses = 0, writeOffs = 0, closing = 0;
    double openingSum = 0, closingSum = 0;
    std::set<std::tuple<QDate, QString, double, double, double>> entries;   // a book's: date, document, quantities
    bool agrees(const PeriodFigures& o) const
    {
        const auto same = [](double a, double b) { return std::fabs(a - b) < 1e-6; };
        const auto sameSum = [](double a, double b) { return std::fabs(a - b) < 0.005; };
        return same(opening, o.opening) && same(receipts, o.receipts) && same(expenses, o.expenses) && same(writeOffs, o.writeOffs)
               && same(closing, o.closing) && sameSum(openingSum, o.openingSum) && sameSum(closingSum, o.closingSum)
               && entries == o.entries;
    }
};
using PeriodReport = std::map<std::tuple<long long, long long, double>, PeriodFigures>;   // product, unit, price (0 in a statement)

bool agree(const PeriodReport& a, const PeriodReport& b)
{
    if (a.size() != b.size())
        return false;
    for (const auto& [key, figures] : a)
        if (!b.count(key) || !figures.agrees(b.at(key)))
            return false;
    return true;
}

PeriodReport turnoverLayer(db::Database& d, const QDate& from = kMonthFrom, const QDate& to = kMonthTo)
{
    PeriodReport report;
    for (const StoreTurnoverLine& l : StoreTurnover(d, Store, from, to))
        report[{l.productId, l.unitId, 0.0}] = {l.opening.quantity, l.receipts.quantity, l.expenses.quantity, l.writeOffs.quantity,
                                                l.closing.quantity, l.opening.sum, l.closing.sum, {}};
    return report;
}

PeriodReport bookLayer(db::Database& d)
{
    PeriodReport report;
    for (const StoreProductJournal& j : StoreMaterialBook(d, Store, kYearFrom, kYearTo)) {
        PeriodFigures& f = report[{j.productId, j.unitId, j.price}];
        f.opening = j.opening.quantity;
        f.openingSum = j.opening.sum;
        f.closing = j.closing.quantity;
        f.closingSum = j.closing.sum;
        for (const StoreJournalEntry& e : j.entries) {
            f.receipts = thousandths(f.receipts + e.receipt.quantity);
            f.expenses = thousandths(f.expenses + e.expense.quantity);
            f.writeOffs = thousandths(f.writeOffs + e.writeOff.quantity);
            f.entries.insert({e.date, e.document, e.receipt.quantity, e.expense.quantity, e.writeOff.quantity});
        }
    }
    return report;
}

// The same report in raw SQL, as a hand-written program makes it: the remainder of every batch of the
// store at the day before the period counted from its documents, the period's receipts and approved
// issue lines, and each batch's closing as its opening plus its movements; each end's value is the
// batches' remainders at their prices, each to the kopeck. `perPrice` keeps a page per price with the
// period's documents (the book), else a line per product and unit (the statement).
PeriodReport periodRaw(sqlite3* h, const QDate& from, const QDate& to, bool perPrice)
{
    PeriodReport report;
    const std::string before = std::to_string(jetDay(from.addDays(-1))), first = std::to_string(jetDay(from)),
                      last = std::to_string(jetDay(to));
    const auto keyOf = [&](sqlite3_stmt* st) {
        return std::tuple<long long, long long, double>{sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1),
                                                        perPrice ? sqlite3_column_double(st, 2) : 0.0};
    };
    std::map<std::tuple<long long, long long, double>, std::pair<double, double>> opening;   // quantity, sum
    // Each batch's line and price, and what it holds: at the opening, then after the period's movements.
    struct Held {
        std::tuple<long long, long long, double> key;
        double price = 0;
        double quantity = 0;
    };
    std::map<long long, Held> held;
    const auto value = [](double quantity, double price) { return StoreLineSum(thousandths(quantity), price); };
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, ("SELECT s.id_product, s.id_ed_izmer, s.cost, s.quantity - max(0, coalesce((SELECT sum(x.quantity) FROM "
                           "expense x JOIN expence_docum d ON d.id=x.id_expence_docum WHERE d.status=-1 AND d.ddate<=" + before +
                           " AND x.id_storage=s.id),0)) - max(0, coalesce((SELECT sum(w.quantity) FROM spisanie_point w JOIN "
                           "spisanie v ON v.id=w.id_spisanie WHERE v.status=-1 AND v.wdate<=" + before + " AND w.id_storage=s.id),0)), "
                           "s.id FROM storage s JOIN receipt r ON r.id=s.id_receipt WHERE s.IDSS=" + std::to_string(Store) +
                           " AND r.status=-1 AND r.rdate<=" + before).c_str(),
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const double left = thousandths(sqlite3_column_double(st, 3));
        if (left == 0)
            continue;
        auto& o = opening[keyOf(st)];
        o.first += left;
        o.second += value(left, sqlite3_column_double(st, 2));
        held[sqlite3_column_int64(st, 4)] = {keyOf(st), sqlite3_column_double(st, 2), left};
    }
    sqlite3_finalize(st);
    for (const auto& [key, o] : opening) {
        PeriodFigures& f = report[key];
        f.opening = thousandths(o.first);
        f.openingSum = db::JetValue::roundMoney(o.second);
    }
    // The movements: receipts, expenses, write-offs, each with its document.
    const std::string store = " AND s.IDSS=" + std::to_string(Store) + " AND r.status=-1";
    const struct {
        int kind;
        const char* caption;
        std::string sql;
    } kinds[] = {
        {0, "Приход № ", "SELECT s.id_product, s.id_ed_izmer, s.cost, s.quantity, r.rdate, r.\"№docum\", s.id FROM storage s "
                         "JOIN receipt r ON r.id=s.id_receipt WHERE r.rdate BETWEEN " + first + " AND " + last + store},
        {1, "Расход № ", "SELECT s.id_product, s.id_ed_izmer, s.cost, x.quantity, d.ddate, d.\"№docum\", s.id FROM expense x "
                         "JOIN expence_docum d ON d.id=x.id_expence_docum JOIN storage s ON s.id=x.id_storage "
                         "JOIN receipt r ON r.id=s.id_receipt WHERE d.status=-1 AND d.ddate BETWEEN " + first + " AND " + last + store},
        {2, "Списание № ", "SELECT s.id_product, s.id_ed_izmer, s.cost, w.quantity, v.wdate, v.\"№docum\", s.id FROM "
                           "spisanie_point w JOIN spisanie v ON v.id=w.id_spisanie JOIN storage s ON s.id=w.id_storage "
                           "JOIN receipt r ON r.id=s.id_receipt WHERE v.status=-1 AND v.wdate BETWEEN " + first + " AND " + last + store},
    };
    std::map<std::tuple<long long, long long, double>, std::map<std::pair<QDate, QString>, std::array<double, 3>>> documents;
    for (const auto& k : kinds) {
        sqlite3_prepare_v2(h, k.sql.c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto key = keyOf(st);
            const double quantity = sqlite3_column_double(st, 3), price = sqlite3_column_double(st, 2);
            PeriodFigures& f = report[key];
            (k.kind == 0 ? f.receipts : k.kind == 1 ? f.expenses : f.writeOffs) += quantity;
            Held& batch = held[sqlite3_column_int64(st, 6)];
            batch.key = key;
            batch.price = price;
            batch.quantity += (k.kind == 0 ? 1 : -1) * quantity;
            if (perPrice) {
                const QDate date = QDate(1899, 12, 30).addDays(qint64(sqlite3_column_double(st, 4)));
                const QString document = QString::fromUtf8(k.caption) + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 5)));
                documents[key][{date, document}][size_t(k.kind)] += quantity;
            }
        }
        sqlite3_finalize(st);
    }
    std::map<std::tuple<long long, long long, double>, double> closing;   // the batches' values at the end
    for (const auto& [id, batch] : held)
        closing[batch.key] += value(batch.quantity, batch.price);
    for (auto& [key, f] : report) {
        f.receipts = thousandths(f.receipts);
        f.expenses = thousandths(f.expenses);
        f.writeOffs = thousandths(f.writeOffs);
        f.closing = thousandths(f.opening + f.receipts - f.expenses - f.writeOffs);
        f.closingSum = db::JetValue::roundMoney(closing[key]);
        for (const auto& [document, q] : documents[key])
            f.entries.insert({document.first, document.second, thousandths(q[0]), thousandths(q[1]), thousandths(q[2])});
    }
    // A product that neither held nor moved anything has no line.
    for (auto it = report.begin(); it != report.end();)
        it = it->second.opening == 0 && it->second.closing == 0 && it->second.receipts == 0 && it->second.expenses == 0
                     && it->second.writeOffs == 0
                 ? report.erase(it)
                 : std::next(it);
    return report;
}

// ---- the balances list after an approval -------------------------------------------------------------

// A fresh copy of the file of `size` opened as the program keeps it (the remainders counted), with the
// draft receipt dated 5 days back approved through the program's command (the trial of its re-issue,
// the question, the re-issue of the expenses after it).
void approveLateReceipt(int size, const QString& copy)
{
    appState().currentDatabase = db::Database::open(copy, true);
    BatchBalance::keepRemainders(*appState().currentDatabase);
    StoreDocumentState s;
    s.code = 24;
    s.documentId = g_lateReceipt[size][kBack[0]];
    bench::PlainHeaderForm form;
    form.date = kDay.addDays(-kBack[0]);
    if (OkCommand::run(*appState().currentDatabase, s, form).kind != OkResult::Close)
        std::fprintf(stderr, "the receipt was not approved\n");
}

// ---- the first balance question -------------------------------------------------------------------------

using Remainders = std::map<long long, double>;   // by batch

Remainders firstBalanceLayer(const QString& path)
{
    std::unique_ptr<db::Database> d = db::Database::open(path, true);
    return BatchBalance::keptRemainders(*d);
}

Remainders firstBalanceRaw(const QString& path)
{
    sqlite3* h = bench::RawOpen(path);
    bench::RawAsTheLayer(h);
    Remainders remainders;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h,
                       "SELECT s.id, s.quantity - max(0, coalesce((SELECT sum(x.quantity) FROM expense x JOIN expence_docum d ON "
                       "d.id=x.id_expence_docum WHERE d.status=-1 AND x.id_storage=s.id),0)) - max(0, coalesce((SELECT "
                       "sum(w.quantity) FROM spisanie_point w JOIN spisanie v ON v.id=w.id_spisanie WHERE v.status=-1 AND "
                       "w.id_storage=s.id),0)) FROM storage s JOIN receipt r ON r.id=s.id_receipt WHERE r.status=-1",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        remainders[sqlite3_column_int64(st, 0)] = thousandths(sqlite3_column_double(st, 1));
    sqlite3_finalize(st);
    sqlite3_close(h);
    return remainders;
}

// ---- the re-issue --------------------------------------------------------------------------------------

// What the re-issue stored from `from` on: every line of the approved expenses (expense, batch, eater
// type, quantity), the total of each expense and the cost of the menu-requirement it was made from,
// and the batches' balances the last issue left in the scratch table.
struct Issued {
    std::multiset<std::tuple<long long, long long, long long, double>> lines;
    std::map<long long, double> totals;      // by expense
    std::map<long long, double> costs;       // by menu-requirement
    std::multiset<std::tuple<long long, long long, double>> scratch;   // product, batch, balance
    std::multiset<std::tuple<long long, long long, double>> writtenOff;   // write-off, batch, quantity
    std::map<long long, double> writeOffTotals;
    bool operator==(const Issued& o) const
    {
        return lines == o.lines && totals == o.totals && costs == o.costs && scratch == o.scratch && writtenOff == o.writtenOff &&
               writeOffTotals == o.writeOffTotals;
    }
    bool empty() const { return lines.empty(); }
};

Issued issuedFrom(sqlite3* h, const QDate& from)
{
    Issued issued;
    const auto each = [&](const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
        if (sqlite3_bind_parameter_count(st) > 0)
            sqlite3_bind_double(st, 1, jetDay(from));
        while (sqlite3_step(st) == SQLITE_ROW)
            row(st);
        sqlite3_finalize(st);
    };
    each("SELECT x.id_expence_docum, x.id_storage, x.id_type_eating, x.quantity FROM expense x JOIN expence_docum d ON "
         "d.id=x.id_expence_docum WHERE d.status=-1 AND d.ddate>=?",
         [&](sqlite3_stmt* st) {
             issued.lines.insert({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2),
                                  thousandths(sqlite3_column_double(st, 3))});
         });
    // Totals to the hundredth of a kopeck: a kopeck apart would be another total.
    const auto exact = [](double v) { return std::nearbyint(v * 10000) / 10000; };
    each("SELECT id, \"SUM\" FROM expence_docum WHERE status=-1 AND ddate>=?",
         [&](sqlite3_stmt* st) { issued.totals[sqlite3_column_int64(st, 0)] = exact(sqlite3_column_double(st, 1)); });
    each("SELECT m.idm, m.STOIM FROM menutr m JOIN expence_docum d ON d.id=m.id_ex WHERE d.status=-1 AND d.ddate>=?",
         [&](sqlite3_stmt* st) { issued.costs[sqlite3_column_int64(st, 0)] = exact(sqlite3_column_double(st, 1)); });
    each("SELECT w.id_spisanie, w.id_storage, w.quantity FROM spisanie_point w JOIN spisanie v ON v.id=w.id_spisanie WHERE "
         "v.status=-1 AND v.wdate>=?",
         [&](sqlite3_stmt* st) {
             issued.writtenOff.insert({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), thousandths(sqlite3_column_double(st, 2))});
         });
    each("SELECT id, \"SUM\" FROM spisanie WHERE status=-1 AND wdate>=?",
         [&](sqlite3_stmt* st) { issued.writeOffTotals[sqlite3_column_int64(st, 0)] = exact(sqlite3_column_double(st, 1)); });
    each("SELECT pid, eid, kol FROM VREM_TAB_KOL", [&](sqlite3_stmt* st) {
        issued.scratch.insert({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), thousandths(sqlite3_column_double(st, 2))});
    });
    return issued;
}

// The copy opened as the program opens a file: the remainders of every batch counted (FirstBalance), which
// the program does once at the opening, before the user can approve anything.
void openLayer(const QString& path)
{
    appState().currentDatabase = db::Database::open(path, true);
    BatchBalance::keepRemainders(*appState().currentDatabase);
}

// The late receipt approved on the open file: the approval issues anew, in the same transaction, the
// approved documents after it; then the file is closed.
void approveLayer(int back, long long receipt)
{
    db::Database& d = *appState().currentDatabase;
    const QDate date = kDay.addDays(-back);
    d.beginTrans();
    d.execute(QStringLiteral("update receipt set status=-1 where id=%1").arg(receipt));
    ReissueLaterDocuments(d, ReissueAfterApproval(d, 24, receipt, date));
    d.commitTrans();
    appState().currentDatabase.reset();
}

void reissueLayer(const QString& path, int back, long long receipt)
{
    openLayer(path);
    approveLayer(back, receipt);
}

// The raw re-issue, as a hand-written program does it in one transaction: the receipt approved; the
// approved expenses from its date on that draw on (or whose menu-requirement needs) one of its products,
// with the lines they had, and the approved write-offs from its date on that draw on one of them; the
// expenses' lines deleted; every batch of the products involved with what the other issues left it,
// and the write-offs' lines, read once. Then in date order (on one day the expenses first) each expense
// is issued anew from its menu-requirement's need per product and eater type, from the batches received
// by its day and in date there, oldest use-by date first, never beyond what a batch holds at its day;
// its lines, its total and its menu-requirement's cost written; and each write-off that no longer holds
// keeps of each line what its batch still gives, its total written. Then what changed is named (the
// products and batches of the changed documents), and the batches' balances of the last issue go to the
// scratch table.
void reissueRaw(const QString& path, int back, long long receipt)
{
    sqlite3* h = bench::RawOpen(path);
    bench::RawAsTheLayer(h);
    const double from = jetDay(kDay.addDays(-back));
    const std::string rid = std::to_string(receipt);
    bench::RawExec(h, "BEGIN");
    bench::RawExec(h, "UPDATE receipt SET status=-1 WHERE id=" + rid);
    const std::string ofReceipt = "(SELECT DISTINCT id_product FROM storage WHERE id_receipt=" + rid + ")";
    sqlite3_stmt* st = nullptr;
    const auto each = [&](const std::string& sql, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr);
        for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i)
            sqlite3_bind_double(st, i, from);
        while (sqlite3_step(st) == SQLITE_ROW)
            row(st);
        sqlite3_finalize(st);
    };
    // The documents, in the order they are issued anew: by date, on one day expenses first, then by id.
    struct Document {
        double date;
        int kind;   // 22 expense, 25 write-off
        long long id, saved;
    };
    std::vector<Document> documents;
    each("SELECT e.id, m.idm, e.ddate FROM menutr m JOIN expence_docum e ON e.id=m.id_ex WHERE e.ddate>=? AND e.status=-1 AND "
         "m.status=-1 AND (EXISTS (SELECT 1 FROM expense l JOIN storage s ON s.id=l.id_storage WHERE l.id_expence_docum=e.id AND "
         "s.id_product IN " + ofReceipt + ") OR EXISTS (SELECT 1 FROM menutr_point p WHERE p.IDM=m.idm AND p.id_product IN " +
             ofReceipt + "))",
         [&](sqlite3_stmt* r) { documents.push_back({sqlite3_column_double(r, 2), 22, sqlite3_column_int64(r, 0), sqlite3_column_int64(r, 1)}); });
    each("SELECT v.id, v.wdate FROM spisanie v WHERE v.wdate>=? AND v.status=-1 AND EXISTS (SELECT 1 FROM spisanie_point w JOIN "
         "storage s ON s.id=w.id_storage WHERE w.id_spisanie=v.id AND s.id_product IN " + ofReceipt + ")",
         [&](sqlite3_stmt* r) { documents.push_back({sqlite3_column_double(r, 1), 25, sqlite3_column_int64(r, 0), 0}); });
    std::sort(documents.begin(), documents.end(), [](const Document& a, const Document& b) {
        return std::tie(a.date, a.kind, a.id) < std::tie(b.date, b.kind, b.id);
    });
    std::string expenses = "0", saved = "0", writeOffs = "0";
    for (const Document& d : documents) {
        (d.kind == 22 ? expenses : writeOffs) += "," + std::to_string(d.id);
        if (d.kind == 22)
            saved += "," + std::to_string(d.saved);
    }
    // What each document issued before, per product and batch.
    using PerProduct = std::map<long long, std::map<long long, double>>;
    std::map<std::pair<int, long long>, PerProduct> before, after;
    each("SELECT x.id_expence_docum, s.id_product, x.id_storage, x.quantity FROM expense x JOIN storage s ON s.id=x.id_storage WHERE "
         "x.id_expence_docum IN (" + expenses + ")",
         [&](sqlite3_stmt* r) {
             double& q = before[{22, sqlite3_column_int64(r, 0)}][sqlite3_column_int64(r, 1)][sqlite3_column_int64(r, 2)];
             q = thousandths(q + sqlite3_column_double(r, 3));
         });
    bench::RawExec(h, "DELETE FROM expense WHERE id_expence_docum IN (" + expenses + ")");
    // The write-offs' lines, in their order.
    struct WriteOffLine {
        long long id, writeOff, batch, product;
        double quantity;
    };
    std::map<long long, std::vector<WriteOffLine>> writeOffLines;
    each("SELECT w.id, w.id_spisanie, w.id_storage, s.id_product, w.quantity FROM spisanie_point w JOIN storage s ON s.id=w.id_storage "
         "WHERE w.id_spisanie IN (" + writeOffs + ") ORDER BY w.id",
         [&](sqlite3_stmt* r) {
             const WriteOffLine l{sqlite3_column_int64(r, 0), sqlite3_column_int64(r, 1), sqlite3_column_int64(r, 2),
                                  sqlite3_column_int64(r, 3), sqlite3_column_double(r, 4)};
             writeOffLines[l.writeOff].push_back(l);
             double& q = before[{25, l.writeOff}][l.product][l.batch];
             q = thousandths(q + l.quantity);
         });
    // One balance pass: every batch of the products involved with what the issues not issued anew left
    // it, in the order an issue takes them.
    struct Batch {
        long long id, product;
        double date, useBy, left, cost, factor;
    };
    std::map<long long, std::vector<Batch>> ofProduct;
    each("SELECT s.id, s.id_product, r.rdate, s.date_realization, s.quantity - coalesce((SELECT sum(x.quantity) FROM expense x JOIN "
         "expence_docum d ON d.id=x.id_expence_docum WHERE d.status=-1 AND x.id_storage=s.id),0) - coalesce((SELECT sum(w.quantity) "
         "FROM spisanie_point w JOIN spisanie v ON v.id=w.id_spisanie WHERE v.status=-1 AND w.id_storage=s.id AND v.id NOT IN (" +
             writeOffs + ")),0) AS left, s.cost, u.koef FROM storage s JOIN receipt r ON r.id=s.id_receipt LEFT JOIN ed_izmer u ON "
         "u.id=s.id_ed_izmer WHERE r.status=-1 AND s.id_product IN (SELECT id_product FROM menutr_point WHERE IDM IN (" + saved +
             ") UNION SELECT s.id_product FROM spisanie_point w JOIN storage s ON s.id=w.id_storage WHERE w.id_spisanie IN (" +
             writeOffs + ")) ORDER BY s.id_product, s.date_realization IS NOT NULL, s.date_realization, r.rdate, s.id",
         [&](sqlite3_stmt* r) {
             // A batch the other issues emptied gives nothing on any day.
             if (thousandths(sqlite3_column_double(r, 4)) <= 0)
                 return;
             ofProduct[sqlite3_column_int64(r, 1)].push_back(
                 {sqlite3_column_int64(r, 0), sqlite3_column_int64(r, 1), sqlite3_column_double(r, 2),
                  sqlite3_column_type(r, 3) == SQLITE_NULL ? 1e18 : sqlite3_column_double(r, 3), thousandths(sqlite3_column_double(r, 4)),
                  sqlite3_column_double(r, 5), sqlite3_column_type(r, 6) == SQLITE_NULL ? 1 : sqlite3_column_double(r, 6)});
         });
    std::map<long long, Batch*> batchOf;
    for (auto& [product, list] : ofProduct)
        for (Batch& b : list)
            batchOf[b.id] = &b;
    // The write-offs of one day count on that day for the expenses before them.
    std::map<long long, double> sameDay;
    const auto writtenOffToday = [&](long long batch) {
        const auto it = sameDay.find(batch);
        return it == sameDay.end() ? 0.0 : it->second;
    };
    double day = -1;
    sqlite3_stmt* need = nullptr;
    sqlite3_prepare_v2(h, "SELECT id_product, id_type_eating, sum(kolv) FROM menutr_point WHERE IDM=? GROUP BY 2, 1", -1, &need, nullptr);
    sqlite3_stmt* line = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO expense (id_expence_docum, id_storage, quantity, id_type_eating) VALUES (?,?,?,?)", -1, &line, nullptr);
    sqlite3_stmt* total = nullptr;
    sqlite3_prepare_v2(h, "UPDATE expence_docum SET \"SUM\"=? WHERE id=?", -1, &total, nullptr);
    sqlite3_stmt* cost = nullptr;
    sqlite3_prepare_v2(h, "UPDATE menutr SET STOIM=? WHERE id_ex=?", -1, &cost, nullptr);
    sqlite3_stmt* writeOffTotal = nullptr;
    // A line's sum is the program's own (the exact product to the kopeck), so the engine is lent it.
    sqlite3_create_function(
        h, "line_sum", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
        [](sqlite3_context* c, int, sqlite3_value** v) {
            sqlite3_result_double(c, StoreLineSum(sqlite3_value_double(v[0]), sqlite3_value_double(v[1])));
        },
        nullptr, nullptr);
    sqlite3_prepare_v2(h, "UPDATE spisanie SET \"SUM\"=(SELECT round(sum(line_sum(w.quantity, s.cost)), ?) FROM spisanie_point w JOIN storage s ON "
                          "s.id=w.id_storage WHERE w.id_spisanie=?) WHERE id=?", -1, &writeOffTotal, nullptr);
    sqlite3_stmt* keepLine = nullptr;
    sqlite3_prepare_v2(h, "UPDATE spisanie_point SET quantity=? WHERE id=?", -1, &keepLine, nullptr);
    sqlite3_stmt* dropLine = nullptr;
    sqlite3_prepare_v2(h, "DELETE FROM spisanie_point WHERE id=?", -1, &dropLine, nullptr);
    std::vector<const Batch*> lastBalances;
    for (const Document& d : documents) {
        if (d.date != day) {
            day = d.date;
            sameDay.clear();
            for (const Document& o : documents)
                if (o.kind == 25 && o.date == day)
                    for (const WriteOffLine& l : writeOffLines[o.id])
                        sameDay[l.batch] += l.quantity;
        }
        if (d.kind == 25) {
            std::vector<WriteOffLine>& lines = writeOffLines[d.id];
            for (const WriteOffLine& l : lines)
                sameDay[l.batch] -= l.quantity;
            std::map<long long, double> own;
            for (const WriteOffLine& l : lines)
                own[l.batch] += l.quantity;
            bool holds = true;
            for (const auto& [batch, q] : own)
                holds = holds && batchOf.count(batch) && batchOf[batch]->date <= d.date && thousandths(batchOf[batch]->left - q) >= 0;
            for (WriteOffLine& l : lines) {
                Batch* b = batchOf.count(l.batch) ? batchOf[l.batch] : nullptr;
                const double available = b && b->date <= d.date ? std::max(0.0, b->left) : 0;
                const double keep = holds ? l.quantity : std::max(0.0, std::min(l.quantity, available));
                if (keep < l.quantity) {
                    sqlite3_stmt* write = keep > 0 ? keepLine : dropLine;
                    int i = 1;
                    if (keep > 0)
                        sqlite3_bind_double(write, i++, keep);
                    sqlite3_bind_int64(write, i, l.id);
                    sqlite3_step(write);
                    sqlite3_reset(write);
                }
                l.quantity = keep;
                if (b)
                    b->left = thousandths(b->left - keep);
                if (keep > 0) {
                    double& q = after[{25, d.id}][l.product][l.batch];
                    q = thousandths(q + keep);
                }
            }
            if (!holds) {
                sqlite3_bind_int(writeOffTotal, 1, 2);   // each line to the kopeck, and their sum
                sqlite3_bind_int64(writeOffTotal, 2, d.id);
                sqlite3_bind_int64(writeOffTotal, 3, d.id);
                sqlite3_step(writeOffTotal);
                sqlite3_reset(writeOffTotal);
            }
            continue;
        }
        double sum = 0;
        std::map<long long, std::pair<double, double>> byBatch;   // what the document took of each batch, at its price
        std::set<long long> products;
        std::vector<const Batch*> offered;
        sqlite3_bind_int64(need, 1, d.saved);
        while (sqlite3_step(need) == SQLITE_ROW) {
            const long long product = sqlite3_column_int64(need, 0), type = sqlite3_column_int64(need, 1);
            if (products.insert(product).second)
                for (const Batch& b : ofProduct[product])
                    if (b.date <= d.date && b.useBy >= d.date && thousandths(b.left - writtenOffToday(b.id)) > 0)
                        offered.push_back(&b);
            double left = thousandths(sqlite3_column_double(need, 2));
            for (Batch& b : ofProduct[product]) {
                if (left <= 0)
                    break;
                const double holding = thousandths(b.left - writtenOffToday(b.id));
                if (b.date > d.date || b.useBy < d.date || holding <= 0)
                    continue;
                const double part = thousandths(std::min(left, holding));
                b.left = thousandths(b.left - part);
                left = thousandths(left - part);
                std::pair<double, double>& taken = byBatch[b.id];
                taken = {thousandths(taken.first + part), b.cost};
                double& q = after[{22, d.id}][product][b.id];
                q = thousandths(q + part);
                sqlite3_bind_int64(line, 1, d.id);
                sqlite3_bind_int64(line, 2, b.id);
                sqlite3_bind_double(line, 3, part);
                sqlite3_bind_int64(line, 4, type);
                sqlite3_step(line);
                sqlite3_reset(line);
            }
        }
        sqlite3_reset(need);
        // The lines of one batch add up to its quantity in the document times its price, to the kopeck.
        for (const auto& [batch, taken] : byBatch)
            sum += StoreLineSum(taken.first, taken.second);
        sum = db::JetValue::roundMoney(sum);
        for (sqlite3_stmt* write : {total, cost}) {
            sqlite3_bind_double(write, 1, sum);
            sqlite3_bind_int64(write, 2, d.id);
            sqlite3_step(write);
            sqlite3_reset(write);
        }
        lastBalances = offered;
    }
    for (sqlite3_stmt* done : {need, line, total, cost, writeOffTotal, keepLine, dropLine})
        sqlite3_finalize(done);
    // What changed, named as the question names it: the products and the batches of the changed ones.
    std::set<long long> changedProducts, changedBatches;
    for (const Document& d : documents) {
        const PerProduct& was = before[{d.kind, d.id}];
        const PerProduct& is = after[{d.kind, d.id}];
        for (const PerProduct* side : {&was, &is})
            for (const auto& [product, perBatch] : *side) {
                const PerProduct& other = side == &was ? is : was;
                if (other.count(product) && other.at(product) == perBatch)
                    continue;
                changedProducts.insert(product);
                for (const auto& [batch, q] : perBatch)
                    changedBatches.insert(batch);
            }
    }
    std::string productList = "0", batchList = "0";
    for (long long p : changedProducts)
        productList += "," + std::to_string(p);
    for (long long b : changedBatches)
        batchList += "," + std::to_string(b);
    std::map<long long, std::string> names;
    const auto name = [&](sqlite3_stmt* r) {
        const unsigned char* text = sqlite3_column_text(r, 1);
        names[sqlite3_column_int64(r, 0)] = text ? reinterpret_cast<const char*>(text) : "";
    };
    each("SELECT p.id, p.pname || ' ' || coalesce(u.ename, '') FROM products p LEFT JOIN ed_izmer u ON u.id=p.id_ed_izmer WHERE p.id "
         "IN (" + productList + ")",
         name);
    each("SELECT s.id, coalesce(r.\"№docum\", '') || ' ' || coalesce(r.rdate, '') FROM storage s LEFT JOIN receipt r ON "
         "r.id=s.id_receipt WHERE s.id IN (" + batchList + ")",
         name);
    bench::RawExec(h, "DELETE FROM VREM_TAB_KOL");
    sqlite3_prepare_v2(h, "INSERT INTO VREM_TAB_KOL (pid, pname, kol, koef, eid) VALUES (?, (SELECT pname FROM products WHERE id=?), ?, ?, ?)",
                       -1, &st, nullptr);
    for (const Batch* b : lastBalances) {
        sqlite3_bind_int64(st, 1, b->product);
        sqlite3_bind_int64(st, 2, b->product);
        sqlite3_bind_double(st, 3, b->left);
        sqlite3_bind_int64(st, 4, std::llround(b->factor));
        sqlite3_bind_int64(st, 5, b->id);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    bench::RawExec(h, "COMMIT");
    sqlite3_close(h);
}

QString freshCopy(int size, const char* side)
{
    const QString copy = g_home + QStringLiteral("/reissue-%1-%2.db").arg(size).arg(QLatin1String(side));
    QFile::remove(copy);
    QFile::copy(g_files[size], copy);
    return copy;
}


// ---- the day menu's opening ------------------------------------------------------------------------------

// What a day menu's editor shows of each line, in its order: the cost of a portion and of the line.
using DayMenuCosts = std::vector<std::pair<double, double>>;

long long dayMenuOf(int size, int types)
{
    return types == 2 ? g_dayMenus[size] : g_bigDayMenus[size];
}

// The day menu opened in its editor as a double click in its journal opens it, on the working database
// opened and counted as the program opens it; its lines' costs as shown.
DayMenuCosts dayMenuLayer(long long dayMenu)
{
    PresetStoreDocument(11, dayMenu);
    StoreDocumentWindow window;
    window.show();
    QCoreApplication::processEvents();
    DayMenuCosts costs;
    const QLocale ru(QLocale::Russian);
    for (int row = 1; row <= window.lines()->rowCount(); ++row) {
        QString portion = window.lines()->text(row, 7), line = window.lines()->text(row, 8);
        portion.remove(QChar(0x00A0));
        line.remove(QChar(0x00A0));
        costs.emplace_back(ru.toDouble(portion), ru.toDouble(line));
    }
    window.close();
    return costs;
}

// Halves to even, as money and the program's rounding are rounded.
double halfEven(double v, int digits)
{
    const double scale = std::pow(10.0, digits);
    return std::nearbyint(v * scale) / scale;
}

// The same in raw SQL: the day menu's lines in the editor's order, each dish's recipe for its output, the
// latest receipt's highest price per gram of each product up to the menu's day, and each portion and line.
DayMenuCosts dayMenuRaw(sqlite3* h, long long dayMenu)
{
    const std::string day = std::to_string(jetDay(kDay));
    struct Line {
        long long card;
        double output, eaters;
    };
    std::vector<Line> lines;
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h,
                           "SELECT d.id_card_recipe, o.output1, q.quantity FROM day_menu_point d JOIN quantity_eating q ON "
                           "q.id_day_menu_point=d.id JOIN output o ON o.id_card_recipe=d.id_card_recipe AND o.id_type_eating="
                           "q.id_type_eating JOIN type_eating t ON t.id=q.id_type_eating JOIN card_recipes c ON c.id=d.id_card_recipe "
                           "JOIN eating e ON e.id=d.id_eating WHERE d.id_day_menu=? ORDER BY e.id, d.id, q.id",
                           -1, &st, nullptr);
        sqlite3_bind_int64(st, 1, dayMenu);
        while (sqlite3_step(st) == SQLITE_ROW)
            lines.push_back({sqlite3_column_int64(st, 0), sqlite3_column_double(st, 1), sqlite3_column_double(st, 2)});
        sqlite3_finalize(st);
    }
    // The grams of each product of each distinct portion.
    std::map<std::pair<long long, double>, std::vector<std::pair<long long, double>>> recipes;
    std::set<long long> products;
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h,
                           "SELECT id_product, round(brutto*?/100, 2) FROM recipes WHERE id_card_recipes=? AND isCard<>-1 AND "
                           "isComment<>-1 AND isVariant<>-1",
                           -1, &st, nullptr);
        for (const Line& l : lines) {
            auto [it, fresh] = recipes.try_emplace({l.card, l.output});
            if (!fresh)
                continue;
            sqlite3_bind_double(st, 1, l.output);
            sqlite3_bind_int64(st, 2, l.card);
            while (sqlite3_step(st) == SQLITE_ROW) {
                it->second.emplace_back(sqlite3_column_int64(st, 0), sqlite3_column_double(st, 1));
                products.insert(sqlite3_column_int64(st, 0));
            }
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }
    std::string ids;
    for (long long p : products)
        ids += (ids.empty() ? "" : ",") + std::to_string(p);
    std::map<long long, double> price = latestPricesRaw(h, day, ids, true);
    const int digits = appState().roundingDigits;
    DayMenuCosts costs;
    for (const Line& l : lines) {
        double sum = 0;
        for (const auto& [product, grams] : recipes[{l.card, l.output}])
            if (price.count(product))
                sum += halfEven(price[product] * grams, digits);
        const double portion = halfEven(double(float(sum)), 2);
        costs.emplace_back(portion, halfEven(l.eaters * portion, 2));
    }
    return costs;
}

bool sameCosts(const DayMenuCosts& a, const DayMenuCosts& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i].first - b[i].first) > 0.001 || std::fabs(a[i].second - b[i].second) > 0.001)
            return false;
    return true;
}

// ---- preparing and agreeing ------------------------------------------------------------------------------

bool prepare()
{
    bool same = true;
    for (int size : Sizes) {
        // A check makes the files up to 2,5 years: the longest history adds time, not other work.
        if (bench::CheckOnly() && size == Sizes[std::size(Sizes) - 1])
            break;
        QElapsedTimer timer;
        timer.start();
        g_files[size] = g_home + QStringLiteral("/history-%1.db").arg(size);
        const std::optional<Built> built = build(g_files[size], size);
        if (!built)
            return false;
        g_dayMenu = g_dayMenus[size] = built->dayMenu;
        g_bigDayMenus[size] = built->bigDayMenu;
        g_lateReceipt[size] = built->lateReceipts;
        g_yearBackForAll[size] = built->yearBackForAll;
        const int inventories = addMonthlyInventories(g_files[size], size);
        // (store writes are measured on a file the program has ended, as a user's is)
        if (!bench::EndAsTheProgram(g_files[size]))
            return false;
        std::printf("%-16s %d working days of history with %d monthly inventories built in %.1f s (%.1f MB)\n", "History", size,
                    inventories, timer.elapsed() / 1000.0, QFileInfo(g_files[size]).size() / 1048576.0);
        // The menu-requirement: the same balance on every line and the same total.
        appState().currentDatabase = db::Database::open(g_files[size], true);
        const MenuReqFigures layer = menuReqLayer(*appState().currentDatabase, true);
        BatchRows layerBatches, rawBatches, rawAllBatches;
        const BalanceRows layerRows = storeBalancesLayer(&layerBatches);
        const BatchRows layerAllBatches =
            layerRows.empty() ? BatchRows() : batchPagesLayer(layerRows.begin()->first.first, layerRows.begin()->first.second, true);
        appState().currentDatabase.reset();
        sqlite3* h = bench::RawOpen(g_files[size]);
        const MenuReqFigures raw = menuReqRaw(h, true);
        const BalanceRows rawRows = storeBalancesRaw(h, &rawBatches, &rawAllBatches);
        sqlite3_close(h);
        same = bench::Agree("MenuRequirement", layer.agrees(raw) && layer.balances.size() == size_t(2 * MenuProducts),
                            std::to_string(size) + " days: " + std::to_string(layer.balances.size()) + " lines, total " +
                                std::to_string(layer.cost) + " against " + std::to_string(raw.cost)) && same;
        // The day menus' lines: the same portions and line costs, every line priced.
        for (const int types : {2, BigTypes}) {
            appState().currentDatabase = db::Database::open(g_files[size], true);
            BatchBalance::keepRemainders(*appState().currentDatabase);
            const DayMenuCosts shown = dayMenuLayer(dayMenuOf(size, types));
            appState().currentDatabase.reset();
            h = bench::RawOpen(g_files[size]);
            const DayMenuCosts counted = dayMenuRaw(h, dayMenuOf(size, types));
            sqlite3_close(h);
            const size_t rows = types == 2 ? size_t(2 * MenuDishes) : size_t(BigTypes * BigDishes);
            double total = 0;
            for (const auto& c : shown)
                total += c.second;
            same = bench::Agree("DayMenuOpening", sameCosts(shown, counted) && shown.size() == rows && total > 0,
                                std::to_string(size) + " days, " + std::to_string(types) + " eater types: " + std::to_string(shown.size()) +
                                    " lines costing " + std::to_string(total) + ", against " + std::to_string(counted.size())) && same;
        }
        // The rows, the first page of the first product's batches with their remainders, and every page of
        // them put together.
        same = bench::Agree("StoreBalances", layerRows == rawRows && layerBatches == rawBatches && layerAllBatches == rawAllBatches &&
                                                 !rawRows.empty() && !rawBatches.empty(),
                            std::to_string(size) + " days: " + std::to_string(layerRows.size()) + " rows against " +
                                std::to_string(rawRows.size()) + ", the first page of " + std::to_string(layerBatches.size()) +
                                " batches of the first against " + std::to_string(rawBatches.size()) + ", all " +
                                std::to_string(layerAllBatches.size()) + " against " + std::to_string(rawAllBatches.size())) && same;
        // The first balance: the same remainder of every batch.
        {
            Remainders a = firstBalanceLayer(g_files[size]), b = firstBalanceRaw(g_files[size]);
            for (auto& [batch, remainder] : a)
                remainder = thousandths(remainder);
            same = bench::Agree("FirstBalance", a == b && !a.empty(),
                                std::to_string(size) + " days: " + std::to_string(a.size()) + " batches against " + std::to_string(b.size())) &&
                   same;
        }
        // The period reports: the same figures on every line of the statement and every page of the book,
        // with the same documents on each page. A new database moved nothing in the month the statement is
        // timed on: its check takes the menu's month up to its day, when the fresh batches came.
        {
            const QDate from = size == 0 ? QDate(kDay.year(), kDay.month(), 1) : kMonthFrom, to = size == 0 ? kDay : kMonthTo;
            appState().currentDatabase = db::Database::open(g_files[size], true);
            BatchBalance::keepRemainders(*appState().currentDatabase);
            const PeriodReport turnover = turnoverLayer(*appState().currentDatabase, from, to), book = bookLayer(*appState().currentDatabase);
            appState().currentDatabase.reset();
            h = bench::RawOpen(g_files[size]);
            const PeriodReport rawTurnover = periodRaw(h, from, to, false), rawBook = periodRaw(h, kYearFrom, kYearTo, true);
            sqlite3_close(h);
            size_t entries = 0;
            for (const auto& [key, page] : book)
                entries += page.entries.size();
            same = bench::Agree("Turnover", agree(turnover, rawTurnover) && turnover.size() >= size_t(MenuProducts),
                                std::to_string(size) + " days: " + std::to_string(turnover.size()) + " lines against " +
                                    std::to_string(rawTurnover.size())) && same;
            same = bench::Agree("MaterialBook", agree(book, rawBook) && !book.empty() && entries > 0 && (size == 0 || entries > 1000),
                                std::to_string(size) + " days: " + std::to_string(book.size()) + " pages, " + std::to_string(entries) +
                                    " entries, against " + std::to_string(rawBook.size()) + " pages") && same;
        }
        // The balances list after an approval: the same rows as the raw count on the approved file.
        {
            const QString copy = freshCopy(size, "approved");
            approveLateReceipt(size, copy);
            BatchRows layerAfter, rawAfter;
            const BalanceRows after = storeBalancesLayer(&layerAfter);
            appState().currentDatabase.reset();
            h = bench::RawOpen(copy);
            const BalanceRows rawRowsAfter = storeBalancesRaw(h, &rawAfter);
            sqlite3_close(h);
            same = bench::Agree("BalancesAfterApproval", !after.empty() && after == rawRowsAfter && layerAfter == rawAfter && after != layerRows,
                                std::to_string(size) + " days: " + std::to_string(after.size()) + " rows against " +
                                    std::to_string(rawRowsAfter.size())) && same;
            // Read whole: every page of the first row's batches, as the raw count gives them.
            BatchRows layerWhole, rawWhole;
            BatchInvoices layerInvoices, rawInvoices;
            openLayer(copy);
            const BalanceRows wholeRows = balancesWholeLayer(&layerWhole, &layerInvoices);
            appState().currentDatabase.reset();
            h = bench::RawOpen(copy);
            storeBalancesRaw(h, nullptr, &rawWhole, &rawInvoices);
            sqlite3_close(h);
            same = bench::Agree("BalancesWholeAfterApproval", wholeRows == rawRowsAfter && layerWhole == rawWhole && !rawWhole.empty() &&
                                                                  layerInvoices == rawInvoices,
                                std::to_string(size) + " days: " + std::to_string(wholeRows.size()) + " rows, " +
                                    std::to_string(layerWhole.size()) + " batches of the first against " + std::to_string(rawWhole.size())) && same;
            g_approved[size] = copy;
            g_wholePane[size] = layerWhole.size();
        }
        // The re-issue: each expense from the receipt's date on issues the same per product, however far back.
        for (const int back : kBack) {
            if (size == 0)
                break;
            const QString layerCopy = freshCopy(size, "layer"), rawCopy = freshCopy(size, "raw");
            reissueLayer(layerCopy, back, g_lateReceipt[size][back]);
            reissueRaw(rawCopy, back, g_lateReceipt[size][back]);
            Issued a, b;
            for (const auto& [copy, issued] : {std::pair{layerCopy, &a}, std::pair{rawCopy, &b}}) {
                h = bench::RawOpen(copy);
                *issued = issuedFrom(h, kDay.addDays(-back));
                sqlite3_close(h);
            }
            same = bench::Agree("Reissue", a == b && !a.empty() && !a.scratch.empty(),
                                std::to_string(size) + " days, " + std::to_string(back) + " back: " + std::to_string(a.lines.size()) +
                                    " lines of " + std::to_string(a.totals.size()) + " expenses, " + std::to_string(a.writtenOff.size()) +
                                    " written off, " + std::to_string(a.scratch.size()) +
                                    " scratch balances, against " + std::to_string(b.lines.size()) + " lines of " +
                                    std::to_string(b.totals.size()) + ", " + std::to_string(b.scratch.size())) && same;
        }
        // The year-back receipt every later expense draws on: the same lines, totals and costs on both
        // sides, and most of the year's expenses rewritten.
        if (size > 0) {
            const QString layerCopy = freshCopy(size, "layer"), rawCopy = freshCopy(size, "raw");
            h = bench::RawOpen(g_files[size]);
            const Issued before = issuedFrom(h, kDay.addDays(-365));
            sqlite3_close(h);
            reissueLayer(layerCopy, 365, g_yearBackForAll[size]);
            reissueRaw(rawCopy, 365, g_yearBackForAll[size]);
            Issued a, b;
            for (const auto& [copy, issued] : {std::pair{layerCopy, &a}, std::pair{rawCopy, &b}}) {
                h = bench::RawOpen(copy);
                *issued = issuedFrom(h, kDay.addDays(-365));
                sqlite3_close(h);
            }
            std::set<long long> rewritten;
            for (const auto& [id, total] : a.totals)
                if (!before.totals.count(id) || before.totals.at(id) != total)
                    rewritten.insert(id);
            same = bench::Agree("ReissueForAll", a == b && !a.empty() && rewritten.size() * 4 >= a.totals.size(),
                                std::to_string(size) + " days: " + std::to_string(rewritten.size()) + " of " + std::to_string(a.totals.size()) +
                                    " expenses rewritten, " + std::to_string(a.lines.size()) + " lines, against " +
                                    std::to_string(b.lines.size()) + " lines of " + std::to_string(b.totals.size())) && same;
        }
    }
    return same;
}

// ---- the benchmarks -------------------------------------------------------------------------------------

// Times `read` on the layer's connection to `path`, opened and its remainders counted as the program
// opens a file.
template <class Read>
void timeLayer(benchmark::State& state, const QString& path, Read read)
{
    appState().currentDatabase = db::Database::open(path, true);
    BatchBalance::keepRemainders(*appState().currentDatabase);
    for (auto _ : state)
        read(*appState().currentDatabase);
    appState().currentDatabase.reset();
}

// Times `read` on the raw side's own connection to `path`, set up as the layer sets up its own.
template <class Read>
void timeRaw(benchmark::State& state, const QString& path, Read read)
{
    sqlite3* h = bench::RawOpen(path);
    bench::RawAsTheLayer(h);
    for (auto _ : state)
        read(h);
    sqlite3_close(h);
}

// Times `read` right after a late receipt's approval on a fresh copy, on the connection that approved it.
template <class Read>
void timeAfterApproval(benchmark::State& state, Read read)
{
    const int size = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        approveLateReceipt(size, freshCopy(size, "approving"));
        state.ResumeTiming();
        read();
        state.PauseTiming();
        appState().currentDatabase.reset();
        state.ResumeTiming();
    }
}

void MenuRequirement_Layer(benchmark::State& state)
{
    g_dayMenu = g_dayMenus[int(state.range(0))];
    // The remainders counted as the program's opening counts them (timed by FirstBalance).
    timeLayer(state, g_files[int(state.range(0))], [](db::Database& d) { benchmark::DoNotOptimize(menuReqLayer(d).cost); });
}

void MenuRequirement_Raw(benchmark::State& state)
{
    g_dayMenu = g_dayMenus[int(state.range(0))];
    timeRaw(state, g_files[int(state.range(0))], [](sqlite3* h) { benchmark::DoNotOptimize(menuReqRaw(h).cost); });
}

void StoreBalances_Layer(benchmark::State& state)
{
    timeLayer(state, g_files[int(state.range(0))], [](db::Database&) { benchmark::DoNotOptimize(storeBalancesLayer().size()); });
}

void StoreBalances_Raw(benchmark::State& state)
{
    timeRaw(state, g_files[int(state.range(0))], [](sqlite3* h) { benchmark::DoNotOptimize(storeBalancesRaw(h).size()); });
}

void Turnover_Layer(benchmark::State& state)
{
    timeLayer(state, g_files[int(state.range(0))], [](db::Database& d) { benchmark::DoNotOptimize(turnoverLayer(d).size()); });
}

void Turnover_Raw(benchmark::State& state)
{
    timeRaw(state, g_files[int(state.range(0))],
            [](sqlite3* h) { benchmark::DoNotOptimize(periodRaw(h, kMonthFrom, kMonthTo, false).size()); });
}

void MaterialBook_Layer(benchmark::State& state)
{
    timeLayer(state, g_files[int(state.range(0))], [](db::Database& d) { benchmark::DoNotOptimize(bookLayer(d).size()); });
}

void MaterialBook_Raw(benchmark::State& state)
{
    timeRaw(state, g_files[int(state.range(0))], [](sqlite3* h) { benchmark::DoNotOptimize(periodRaw(h, kYearFrom, kYearTo, true).size()); });
}

// The balances list filled right after the approval, on the connection that approved it.
void BalancesAfterApproval_Layer(benchmark::State& state)
{
    timeAfterApproval(state, [] { benchmark::DoNotOptimize(storeBalancesLayer().size()); });
}

void BalancesAfterApproval_Raw(benchmark::State& state)
{
    timeRaw(state, g_approved[int(state.range(0))], [](sqlite3* h) { benchmark::DoNotOptimize(storeBalancesRaw(h).size()); });
}

void BalancesWholeAfterApproval_Layer(benchmark::State& state)
{
    timeAfterApproval(state, [] { benchmark::DoNotOptimize(balancesWholeLayer().size()); });
}

void BalancesWholeAfterApproval_Raw(benchmark::State& state)
{
    BatchRows all;
    timeRaw(state, g_approved[int(state.range(0))], [&all](sqlite3* h) { benchmark::DoNotOptimize(storeBalancesRaw(h, nullptr, &all).size()); });
}

// The approval is timed from the open file, as the user meets it: the layer's copy is opened and counted
// as the program opens it before the timing, the raw side's opened inside it (as every raw side opens, with the layer's cache and map).
void Reissue_Layer(benchmark::State& state)
{
    const int size = int(state.range(0)), back = int(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        openLayer(freshCopy(size, "layer"));
        state.ResumeTiming();
        approveLayer(back, g_lateReceipt[size][back]);
    }
}

// The year-back receipt every later expense draws on approved, as Reissue times it.
void ReissueForAll_Layer(benchmark::State& state)
{
    const int size = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        openLayer(freshCopy(size, "layer"));
        state.ResumeTiming();
        approveLayer(365, g_yearBackForAll[size]);
    }
}

void ReissueForAll_Raw(benchmark::State& state)
{
    const int size = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const QString copy = freshCopy(size, "raw");
        state.ResumeTiming();
        reissueRaw(copy, 365, g_yearBackForAll[size]);
    }
}

void FirstBalance_Layer(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(firstBalanceLayer(g_files[int(state.range(0))]).size());
}

void FirstBalance_Raw(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(firstBalanceRaw(g_files[int(state.range(0))]).size());
}
void Reissue_Raw(benchmark::State& state)
{
    const int size = int(state.range(0)), back = int(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        const QString copy = freshCopy(size, "raw");
        state.ResumeTiming();
        reissueRaw(copy, back, g_lateReceipt[size][back]);
    }
}

// The day menu opened in its editor on the file as the program opens it (its remainders counted).
void DayMenuOpening_Layer(benchmark::State& state)
{
    const int size = int(state.range(0)), back = int(state.range(1));
    timeLayer(state, g_files[size], [size, back](db::Database&) { benchmark::DoNotOptimize(dayMenuLayer(dayMenuOf(size, back)).size()); });
}

void DayMenuOpening_Raw(benchmark::State& state)
{
    const int size = int(state.range(0)), back = int(state.range(1));
    timeRaw(state, g_files[size], [size, back](sqlite3* h) { benchmark::DoNotOptimize(dayMenuRaw(h, dayMenuOf(size, back)).size()); });
}

void dayMenus(benchmark::internal::Benchmark* b)
{
    for (int size : Sizes)
        for (int types : {2, BigTypes})
            b->Args({size, types});
    b->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
}

void historySizes(benchmark::internal::Benchmark* b)
{
    for (int size : Sizes)
        if (size > 0)
            b->Arg(size);
    b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
}

void sizes(benchmark::internal::Benchmark* b)
{
    for (int size : Sizes)
        b->Arg(size);
    b->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
}

void reissues(benchmark::internal::Benchmark* b)
{
    for (int size : Sizes)
        if (size > 0)
            for (int back : kBack)
                b->Args({size, back});
    // Seven runs a side, as the re-issue for all.
    b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->UseRealTime();
}

BENCHMARK(DayMenuOpening_Layer)->Apply(dayMenus);
BENCHMARK(DayMenuOpening_Raw)->Apply(dayMenus);
BENCHMARK(MenuRequirement_Layer)->Apply(sizes);
BENCHMARK(MenuRequirement_Raw)->Apply(sizes);
BENCHMARK(StoreBalances_Layer)->Apply(sizes);
BENCHMARK(StoreBalances_Raw)->Apply(sizes);
BENCHMARK(Reissue_Layer)->Apply(reissues);
BENCHMARK(Reissue_Raw)->Apply(reissues);
// Seven runs a side, the fastest of each compared: one run of either side swings by a fifth on a busy
// machine, which three runs do not even out.
BENCHMARK(ReissueForAll_Layer)->Apply(historySizes)->Repetitions(7);
BENCHMARK(ReissueForAll_Raw)->Apply(historySizes)->Repetitions(7);
BENCHMARK(Turnover_Layer)->Apply(sizes);
BENCHMARK(Turnover_Raw)->Apply(sizes);
BENCHMARK(MaterialBook_Layer)->Apply(sizes);
BENCHMARK(MaterialBook_Raw)->Apply(sizes);
BENCHMARK(BalancesAfterApproval_Layer)->Apply(sizes);
BENCHMARK(BalancesAfterApproval_Raw)->Apply(sizes);
BENCHMARK(BalancesWholeAfterApproval_Layer)->Apply(sizes);
BENCHMARK(BalancesWholeAfterApproval_Raw)->Apply(sizes);
BENCHMARK(FirstBalance_Layer)->Apply(sizes);
BENCHMARK(FirstBalance_Raw)->Apply(sizes);

// The median CPU time of the three runs of each benchmark and size: printed per size with the ratio to
// the raw side, the growth from the new database and the goal.
class HistoryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                // CPU time: a machine busy with other work stretches the wall-clock time, not this.
                all[r.run_name.function_name][r.run_name.args].push_back(r.GetAdjustedCPUTime());
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::map<std::string, double>> medians() const
    {
        std::map<std::string, std::map<std::string, double>> result;
        for (const auto& [name, perArgs] : all)
            for (auto [args, runs] : perArgs) {
                std::sort(runs.begin(), runs.end());
                result[name][args] = runs[runs.size() / 2];
            }
        return result;
    }
    std::map<std::string, std::map<std::string, double>> minimums() const
    {
        std::map<std::string, std::map<std::string, double>> result;
        for (const auto& [name, perArgs] : all)
            for (const auto& [args, runs] : perArgs)
                result[name][args] = *std::min_element(runs.begin(), runs.end());
        return result;
    }
    std::map<std::string, std::map<std::string, std::vector<double>>> all;
};

void printCurves(const HistoryReporter& history)
{
    struct {
        std::map<std::string, std::map<std::string, double>> times;
    } reporter{history.medians()};
    // The re-issues are compared fastest against fastest.
    const auto fastest = history.minimums();
    for (const char* name : {"Reissue_Layer", "Reissue_Raw", "ReissueForAll_Layer", "ReissueForAll_Raw"})
        if (fastest.count(name))
            reporter.times[name] = fastest.at(name);
    const struct {
        const char* name;
        double goal;   // ms
    } steps[] = {{"MenuRequirement", 200}, {"StoreBalances", 150}, {"BalancesAfterApproval", 150}, {"BalancesWholeAfterApproval", 0}, {"Turnover", 300},
                 {"MaterialBook", 1000}, {"Reissue", 0}, {"ReissueForAll", 0}, {"FirstBalance", 0}};
    // What the opening pays for the lookups of the two steps after it.
    const auto opening = reporter.times.find("FirstBalance_Layer");
    for (const auto& step : steps) {
        const auto layer = reporter.times.find(std::string(step.name) + "_Layer");
        const auto raw = reporter.times.find(std::string(step.name) + "_Raw");
        if (layer == reporter.times.end())
            continue;
        const double base = layer->second.count("0") ? layer->second.at("0") : 0;
        for (const auto& [args, t] : layer->second) {
            std::printf("%-16s %-10s %9.1f ms", step.name, args.c_str(), t);
            if (raw != reporter.times.end() && raw->second.count(args) && raw->second.at(args) > 0)
                std::printf("  raw %8.1f ms  layer/raw %.2f", raw->second.at(args), t / raw->second.at(args));
            if (base > 0 && args != "0") {
                std::printf("  against the new database %.2f", t / base);
                // The kitchen's day grows with its menu, not with the store's history.
                if (std::string(step.name) == "MenuRequirement")
                    std::printf(" (goal 1.5, judged in turn)");
            }
            // The balances list, however long the product's history: ten years against two and a half.
            const std::string name = step.name;
            if ((name == "StoreBalances" || name == "BalancesAfterApproval") && args == "2500" && layer->second.count("625")) {
                const double growth = t / layer->second.at("625");
                std::printf("  against 2.5 years %.2f (goal 1.5, judged in turn)", growth);
            }
            // The lower pane read whole lists every batch the product ever received into the store up to
            // the day, those with nothing left among them, so its rows grow with the years (four times as
            // many at ten years as at two and a half) and the whole pane with them: its growth is shown,
            // with no goal. What is judged is the cost of a listed batch: the list costs no more than the
            // raw count of the same rows and batches, and a batch of it no more at ten years than at two
            // and a half.
            if (name == "BalancesWholeAfterApproval" && args == "2500" && layer->second.count("625"))
                std::printf("  against 2.5 years %.2f", t / layer->second.at("625"));
            if (name == "BalancesWholeAfterApproval" && g_wholePane.count(std::stoi(args)) && g_wholePane.at(std::stoi(args)) > 0) {
                const size_t batches = g_wholePane.at(std::stoi(args));
                std::printf("  %zu batches, %.3f ms a batch", batches, t / double(batches));
                // (on the new database the pane holds a batch or two and the list's own rows are the work)
                if (args != "0" && raw != reporter.times.end() && raw->second.count(args) && raw->second.at(args) > 0)
                    std::printf("  (goal layer/raw 1.5, judged in turn)");
                if (args == "2500" && layer->second.count("625") && g_wholePane.count(625) && g_wholePane.at(625) > 0) {
                    const double perBatch = (t / double(batches)) / (layer->second.at("625") / double(g_wholePane.at(625)));
                    std::printf("  a batch against 2.5 years' %.2f (goal 1.5, judged in turn)", perBatch);
                }
            }
            double goal = step.goal;
            if (std::string(step.name) == "Reissue")
                goal = args.find("/365") != std::string::npos ? 1000 : args.find("/35") != std::string::npos ? 1000 : 0;
            if (goal > 0)
                std::printf("  goal %.0f ms %s", goal, bench::Verdict(t <= goal));
            // A receipt entered a year late re-issues a year of expenses: at most twice the raw re-issue.
            if (((name == "Reissue" && args.find("/365") != std::string::npos) || name == "ReissueForAll") && raw != reporter.times.end() &&
                raw->second.count(args))
                std::printf("  (goal layer/raw 2, judged in turn)");
            // The menu-requirement, the balances list and the period reports ask the remainders the opening
            // counted, where the raw side counts them again in each lookup: the opening's cost is shown
            // beside them, with the lookup and the opening together against the raw lookup alone, which
            // already holds its own count.
            const std::string stepName = step.name;
            if ((stepName == "MenuRequirement" || stepName == "StoreBalances" || stepName == "Turnover" || stepName == "MaterialBook")
                && opening != reporter.times.end() && opening->second.count(args)) {
                const double paid = opening->second.at(args);
                std::printf("\n%-16s %-10s  opening %7.1f ms", "", args.c_str(), paid);
                if (raw != reporter.times.end() && raw->second.count(args) && raw->second.at(args) > 0)
                    std::printf("  (lookup + opening) / raw lookup %.2f", (t + paid) / raw->second.at(args));
            }
            std::printf("\n");
        }
    }
}

// ---- the ratios, timed in turn -----------------------------------------------------------------------------
//
// Every goal that compares two figures is judged on the two sides timed in turn, run against run
// (support/TurnTiming.h), not on the blocks above, which time one side's runs after the other's: on a
// machine doing other work a block may fall in a busy spell and the other in a quiet one.

constexpr int kTurnRuns = 15;        // steady runs of each side on its open connection
constexpr int kTurnOpenings = 11;    // fresh openings of each side, the first use timed after each
constexpr int kApprovalTurns = 9;    // rounds of the sides that each run on a fresh copy

// `read` on the file of `larger` against the file of `smaller`, in turn: the steady runs on a connection
// each opened as the program opens it, `perRun` reads a run (a run of some milliseconds), and the first
// read after a fresh opening (the process's shared statement translations forgotten, as after the
// program's start), `firstUses` of them, each after its own opening, added up in a figure. Both within
// `goal`.
bool openGrowthInTurn(const char* what, const std::string& label, int larger, int smaller, int perRun, int firstUses, double goal,
                      const std::function<void(int size)>& read)
{
    std::map<int, std::unique_ptr<db::Database>> open;
    for (const int size : {larger, smaller}) {
        openLayer(g_files[size]);
        open[size] = std::move(appState().currentDatabase);
    }
    const auto side = [&](int size) {
        return bench::TurnSide{label + std::to_string(size),
                               [&open, &read, perRun, size](bench::Stopwatch& watch) {
                                   std::swap(appState().currentDatabase, open[size]);
                                   watch.start();
                                   for (int i = 0; i < perRun; ++i)
                                       read(size);
                                   watch.stop();
                                   std::swap(appState().currentDatabase, open[size]);
                               },
                               [&open, &read, firstUses, size](bench::Stopwatch& watch) {
                                   for (int i = 0; i < firstUses; ++i) {
                                       open[size].reset();
                                       db::forgetSharedTranslations();
                                       openLayer(g_files[size]);
                                       watch.start();
                                       read(size);
                                       watch.stop();
                                       open[size] = std::move(appState().currentDatabase);
                                   }
                               }};
    };
    if (firstUses > 1)
        std::printf("%-16s (a first-use figure adds up %d first reads, each after a fresh opening of its own)\n", what, firstUses);
    const auto [large, small] = bench::TimeInTurn(side(larger), side(smaller), kTurnRuns, kTurnOpenings);
    return bench::PrintGrowth(what, large, small, goal, (std::to_string(perRun) + (perRun == 1 ? " read" : " reads")).c_str());
}

// The reads on an open file: the menu-requirement at 2.5 and ten years against the new database (the
// kitchen's day grows with its menu, not with the store's history), the balances list and the day menu's
// opening at ten years against two and a half.
bool openGrowthsInTurn()
{
    bool met = true;
    const auto menuRequirement = [](int size) {
        g_dayMenu = g_dayMenus[size];
        benchmark::DoNotOptimize(menuReqLayer(*appState().currentDatabase).cost);
    };
    for (const int size : {625, 2500})
        met = openGrowthInTurn("MenuRequirement", "days ", size, 0, 2, 2, 1.5, menuRequirement) && met;
    met = openGrowthInTurn("StoreBalances", "days ", 2500, 625, 5, 3, 1.5,
                           [](int) { benchmark::DoNotOptimize(storeBalancesLayer().size()); }) &&
          met;
    for (const int types : {2, BigTypes})
        met = openGrowthInTurn("DayMenuOpening", std::to_string(types) + " types, days ", 2500, 625, 1, 1, 1.3,
                               [types](int size) { benchmark::DoNotOptimize(dayMenuLayer(dayMenuOf(size, types)).size()); }) &&
              met;
    return met;
}

// The reads right after the late receipt's approval, each on a fresh copy opened as the program opens
// it (the shared translations forgotten first: the first use after the opening), on the connection that
// approved it: the balances list at ten years against two and a half; the lower pane read whole against
// the raw count of the same rows on the approved file, and a batch of it at ten years against one at two
// and a half.
bool afterApprovalInTurn()
{
    const auto approved = [](int size, const std::function<void()>& read) {
        return [size, read] {
            db::forgetSharedTranslations();
            approveLateReceipt(size, freshCopy(size, "approving"));
            const bench::RunTime t = bench::TimeOf(read);
            appState().currentDatabase.reset();
            return t;
        };
    };
    const auto list = [] { benchmark::DoNotOptimize(storeBalancesLayer().size()); };
    const auto whole = [] { benchmark::DoNotOptimize(balancesWholeLayer().size()); };
    // The raw side reads the approved file on its own connection, set up as the layer sets up its own.
    std::map<int, sqlite3*> raw;
    for (const int size : {625, 2500}) {
        raw[size] = bench::RawOpen(g_approved[size]);
        bench::RawAsTheLayer(raw[size]);
        BatchRows all;
        storeBalancesRaw(raw[size], nullptr, &all);
    }
    const auto wholeRaw = [&raw](int size) {
        return [&raw, size] {
            BatchRows all;
            return bench::TimeOf([&] { benchmark::DoNotOptimize(storeBalancesRaw(raw[size], nullptr, &all).size()); });
        };
    };
    const auto t = bench::TimeRoundsInTurn(kApprovalTurns, {approved(625, list), approved(2500, list), approved(625, whole), approved(2500, whole),
                                                            wholeRaw(625), wholeRaw(2500)});
    for (auto& [size, h] : raw)
        sqlite3_close(h);
    bool met = bench::PrintRoundsRatio("BalancesAfterApproval", "2500 days", t[1], "625 days", t[0], 1.5, false,
                                       "first read after the approval");
    met = bench::PrintRoundsRatio("BalancesWholeAfterApproval", "layer 625 days", t[2], "raw", t[4], 1.5, false,
                                  "first read after the approval") &&
          met;
    met = bench::PrintRoundsRatio("BalancesWholeAfterApproval", "layer 2500 days", t[3], "raw", t[5], 1.5, false,
                                  "first read after the approval") &&
          met;
    if (g_wholePane.count(625) && g_wholePane.count(2500) && g_wholePane.at(2500) > 0)
        met = bench::PrintRoundsRatio("BalancesWholeAfterApproval", "a batch at 2500 days", t[3], "a batch at 625 days", t[2], 1.5, false,
                                      "first read after the approval", double(g_wholePane.at(625)) / double(g_wholePane.at(2500))) &&
              met;
    return met;
}

// The receipt a year back approved with its re-issue, and the one every later expense draws on, each on a
// fresh copy (the layer's opened as the program opens it, its shared translations forgotten first: the
// first approval after the opening), against the raw re-issue on a fresh copy of its own: at most twice
// the raw side, in wall-clock time (the approval waits for the disk as the user does).
bool reissuesInTurn()
{
    std::vector<std::function<bench::RunTime()>> sides;
    for (const int size : {625, 2500}) {
        for (const bool forAll : {false, true}) {
            const long long receipt = forAll ? g_yearBackForAll[size] : g_lateReceipt[size][365];
            sides.push_back([size, receipt] {
                db::forgetSharedTranslations();
                openLayer(freshCopy(size, "layer"));
                return bench::TimeOf([&] { approveLayer(365, receipt); });
            });
            sides.push_back([size, receipt] {
                const QString copy = freshCopy(size, "raw");
                return bench::TimeOf([&] { reissueRaw(copy, 365, receipt); });
            });
        }
    }
    const auto t = bench::TimeRoundsInTurn(kApprovalTurns, sides);
    bool met = true;
    size_t i = 0;
    for (const int size : {625, 2500})
        for (const char* what : {"Reissue", "ReissueForAll"}) {
            met = bench::PrintRoundsRatio(what, "layer " + std::to_string(size) + (std::string(what) == "Reissue" ? "/365" : ""), t[i], "raw",
                                          t[i + 1], 2, true, "first approval after the opening") &&
                  met;
            i += 2;
        }
    return met;
}

// The day menu's opening: flat with the history (ten years against two and a half, goal 1.3), linear in
// its lines (a line of the big day costs no more than one of the small), and the big institution's day
// within 300 ms.
void printDayMenuOpening(const HistoryReporter& history)
{
    const auto times = history.medians();
    const auto layer = times.find("DayMenuOpening_Layer"), raw = times.find("DayMenuOpening_Raw");
    if (layer == times.end())
        return;
    const auto at = [&](int size, int types) {
        const auto it = layer->second.find(std::to_string(size) + "/" + std::to_string(types));
        return it == layer->second.end() ? 0.0 : it->second;
    };
    for (const int types : {2, BigTypes}) {
        const int rows = types == 2 ? 2 * MenuDishes : BigTypes * BigDishes;
        for (int size : Sizes) {
            const std::string args = std::to_string(size) + "/" + std::to_string(types);
            const double t = at(size, types);
            std::printf("%-16s %-10s %9.1f ms  %6.3f ms a line", "DayMenuOpening", args.c_str(), t, t / rows);
            if (raw != times.end() && raw->second.count(args) && raw->second.at(args) > 0)
                std::printf("  raw %8.1f ms  layer/raw %.2f", raw->second.at(args), t / raw->second.at(args));
            if (size == 2500 && at(625, types) > 0) {
                const double growth = t / at(625, types);
                std::printf("  against 2.5 years %.2f (goal 1.3, judged in turn)", growth);
            }
            if (types == BigTypes) {
                std::printf("  goal 300 ms %s", bench::Verdict(t <= 300));
                const double small = at(size, 2) / (2 * MenuDishes);
                if (small > 0)
                    std::printf("  a line against the small day's %.2f (goal 1 %s)", t / rows / small, bench::Verdict(t / rows <= small));
            }
            std::printf("\n");
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunBenchmarkProgram(argc, argv,
                                      {[](const QString& home) {
                                           // KORVEL_HISTORY_DIR keeps the built files there for a look with other tools.
                                           g_home = qEnvironmentVariableIsEmpty("KORVEL_HISTORY_DIR") ? home
                                                                                                      : qEnvironmentVariable("KORVEL_HISTORY_DIR");
                                           RegisterMenuRequirementRoutines();
                                           return prepare();
                                       },
                                       [] {
                                           HistoryReporter reporter;
                                           benchmark::RunSpecifiedBenchmarks(&reporter);
                                           printCurves(reporter);
                                           printDayMenuOpening(reporter);
                                           std::printf("\nThe ratios, both sides timed in turn:\n");
                                           openGrowthsInTurn();
                                           afterApprovalInTurn();
                                           reissuesInTurn();
                                           return bench::JudgedOutcome();
                                       }});
}
