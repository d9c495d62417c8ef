// The grid model of a 10-day plan-menu with 5 meals of 4 dishes for one eater type (days, meals, dish
// lines with their outputs, the energies of the stored day and line queries, the volume and distribution
// norms of each meal, the cell texts and check rows) against the same reads through the SQLite C API:
// the same queries stepped and their columns read into plain containers; before timing both are checked
// to place the same plan lines. The two sides take turns, run against run in CPU time
// (support/TurnTiming.h), the ratio layer/raw the median of the rounds' (goal: within 2); beside it the
// first fill after a fresh opening of the file, the statement translations the layer's connections share
// forgotten, as the window's first fill after the start (goal: within 4: that fill translates every
// statement it runs and reads the layout of every table it selects from, about 3 ms the raw side, its
// statements written in the engine's dialect, does not pay; measured 2.6 to 3.1).
// Build with CMAKE_BUILD_TYPE=Release for meaningful figures.

#include "data/common/AppState.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "logic/planning/PlanMenuGrid.h"
#include "platform/db/Database.h"
#include "platform/db/ProcessConnections.h"
#include "support/RatioBenchmark.h"
#include "support/RawSql.h"
#include "support/TurnTiming.h"

#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kDays = 10;
constexpr int kMeals = 5;
constexpr int kDishesPerMeal = 4;
constexpr long long kMenuType = 1;
constexpr long long kEater = 1;
QString g_path, g_rawPath;

void writeFixture(db::Database& d)
{
    for (const char* table : {"plan_menu", "days", "type_menu", "card_recipes", "eating", "type_eating", "output", "sobblud", "RASPS_CALL"})
        d.execute(QStringLiteral("delete from ") + QLatin1String(table));
    d.beginTrans();
    d.execute(QStringLiteral("insert into type_menu (id, tname, status, sumdolpotr) values (1, 'Осень', 2, 100)"));
    d.execute(QStringLiteral("insert into type_eating (id, ename, shname, status, id_type_menu, tip) values (1, 'Сад', 'С', -1, 1, 0)"));
    for (int m = 1; m <= kMeals; ++m) {
        d.execute(QStringLiteral("insert into eating (id, ename) values (%1, 'Прием %1')").arg(m));
        d.execute(QStringLiteral("insert into sobblud (id_type_eating, id_eating, objemMin, objemMax, status) values (1, %1, 300, 500, -1)").arg(m));
        d.execute(QStringLiteral("insert into RASPS_CALL (id_eating, status, proz1, proz2, vidTipDovl) values (%1, -1, 15, 25, 0)").arg(m));
    }
    for (int c = 1; c <= 40; ++c) {
        d.execute(QStringLiteral("insert into card_recipes (id, cname, number, calories, protein, fat, carbohyd) values (%1, 'Блюдо %1', '%1', %2, 3, 4, 12)")
                      .arg(c)
                      .arg(40 + c));
        d.execute(QStringLiteral("insert into output (id_card_recipe, id_type_eating, output1) values (%1, 1, %2)").arg(c).arg(100 + c));
    }
    long long line = 0;
    for (int day = 1; day <= kDays; ++day) {
        d.execute(QStringLiteral("insert into days (id, id_type_menu, dname) values (%1, 1, 'День %1')").arg(day));
        for (int m = 1; m <= kMeals; ++m)
            for (int k = 0; k < kDishesPerMeal; ++k)
                d.execute(QStringLiteral("insert into plan_menu (id, id_day, id_eating, id_card_recipes) values (%1, %2, %3, %4)")
                              .arg(++line)
                              .arg(day)
                              .arg(m)
                              .arg((day * 7 + m * 3 + k) % 40 + 1));
    }
    d.commitTrans();
}

