// How a kitchen's day grows with its store's history, on the menu's own products: a store of 5,000
// products and 2,000 tech cards whose 32 menu products carry every document of the history — a
// receipt every other working day, the day's menu-requirement with its approved expense, a write-off
// every 20th day and a receipt entered three days late every 50th — for a new database, 625 working
// days (2.5 years) and 2,500 working days (10 years). Each size is built the same way from the same
// rules, so the files are alike but for their history. On each file:
//
//  - MenuRequirement: the next day's menu-requirement computed (32 products, two eater types) with its
//    total at the latest delivery prices, against the raw SQLite C API doing the same reads and writes
//    (the menu products' balances, the lines, the prices);
//  - StoreBalances: the store-balances list filled ("Остатки на складе": every product and unit of the
//    store with its balance) with the batches of its first row, against the same counts in raw SQL;
//  - Reissue: a receipt dated 5 days, 5 weeks and a year back approved, with the re-issue of the
//    approved expenses after it (the program's one balance pass over the period), against a raw
//    re-issue doing the same in one pass (each timed on a fresh copy of the file);
//  - FirstBalance: the file opened and the remainder of every batch counted, which the batch-balance
//    service keeps for the connection from then on (the program counts them when it opens the file,
//    so the two steps above start from them), against the raw SQLite opening and counting the same
//    remainders.
//
// Both sides are checked to agree before anything is timed. After the runs the median times of three
// are printed per size with the ratio to the raw side and the growth from the new database. Build with
// CMAKE_BUILD_TYPE=Release for meaningful figures.

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "logic/lists/DetailRows.h"
#include "logic/lists/ListColumns.h"
#include "logic/lists/MasterRows.h"
#include "logic/planning/MenuReqCost.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/menureq/BatchRecalculation.h"
#include "logic/stock/menureq/MenuRequirementWork.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "support/RatioBenchmark.h"
#include "support/RawSql.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int Products = 5000, Cards = 2000, MenuProducts = 32, MenuDishes = 8, DayDishes = 5;
constexpr int Sizes[] = {0, 625, 2500};
constexpr long long Store = 1;
constexpr long long Types[] = {1, 2};       // children and staff
constexpr double Eaters[] = {25, 5};
const QDate kDay(2026, 3, 10);               // the menu's day, after every history
const int kBack[] = {5, 35, 365};            // how far back the late receipt is dated, in days

QString g_home;
std::map<int, QString> g_files;              // by size
long long g_dayMenu = 0;                     // the menu of kDay in the file being worked on
std::map<int, long long> g_dayMenus;         // the menu of kDay, by size
std::map<int, std::map<int, long long>> g_lateReceipt;   // by size and days back: the draft receipt

double jetDay(const QDate& d) { return double(QDate(1899, 12, 30).daysTo(d)); }
double thousandths(double v) { return std::nearbyint(v * 1000) / 1000; }

// The grams per 100 g of output of menu product p in its dish, and the dish of a menu product.
double grossOf(int p) { return 10 + p % 7; }
int dishOf(int p) { return p / (MenuProducts / MenuDishes); }
// What one day's menu of dishes needs of menu product p for eater type t, in kilograms.
double needOf(int p, int t) { return thousandths(Eaters[t] * grossOf(p) * 1.5 / 1000); }

// The working days before kDay, oldest first.
std::vector<QDate> workingDays(int count)
{
    std::vector<QDate> days;
    for (QDate d = kDay.addDays(-1); int(days.size()) < count; d = d.addDays(-1))
        if (d.dayOfWeek() <= 5)
            days.push_back(d);
    std::reverse(days.begin(), days.end());
    return days;
}

