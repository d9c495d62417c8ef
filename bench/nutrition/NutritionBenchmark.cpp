// The day tab of the plan-menu totals with the cost and vitamin switches on, against one raw SQL query
// through the SQLite C API giving the same sums per eater type, in one run. The plan day holds 20
// dishes over 5 meals, a third of them with nested dishes two levels deep, for 3 eater types, with 5
// calculation vitamins and batches at several dates. Before timing, both are checked to agree to the
// kopeck and the milligram. The two sides take turns, run against run in CPU time (support/TurnTiming.h),
// and the ratio layer/raw is the median of the rounds', with seasonal losses off (goal: within 10) and on
// (printed, no goal); beside it the first fill after a fresh opening of the file, the statement
// translations the layer's connections share forgotten, as the first a user makes after the start (goal:
// within 13: that fill translates every statement it runs, where the raw side prepares one query already in
// the engine's dialect; a third above the steady goal, as the write-off's first use is allowed). Build with CMAKE_BUILD_TYPE=Release for meaningful figures.

#include "data/common/AppState.h"
#include "platform/db/JetFunctions.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "nutrition/ListTableModel.h"
#include "nutrition/PlanMenuTotals.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/ProcessConnections.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "support/RatioBenchmark.h"
#include "support/RawSql.h"
#include "support/TurnTiming.h"

#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace {

const QDate kToday(2025, 3, 15);
constexpr int kEaters = 3;
constexpr int kVitamins = 5;

struct Fixture {
    QString path;
    long long menu = 0;
    long long day = 0;
    std::vector<long long> eaters;
};

Fixture g_fixture;

QVariant add(db::Database& d, const char* table, std::initializer_list<std::pair<const char*, QVariant>> values)
{
    auto rs = d.openRecordset(QString::fromLatin1(table));
    rs->addNew();
    for (const auto& [name, v] : values)
        rs->setValue(QString::fromLatin1(name), v);
    const QVariant key = rs->value(0);
    rs->update();
    return key;
}