// The reads of one grid fill, through the C API.
std::size_t rawFill(sqlite3* h, std::set<long long>* lines = nullptr)
{
    std::vector<std::string> texts;
    std::map<std::pair<long long, long long>, double> energies;
    auto run = [&](const char* sql, auto&& row) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "raw: %s\n", sqlite3_errmsg(h));
            std::abort();
        }
        while (sqlite3_step(st) == SQLITE_ROW)
            row(st);
        sqlite3_finalize(st);
    };
    auto text = [](sqlite3_stmt* st, int i) {
        const unsigned char* t = sqlite3_column_text(st, i);
        return std::string(t ? reinterpret_cast<const char*>(t) : "");
    };
    run("select id, dname from days where id_type_menu=1 order by id", [&](sqlite3_stmt* st) { texts.push_back(text(st, 1)); });
    std::vector<long long> meals;
    run("select distinct ename, eating.id from plan_menu, eating, days where plan_menu.id_day=days.id and "
        "plan_menu.id_eating=eating.id and id_type_menu=1 order by eating.id",
        [&](sqlite3_stmt* st) {
            texts.push_back(text(st, 0));
            meals.push_back(sqlite3_column_int64(st, 1));
        });
    // With the largest output of the dish for any type: a dish the eater type is not served is no line.
    run("select plan_menu.id, plan_menu.id_day, plan_menu.id_eating, card_recipes.id, cname, number, numRec, (select output1 from "
        "output where output.id_card_recipe=card_recipes.id and output.id_type_eating=1 limit 1), (select max(output1) from output "
        "where output.id_card_recipe=card_recipes.id) from plan_menu, card_recipes, days where "
        "plan_menu.id_card_recipes=card_recipes.id and plan_menu.id_day=days.id and days.id_type_menu=1 order by plan_menu.id",
        [&](sqlite3_stmt* st) {
            if (sqlite3_column_type(st, 7) != SQLITE_NULL && sqlite3_column_double(st, 7) == 0 && sqlite3_column_double(st, 8) > 0)
                return;
            if (lines)
                lines->insert(sqlite3_column_int64(st, 0));
            texts.push_back(text(st, 4) + " - " + text(st, 5) + text(st, 6));
            texts.push_back(text(st, 7));
        });
    // The two stored energy queries, read whole as the grid reads them.
    run("select t.id, t.shname, round(sum(output1*calories/100.0),1), round(sum(output1*protein/100.0),1), "
        "round(sum(output1*fat/100.0),1), round(sum(output1*carbohyd/100.0),1), days.id_type_menu, days.id from plan_menu pl "
        "left join card_recipes c on pl.id_card_recipes=c.id left join output o on c.id=o.id_card_recipe left join days on "
        "days.id=pl.id_day left join type_eating t on t.id=o.id_type_eating where t.id_type_menu=days.id_type_menu and "
        "t.status<>0 and t.id=1 and days.id_type_menu=1 and t.id_type_menu=1 group by t.id, t.shname, days.id_type_menu, days.id "
        "order by t.shname",
        [&](sqlite3_stmt* st) { energies[{sqlite3_column_int64(st, 7), 0}] = sqlite3_column_double(st, 2); });
    run("select t.id, t.shname, eating.ename, eating.id, output1*calories/100.0, output1, calories, id_card_recipes, days.id "
        "from plan_menu pl left join card_recipes c on pl.id_card_recipes=c.id left join output o on c.id=o.id_card_recipe "
        "left join days on days.id=pl.id_day left join type_eating t on t.id=o.id_type_eating left join eating on "
        "eating.id=pl.id_eating where t.id_type_menu=days.id_type_menu and t.status<>0 and days.id_type_menu=1 and t.id=1 "
        "order by t.shname",
        [&](sqlite3_stmt* st) { energies[{sqlite3_column_int64(st, 8), sqlite3_column_int64(st, 3)}] += sqlite3_column_double(st, 4); });
    run("select tip from type_eating where id=1", [&](sqlite3_stmt* st) { texts.push_back(text(st, 0)); });
    run("select sumdolpotr from type_menu where id=1", [&](sqlite3_stmt* st) { texts.push_back(text(st, 0)); });
    for (long long m : meals) {
        const std::string id = std::to_string(m);
        run(("select * from sobblud where id_type_eating=1 and id_eating=" + id).c_str(),
            [&](sqlite3_stmt* st) { texts.push_back(text(st, 3)); });
        run(("select * from RASPS_CALL where id_eating=" + id + " and vidTipDovl=0 order by IDRC").c_str(),
            [&](sqlite3_stmt* st) { texts.push_back(text(st, 3)); });
    }
    return texts.size() + energies.size();
}

