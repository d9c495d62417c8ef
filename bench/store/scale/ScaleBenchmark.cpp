// How the store's work on one menu grows with the store's history: the same day menu of 200 products
// (40 dishes of 5 products for one eater type) computed as a menu-requirement, the balances at the
// menu's date of its 200 products, and the batches the store-balances list shows for one chosen product,
// on a store of 25,000 and of 200,000 batches. All but the 400 batches in stock for the menu's products
// are older batches of the store's 800 other products, issued whole by approved expenses: the store's
// history, which the menu's work should not have to go through. Each path is timed on the two stores in
// turn, run against run (support/TurnTiming.h), each file opened as the program opens it (the batch
// remainders it keeps counted before the timing): the steady runs, each repeating the path enough times
// to last some milliseconds, and the first use after a fresh opening, the one the user makes of the day.
// Both are printed with the growth from the smaller store to the larger against its goal (at most 1.5):
// it should follow the menu and its products (the same in every size), not the history; a goal missed
// ends the program with 2. Build with CMAKE_BUILD_TYPE=Release for meaningful figures.

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "logic/lists/DetailRows.h"
#include "logic/lists/ListColumns.h"
#include "platform/db/Database.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/StoreReports.h"
#include "logic/stock/menureq/MenuRequirementWork.h"
#include "support/RatioBenchmark.h"
#include "support/RawSql.h"
#include "support/TurnTiming.h"
#include "platform/db/ProcessConnections.h"

#include <QFile>

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <map>
#include <span>
#include <string>

