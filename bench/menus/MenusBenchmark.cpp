// The norms analysis of a 10-day plan-menu for one eater type (the work table of planned quantities,
// the comparison table and the list's row model, no widgets) against raw SQL through the SQLite C API
// doing the same work: the same work-table rows and comparison table written in one transaction, then
// the two lists read and the group totals added. It also reports the ratio to the bare sums (one
// read-only query adding the planned grams per product), printed without a goal. Before timing, the
// layer's and the raw comparison tables are checked against the figures computed straight from the
// plan. The sides take turns, run against run in CPU time (support/TurnTiming.h), the ratio layer/raw
// the median of the rounds' (goal: within 2); beside it the first analysis after a fresh opening of the
// file, the statement translations the layer's connections share forgotten, as the first a user makes
// after the start (goal: within 5: the analysis writes its planned rows by statements with their values
// written in, each of which the layer translates the first time, where the raw side writes them by one
// statement in the engine's dialect; measured 2.3 to 3.7). Build with CMAKE_BUILD_TYPE=Release for
// meaningful figures.

#include "NormsBenchFixture.h"

#include "data/common/AppState.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "logic/planning/NormsAnalysis.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/ProcessConnections.h"
#include "platform/db/Recordset.h"
#include "support/RatioBenchmark.h"
#include "support/RawSql.h"
#include "support/TurnTiming.h"

#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

NormsBenchFixture g_plan;
QString g_path, g_rawPath;

// The planned rows of every plan line and its nested dishes, with the rule of each product.
QByteArray plannedRows(bool rounded)
{
    const QByteArray digits = "CASE WHEN p.rule_okr>0 THEN p.rule_okr-1 ELSE 3 END";
    const QByteArray direct = rounded ? "round(r.netto*top.portion/100.0," + digits + ")" : QByteArray("r.netto*top.portion/100.0");
    const QByteArray inner = rounded ? "round(round(r.netto/100.0," + digits + ")*nest.w," + digits + ")" : QByteArray("r.netto/100.0*nest.w");
    return "WITH RECURSIVE "
           "top(did, dname, cid, meal, portion) AS (SELECT d.id, d.dname, pm.id_card_recipes, pm.id_eating, o.output1 FROM plan_menu pm"
           "  JOIN days d ON d.id=pm.id_day JOIN output o ON o.id_card_recipe=pm.id_card_recipes AND o.id_type_eating=?1"
           "  WHERE d.id_type_menu=?2),"
           "nest(did, dname, meal, card, w) AS ("
           "  SELECT top.did, top.dname, top.meal, r.id_product, round(r.netto*top.portion/100.0, 4) FROM top"
           "   JOIN recipes r ON r.id_card_recipes=top.cid WHERE r.iscard=-1 AND r.iscomment<>-1 AND r.isvariant<>-1"
           "  UNION ALL"
           "  SELECT nest.did, nest.dname, nest.meal, r.id_product, round(round(r.netto/100.0, 4)*nest.w, 4) FROM nest"
           "   JOIN recipes r ON r.id_card_recipes=nest.card WHERE r.iscard=-1 AND r.iscomment=0 AND r.isvariant=0) "
           "SELECT p.id AS pid, p.pname AS pname, " +
           direct +
           " AS plano, top.dname AS dname, top.meal AS meal, top.did AS did FROM top"
           "  JOIN recipes r ON r.id_card_recipes=top.cid JOIN products p ON p.id=r.id_product"
           "  WHERE r.iscard=0 AND r.iscomment<>-1 AND r.isvariant<>-1 "
           "UNION ALL SELECT p.id, p.pname, " +
           inner +
           ", nest.dname, nest.meal, nest.did FROM nest"
           "  JOIN recipes r ON r.id_card_recipes=nest.card JOIN products p ON p.id=r.id_product"
           "  WHERE r.iscard=0 AND r.iscomment<>-1 AND r.isvariant<>-1";
}