class Raw {
public:
    explicit Raw(sqlite3* h) : m_h(h) {}
    ~Raw()
    {
        for (auto& [sql, st] : m_statements)
            sqlite3_finalize(st);
    }
    // Runs `sql` with the numbers bound in order and gives the new row's id.
    long long run(const char* sql, std::initializer_list<double> values)
    {
        sqlite3_stmt*& st = m_statements[sql];
        if (!st && sqlite3_prepare_v2(m_h, sql, -1, &st, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "raw: %s\n%s\n", sqlite3_errmsg(m_h), sql);
        int i = 0;
        for (double v : values) {
            ++i;
            if (v == std::floor(v) && std::fabs(v) < 1e15)
                sqlite3_bind_int64(st, i, static_cast<sqlite3_int64>(v));
            else
                sqlite3_bind_double(st, i, v);
        }
        if (sqlite3_step(st) != SQLITE_DONE)
            std::fprintf(stderr, "raw: %s\n%s\n", sqlite3_errmsg(m_h), sql);
        sqlite3_reset(st);
        return sqlite3_last_insert_rowid(m_h);
    }

private:
    sqlite3* m_h;
    std::map<std::string, sqlite3_stmt*> m_statements;
};

// An open batch of the history generator: what it still holds.
struct Open {
    long long id;
    double left;
    QDate date;
};

// The dishes of history day d (five of the eight, turning), and the menu products they take.
std::vector<int> dayDishes(size_t d)
{
    std::vector<int> dishes;
    for (int k = 0; k < DayDishes; ++k)
        dishes.push_back(int((d + size_t(k) * 3) % MenuDishes));
    std::sort(dishes.begin(), dishes.end());
    dishes.erase(std::unique(dishes.begin(), dishes.end()), dishes.end());
    return dishes;
}

bool onDay(size_t d, int p)
{
    const std::vector<int> dishes = dayDishes(d);
    return std::find(dishes.begin(), dishes.end(), dishOf(p)) != dishes.end();
}

// The history's documents on the menu products, day by day, each issue taking its batches oldest first.
void addHistory(sqlite3* h, int days, long long menuType)
{
    Raw raw(h);
    std::vector<std::deque<Open>> open(MenuProducts);
    const std::vector<QDate> dates = workingDays(days);
    const auto receive = [&](long long receipt, int p, double quantity, const QDate& date) {
        const long long id = raw.run("INSERT INTO storage (id_receipt, id_product, quantity, cost, date_realization, IDSS, status, "
                                     "id_ed_izmer) VALUES (?, ?, ?, ?, ?, 1, 0, 1)",
                                     {double(receipt), double(p + 1), quantity, 40.0 + (p % 9) + (date.dayOfYear() % 5), jetDay(date) + 60});
        open[size_t(p)].push_back({id, quantity, date});
    };
    const auto take = [&](int p, double quantity, const std::function<void(long long, double)>& line) {
        std::deque<Open>& q = open[size_t(p)];
        while (quantity > 1e-9 && !q.empty()) {
            const double part = thousandths(std::min(quantity, q.front().left));
            if (part > 0)
                line(q.front().id, part);
            q.front().left = thousandths(q.front().left - part);
            quantity = thousandths(quantity - part);
            if (q.front().left <= 1e-9)
                q.pop_front();
            if (part <= 0)
                break;
        }
    };
    int number = 0;
    for (size_t d = 0; d < dates.size(); ++d) {
        const QDate date = dates[d];
        const double day = jetDay(date);
        const std::string no = std::to_string(++number);
        // The day's dishes and their products.
        const std::vector<int> dishes = dayDishes(d);
        std::vector<int> products;
        for (int p = 0; p < MenuProducts; ++p)
            if (onDay(d, p))
                products.push_back(p);
        // Every other day a receipt of what the next two days need, and 50 g more.
        if (d % 2 == 0) {
            const long long receipt = raw.run("INSERT INTO receipt (\"№docum\", rdate, status) VALUES (?, ?, -1)", {double(number), day});
            for (int p = 0; p < MenuProducts; ++p) {
                const int days = int(onDay(d, p)) + int(onDay(d + 1, p));
                if (days > 0)
                    receive(receipt, p, thousandths(days * (needOf(p, 0) + needOf(p, 1)) + 0.05), date);
            }
        }
        // The day menu, its approved menu-requirement and the expense made from it.
        const long long menu = raw.run("INSERT INTO day_menu (ddate, nom, id_type_menu, status) VALUES (?, ?, ?, -1)",
                                       {day, double(number), double(menuType)});
        for (int dish : dishes) {
            const long long point = raw.run("INSERT INTO day_menu_point (id_day_menu, id_card_recipe, id_eating) VALUES (?, ?, 1)",
                                            {double(menu), double(dish + 1)});
            for (int t = 0; t < 2; ++t)
                raw.run("INSERT INTO quantity_eating (id_day_menu_point, id_type_eating, quantity) VALUES (?, ?, ?)",
                        {double(point), double(Types[t]), Eaters[t]});
        }
        const long long expense = raw.run("INSERT INTO expence_docum (\"№docum\", ddate, status) VALUES (?, ?, -1)", {double(number), day});
        const long long saved = raw.run("INSERT INTO menutr (date, STOIM, status, id_ex, nom_m, date_m) VALUES (?, 0, -1, ?, ?, ?)",
                                        {day, double(expense), double(number), day});
        raw.run("INSERT INTO menutm (IDM, ID_day_menu, IDSkl) VALUES (?, ?, 0)", {double(saved), double(menu)});
        for (int p : products)
            for (int t = 0; t < 2; ++t) {
                const double gross = grossOf(p) * 1.5;
                raw.run("INSERT INTO menutr_point (id_product, id_type_eating, id_eating, id_card, kol, kolv, kolN, kolNv, output, IDM) "
                        "VALUES (?, ?, 1, ?, ?, ?, ?, ?, 150, ?)",
                        {double(p + 1), double(Types[t]), double(dishOf(p) + 1), gross, needOf(p, t), gross, needOf(p, t), double(saved)});
                take(p, needOf(p, t), [&](long long batch, double q) {
                    raw.run("INSERT INTO expense (id_expence_docum, id_storage, quantity, id_type_eating) VALUES (?, ?, ?, ?)",
                            {double(expense), double(batch), q, double(Types[t])});
                });
            }
        // Every 20th day what is left of batches older than ten days is written off, and every 50th a
        // receipt is entered three days late.
        if (d % 20 == 19) {
            const long long writeOff = raw.run("INSERT INTO spisanie (\"№docum\", wdate, status) VALUES (?, ?, -1)", {double(number), day});
            for (std::deque<Open>& q : open)
                while (!q.empty() && q.front().date < date.addDays(-10)) {
                    raw.run("INSERT INTO spisanie_point (id_spisanie, id_storage, quantity) VALUES (?, ?, ?)",
                            {double(writeOff), double(q.front().id), q.front().left});
                    q.pop_front();
                }
        }
        if (d % 50 == 49) {
            const long long late = raw.run("INSERT INTO receipt (\"№docum\", rdate, status) VALUES (?, ?, -1)",
                                           {double(number) + 0.5, jetDay(dates[d - 3])});
            receive(late, int(d % MenuProducts), 1, dates[d - 3]);
        }
    }
}

bool build(const QString& path, int days)
{
    if (!OpenAndVerifyDatabase(path, true) || !OpenAndVerifyDatabase(path, false))
        return false;
    sqlite3* h = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    bench::RawExec(h, "BEGIN");
    {
        Raw raw(h);
        bench::RawExec(h, "DELETE FROM ed_izmer; DELETE FROM products; DELETE FROM type_eating; DELETE FROM type_menu");
        raw.run("INSERT INTO ed_izmer (id, ename, koef) VALUES (1, 'кг', 1000)", {});
        const long long menuType = raw.run("INSERT INTO type_menu (tname, status) VALUES ('Сад', 2)", {});
        raw.run("INSERT INTO type_eating (id, ename, shname, status, id_type_menu) VALUES (1, 'Дети', 'Д', -1, ?)", {double(menuType)});
        raw.run("INSERT INTO type_eating (id, ename, shname, status, id_type_menu) VALUES (2, 'Сотрудники', 'С', -1, ?)", {double(menuType)});
        for (int p = 1; p <= Products; ++p)
            raw.run(("INSERT INTO products (id, pname, id_ed_izmer, rule_okr) VALUES (?, 'Продукт " + std::to_string(p) + "', 1, 4)").c_str(),
                    {double(p)});
        // The menu's dishes take their four products each; the other cards take five of the others.
        for (int c = 1; c <= Cards; ++c) {
            raw.run(("INSERT INTO card_recipes (id, cname) VALUES (?, 'Блюдо " + std::to_string(c) + "')").c_str(), {double(c)});
            for (int t = 0; t < 2; ++t)
                raw.run("INSERT INTO output (id_card_recipe, id_type_eating, output1) VALUES (?, ?, 150)", {double(c), double(Types[t])});
            if (c <= MenuDishes) {
                for (int p = 0; p < MenuProducts; ++p)
                    if (dishOf(p) == c - 1)
                        raw.run("INSERT INTO recipes (id_card_recipes, id_product, brutto, netto, isCard, isComment, isVariant, id_MainCard) "
                                "VALUES (?, ?, ?, ?, 0, 0, 0, 0)",
                                {double(c), double(p + 1), grossOf(p), grossOf(p) - 2});
            } else {
                for (int k = 0; k < 5; ++k)
                    raw.run("INSERT INTO recipes (id_card_recipes, id_product, brutto, netto, isCard, isComment, isVariant, id_MainCard) "
                            "VALUES (?, ?, 12, 10, 0, 0, 0, 0)",
                            {double(c), double(MenuProducts + 1 + (c * 5 + k) % (Products - MenuProducts))});
            }
        }
        addHistory(h, days, menuType);
        // The menu's day: two fresh batches of every menu product, a day menu of all eight dishes, and the
        // draft receipts dated back that the re-issue approves.
        const long long receipt = raw.run("INSERT INTO receipt (\"№docum\", rdate, status) VALUES ('Н', ?, -1)", {jetDay(kDay.addDays(-1))});
        for (int p = 0; p < MenuProducts; ++p)
            for (int b = 0; b < 2; ++b)
                raw.run("INSERT INTO storage (id_receipt, id_product, quantity, cost, date_realization, IDSS, status, id_ed_izmer) "
                        "VALUES (?, ?, 5, ?, ?, 1, 0, 1)",
                        {double(receipt), double(p + 1), 50.0 + p % 4 + b, jetDay(kDay) + 30});
        g_dayMenu = g_dayMenus[days] = raw.run("INSERT INTO day_menu (ddate, nom, id_type_menu, status) VALUES (?, 'М', ?, 0)",
                                               {jetDay(kDay), double(menuType)});
        for (int dish = 0; dish < MenuDishes; ++dish) {
            const long long point = raw.run("INSERT INTO day_menu_point (id_day_menu, id_card_recipe, id_eating) VALUES (?, ?, 1)",
                                            {double(g_dayMenu), double(dish + 1)});
            for (int t = 0; t < 2; ++t)
                raw.run("INSERT INTO quantity_eating (id_day_menu_point, id_type_eating, quantity) VALUES (?, ?, ?)",
                        {double(point), double(Types[t]), Eaters[t]});
        }
        for (int back : kBack) {
            const long long late = raw.run("INSERT INTO receipt (\"№docum\", rdate, status) VALUES ('П', ?, 0)", {jetDay(kDay.addDays(-back))});
            for (int p = 0; p < 5; ++p)
                raw.run("INSERT INTO storage (id_receipt, id_product, quantity, cost, date_realization, IDSS, status, id_ed_izmer) "
                        "VALUES (?, ?, 3, 45, ?, 1, 0, 1)",
                        {double(late), double(p + 1), jetDay(kDay) + 30});
            g_lateReceipt[days][back] = late;
        }
    }   // the statements are finished before the connection closes
    bench::RawExec(h, "COMMIT");
    sqlite3_close(h);
    return true;
}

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
    f.cost = TotalCostByBatchPrices(d, g_dayMenu, id, 0, 2);
    if (keep) {
        auto rs = d.openRecordset(QStringLiteral("select id_product, id_type_eating, ost from menutr_point1 where idm1=%1").arg(id),
                                  db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            f.balances[{rs->value(0).toLongLong(), rs->value(1).toLongLong()}] = rs->value(2).toDouble();
    }
    work.clear(id);
    return f;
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
                             thousandths(eaters * gross / koef), thousandths(eaters * net / koef)});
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
    std::map<long long, double> price;
    {
        sqlite3_stmt* st = nullptr;
        const std::string sql = "SELECT m.pid, max(s.cost) FROM (SELECT s0.id_product AS pid, max(r0.rdate) AS dd FROM storage s0 JOIN "
                                "receipt r0 ON r0.id=s0.id_receipt WHERE r0.status=-1 AND r0.rdate<=" + day +
                                " AND s0.id_product IN (" + ids + ") GROUP BY s0.id_product) m JOIN storage s ON s.id_product=m.pid "
                                "JOIN receipt r ON r.id=s.id_receipt WHERE r.status=-1 AND r.rdate=m.dd AND s.cost IS NOT NULL "
                                "GROUP BY m.pid";
        sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            price[sqlite3_column_int64(st, 0)] = sqlite3_column_double(st, 1);
        sqlite3_finalize(st);
    }
    double total = 0;
    for (long long type : Types) {
        std::map<long long, double> quantity;
        for (const Line& l : lines)
            if (l.type == type)
                quantity[l.product] += l.kolv;
        for (const auto& [p, q] : quantity)
            total += price[p] * q;
    }
    f.cost = std::nearbyint(total * 100) / 100;
    bench::RawExec(h, "DELETE FROM menutr_point1 WHERE IDM1=" + work + "; DELETE FROM menutm1 WHERE IDM1=" + work +
                          "; DELETE FROM menutr1 WHERE IDM1=" + work);
    bench::RawExec(h, "COMMIT");
    return f;
}