namespace {

constexpr int Products = 1000, MenuProducts = 200, Dishes = 40;
constexpr int Sizes[] = {25000, 200000};
const QDate kDay(2026, 3, 10);
QString g_base;
std::map<int, QString> g_files;   // by store size
long long g_dayMenu = 0;
QList<long long> g_menuProducts;

double jetDay(const QDate& d) { return double(QDate(1899, 12, 30).daysTo(d)); }

// Older batches up to `total` batches in all, each issued whole by an approved expense of its day.
void addHistory(sqlite3* h, int from, int total)
{
    bench::RawExec(h, "BEGIN");
    sqlite3_stmt *receipt = nullptr, *batch = nullptr, *expense = nullptr, *line = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO receipt (\"№docum\", rdate, status) VALUES ('h', ?, -1)", -1, &receipt, nullptr);
    sqlite3_prepare_v2(h, "INSERT INTO storage (id_receipt, id_product, quantity, cost, date_realization, IDSS, status, id_ed_izmer) "
                          "VALUES (?, ?, 10, 50, ?, 1, 0, 1)", -1, &batch, nullptr);
    sqlite3_prepare_v2(h, "INSERT INTO expence_docum (\"№docum\", ddate, status) VALUES ('h', ?, -1)", -1, &expense, nullptr);
    sqlite3_prepare_v2(h, "INSERT INTO expense (id_expence_docum, id_storage, quantity, id_type_eating) VALUES (?, ?, 10, 1)", -1, &line,
                       nullptr);
    sqlite3_int64 receiptId = 0, expenseId = 0;
    for (int i = from; i < total; ++i) {
        const double day = jetDay(kDay) - 30 - (total - i) / 100;   // a hundred batches a day, older as they go back
        if (i % 100 == 0 || receiptId == 0) {
            sqlite3_bind_double(receipt, 1, day);
            sqlite3_step(receipt);
            sqlite3_reset(receipt);
            receiptId = sqlite3_last_insert_rowid(h);
            sqlite3_bind_double(expense, 1, day + 1);
            sqlite3_step(expense);
            sqlite3_reset(expense);
            expenseId = sqlite3_last_insert_rowid(h);
        }
        sqlite3_bind_int64(batch, 1, receiptId);
        sqlite3_bind_int64(batch, 2, 1 + MenuProducts + i % (Products - MenuProducts));
        sqlite3_bind_double(batch, 3, day + 20);
        sqlite3_step(batch);
        sqlite3_reset(batch);
        sqlite3_bind_int64(line, 1, expenseId);
        sqlite3_bind_int64(line, 2, sqlite3_last_insert_rowid(h));
        sqlite3_step(line);
        sqlite3_reset(line);
    }
    for (sqlite3_stmt* st : {receipt, batch, expense, line})
        sqlite3_finalize(st);
    bench::RawExec(h, "COMMIT");
}

DetailFill storeBalanceBatches();

bool prepare(const QString& path)
{
    g_base = path;
    if (!OpenAndVerifyDatabase(path, true) || !OpenAndVerifyDatabase(path, false))
        return false;
    {
        auto d = db::Database::open(path, true);
        const QString day = kDay.toString(QStringLiteral("#MM/dd/yyyy#"));
        d->beginTrans();
        d->execute(QStringLiteral("delete from ed_izmer"));
        d->execute(QStringLiteral("insert into ed_izmer (id, ename, koef) values (1, \"кг\", 1000)"));
        d->execute(QStringLiteral("delete from products"));
        d->execute(QStringLiteral("insert into type_menu (id, tname, status) values (900, \"Сад\", 2)"));
        d->execute(QStringLiteral("insert into type_eating (id, ename, shname, status, id_type_menu) values (900, \"Сад\", \"С\", -1, 900)"));
        for (int p = 1; p <= Products; ++p)
            d->execute(QStringLiteral("insert into products (id, pname, id_ed_izmer, rule_okr) values (%1, \"Продукт %1\", 1, 4)").arg(p));
        // Two batches in stock for each of the menu's products.
        d->execute(QStringLiteral("insert into receipt ([№docum], rdate, status) values (\"1\", %1, -1)")
                       .arg(kDay.addDays(-2).toString(QStringLiteral("#MM/dd/yyyy#"))));
        const long long receipt = d->openRecordset(QStringLiteral("select max(id) from receipt"))->value(0).toLongLong();
        for (int p = 1; p <= MenuProducts; ++p) {
            g_menuProducts << p;
            for (int b = 0; b < 2; ++b)
                d->execute(QStringLiteral("insert into storage (id_receipt, id_product, quantity, cost, date_realization, IDSS, status, "
                                          "id_ed_izmer) values (%1, %2, 10, 50, #01/01/2030#, 1, 0, 1)")
                               .arg(receipt)
                               .arg(p));
        }
        d->execute(QStringLiteral("insert into day_menu (ddate, nom, id_type_menu, status) values (%1, \"1\", 900, 0)").arg(day));
        g_dayMenu = d->openRecordset(QStringLiteral("select max(id) from day_menu"))->value(0).toLongLong();
        for (int c = 0; c < Dishes; ++c) {
            d->execute(QStringLiteral("insert into card_recipes (cname) values (\"Блюдо %1\")").arg(c));
            const long long card = d->openRecordset(QStringLiteral("select max(id) from card_recipes"))->value(0).toLongLong();
            for (int p = 0; p < MenuProducts / Dishes; ++p)
                d->execute(QStringLiteral("insert into recipes (id_card_recipes, id_product, brutto, netto, isCard, isComment, isVariant, "
                                          "id_MainCard) values (%1, %2, 12, 10, 0, 0, 0, 0)")
                               .arg(card)
                               .arg(1 + c * (MenuProducts / Dishes) + p));
            d->execute(QStringLiteral("insert into output (id_card_recipe, id_type_eating, output1) values (%1, 900, 150)").arg(card));
            d->execute(QStringLiteral("insert into day_menu_point (id_day_menu, id_card_recipe, id_eating) values (%1, %2, 1)")
                           .arg(g_dayMenu)
                           .arg(card));
            const long long point = d->openRecordset(QStringLiteral("select max(id) from day_menu_point"))->value(0).toLongLong();
            d->execute(QStringLiteral("insert into quantity_eating (id_day_menu_point, id_type_eating, quantity) values (%1, 900, 25)")
                           .arg(point));
        }
        d->commitTrans();
        d->close();
    }
    sqlite3* h = bench::RawOpen(path);
    int made = 2 * MenuProducts;
    // A check makes the smallest file only.
    const std::span<const int> sizes = std::span(Sizes).first(bench::CheckOnly() ? 1 : std::size(Sizes));
    for (int size : sizes) {
        addHistory(h, made, size);
        made = size;
        sqlite3_close(h);
        g_files[size] = path + QStringLiteral(".%1").arg(size);
        QFile::remove(g_files[size]);
        QFile::copy(path, g_files[size]);
        h = bench::RawOpen(path);
    }
    sqlite3_close(h);
    // The menu-requirement gives every line the balance of its two batches in stock, whatever the size.
    bool same = true;
    for (int size : sizes) {
        auto d = db::Database::open(g_files[size], true);
        MenuRequirementWork work(*d);
        const long long id = work.compute(g_dayMenu, true);
        const auto rs = d->openRecordset(QStringLiteral("select count(*), min(ost), max(ost) from menutr_point1 where idm1=%1").arg(id));
        same = same && rs->value(0).toInt() == MenuProducts && rs->value(1).toDouble() == 20 && rs->value(2).toDouble() == 20;
        work.clear(id);
        same = same && StoreBalancesAt(*d, 0, kDay, g_menuProducts).size() == size_t(2 * MenuProducts);
        d.reset();
        appState().currentDatabase = db::Database::open(g_files[size], true);
        const DetailFill batches = storeBalanceBatches();
        appState().currentDatabase.reset();
        same = same && batches.error.isEmpty() && batches.rows.size() == 2;
    }
    return bench::Agree("Scale", same,
                        "every size gives the menu's 200 lines a balance of 20 kg, 400 batches in stock, the chosen product's 2 batches listed");
}

// The file opened as the program opens its working database: with the batch remainders counted, which
// the program does once at the opening and keeps from then on.
std::unique_ptr<db::Database> openAsTheProgram(int size)
{
    auto d = db::Database::open(g_files[size], true);
    BatchBalance::keepRemainders(*d);
    return d;
}

// The batches of product 1 in store 1 at the menu's date, as the store-balances list shows them.
DetailFill storeBalanceBatches()
{
    static const ListCodeSetup setup = ListColumnSetup(KindStoreBalances, ReadListSetupInputs());
    DetailInputs in;
    in.code = KindStoreBalances;
    in.recordId = 1;
    in.unitId = 1;
    in.filter1 = 1;
    in.balanceDate = kDay;
    in.today = kDay;
    return FillDetailRows(in, setup.detail);
}

// One timed path: its name, how many times a steady run repeats it (enough for a run of some
// milliseconds, well above the clock's and the machine's jitter), after how many fresh openings of each
// store its first use is timed, and the path itself on the program's connection (appState's), timing
// only itself on the stopwatch. Each first use is timed by itself, the two stores in turn use by use, and
// the median of the pairs' ratios judged: a first use lasts a few milliseconds, and a busy spell of the
// machine over a series of them would fall on one store only.
struct Path {
    const char* name;
    int perRun;
    int openings;
    std::function<void(bench::Stopwatch&)> once;
};

const Path kPaths[] = {
    {"MenuRequirement", 4, 45,
     [](bench::Stopwatch& watch) {
         MenuRequirementWork work(*appState().currentDatabase);
         watch.start();
         const long long id = work.compute(g_dayMenu, true);
         watch.stop();
         work.clear(id);
     }},
    {"BalancesAt", 8, 75,
     [](bench::Stopwatch& watch) {
         watch.start();
         benchmark::DoNotOptimize(StoreBalancesAt(*appState().currentDatabase, 0, kDay, g_menuProducts).size());
         watch.stop();
     }},
    {"StoreBalanceBatches", 200, 151,
     [](bench::Stopwatch& watch) {
         watch.start();
         benchmark::DoNotOptimize(storeBalanceBatches().rows.size());
         watch.stop();
     }},
};

constexpr int Smallest = Sizes[0], Largest = Sizes[std::size(Sizes) - 1];
constexpr int Runs = 21;

// The path on the largest store against the smallest, in turn (support/TurnTiming.h): the steady runs on
// a connection each opened as the program opens it, and the first use after a fresh opening (the
// statement translations the process shares forgotten). Both may grow by at most 1.5: the menu's work,
// its products' balances and the chosen product's batches are the same in every size.
bool growthInTurn(const Path& path)
{
    std::map<int, std::unique_ptr<db::Database>> open;
    for (const int size : {Largest, Smallest})
        open[size] = openAsTheProgram(size);
    const auto side = [&](int size) {
        return bench::TurnSide{std::to_string(size) + " batches",
                               [&open, &path, size](bench::Stopwatch& watch) {
                                   std::swap(appState().currentDatabase, open[size]);
                                   for (int i = 0; i < path.perRun; ++i)
                                       path.once(watch);
                                   std::swap(appState().currentDatabase, open[size]);
                               },
                               [&open, &path, size](bench::Stopwatch& watch) {
                                   open[size].reset();
                                   db::forgetSharedTranslations();
                                   appState().currentDatabase = openAsTheProgram(size);
                                   path.once(watch);
                                   open[size] = std::move(appState().currentDatabase);
                               }};
    };
    const auto [large, small] = bench::TimeInTurn(side(Largest), side(Smallest), Runs, path.openings);
    return bench::PrintGrowth(path.name, large, small, 1.5, (std::to_string(path.perRun) + " runs of the path").c_str());
}

bench::Outcome printGrowth()
{
    bool met = true;
    for (const Path& path : kPaths)
        met = growthInTurn(path) && met;
    return met ? bench::Outcome::GoalsMet : bench::Outcome::GoalMissed;
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunBenchmarkProgram(argc, argv, {[](const QString& home) { return prepare(home + QStringLiteral("/scale.db")); }, printGrowth, {}});
}