// Values chosen so that no rounding step of the program changes a sum: grams with at most two
// decimals, prices of whole tenths per gram, nutrients with one decimal, vitamins with two.
void makeFixture(const QString& path)
{
    if (!OpenAndVerifyDatabase(path, true) || !OpenAndVerifyDatabase(path, false))
        std::abort();
    auto d = db::Database::open(path);
    d->beginTrans();
    for (const char* t : {"vitamin", "products", "ed_izmer", "sezon", "card_recipes", "recipes", "output", "card_vitamin", "type_eating", "eating",
                          "type_menu", "days", "plan_menu", "fnorms", "fnorms_vit", "storage", "receipt", "valuta"})
        d->execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    g_fixture.menu = add(*d, "type_menu", {{"tname", QStringLiteral("Сад")}, {"status", 2}}).toLongLong();
    add(*d, "valuta", {{"shnamev", QStringLiteral("руб.")}, {"status", -1}});
    std::vector<QVariant> vitamins;
    for (int v = 0; v < kVitamins; ++v)
        vitamins.push_back(add(*d, "vitamin", {{"vname", QStringLiteral("V%1").arg(v)}, {"shname", QStringLiteral("V%1").arg(v)}, {"ispCard", -1}}));
    const QVariant kg = add(*d, "ed_izmer", {{"koef", 1000}});
    std::vector<QVariant> products;
    for (int p = 0; p < 30; ++p)
        products.push_back(add(*d, "products", {{"pname", QStringLiteral("Продукт %1").arg(p)}, {"id_ed_izmer", kg}, {"plpris", 100 * (1 + p % 9)}}));
    // Batches: three dates, an unapproved receipt and a later one that must not count.
    const QDate dates[] = {QDate(2025, 1, 10), QDate(2025, 2, 20), QDate(2025, 3, 1), QDate(2025, 3, 10), QDate(2025, 4, 1)};
    for (int r = 0; r < 5; ++r) {
        const QVariant receipt = add(*d, "receipt", {{"rdate", dates[r]}, {"status", r == 3 ? 0 : -1}});
        for (int p = 0; p < 30; p += 1 + r % 2)
            add(*d, "storage", {{"id_product", products[p]}, {"id_receipt", receipt}, {"id_ed_izmer", kg}, {"cost", 100 * (1 + (p + r) % 7)},
                                {"status", 0}});
    }
    for (int e = 0; e < kEaters; ++e)
        g_fixture.eaters.push_back(
            add(*d, "type_eating", {{"ename", QStringLiteral("Группа %1").arg(e)}, {"shname", QStringLiteral("Г%1").arg(e)}, {"status", -1},
                                    {"id_type_menu", g_fixture.menu}})
                .toLongLong());
    auto card = [&](int i) {
        const QVariant c = add(*d, "card_recipes", {{"cname", QStringLiteral("Блюдо %1").arg(i)}, {"protein", 1 + i % 5 + 0.5},
                                                    {"fat", 2 + i % 3 + 0.5}, {"carbohyd", 10 + i % 7}, {"calories", 80 + i % 11}});
        for (int v = 0; v < kVitamins; ++v)
            add(*d, "card_vitamin", {{"id_card_recipes", c}, {"id_vitamin", vitamins[v]}, {"kol", 0.25 * (1 + (i + v) % 4)}});
        return c;
    };
    auto row = [&](const QVariant& c, const QVariant& item, int brutto, int netto, bool nested) {
        add(*d, "recipes", {{"id_card_recipes", c}, {"id_product", item}, {"brutto", brutto}, {"netto", netto}, {"isCard", nested ? -1 : 0},
                            {"isComment", 0}, {"isVariant", 0}, {"id_MainCard", 0}});
    };
    // Nested dishes: five sauces, each holding a base two levels down.
    std::vector<QVariant> sauces;
    for (int s = 0; s < 5; ++s) {
        const QVariant base = card(100 + s);
        row(base, products[s], 10 + s, 8, false);
        row(base, products[s + 5], 20, 16, false);
        const QVariant sauce = card(200 + s);
        row(sauce, products[s + 10], 30, 24, false);
        row(sauce, base, 0, 50, true);
        sauces.push_back(sauce);
    }
    g_fixture.day = add(*d, "days", {{"dname", QStringLiteral("День 1")}, {"id_type_menu", g_fixture.menu}}).toLongLong();
    std::vector<QVariant> meals;
    for (int m = 0; m < 5; ++m)
        meals.push_back(add(*d, "eating", {{"ename", QStringLiteral("Прием %1").arg(m)}}));
    for (int i = 0; i < 20; ++i) {
        const QVariant dish = card(i);
        row(dish, products[i % 30], 10 + i, 8 + i, false);
        row(dish, products[(i + 7) % 30], 5 + i % 4, 4, false);
        row(dish, products[(i + 13) % 30], 40, 30, false);
        if (i % 3 == 0)
            row(dish, sauces[i % 5], 0, 20, true);
        for (int e = 0; e < kEaters; ++e)
            add(*d, "output", {{"id_card_recipe", dish}, {"id_type_eating", g_fixture.eaters[e]}, {"output1", 100 + 50 * ((i + e) % 4)}});
        add(*d, "plan_menu", {{"id_day", g_fixture.day}, {"id_eating", meals[i % 5]}, {"id_type_meal", 0}, {"id_card_recipes", dish}});
    }
    // Seasonal periods for a few products (used only when seasonal losses are switched on).
    for (int p = 0; p < 6; ++p) {
        add(*d, "sezon", {{"id_PRODUCT", products[p]}, {"MES_N", 0}, {"MES_O", 5}, {"PROZ", 20}});
        add(*d, "sezon", {{"id_PRODUCT", products[p]}, {"MES_N", 6}, {"MES_O", 11}, {"PROZ", 25}});
    }
    d->execute(QStringLiteral("UPDATE INF SET Sezonnost = 0"));
    d->commitTrans();
    d->close();
}

