// Activating a menu-requirement window on a full day (5 eater types × 40 dishes of 8 products each,
// 1,600 work-copy lines, two batches of each of 60 products of differing sizes with approved issues of
// differing amounts, and a draft expense that takes nothing yet): the balance of every
// line at the menu date written back, the lines read, the shortage list and the all-eaters grid built
// with its merged cells, no widgets. Against the raw SQLite C API reading the same batches, issues and
// lines and writing the same balances in one transaction, on its own copy of the file with the journal
// settings of the layer's connection; before timing both are checked to write the same balance on every
// line. The two sides take turns, run against run in CPU time
// (support/TurnTiming.h), the ratio layer/raw the median of the rounds' (goal: within 5); beside it the
// first activation after a fresh opening of the file, the statement translations the layer's connections
// share forgotten and the batches' remainders counted as the program counts them on opening (goal:
// within 2; measured 1.5 to 1.6). Build with CMAKE_BUILD_TYPE=Release for meaningful figures.

#include "data/common/AppState.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "logic/planning/MenuReqGrid.h"
#include "logic/planning/MenuReqProductList.h"
#include "platform/db/Database.h"
#include "platform/db/ProcessConnections.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/menureq/MenuRequirementWork.h"
#include "support/RatioBenchmark.h"
#include "support/RawSql.h"
#include "support/TurnTiming.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int EaterTypes = 5, Dishes = 40, ProductsPerDish = 8, Products = 60;
const QDate kDay(2026, 3, 10);
QString g_path, g_rawPath;
long long g_work = 0, g_menu = 0;
double g_jetDay = 0;   // the menu date as the file stores it

db::Database& database()
{
    return *appState().currentDatabase;
}

// One activation by the layer: the balances written back, the lines read, the list and the grid built.
std::size_t layerActivation()
{
    RefreshMenuReqBalances(database(), g_work, kDay, 0, 0);
    const std::vector<MenuReqLine> lines = ReadMenuReqLines(database(), g_work);
    const auto list = FilterProductList(ProductDifferences(lines, 3), 0, true);
    MenuReqGridInput input;
    const MenuReqGrid grid = FillGridAllEaters(lines, input);
    const auto spans = ComputeMergeSpans(grid);
    return list.size() + spans.size();
}

struct RawQueries {
    std::string batches, factors, lines;
};

RawQueries rawQueries()
{
    const std::string work = std::to_string(g_work);
    const std::string end = std::to_string(g_jetDay + 1);
    RawQueries q;
    q.batches =
        "SELECT s.id, s.id_product, s.quantity, e.koef, "
        "(SELECT total(x.quantity) FROM expense x JOIN expence_docum d ON d.id=x.id_expence_docum WHERE x.id_storage=s.id "
        "AND d.status=-1 AND d.ddate<" + end + "), "
        "(SELECT total(w.quantity) FROM spisanie_point w JOIN spisanie p ON p.id=w.id_spisanie WHERE w.id_storage=s.id "
        "AND p.status=-1 AND p.wdate<" + end + ") "
        "FROM storage s LEFT JOIN receipt r ON r.id=s.id_receipt LEFT JOIN ed_izmer e ON e.id=s.id_ed_izmer "
        "WHERE s.id_product IN (SELECT DISTINCT id_product FROM menutr_point1 WHERE idm1=" + work + ") "
        "AND (s.status=-1 OR r.status=-1) AND (CASE WHEN s.status=-1 THEN coalesce(s.rddate, 32874) ELSE r.rdate END)<" + end;
    q.factors = "SELECT DISTINCT m.id_product, e.koef FROM menutr_point1 m LEFT JOIN products p ON p.id=m.id_product "
                "LEFT JOIN ed_izmer e ON e.id=p.id_ed_izmer WHERE m.idm1=" + work;
    q.lines =
        "SELECT m.idmp1, m.id_product, p.pname, p.rule_okr, m.id_card, c.cname, m.id_eating, e.ename, m.id_type_eating, "
        "t.shname, m.kol, m.kolv, m.kolN, m.kolNv, m.ost, m.output FROM menutr_point1 m LEFT JOIN products p ON "
        "p.id=m.id_product LEFT JOIN card_recipes c ON c.id=m.id_card LEFT JOIN eating e ON e.id=m.id_eating LEFT JOIN "
        "type_eating t ON t.id=m.id_type_eating WHERE m.idm1=" + work + " ORDER BY m.idmp1";
    return q;
}