// ---- the store-balances list -------------------------------------------------------------------------

using BalanceRows = std::map<std::pair<long long, long long>, double>;   // (product, unit): the balance shown

const ListCodeSetup& balanceSetup()
{
    static const ListCodeSetup setup = ListColumnSetup(KindStoreBalances, ReadListSetupInputs());
    return setup;
}

BalanceRows storeBalancesLayer(size_t* batches = nullptr)
{
    const ColumnSet& columns = balanceSetup().master;
    const MasterFill fill = StoreBalanceRows(columns, Store, kDay);
    BalanceRows rows;
    for (const ListRow& r : fill.rows)
        rows[{r.text(5).toLongLong(), r.text(4).toLongLong()}] = QLocale(QLocale::Russian).toDouble(r.text(3));
    // The first row's batches, as the window shows them under it.
    DetailInputs in;
    in.code = KindStoreBalances;
    in.recordId = fill.rows.empty() ? 0 : fill.rows.front().text(5).toLongLong();
    in.unitId = fill.rows.empty() ? 0 : fill.rows.front().text(4).toLongLong();
    in.filter1 = int(Store);
    in.balanceDate = kDay;
    in.today = kDay;
    const DetailFill detail = FillDetailRows(in, balanceSetup().detail);
    if (batches)
        *batches = detail.rows.size();
    return rows;
}