// The sums of one eater type: protein, fat, carbohydrates, energy, the vitamins, the actual and the
// planned cost.
struct Sums {
    std::vector<double> values;
};

TotalsRequest dayRequest()
{
    TotalsRequest r;
    r.menuTypeId = g_fixture.menu;
    r.dayId = g_fixture.day;
    r.tab = TotalsTab::Day;
    r.costs = true;
    r.vitamins = true;
    r.today = kToday;
    return r;
}

std::map<QString, Sums> layerSums(const PlanMenuTotals& totals)
{
    std::map<QString, Sums> sums;
    const ListTableModel& t = totals.table;
    for (int c = 2; c < t.columnCount(); ++c) {
        Sums& s = sums[t.columns[c].caption];
        for (int r = 0; r < t.rowCount(); ++r) {
            const QString& key = t.rowKeys[r];
            const QString text = t.cell(r, c).text;
            if (key.isEmpty() || key == QLatin1String("sumOutBlud"))
                continue;
            s.values.push_back(db::JetFunctions::leadingNumber(text));
            if (key == QLatin1String("stoim"))
                s.values.push_back(db::JetFunctions::leadingNumber(text.mid(text.indexOf(QLatin1Char('(')) + 1)));
        }
    }
    return sums;
}

QByteArray rawQuery()
{
    QByteArray vitaminColumns;
    for (int v = 0; v < kVitamins; ++v)
        vitaminColumns += QStringLiteral(", sum(CASE WHEN vi.shname='V%1' THEN o.output1*cv.kol/100.0 END) AS v%1").arg(v).toUtf8();
    return "WITH RECURSIVE "
           "x(eater, card, factor) AS ("
           "  SELECT o.id_type_eating, pl.id_card_recipes, o.output1*1.0 FROM plan_menu pl JOIN output o ON o.id_card_recipe=pl.id_card_recipes"
           "   JOIN type_eating t ON t.id=o.id_type_eating WHERE pl.id_day=?1 AND t.status<>0"
           "  UNION ALL"
           "  SELECT x.eater, r.id_product, r.netto*x.factor/100.0 FROM x JOIN recipes r ON r.id_card_recipes=x.card"
           "   WHERE r.iscard=-1 AND r.iscomment=0 AND r.isvariant=0 AND r.id_product<>x.card),"
           "g(eater, pid, grams) AS (SELECT x.eater, r.id_product, r.brutto*x.factor/100.0 FROM x JOIN recipes r ON r.id_card_recipes=x.card"
           "   WHERE r.iscard=0 AND r.iscomment=0 AND r.isvariant=0),"
           "latest(pid, dd) AS (SELECT s.id_product, max(rc.rdate) FROM storage s JOIN receipt rc ON rc.id=s.id_receipt"
           "   WHERE rc.status=-1 AND rc.rdate<=?2 GROUP BY s.id_product),"
           "price(pid, st) AS (SELECT s.id_product, max(s.cost/e.koef) FROM storage s JOIN receipt rc ON rc.id=s.id_receipt"
           "   JOIN ed_izmer e ON e.id=s.id_ed_izmer JOIN latest l ON l.pid=s.id_product AND l.dd=rc.rdate WHERE rc.status=-1 GROUP BY s.id_product),"
           "cost(eater, actual, planned) AS (SELECT g.eater, sum(g.grams*coalesce(price.st,0)), sum(g.grams*p.plpris/pe.koef) FROM g"
           "   JOIN products p ON p.id=g.pid JOIN ed_izmer pe ON pe.id=p.id_ed_izmer LEFT JOIN price ON price.pid=g.pid GROUP BY g.eater),"
           "food(eater, shname, pp, ff, car, cal" +
           QByteArray(kVitamins > 0 ? ", v0, v1, v2, v3, v4" : "") +
           ") AS (SELECT t.id, t.shname, sum(o.output1*c.protein/100.0)/?3, sum(o.output1*c.fat/100.0)/?3, sum(o.output1*c.carbohyd/100.0)/?3,"
           "   sum(o.output1*c.calories/100.0)/?3" +
           vitaminColumns +
           "   FROM plan_menu pl JOIN card_recipes c ON c.id=pl.id_card_recipes JOIN output o ON o.id_card_recipe=c.id"
           "   JOIN type_eating t ON t.id=o.id_type_eating JOIN card_vitamin cv ON cv.id_card_recipes=c.id JOIN vitamin vi ON vi.id=cv.id_vitamin"
           "   WHERE pl.id_day=?1 AND t.status<>0 GROUP BY t.id, t.shname) "
           "SELECT food.*, cost.actual, cost.planned FROM food JOIN cost ON cost.eater=food.eater ORDER BY food.shname";
}