class Raw {
public:
    // Opened as the program opens its file (the file kept to this connection, the log ahead of it, no
    // wait for the disk on every commit): a commit that waits for the disk swings the raw side ten-fold
    // from one run to the next, which says nothing of the work.
    Raw()
    {
        m_h = bench::RawOpen(g_rawPath);
        bench::RawAsTheLayer(m_h);
    }
    ~Raw() { sqlite3_close(m_h); }
    sqlite3* handle() { return m_h; }

    bool exec(const QByteArray& sql)
    {
        if (sqlite3_exec(m_h, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
            return true;
        std::fprintf(stderr, "raw: %s\n", sqlite3_errmsg(m_h));
        return false;
    }
    sqlite3_stmt* prepare(const QByteArray& sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_h, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "raw: %s\n", sqlite3_errmsg(m_h));
        return st;
    }

private:
    sqlite3* m_h = nullptr;
};

struct GroupTotal {
    QString group;
    double norm = 0;
    double total = 0;
    double percent = 0;
};

double round2(double v)
{
    return std::round(v * 100) / 100;
}

// The same work as the layer: the work table and the comparison table in one transaction, then the
// list of products without a norm and the grouped list with its totals.
std::vector<GroupTotal> rawAnalysis(Raw& raw)
{
    const QByteArray m = QByteArray::number(g_plan.menuType);
    raw.exec("BEGIN");
    raw.exec("DELETE FROM vremTablAnaliz");
    sqlite3_stmt* ins = raw.prepare("INSERT INTO vremTablAnaliz (tid, pid, pname, plano, dname, shname, id_eating, tname, did) "
                                    "SELECT ?1, pid, pname, plano, dname, t.shname, meal, tm.tname, did FROM (" +
                                    plannedRows(true) + ") JOIN type_eating t ON t.id=?1 JOIN type_menu tm ON tm.id=?2");
    sqlite3_bind_int64(ins, 1, g_plan.eater);
    sqlite3_bind_int64(ins, 2, g_plan.menuType);
    sqlite3_step(ins);
    sqlite3_finalize(ins);
    long long days = 0;
    sqlite3_stmt* count = raw.prepare("SELECT count(id) FROM days WHERE id_type_menu=" + m);
    if (sqlite3_step(count) == SQLITE_ROW)
        days = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
    const QByteArray d = QByteArray::number(std::max(days, 1LL));
    raw.exec("DROP TABLE IF EXISTS jjj");
    raw.exec("CREATE TABLE jjj AS WITH cc AS (SELECT pname, round(sum(plano),2) AS p, tid, pid, shname FROM vremTablAnaliz"
             " GROUP BY shname, pname, tid, pid) "
             "SELECT t.id_type_menu AS id_type_menu, n.id_product AS id_product, t.id AS id, coalesce(cc.shname, t.shname) AS tt,"
             " coalesce(cc.pname, p.pname) AS pp, round(coalesce(cc.p,0)/" + d + ",2) AS plan, n.norm AS norm,"
             " CASE WHEN n.norm>0 THEN round(coalesce(cc.p,0)/n.norm/" + d + "*100,2) ELSE 0 END AS otkl,"
             " CASE WHEN n.norm>0 THEN round(coalesce(cc.p,0)/" + d + "-n.norm,2) ELSE 0 END AS otklRazn, n.gname AS gname"
             " FROM norms n LEFT JOIN type_eating t ON n.id_type_eating=t.id LEFT JOIN cc ON cc.pid=n.id_product AND cc.tid=n.id_type_eating"
             " LEFT JOIN products p ON n.id_product=p.id WHERE n.norm IS NOT NULL AND t.id_type_menu=" + m +
             " AND t.status=-1 ORDER BY 3, n.gname, 4");
    raw.exec("COMMIT");

    int without = 0;
    sqlite3_stmt* st = raw.prepare("SELECT DISTINCT pname, shname FROM vremTablAnaliz WHERE pid NOT IN (SELECT pid FROM vremTablAnaliz,"
                                   " norms WHERE pid=id_product AND id_type_eating=tid) ORDER BY shname, pname");
    while (sqlite3_step(st) == SQLITE_ROW)
        without += sqlite3_column_bytes(st, 0) > 0;
    sqlite3_finalize(st);
    std::vector<GroupTotal> groups;
    st = raw.prepare("SELECT tt, gname, pp, plan, norm FROM jjj WHERE id_type_menu=" + m +
                     " AND plan>0 UNION ALL SELECT j.tt, j.gname, j.pp, j.plan, j.norm FROM jjj AS j WHERE j.id_type_menu=" + m +
                     " AND NOT EXISTS (SELECT * FROM jjj AS k WHERE k.id_type_menu=j.id_type_menu AND k.tt=j.tt AND k.gname=j.gname"
                     " AND k.plan>0) AND j.id_product=(SELECT min(q.id_product) FROM jjj AS q WHERE q.id_type_menu=j.id_type_menu"
                     " AND q.tt=j.tt AND q.gname=j.gname AND q.norm=j.norm) ORDER BY 1, 2, 3");
    QString lastType, lastGroup;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        const QString group = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        if (groups.empty() || type != lastType || group != lastGroup)
            groups.push_back({group, sqlite3_column_double(st, 4), 0, 0});
        lastType = type;
        lastGroup = group;
        groups.back().total += sqlite3_column_double(st, 3);
    }
    sqlite3_finalize(st);
    for (GroupTotal& g : groups)
        g.percent = g.norm != 0 ? round2(g.total / g.norm * 100) : 0;
    benchmark::DoNotOptimize(without);
    return groups;
}