BalanceRows storeBalancesRaw(sqlite3* h, size_t* batches = nullptr)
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
    long long first = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        rows[{sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1)}] = thousandths(sqlite3_column_double(st, 2));
        if (first == 0)
            first = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
    // The batches of one product with their remainders.
    const std::string batchSql =
        "SELECT s.id, p.pname, s.quantity - coalesce((SELECT sum(x.quantity) FROM expense x JOIN expence_docum d ON "
        "d.id=x.id_expence_docum WHERE d.status=-1 AND d.ddate<=" + day + " AND x.id_storage=s.id),0), r.\"№docum\", s.cost FROM storage "
        "s JOIN receipt r ON r.id=s.id_receipt JOIN products p ON p.id=s.id_product WHERE s.IDSS=1 AND r.status=-1 AND r.rdate<=" + day +
        " AND s.id_product=" + std::to_string(first);
    sqlite3_prepare_v2(h, batchSql.c_str(), -1, &st, nullptr);
    size_t n = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        ++n;
    sqlite3_finalize(st);
    if (batches)
        *batches = n;
    return rows;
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
    sqlite3* h = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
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

// What each approved expense from `from` on issued, per product.
using Issued = std::map<std::pair<long long, long long>, double>;   // (expense, product)

Issued issuedFrom(sqlite3* h, const QDate& from)
{
    Issued issued;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h,
                       "SELECT x.id_expence_docum, s.id_product, sum(x.quantity) FROM expense x JOIN expence_docum d ON "
                       "d.id=x.id_expence_docum JOIN storage s ON s.id=x.id_storage WHERE d.status=-1 AND d.ddate>=? GROUP BY 1, 2",
                       -1, &st, nullptr);
    sqlite3_bind_double(st, 1, jetDay(from));
    while (sqlite3_step(st) == SQLITE_ROW)
        issued[{sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1)}] = thousandths(sqlite3_column_double(st, 2));
    sqlite3_finalize(st);
    return issued;
}