// The nutrient sums are multiplied by the number of vitamins through the join with card_vitamin;
// ?3 divides that back out.
std::map<QString, Sums> rawSums(sqlite3* h, sqlite3_stmt* st)
{
    std::map<QString, Sums> sums;
    sqlite3_bind_int64(st, 1, g_fixture.day);
    sqlite3_bind_double(st, 2, db::JetValue::toJetDate(kToday));
    sqlite3_bind_int(st, 3, kVitamins);
    while (sqlite3_step(st) == SQLITE_ROW) {
        Sums& s = sums[QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)))];
        for (int c = 2; c < sqlite3_column_count(st); ++c)
            s.values.push_back(sqlite3_column_double(st, c));
    }
    sqlite3_reset(st);
    Q_UNUSED(h);
    return sums;
}

bool agree(const std::map<QString, Sums>& layer, const std::map<QString, Sums>& raw)
{
    if (layer.size() != raw.size() || layer.empty())
        return false;
    for (const auto& [eater, s] : raw) {
        auto it = layer.find(eater);
        if (it == layer.end() || it->second.values.size() != s.values.size())
            return false;
        for (size_t i = 0; i < s.values.size(); ++i) {
            // Nutrients and costs to the hundredth (kopeck), vitamins to the thousandth (milligram and finer).
            const bool vitamin = i >= 4 && i < 4 + kVitamins;
            const double tolerance = vitamin ? 0.0005 : 0.005;
            if (std::fabs(it->second.values[i] - s.values[i]) > tolerance) {
                std::fprintf(stderr, "%s value %zu: layer %.6f, raw %.6f\n", eater.toUtf8().constData(), i, it->second.values[i], s.values[i]);
                return false;
            }
        }
    }
    return true;
}

void setSeasonal(bool on)
{
    appState().currentDatabase->execute(QStringLiteral("UPDATE INF SET Sezonnost = ") + (on ? QStringLiteral("-1") : QStringLiteral("0")));
}

// A fill takes some milliseconds, the raw query about one: a run is `FillsPerRun` of them, so that the
// clock's grain and a moment of the machine weigh little.
constexpr int FillsPerRun = 20;
constexpr int Runs = 15;
constexpr int Openings = 21;   // a first fill is one fill: more openings to a steady median

std::map<QString, Sums> layerFill() { return layerSums(FillPlanMenuTotals(dayRequest())); }

// The raw side: the query (its text made once) prepared, stepped and finalized, as a run of the block did.
std::map<QString, Sums> rawFill(sqlite3* h)
{
    static const QByteArray sql = rawQuery();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr);
    std::map<QString, Sums> sums = rawSums(h, st);
    sqlite3_finalize(st);
    return sums;
}

sqlite3* rawOpen() { return bench::RawOpen(g_fixture.path + QStringLiteral(".raw"), SQLITE_OPEN_READONLY); }