// The bare sums: the planned grams per product over the ten days, read only.
double bareSums(Raw& raw)
{
    sqlite3_stmt* st = raw.prepare("SELECT pid, sum(plano) FROM (" + plannedRows(false) + ") GROUP BY pid");
    sqlite3_bind_int64(st, 1, g_plan.eater);
    sqlite3_bind_int64(st, 2, g_plan.menuType);
    double total = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        total += sqlite3_column_double(st, 1);
    sqlite3_finalize(st);
    return total;
}

std::size_t layerAnalysis()
{
    if (!BuildNormsComparison())
        std::abort();
    return NormsRows(g_plan.menuType).size();
}

// Product averages of a comparison table against the figures from the plan.
bool agree(const std::map<QString, double>& plans, const NormsFigures& expected, const char* side)
{
    std::size_t matched = 0;
    for (const auto& [name, figure] : expected.products) {
        auto it = plans.find(name);
        if (it == plans.end() || std::fabs(it->second - figure.plan) > 1e-9) {
            std::fprintf(stderr, "%s: %s %.6f, from the plan %.6f\n", side, name.toUtf8().constData(),
                         it == plans.end() ? -1.0 : it->second, figure.plan);
            return false;
        }
        ++matched;
    }
    return matched > 0;
}

constexpr int AnalysesPerRun = 10;
constexpr int Runs = 15;
constexpr double FirstGoal = 5.0;

// The layer's side: `AnalysesPerRun` analyses on the open file; its first use after an opening one
// analysis on the file opened afresh, the statement translations the layer's connections share
// forgotten, as the first a user makes after the start.
bench::TurnSide layerSide()
{
    return {"Norms_Layer",
            [](bench::Stopwatch& w) {
                w.start();
                for (int i = 0; i < AnalysesPerRun; ++i)
                    benchmark::DoNotOptimize(layerAnalysis());
                w.stop();
            },
            [](bench::Stopwatch& w) {
                appState().currentDatabase.reset();
                db::forgetSharedTranslations();
                appState().currentDatabase = db::Database::open(g_path);
                w.start();
                benchmark::DoNotOptimize(layerAnalysis());
                w.stop();
            }};
}

