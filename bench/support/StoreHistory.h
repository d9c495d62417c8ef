#pragma once
// The store histories the history and start-up benchmarks work on: a store of 5,000 products and 2,000
// tech cards whose 32 menu products carry every document of the history — a receipt every other
// working day, the day's menu-requirement with its approved expense, a write-off every 20th day and a
// receipt entered three days late every 50th — for a new database, 625 working days (2.5 years) and
// 2,500 working days (10 years); on the menu's day a big institution's day menu besides, of 17 dishes
// for 20 eater types. Each size is made the same way from the same rules, so the files are
// alike but for their history. Written through the SQLite C API, in one transaction.

#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "support/RawSql.h"

#include <QDate>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench::history {

constexpr int Products = 5000, Cards = 2000, MenuProducts = 32, MenuDishes = 8, DayDishes = 5;
constexpr int Sizes[] = {0, 625, 2500};
constexpr long long Store = 1;
constexpr long long Types[] = {1, 2};       // children and staff
constexpr double Eaters[] = {25, 5};
inline const QDate kDay(2026, 3, 10);               // the menu's day, after every history
inline constexpr int kBack[] = {5, 35, 365};            // how far back the late receipt is dated, in days
// A big institution's day: 17 dishes (the eight of the menu and nine others) for 20 eater types.
constexpr int BigTypes = 20, BigDishes = 17;


// What a made file holds besides its history: the day menu of kDay (a draft with all eight dishes) and
// the draft receipts dated kBack days back that a re-issue approves, by days back.
struct Built {
    long long dayMenu = 0;
    long long bigDayMenu = 0;   // the day menu of kDay for every eater type (BigTypes), of BigDishes dishes
    std::map<int, long long> lateReceipts;
    // A draft receipt dated a year back of every menu product, in such quantity and in use so long (to
    // after the menu's day) that the expenses after it whose batches would spoil later draw on it first:
    // its approval rewrites the lines of many later expenses.
    long long yearBackForAll = 0;
};

inline double jetDay(const QDate& d) { return double(QDate(1899, 12, 30).daysTo(d)); }
inline double thousandths(double v) { return std::nearbyint(v * 1000) / 1000; }

// The grams per 100 g of output of menu product p in its dish, and the dish of a menu product.
inline double grossOf(int p) { return 10 + p % 7; }
inline int dishOf(int p) { return p / (MenuProducts / MenuDishes); }
// What one day's menu of dishes needs of menu product p for eater type t, in kilograms.
inline double needOf(int p, int t) { return thousandths(Eaters[t] * grossOf(p) * 1.5 / 1000); }

// The working days before kDay, oldest first.
inline std::vector<QDate> workingDays(int count)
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
inline std::vector<int> dayDishes(size_t d)
{
    std::vector<int> dishes;
    for (int k = 0; k < DayDishes; ++k)
        dishes.push_back(int((d + size_t(k) * 3) % MenuDishes));
    std::sort(dishes.begin(), dishes.end());
    dishes.erase(std::unique(dishes.begin(), dishes.end()), dishes.end());
    return dishes;
}

inline bool onDay(size_t d, int p)
{
    const std::vector<int> dishes = dayDishes(d);
    return std::find(dishes.begin(), dishes.end(), dishOf(p)) != dishes.end();
}

// The history's documents on the menu products, day by day, each issue taking its batches oldest first.
inline void addHistory(sqlite3* h, int days, long long menuType)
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

// The file of `days` working days of history made at `path`; std::nullopt when it could not be made.
inline std::optional<Built> build(const QString& path, int days)
{
    Built built;
    if (!OpenAndVerifyDatabase(path, true) || !OpenAndVerifyDatabase(path, false))
        return std::nullopt;
    sqlite3* h = bench::RawOpen(path);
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
        built.dayMenu = raw.run("INSERT INTO day_menu (ddate, nom, id_type_menu, status) VALUES (?, 'М', ?, 0)",
                                               {jetDay(kDay), double(menuType)});
        for (int dish = 0; dish < MenuDishes; ++dish) {
            const long long point = raw.run("INSERT INTO day_menu_point (id_day_menu, id_card_recipe, id_eating) VALUES (?, ?, 1)",
                                            {double(built.dayMenu), double(dish + 1)});
            for (int t = 0; t < 2; ++t)
                raw.run("INSERT INTO quantity_eating (id_day_menu_point, id_type_eating, quantity) VALUES (?, ?, ?)",
                        {double(point), double(Types[t]), Eaters[t]});
        }
        // The big institution's day: eighteen more eater types (the menu's two among them), every card's
        // output for each, as a catalogue of the collections has them, and a day menu of seventeen dishes
        // for all twenty; the menus' meal, as a day menu's editor lists its lines by meal.
        raw.run("INSERT INTO eating (id, ename) VALUES (1, 'Обед')", {});
        for (long long t = 3; t <= BigTypes; ++t) {
            raw.run(("INSERT INTO type_eating (id, ename, shname, status, id_type_menu) VALUES (?, 'Группа " + std::to_string(t) +
                     "', 'Г', -1, ?)").c_str(),
                    {double(t), double(menuType)});
            for (int c = 1; c <= Cards; ++c)
                raw.run("INSERT INTO output (id_card_recipe, id_type_eating, output1) VALUES (?, ?, ?)",
                        {double(c), double(t), double(100 + 10 * (t % 6))});
        }
        built.bigDayMenu = raw.run("INSERT INTO day_menu (ddate, nom, id_type_menu, status) VALUES (?, 'Б', ?, 0)",
                                   {jetDay(kDay), double(menuType)});
        for (int dish = 0; dish < BigDishes; ++dish) {
            const long long point = raw.run("INSERT INTO day_menu_point (id_day_menu, id_card_recipe, id_eating) VALUES (?, ?, 1)",
                                            {double(built.bigDayMenu), double(dish + 1)});
            for (long long t = 1; t <= BigTypes; ++t)
                raw.run("INSERT INTO quantity_eating (id_day_menu_point, id_type_eating, quantity) VALUES (?, ?, ?)",
                        {double(point), double(t), double(50 + t)});
        }
        for (int back : kBack) {
            const long long late = raw.run("INSERT INTO receipt (\"№docum\", rdate, status) VALUES ('П', ?, 0)", {jetDay(kDay.addDays(-back))});
            for (int p = 0; p < 5; ++p)
                raw.run("INSERT INTO storage (id_receipt, id_product, quantity, cost, date_realization, IDSS, status, id_ed_izmer) "
                        "VALUES (?, ?, 3, 45, ?, 1, 0, 1)",
                        {double(late), double(p + 1), jetDay(kDay) + 30});
            built.lateReceipts[back] = late;
        }
        built.yearBackForAll = raw.run("INSERT INTO receipt (\"№docum\", rdate, status) VALUES ('Г', ?, 0)", {jetDay(kDay.addDays(-365))});
        for (int p = 0; p < MenuProducts; ++p)
            raw.run("INSERT INTO storage (id_receipt, id_product, quantity, cost, date_realization, IDSS, status, id_ed_izmer) "
                    "VALUES (?, ?, 500, 47, ?, 1, 0, 1)",
                    {double(built.yearBackForAll), double(p + 1), jetDay(kDay) + 30});
    }   // the statements are finished before the connection closes
    bench::RawExec(h, "COMMIT");
    sqlite3_close(h);
    return built;
}

}  // namespace bench::history