void rawActivation(sqlite3* h, const RawQueries& q)
{
    std::unordered_map<long long, double> grams, factor;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, q.batches.c_str(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const double k = sqlite3_column_double(st, 3);
        const double rest = sqlite3_column_double(st, 2) - sqlite3_column_double(st, 4) - sqlite3_column_double(st, 5);
        grams[sqlite3_column_int64(st, 1)] += rest * (k > 0 ? k : 1);
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(h, q.factors.c_str(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const double k = sqlite3_column_double(st, 1);
        factor[sqlite3_column_int64(st, 0)] = k > 0 ? k : 1;
    }
    sqlite3_finalize(st);
    bench::RawExec(h, "BEGIN");
    sqlite3_prepare_v2(h, "UPDATE menutr_point1 SET ost=? WHERE idm1=? AND id_product=?", -1, &st, nullptr);
    for (const auto& [product, k] : factor) {
        sqlite3_bind_double(st, 1, grams[product] / k);
        sqlite3_bind_int64(st, 2, g_work);
        sqlite3_bind_int64(st, 3, product);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    bench::RawExec(h, "COMMIT");
    // The lines, read once, with the need per product that the list shows.
    std::map<std::pair<std::string, long long>, double> need;
    long long cells = 0;
    sqlite3_prepare_v2(h, q.lines.c_str(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const std::string name(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
        need[{name, sqlite3_column_int64(st, 1)}] += sqlite3_column_double(st, 11);
        cells += sqlite3_column_int64(st, 4);
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(need.size() + cells);
}

// The balance written on every line by each side, by line.
std::map<long long, double> balances(sqlite3* h)
{
    std::map<long long, double> out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, ("SELECT idmp1, ost FROM menutr_point1 WHERE idm1=" + std::to_string(g_work)).c_str(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        out[sqlite3_column_int64(st, 0)] = sqlite3_column_double(st, 1);
    sqlite3_finalize(st);
    return out;
}

long long lastId(const QString& table)
{
    return database().openRecordset(QStringLiteral("select max(id) from %1").arg(table))->value(0).toLongLong();
}

// The raw side opened on its own copy of the file, with the journal settings of the layer's connection,
// so that its commit of the balances costs what the layer's does.
sqlite3* rawOpen()
{
    sqlite3* h = bench::RawOpen(g_rawPath);
    bench::RawAsTheLayer(h);
    return h;
}

constexpr int ActivationsPerRun = 3;
constexpr int Runs = 15;
constexpr double FirstGoal = 2.0;

// Both sides on the file open before the run, `ActivationsPerRun` activations a run; the first use after
// an opening one activation on the file opened afresh: the layer's with the statement translations its
// connections share forgotten and the batches' remainders counted, as the program counts them on
// opening the file, before the user's first action.
bool activationInTurn()
{
    sqlite3* h = rawOpen();
    const RawQueries q = rawQueries();
    bench::TurnPair pair;
    pair.name = "Activation";
    pair.layer = {"Activation_Layer",
                  [](bench::Stopwatch& w) {
                      w.start();
                      for (int i = 0; i < ActivationsPerRun; ++i)
                          benchmark::DoNotOptimize(layerActivation());
                      w.stop();
                  },
                  [](bench::Stopwatch& w) {
                      appState().currentDatabase.reset();
                      db::forgetSharedTranslations();
                      appState().currentDatabase = db::Database::open(g_path, true);
                      BatchBalance::keepRemainders(database());
                      w.start();
                      benchmark::DoNotOptimize(layerActivation());
                      w.stop();
                  }};
    pair.raw = {"Activation_Raw",
                [&](bench::Stopwatch& w) {
                    w.start();
                    for (int i = 0; i < ActivationsPerRun; ++i)
                        rawActivation(h, q);
                    w.stop();
                },
                [&](bench::Stopwatch& w) {
                    sqlite3_close(h);
                    h = rawOpen();
                    w.start();
                    rawActivation(h, q);
                    w.stop();
                }};
    pair.goal = 5;
    pair.firstGoal = FirstGoal;
    pair.unit = std::to_string(ActivationsPerRun) + " activations";
    pair.runs = Runs;
    const bool met = bench::TimePairInTurn(pair);
    sqlite3_close(h);
    return met;
}

bool prepare(const QString& path)
{
    g_path = path;
    if (!OpenAndVerifyDatabase(g_path, true) || !OpenAndVerifyDatabase(g_path, false) || !OpenAndVerifyDatabase(g_path, false))
        return false;
    appState().currentDatabase = db::Database::open(g_path, true);
    db::Database& d = database();
    const QString day = QStringLiteral("#%1#").arg(kDay.toString(QStringLiteral("MM/dd/yyyy")));
    const QString before = QStringLiteral("#%1#").arg(kDay.addDays(-5).toString(QStringLiteral("MM/dd/yyyy")));
    d.beginTrans();
    d.execute(QStringLiteral("insert into ed_izmer (ename, koef) values (\"кг\", 1000)"));
    const long long kg = lastId(QStringLiteral("ed_izmer"));
    d.execute(QStringLiteral("insert into STORAGES (name) values (\"Склад\")"));
    d.execute(QStringLiteral("insert into receipt ([№docum], rdate, status) values (\"1\", %1, -1)").arg(before));
    const long long receipt = lastId(QStringLiteral("receipt"));
    d.execute(QStringLiteral("insert into expence_docum ([№docum], ddate, status) values (\"1\", %1, -1)").arg(before));
    const long long expense = lastId(QStringLiteral("expence_docum"));
    // A draft expense, which takes nothing from the balance yet.
    d.execute(QStringLiteral("insert into expence_docum ([№docum], ddate, status) values (\"2\", %1, 0)").arg(before));
    const long long draft = lastId(QStringLiteral("expence_docum"));
    // The products hold differing stock: batches of several sizes, issued in differing amounts.
    for (int p = 1; p <= Products; ++p) {
        d.execute(QStringLiteral("insert into products (pname, id_ed_izmer, rule_okr) values (\"Продукт %1\", %2, 4)").arg(p).arg(kg));
        const long long product = lastId(QStringLiteral("products"));
        for (int b = 0; b < 2; ++b) {
            d.execute(QStringLiteral("insert into storage (id_receipt, id_product, quantity, cost, date_realization, IDSS, status, "
                                     "id_ed_izmer) values (%1, %2, %3, 50, #01/01/2030#, 1, 0, %4)")
                          .arg(receipt).arg(product).arg(10 + p % 7 + b * 2.5).arg(kg));
            const long long batch = lastId(QStringLiteral("storage"));
            d.execute(QStringLiteral("insert into expense (id_expence_docum, id_storage, quantity, id_type_eating) values (%1, %2, %3, 1)")
                          .arg(expense).arg(batch).arg(1.5 + (p % 5) * 0.25));
            if (p % 4 == 0)
                d.execute(QStringLiteral("insert into expense (id_expence_docum, id_storage, quantity, id_type_eating) values (%1, %2, 3, 1)")
                              .arg(draft).arg(batch));
        }
    }
    std::vector<long long> types, meals;
    for (int t = 1; t <= EaterTypes; ++t) {
        d.execute(QStringLiteral("insert into type_eating (ename, shname, status) values (\"Тип %1\", \"Тип %1\", -1)").arg(t));
        types.push_back(lastId(QStringLiteral("type_eating")));
    }
    for (int m = 1; m <= 4; ++m) {
        d.execute(QStringLiteral("insert into eating (ename) values (\"Прием %1\")").arg(m));
        meals.push_back(lastId(QStringLiteral("eating")));
    }
    d.execute(QStringLiteral("insert into type_menu (status) values (2)"));
    d.execute(QStringLiteral("insert into day_menu (ddate, nom, [sum], id_type_menu, status) values (%1, \"1\", 0, %2, 0)")
                  .arg(day).arg(lastId(QStringLiteral("type_menu"))));
    g_menu = lastId(QStringLiteral("day_menu"));
    for (int c = 0; c < Dishes; ++c) {
        d.execute(QStringLiteral("insert into card_recipes (cname) values (\"Блюдо %1\")").arg(c + 1));
        const long long card = lastId(QStringLiteral("card_recipes"));
        for (int i = 0; i < ProductsPerDish; ++i)
            d.execute(QStringLiteral("insert into recipes (id_card_recipes, id_product, brutto, netto, isCard, isComment, isVariant, "
                                     "id_MainCard) values (%1, %2, %3, %4, 0, 0, 0, 0)")
                          .arg(card).arg(1 + (c * 7 + i * 3) % Products).arg(5 + i).arg(4 + i));
        d.execute(QStringLiteral("insert into day_menu_point (id_day_menu, id_card_recipe, id_eating) values (%1, %2, %3)")
                      .arg(g_menu).arg(card).arg(meals[c % 4]));
        const long long line = lastId(QStringLiteral("day_menu_point"));
        for (long long t : types) {
            d.execute(QStringLiteral("insert into output (id_card_recipe, id_type_eating, output1) values (%1, %2, 200)").arg(card).arg(t));
            d.execute(QStringLiteral("insert into quantity_eating (id_day_menu_point, id_type_eating, quantity) values (%1, %2, 25)")
                          .arg(line).arg(t));
        }
    }
    d.commitTrans();
    g_work = MenuRequirementWork(d).compute(g_menu, true);
    g_jetDay = d.openRecordset(QStringLiteral("select ddate from day_menu where id=%1").arg(g_menu))->value(0).toDateTime().date()
                   .toJulianDay() - QDate(1899, 12, 30).toJulianDay();
    if (d.openRecordset(QStringLiteral("select count(*) from menutr_point1 where idm1=%1").arg(g_work))->value(0).toInt()
        != EaterTypes * Dishes * ProductsPerDish)
        return false;
    // The raw side works on its own copy of the file, so the two connections never wait on a lock.
    g_rawPath = g_path + QStringLiteral(".raw");
    d.backupTo(g_rawPath);
    // Both sides once: the same balance on every line, and not the one the lines held before.
    d.execute(QStringLiteral("update menutr_point1 set ost=-1 where idm1=%1").arg(g_work));
    d.backupTo(g_rawPath);
    RefreshMenuReqBalances(d, g_work, kDay, 0, 0);
    const QString checkPath = g_path + QStringLiteral(".check");
    d.backupTo(checkPath);
    sqlite3* h = bench::RawOpen(checkPath, SQLITE_OPEN_READONLY);
    const std::map<long long, double> layer = balances(h);
    sqlite3_close(h);
    h = rawOpen();
    rawActivation(h, rawQueries());
    const std::map<long long, double> raw = balances(h);
    sqlite3_close(h);
    bool same = layer.size() == raw.size() && raw.size() == size_t(EaterTypes * Dishes * ProductsPerDish);
    for (auto l = layer.begin(), r = raw.begin(); same && l != layer.end(); ++l, ++r)
        same = l->first == r->first && std::fabs(l->second - r->second) < 1e-9 && r->second > 0;
    std::set<double> distinct;
    for (const auto& [line, balance] : raw)
        distinct.insert(balance);
    // The balances differ from product to product, so that a line given another product's balance shows.
    return bench::Agree("Activation", same && distinct.size() > 10, std::to_string(raw.size()) + " line balances, " + std::to_string(distinct.size()) + " different");
}

} // namespace

int main(int argc, char** argv)
{
    return bench::RunBenchmarkProgram(argc, argv,
                                      {[](const QString& home) { return prepare(home + QStringLiteral("/revoded.db")); },
                                       [] { return activationInTurn() ? bench::Outcome::GoalsMet : bench::Outcome::GoalMissed; },
                                       [] { appState().currentDatabase.reset(); }});
}