// `seasonal`: the layer's fills with seasonal losses on. The first use is timed only with them off.
bool totalsInTurn(bool seasonal, double goal, double firstGoal = 0)
{
    setSeasonal(seasonal);
    sqlite3* h = rawOpen();
    const auto layerRun = [](bench::Stopwatch& w) {
        w.start();
        for (int i = 0; i < FillsPerRun; ++i)
            benchmark::DoNotOptimize(FillPlanMenuTotals(dayRequest()).table.rowCount());
        w.stop();
    };
    const auto rawRun = [&h](bench::Stopwatch& w) {
        w.start();
        for (int i = 0; i < FillsPerRun; ++i)
            benchmark::DoNotOptimize(rawFill(h).size());
        w.stop();
    };
    std::function<void(bench::Stopwatch&)> layerFirst, rawFirst;
    bool same = true;
    if (!seasonal) {
        layerFirst = [&same](bench::Stopwatch& w) {
            appState().currentDatabase.reset();
            db::forgetSharedTranslations();
            appState().currentDatabase = db::Database::open(g_fixture.path);
            w.start();
            const PlanMenuTotals totals = FillPlanMenuTotals(dayRequest());
            w.stop();
            same = same && !layerSums(totals).empty();
        };
        rawFirst = [&h](bench::Stopwatch& w) {
            sqlite3_close(h);
            h = rawOpen();
            w.start();
            benchmark::DoNotOptimize(rawFill(h).size());
            w.stop();
        };
    }
    const char* name = seasonal ? "TotalsSeasonal" : "Totals";
    const auto [layerTimes, rawTimes] = bench::TimeInTurn({std::string(name) + "_Layer", layerRun, layerFirst},
                                                          {"Totals_Raw", rawRun, rawFirst}, Runs, Openings);
    sqlite3_close(h);
    setSeasonal(false);
    // The layer's fills after the fresh openings still agree with the raw query.
    same = same && agree(layerFill(), [] {
        sqlite3* raw = rawOpen();
        auto sums = rawFill(raw);
        sqlite3_close(raw);
        return sums;
    }());
    if (!same)
        std::printf("%-16s a fill after a fresh opening DIFFERS from the raw query\n", name);
    const std::string unit = std::to_string(FillsPerRun) + " fills";
    if (goal > 0)
        return bench::PrintGrowth(name, layerTimes, rawTimes, goal, unit.c_str(), firstGoal) && same;
    bench::PrintWithoutGoal(name, layerTimes, rawTimes, unit.c_str());
    return same;
}

bool prepare(const QString& path)
{
    g_fixture.path = path;
    makeFixture(g_fixture.path);
    // The raw side reads its own copy, so the two connections never wait on each other's lock.
    QFile::copy(g_fixture.path, g_fixture.path + QStringLiteral(".raw"));
    appState().currentDatabase = db::Database::open(g_fixture.path);
    appState().roundingDigits = 3;
    sqlite3* h = rawOpen();
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = rawQuery();
    if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "raw query: %s\n", sqlite3_errmsg(h));
        return false;
    }
    const bool same = agree(layerSums(FillPlanMenuTotals(dayRequest())), rawSums(h, st));
    sqlite3_finalize(st);
    sqlite3_close(h);
    return bench::Agree("Totals", same, "to the kopeck and the milligram");
}

}  // namespace

// CPU time as the other benchmarks compare; the wall time also holds the one commit of the stored
// queries that the fill writes, and the wait for the disk.
int main(int argc, char** argv)
{
    return bench::RunBenchmarkProgram(argc, argv,
                                      {[](const QString& home) { return prepare(home + QStringLiteral("/revoded.db")); },
                                       [] {
                                           // Both run, whatever the first finds.
                                           const bool totals = totalsInTurn(false, 10, 13);
                                           const bool seasonal = totalsInTurn(true, 0);
                                           return totals && seasonal ? bench::Outcome::GoalsMet : bench::Outcome::GoalMissed;
                                       },
                                       [] { appState().currentDatabase.reset(); }});
}