void reissueLayer(const QString& path, int back, long long receipt)
{
    appState().currentDatabase = db::Database::open(path, true);
    db::Database& d = *appState().currentDatabase;
    // Approving the receipt issues anew, in the same transaction, the approved documents after it.
    const QDate date = kDay.addDays(-back);
    d.beginTrans();
    d.execute(QStringLiteral("update receipt set status=-1 where id=%1").arg(receipt));
    ReissueLaterDocuments(d, ReissueAfterApproval(d, 24, receipt, date));
    d.commitTrans();
    appState().currentDatabase.reset();
}

// The raw re-issue: the receipt approved, then in one transaction every approved expense made from a
// menu-requirement from its date on issued anew in date order, each from what its day's batches hold
// (received by its date, in date at it) after the issues before it, oldest batch first.
void reissueRaw(const QString& path, int back, long long receipt)
{
    sqlite3* h = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    bench::RawAsTheLayer(h);
    const double from = jetDay(kDay.addDays(-back));
    bench::RawExec(h, "UPDATE receipt SET status=-1 WHERE id=" + std::to_string(receipt));
    bench::RawExec(h, "BEGIN");
    struct Expense {
        long long id, saved;
        double date;
    };
    std::vector<Expense> expenses;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h,
                       "SELECT e.id, m.idm, e.ddate FROM menutr m JOIN expence_docum e ON e.id=m.id_ex WHERE e.ddate>=? AND "
                       "e.status=-1 AND m.status=-1 ORDER BY e.ddate, m.idm",
                       -1, &st, nullptr);
    sqlite3_bind_double(st, 1, from);
    while (sqlite3_step(st) == SQLITE_ROW)
        expenses.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), sqlite3_column_double(st, 2)});
    sqlite3_finalize(st);
    std::string ids;
    for (const Expense& e : expenses)
        ids += (ids.empty() ? "" : ",") + std::to_string(e.id);
    if (!ids.empty())
        bench::RawExec(h, "DELETE FROM expense WHERE id_expence_docum IN (" + ids + ")");
    // One balance pass: every batch of the menu products with what the other issues left.
    struct Batch {
        long long id, product;
        double date, useBy, left;
    };
    std::vector<Batch> batches;
    sqlite3_prepare_v2(h,
                       "SELECT s.id, s.id_product, r.rdate, s.date_realization, s.quantity - coalesce((SELECT sum(x.quantity) FROM "
                       "expense x JOIN expence_docum d ON d.id=x.id_expence_docum WHERE d.status=-1 AND x.id_storage=s.id),0) - "
                       "coalesce((SELECT sum(w.quantity) FROM spisanie_point w JOIN spisanie v ON v.id=w.id_spisanie WHERE "
                       "v.status=-1 AND w.id_storage=s.id),0) AS left FROM storage s JOIN receipt r ON r.id=s.id_receipt WHERE "
                       "r.status=-1 AND s.id_product<=32 AND left>0 ORDER BY r.rdate, s.id",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        batches.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), sqlite3_column_double(st, 2),
                           sqlite3_column_double(st, 3), sqlite3_column_double(st, 4)});
    sqlite3_finalize(st);
    sqlite3_stmt* need = nullptr;
    sqlite3_prepare_v2(h, "SELECT id_product, id_type_eating, sum(kolv) FROM menutr_point WHERE IDM=? GROUP BY 1, 2", -1, &need, nullptr);
    sqlite3_stmt* line = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO expense (id_expence_docum, id_storage, quantity, id_type_eating) VALUES (?,?,?,?)", -1, &line, nullptr);
    for (const Expense& e : expenses) {
        sqlite3_bind_int64(need, 1, e.saved);
        while (sqlite3_step(need) == SQLITE_ROW) {
            const long long product = sqlite3_column_int64(need, 0), type = sqlite3_column_int64(need, 1);
            double left = thousandths(sqlite3_column_double(need, 2));
            for (Batch& b : batches) {
                if (left <= 0)
                    break;
                if (b.product != product || b.date > e.date || b.useBy < e.date || b.left <= 0)
                    continue;
                const double part = thousandths(std::min(left, b.left));
                b.left = thousandths(b.left - part);
                left = thousandths(left - part);
                sqlite3_bind_int64(line, 1, e.id);
                sqlite3_bind_int64(line, 2, b.id);
                sqlite3_bind_double(line, 3, part);
                sqlite3_bind_int64(line, 4, type);
                sqlite3_step(line);
                sqlite3_reset(line);
            }
        }
        sqlite3_reset(need);
    }
    sqlite3_finalize(need);
    sqlite3_finalize(line);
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