constexpr int FillsPerRun = 20;
constexpr int Runs = 15;
constexpr double FirstGoal = 4.0;

// The grid filled `FillsPerRun` times on the open file (raw: the same reads on a connection opened
// before the run); its first use after an opening fills it once on a file opened afresh, the statement
// translations the layer's connections share forgotten, as the window's first fill after the start.
bool gridInTurn()
{
    sqlite3* h = bench::RawOpen(g_rawPath);
    bool whole = true;
    const auto fill = [&whole] {
        const PlanMenuGrid g = BuildPlanMenuGrid(kMenuType, kEater);
        // Two cells of every dish line keep its key.
        whole = whole && g.dishKeys.size() == size_t(2 * kDays * kMeals * kDishesPerMeal);
    };
    bench::TurnPair pair;
    pair.name = "Grid";
    pair.layer = {"Grid_Layer",
                  [&](bench::Stopwatch& w) {
                      w.start();
                      for (int i = 0; i < FillsPerRun; ++i)
                          fill();
                      w.stop();
                  },
                  [&](bench::Stopwatch& w) {
                      appState().currentDatabase.reset();
                      db::forgetSharedTranslations();
                      appState().currentDatabase = db::Database::open(g_path);
                      w.start();
                      fill();
                      w.stop();
                  }};
    pair.raw = {"Grid_Raw",
                [&](bench::Stopwatch& w) {
                    w.start();
                    for (int i = 0; i < FillsPerRun; ++i)
                        benchmark::DoNotOptimize(rawFill(h));
                    w.stop();
                },
                [&](bench::Stopwatch& w) {
                    sqlite3_close(h);
                    h = bench::RawOpen(g_rawPath);
                    w.start();
                    benchmark::DoNotOptimize(rawFill(h));
                    w.stop();
                }};
    pair.goal = 2;
    pair.firstGoal = FirstGoal;
    pair.unit = std::to_string(FillsPerRun) + " fills";
    pair.runs = Runs;
    const bool met = bench::TimePairInTurn(pair);
    sqlite3_close(h);
    if (!whole)
        std::printf("%-16s a fill left dish lines OUT\n", "Grid");
    return met && whole;
}

bool prepare(const QString& path)
{
    g_path = path;
    if (!OpenAndVerifyDatabase(path, true) || !OpenAndVerifyDatabase(path, false))
        return false;
    {
        auto d = db::Database::open(path);
        writeFixture(*d);
        d->close();
    }
    // The raw side works on its own copy, so the two connections never wait on each other's lock.
    g_rawPath = path + QStringLiteral(".raw");
    QFile::copy(path, g_rawPath);
    appState().currentDatabase = db::Database::open(path);
    const PlanMenuGrid g = BuildPlanMenuGrid(kMenuType, kEater);
    const bool whole = g.columnCount == 1 + 3 * kDays && g.rowCount == 1 + kMeals * (2 * kDishesPerMeal + 3)
        && !g.cells[2][1].text.isEmpty() && g.cells[2 * kDishesPerMeal + 3][2].text != QStringLiteral("0");
    std::printf("grid of %d x %d cells %s\n", g.rowCount, g.columnCount, whole ? "filled" : "INCOMPLETE");
    std::set<long long> shown, raw;
    for (const auto& [cell, key] : g.dishKeys)
        shown.insert(key.section(QLatin1Char('*'), 3, 3).toLongLong());
    sqlite3* h = bench::RawOpen(g_rawPath, SQLITE_OPEN_READONLY);
    rawFill(h, &raw);
    sqlite3_close(h);
    return whole && bench::Agree("Grid", shown == raw && raw.size() == kDays * kMeals * kDishesPerMeal,
                                 std::to_string(raw.size()) + " plan lines");
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunBenchmarkProgram(argc, argv,
                                      {[](const QString& home) { return prepare(home + QStringLiteral("/revoded.db")); },
                                       [] { return gridInTurn() ? bench::Outcome::GoalsMet : bench::Outcome::GoalMissed; },
                                       [] { appState().currentDatabase.reset(); }});
}