// A raw side doing `work` on its connection as the layer's side does its analysis; its first use on a
// connection opened afresh.
bench::TurnSide rawSide(const std::string& name, std::unique_ptr<Raw>& raw, const std::function<double(Raw&)>& work)
{
    return {name,
            [&raw, work](bench::Stopwatch& w) {
                w.start();
                for (int i = 0; i < AnalysesPerRun; ++i)
                    benchmark::DoNotOptimize(work(*raw));
                w.stop();
            },
            [&raw, work](bench::Stopwatch& w) {
                raw.reset();
                raw = std::make_unique<Raw>();
                w.start();
                benchmark::DoNotOptimize(work(*raw));
                w.stop();
            }};
}

// The analysis against the raw side, judged; then against the bare sums, printed. The raw sides run
// one after the other, each on its own connection to the raw copy (which the first keeps to itself).
bool normsInTurn()
{
    const std::string unit = std::to_string(AnalysesPerRun) + " analyses";
    bool met = false;
    {
        std::unique_ptr<Raw> raw = std::make_unique<Raw>();
        bench::TurnPair pair;
        pair.name = "Norms";
        pair.layer = layerSide();
        pair.raw = rawSide("Norms_Raw", raw, [](Raw& r) { return double(rawAnalysis(r).size()); });
        pair.goal = 2;
        pair.firstGoal = FirstGoal;
        pair.unit = unit;
        pair.runs = Runs;
        met = bench::TimePairInTurn(pair);
    }
    std::unique_ptr<Raw> raw = std::make_unique<Raw>();
    const auto [layer, bare] = bench::TimeInTurn(layerSide(), rawSide("Norms_BareSums", raw, bareSums), Runs);
    bench::PrintWithoutGoal("Norms/bare sums", layer, bare, unit.c_str());
    return met;
}

bool prepare(const QString& path)
{
    g_path = path;
    if (!OpenAndVerifyDatabase(path, true) || !OpenAndVerifyDatabase(path, false))
        return false;
    {
        auto d = db::Database::open(path);
        g_plan = WriteNormsBenchFixture(*d);
        d->close();
    }
    // The raw side works on its own copy, so the two connections never wait on each other's lock.
    g_rawPath = path + QStringLiteral(".raw");
    QFile::copy(path, g_rawPath);
    appState().currentDatabase = db::Database::open(path);
    appState().roundingDigits = 3;
    appState().currentTypeMenuId = g_plan.menuType;

    const NormsFigures expected = ComputeNormsFigures(g_plan);
    layerAnalysis();
    std::map<QString, double> layer;
    auto rs = appState().currentDatabase->openRecordset(QStringLiteral("select pp, plan from jjj"), db::RecordsetType::Snapshot);
    for (; !rs->eof(); rs->moveNext())
        layer[rs->value(0).toString()] = rs->value(1).toDouble();
    rs.reset();
    Raw raw;
    const std::vector<GroupTotal> groups = rawAnalysis(raw);
    std::map<QString, double> rawPlans;
    sqlite3_stmt* st = raw.prepare("SELECT pp, plan FROM jjj");
    while (sqlite3_step(st) == SQLITE_ROW)
        rawPlans[QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))] = sqlite3_column_double(st, 1);
    sqlite3_finalize(st);
    bool same = agree(layer, expected, "layer") && agree(rawPlans, expected, "raw") && !expected.groups.empty() &&
                groups.size() == expected.groups.size();
    for (const GroupTotal& g : groups)
        same = same && std::fabs(g.total - expected.groups.at(g.group).total) < 1e-9;
    return bench::Agree("Norms", same,
                        "with the figures from the plan, " + std::to_string(expected.products.size()) + " products, " +
                            std::to_string(groups.size()) + " groups");
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunBenchmarkProgram(argc, argv,
                                      {[](const QString& home) { return prepare(home + QStringLiteral("/revoded.db")); },
                                       [] { return normsInTurn() ? bench::Outcome::GoalsMet : bench::Outcome::GoalMissed; },
                                       [] { appState().currentDatabase.reset(); }});
}