// ---- preparing and agreeing ------------------------------------------------------------------------------

bool prepare()
{
    bool same = true;
    for (int size : Sizes) {
        QElapsedTimer timer;
        timer.start();
        g_files[size] = g_home + QStringLiteral("/history-%1.db").arg(size);
        if (!build(g_files[size], size))
            return false;
        std::printf("%-16s %d working days of history built in %.1f s (%.1f MB)\n", "History", size, timer.elapsed() / 1000.0,
                    QFileInfo(g_files[size]).size() / 1048576.0);
        // The menu-requirement: the same balance on every line and the same total.
        appState().currentDatabase = db::Database::open(g_files[size], true);
        const MenuReqFigures layer = menuReqLayer(*appState().currentDatabase, true);
        size_t layerBatches = 0, rawBatches = 0;
        const BalanceRows layerRows = storeBalancesLayer(&layerBatches);
        appState().currentDatabase.reset();
        sqlite3* h = nullptr;
        sqlite3_open_v2(g_files[size].toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
        const MenuReqFigures raw = menuReqRaw(h, true);
        const BalanceRows rawRows = storeBalancesRaw(h, &rawBatches);
        sqlite3_close(h);
        same = bench::Agree("MenuRequirement", layer.agrees(raw) && layer.balances.size() == size_t(2 * MenuProducts),
                            std::to_string(size) + " days: " + std::to_string(layer.balances.size()) + " lines, total " +
                                std::to_string(layer.cost) + " against " + std::to_string(raw.cost)) && same;
        same = bench::Agree("StoreBalances", layerRows == rawRows && layerBatches == rawBatches && !rawRows.empty(),
                            std::to_string(size) + " days: " + std::to_string(layerRows.size()) + " rows against " +
                                std::to_string(rawRows.size()) + ", " + std::to_string(layerBatches) + " batches of the first against " +
                                std::to_string(rawBatches)) && same;
        // The first balance: the same remainder of every batch.
        {
            Remainders a = firstBalanceLayer(g_files[size]), b = firstBalanceRaw(g_files[size]);
            for (auto& [batch, remainder] : a)
                remainder = thousandths(remainder);
            same = bench::Agree("FirstBalance", a == b && !a.empty(),
                                std::to_string(size) + " days: " + std::to_string(a.size()) + " batches against " + std::to_string(b.size())) &&
                   same;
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
                sqlite3_open_v2(copy.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
                *issued = issuedFrom(h, kDay.addDays(-back));
                sqlite3_close(h);
            }
            same = bench::Agree("Reissue", a == b && !a.empty(),
                                std::to_string(size) + " days, " + std::to_string(back) + " back: " + std::to_string(a.size()) +
                                    " expense products against " + std::to_string(b.size())) && same;
        }
    }
    return same;
}

// ---- the benchmarks -------------------------------------------------------------------------------------

void MenuRequirement_Layer(benchmark::State& state)
{
    g_dayMenu = g_dayMenus[int(state.range(0))];
    appState().currentDatabase = db::Database::open(g_files[int(state.range(0))], true);
    // The remainders counted as the program's opening counts them (timed by FirstBalance).
    BatchBalance::keepRemainders(*appState().currentDatabase);
    for (auto _ : state)
        benchmark::DoNotOptimize(menuReqLayer(*appState().currentDatabase).cost);
    appState().currentDatabase.reset();
}

void MenuRequirement_Raw(benchmark::State& state)
{
    g_dayMenu = g_dayMenus[int(state.range(0))];
    sqlite3* h = nullptr;
    sqlite3_open_v2(g_files[int(state.range(0))].toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    bench::RawAsTheLayer(h);
    for (auto _ : state)
        benchmark::DoNotOptimize(menuReqRaw(h).cost);
    sqlite3_close(h);
}

void StoreBalances_Layer(benchmark::State& state)
{
    appState().currentDatabase = db::Database::open(g_files[int(state.range(0))], true);
    BatchBalance::keepRemainders(*appState().currentDatabase);
    for (auto _ : state)
        benchmark::DoNotOptimize(storeBalancesLayer().size());
    appState().currentDatabase.reset();
}

void StoreBalances_Raw(benchmark::State& state)
{
    sqlite3* h = nullptr;
    sqlite3_open_v2(g_files[int(state.range(0))].toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    bench::RawAsTheLayer(h);
    for (auto _ : state)
        benchmark::DoNotOptimize(storeBalancesRaw(h).size());
    sqlite3_close(h);
}

template <void (*Reissue)(const QString&, int, long long)>
void reissue(benchmark::State& state, const char* side)
{
    const int size = int(state.range(0)), back = int(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        const QString copy = freshCopy(size, side);
        state.ResumeTiming();
        Reissue(copy, back, g_lateReceipt[size][back]);
    }
}

void Reissue_Layer(benchmark::State& state) { reissue<reissueLayer>(state, "layer"); }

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
void Reissue_Raw(benchmark::State& state) { reissue<reissueRaw>(state, "raw"); }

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
    b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
}

BENCHMARK(MenuRequirement_Layer)->Apply(sizes);
BENCHMARK(MenuRequirement_Raw)->Apply(sizes);
BENCHMARK(StoreBalances_Layer)->Apply(sizes);
BENCHMARK(StoreBalances_Raw)->Apply(sizes);
BENCHMARK(Reissue_Layer)->Apply(reissues);
BENCHMARK(Reissue_Raw)->Apply(reissues);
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
    std::map<std::string, std::map<std::string, std::vector<double>>> all;
};

void printCurves(const HistoryReporter& history)
{
    const struct {
        std::map<std::string, std::map<std::string, double>> times;
    } reporter{history.medians()};
    const struct {
        const char* name;
        double goal;   // ms
    } steps[] = {{"MenuRequirement", 200}, {"StoreBalances", 150}, {"Reissue", 0}, {"FirstBalance", 0}};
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
                    std::printf(" (goal 1.5 %s)", t / base <= 1.5 ? "met" : "NOT met");
            }
            double goal = step.goal;
            if (std::string(step.name) == "Reissue")
                goal = args.find("/365") != std::string::npos ? 5000 : args.find("/35") != std::string::npos ? 1000 : 0;
            if (goal > 0)
                std::printf("  goal %.0f ms %s", goal, t <= goal ? "met" : "NOT met");
            std::printf("\n");
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    // KORVEL_HISTORY_DIR keeps the built files there for a look with other tools.
    g_home = qEnvironmentVariableIsEmpty("KORVEL_HISTORY_DIR") ? home.path() : qEnvironmentVariable("KORVEL_HISTORY_DIR");
    qputenv("KORVEL_HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    QApplication app(argc, argv);
    Messages::setResponder([](const MessageRequest& request) {
        const bool yesNo = request.buttons == MsgButtons::YesNo || request.buttons == MsgButtons::YesNoCancel;
        return MessageReply{yesNo ? MsgAnswer::Yes : MsgAnswer::Ok, QString()};
    });
    if (!prepare()) {
        std::fprintf(stderr, "could not make the data, or the two sides differ\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    HistoryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printCurves(reporter);
    benchmark::Shutdown();
    return 0;
}
