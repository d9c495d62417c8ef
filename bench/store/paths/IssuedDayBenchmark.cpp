// The big institution's day menu once issued (17 dishes for 20 eater types, 340 lines on the catalogue of
// 3,000 tech cards), opened in its editor as a double click in its journal opens it:
//
//  - IssuedDayMenu_Unchanged: the day as it was issued, every dish's output what the day's approved
//    menu-requirement recorded;
//  - IssuedDayMenu_Changed: the same day after every dish's output for every eater type changed, so that
//    each line shows the output the day was served at, not the one that stands now.
//
// The two days are timed in turn (support/TurnTiming.h), each file open as the program keeps it, a run
// being three openings of the day: the steady runs, and the first opening after each file is opened
// afresh (the statement translations the process shares forgotten), the one a user makes. Goals: the
// changed day at most 1.3 times the unchanged one, steady and first; an opening of the changed day within
// 300 ms of CPU, steady and first. Beside it, printed in turn with the changed day:
//
//  - IssuedDayMenu_Raw: the raw SQLite C API on the changed day reading the same figures, opened with the
//    program's cache and map: the day's lines with the output each was served at, from the recorded
//    outputs read in one pass, and the products the day recorded for each portion.
//
// Before timing, the outputs the editor shows of both days are checked against the raw side's line by
// line: the changed day's must be those recorded, none of them the output as it stands now.

#include "IssuedDayBenchmark.h"

#include "data/common/AppState.h"
#include "data/common/StoreDocumentOpening.h"
#include "logic/stock/BatchBalance.h"
#include "platform/controls/ListViewControl.h"
#include "platform/db/Database.h"
#include "platform/db/ProcessConnections.h"
#include "store/StoreDocumentWindow.h"
#include "support/RatioBenchmark.h"
#include "support/RawSql.h"
#include "support/StoreHistory.h"
#include "support/TurnTiming.h"

#include <QCoreApplication>
#include <QFile>

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace issuedday {

namespace {

using bench::history::jetDay;
using bench::history::thousandths;
using bench::history::Raw;

constexpr double kChange = 15;          // grams every output of the day's dishes grows by after the issue
constexpr int kOpeningsPerRun = 3;      // a run of the day's opening, in turn with the other day's
constexpr int kRuns = 11;
constexpr double kCpuGoal = 300;        // ms of CPU for an opening of the changed day
constexpr double kGrowthGoal = 1.3;     // the changed day against the unchanged one
constexpr double kFirstGrowthGoal = 1.3;   // the same, the first opening after each file is opened afresh

QString g_unchanged, g_changed;   // the two files
QString g_rawCopy;                // the changed day's file for the raw side: the program holds its file to itself
int g_recorded = 0;               // the products the changed day recorded, as the raw side counts them
long long g_dayMenu = 0;

// One line of the day as a side reads it: its dish's name and its eaters (each eater type of the big day
// has its own number of eaters), and the output it shows.
using LineKey = std::pair<QString, double>;

void openAsTheProgram(const QString& path)
{
    appState().currentDatabase = db::Database::open(path, true);
    BatchBalance::keepRemainders(*appState().currentDatabase);
}

// ---- the files -------------------------------------------------------------------------------------------

// Day menu `dayMenu` of the file at `path` issued as an approval leaves it: an approved expense, the
// approved menu-requirement of the day recording each product of every dish and eater type the day
// counts, at the dish's output as it stands, and the day's status "issued".
bool issue(const QString& path, long long dayMenu)
{
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return false;
    struct Line {
        long long card, type, meal;
        double eaters, output;
    };
    struct Product {
        long long id;
        double gross, net;
    };
    std::vector<Line> lines;
    std::map<long long, std::vector<Product>> recipes;
    double day = 0;
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h,
                           "SELECT dmp.id_card_recipe, qe.id_type_eating, dmp.id_eating, qe.quantity, o.output1, d.ddate FROM day_menu d "
                           "JOIN day_menu_point dmp ON dmp.id_day_menu=d.id JOIN quantity_eating qe ON qe.id_day_menu_point=dmp.id "
                           "JOIN output o ON o.id_card_recipe=dmp.id_card_recipe AND o.id_type_eating=qe.id_type_eating WHERE d.id=?",
                           -1, &st, nullptr);
        sqlite3_bind_int64(st, 1, dayMenu);
        while (sqlite3_step(st) == SQLITE_ROW) {
            lines.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2),
                             sqlite3_column_double(st, 3), sqlite3_column_double(st, 4)});
            day = sqlite3_column_double(st, 5);
        }
        sqlite3_finalize(st);
        sqlite3_prepare_v2(h, "SELECT id_card_recipes, id_product, brutto, netto FROM recipes WHERE isCard=0 AND isComment=0 AND isVariant=0 "
                              "ORDER BY id",
                           -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            recipes[sqlite3_column_int64(st, 0)].push_back(
                {sqlite3_column_int64(st, 1), sqlite3_column_double(st, 2), sqlite3_column_double(st, 3)});
        sqlite3_finalize(st);
    }
    bench::RawExec(h, "BEGIN");
    {
        Raw raw(h);
        const long long expense = raw.run("INSERT INTO expence_docum (\"№docum\", ddate, status) VALUES ('Б', ?, -1)", {day});
        const long long requirement = raw.run("INSERT INTO menutr (date, STOIM, status, id_ex, nom_m, date_m) VALUES (?, 0, -1, ?, 1, ?)",
                                              {day, double(expense), day});
        raw.run("INSERT INTO menutm (IDM, ID_day_menu, IDSkl) VALUES (?, ?, 0)", {double(requirement), double(dayMenu)});
        for (const Line& l : lines)
            for (const Product& p : recipes[l.card]) {
                const double gross = thousandths(p.gross * l.output / 100), net = thousandths(p.net * l.output / 100);
                raw.run("INSERT INTO menutr_point (id_product, id_type_eating, id_eating, id_card, kol, kolv, kolN, kolNv, output, IDM) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                        {double(p.id), double(l.type), double(l.meal), double(l.card), gross, thousandths(gross * l.eaters / 1000), net,
                         thousandths(net * l.eaters / 1000), l.output, double(requirement)});
            }
        raw.run("UPDATE day_menu SET status=-1 WHERE id=?", {double(dayMenu)});
    }
    bench::RawExec(h, "COMMIT");
    sqlite3_close(h);
    return !lines.empty();
}

// Every output of the dishes of day menu `dayMenu`, for every eater type, grown by kChange grams.
void changeOutputs(const QString& path, long long dayMenu)
{
    sqlite3* h = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    bench::RawExec(h, "UPDATE output SET output1=output1+" + std::to_string(kChange) +
                          " WHERE id_card_recipe IN (SELECT id_card_recipe FROM day_menu_point WHERE id_day_menu=" + std::to_string(dayMenu) +
                          ")");
    sqlite3_close(h);
}

// ---- the two sides ---------------------------------------------------------------------------------------

double numberIn(QString text)
{
    text = text.split(QLatin1Char('/')).first();
    text.remove(QLatin1Char(' ')).remove(QChar(0x00A0)).replace(QLatin1Char(','), QLatin1Char('.'));
    return text.toDouble();
}

// The day menu opened in its editor as a double click in its journal opens it: the output each line
// shows, and the number of lines priced.
struct Shown {
    std::map<LineKey, double> outputs;
    int lines = 0;
    int priced = 0;
};

Shown openDay(long long dayMenu)
{
    PresetStoreDocument(11, dayMenu);
    StoreDocumentWindow window;
    window.show();
    QCoreApplication::processEvents();
    const ListViewControl& list = *window.lines();
    int dish = -1, eaters = -1, output = -1, cost = -1;
    for (int c = 0; c < 40; ++c) {
        const QString caption = list.columnCaption(c);
        if (caption == QStringLiteral("Блюдо"))
            dish = c;
        else if (caption == QStringLiteral("Количество"))
            eaters = c;
        else if (caption.startsWith(QStringLiteral("Выход")))
            output = c;
        else if (caption.startsWith(QStringLiteral("Стоимость")))
            cost = c;
    }
    Shown shown;
    for (int row = 1; row <= list.rowCount(); ++row) {
        ++shown.lines;
        shown.outputs[{list.text(row, dish).trimmed(), numberIn(list.text(row, eaters))}] = numberIn(list.text(row, output));
        if (!list.text(row, cost).trimmed().isEmpty())
            ++shown.priced;
    }
    window.close();
    return shown;
}


// What the raw side reads of the day: each line with the output it was served at and the output as it
// stands, and the number of products the day recorded for the portions.
struct RawDay {
    std::map<LineKey, std::pair<double, double>> outputs;   // served, standing
    int recorded = 0;
};

RawDay readRaw(sqlite3* h, long long dayMenu)
{
    RawDay day;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h,
                       "SELECT c.cname, qe.quantity, coalesce(served.output, o.output1), o.output1 FROM day_menu_point dmp "
                       "JOIN quantity_eating qe ON qe.id_day_menu_point=dmp.id JOIN output o ON o.id_card_recipe=dmp.id_card_recipe "
                       "AND o.id_type_eating=qe.id_type_eating JOIN card_recipes c ON c.id=dmp.id_card_recipe "
                       "LEFT JOIN (SELECT mp.id_card AS card, mp.id_type_eating AS type, max(mp.output) AS output FROM menutm mt "
                       "JOIN menutr m ON m.idm=mt.idm AND m.status=-1 JOIN menutr_point mp ON mp.idm=mt.idm WHERE mt.id_day_menu=?1 "
                       "GROUP BY mp.id_card, mp.id_type_eating) served ON served.card=dmp.id_card_recipe AND served.type=qe.id_type_eating "
                       "WHERE dmp.id_day_menu=?1",
                       -1, &st, nullptr);
    sqlite3_bind_int64(st, 1, dayMenu);
    while (sqlite3_step(st) == SQLITE_ROW)
        day.outputs[{QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).trimmed(), sqlite3_column_double(st, 1)}] = {
            sqlite3_column_double(st, 2), sqlite3_column_double(st, 3)};
    sqlite3_finalize(st);
    sqlite3_prepare_v2(h,
                       "SELECT mp.id_card, mp.id_type_eating, mp.id_eating, mp.id_product, mp.kol, mp.kolN FROM menutm mt "
                       "JOIN menutr m ON m.idm=mt.idm AND m.status=-1 JOIN menutr_point mp ON mp.idm=mt.idm WHERE mt.id_day_menu=? "
                       "ORDER BY mt.id_day_menu, m.idm, mp.idmp",
                       -1, &st, nullptr);
    sqlite3_bind_int64(st, 1, dayMenu);
    double grams = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        grams += sqlite3_column_double(st, 4) + sqlite3_column_double(st, 5);
        ++day.recorded;
    }
    benchmark::DoNotOptimize(grams);
    sqlite3_finalize(st);
    return day;
}

// Whether the editor shows every line of the day at the output the raw side reads it was served at, each
// priced, and each output the one as it stands (`changed` false) or none of them (`changed` true).
bool agrees(const QString& path, bool changed, std::string& detail)
{
    openAsTheProgram(path);
    const Shown shown = openDay(g_dayMenu);
    appState().currentDatabase.reset();
    sqlite3* h = bench::RawOpen(path, SQLITE_OPEN_READONLY);
    const RawDay raw = readRaw(h, g_dayMenu);
    sqlite3_close(h);
    if (changed)
        g_recorded = raw.recorded;
    int same = 0, standing = 0;
    for (const auto& [key, outputs] : raw.outputs) {
        const auto it = shown.outputs.find(key);
        if (it != shown.outputs.end() && std::fabs(it->second - outputs.first) < 1e-6)
            ++same;
        if (outputs.first == outputs.second)
            ++standing;
    }
    const int wanted = bench::history::BigTypes * bench::history::BigDishes;
    detail = std::string(changed ? "changed" : "unchanged") + " day: " + std::to_string(shown.lines) + " lines shown (" +
             std::to_string(shown.priced) + " priced), " + std::to_string(raw.outputs.size()) + " read raw, " + std::to_string(same) +
             " at the same output, " + std::to_string(standing) + " served at the output as it stands, " + std::to_string(raw.recorded) +
             " products recorded";
    return shown.lines == wanted && shown.priced == wanted && int(raw.outputs.size()) == wanted && int(shown.outputs.size()) == wanted &&
           same == wanted && standing == (changed ? 0 : wanted) && raw.recorded > 0;
}

}  // namespace

bool Prepare(const QString& home, const QString& catalogue, long long dayMenu)
{
    g_dayMenu = dayMenu;
    g_unchanged = home + QStringLiteral("/issued-day.db");
    g_changed = home + QStringLiteral("/issued-day-changed.db");
    QFile::remove(g_unchanged);
    QFile::remove(g_changed);
    if (!QFile::copy(catalogue, g_unchanged) || !issue(g_unchanged, dayMenu) || !QFile::copy(g_unchanged, g_changed))
        return false;
    changeOutputs(g_changed, dayMenu);
    g_rawCopy = home + QStringLiteral("/issued-day-changed-raw.db");
    QFile::remove(g_rawCopy);
    if (!QFile::copy(g_changed, g_rawCopy))
        return false;
    bool same = true;
    for (const bool changed : {false, true}) {
        std::string detail;
        same = bench::Agree("IssuedDayMenu", agrees(changed ? g_changed : g_unchanged, changed, detail), detail) && same;
    }
    return same;
}

bool Judge()
{
    // Each day's file open as the program keeps it; the program's connection is the side's own while it
    // runs.
    std::map<bool, std::unique_ptr<db::Database>> open;
    for (const bool changed : {true, false}) {
        openAsTheProgram(changed ? g_changed : g_unchanged);
        open[changed] = std::move(appState().currentDatabase);
    }
    const auto side = [&open](bool changed) {
        return bench::RepeatedSide(
            changed ? "IssuedDayMenu_Changed" : "IssuedDayMenu_Unchanged", kOpeningsPerRun,
            [&open, changed] {
                std::swap(appState().currentDatabase, open[changed]);
                benchmark::DoNotOptimize(openDay(g_dayMenu).lines);
                std::swap(appState().currentDatabase, open[changed]);
            },
            [&open, changed] {
                open[changed].reset();
                db::forgetSharedTranslations();
                openAsTheProgram(changed ? g_changed : g_unchanged);
                open[changed] = std::move(appState().currentDatabase);
            });
    };
    const std::string unit = std::to_string(kOpeningsPerRun) + " openings";
    const auto [changed, unchanged] = bench::TimeInTurn(side(true), side(false), kRuns);
    const bool flat = bench::PrintGrowth("IssuedDayMenu", changed, unchanged, kGrowthGoal, unit.c_str(), kFirstGrowthGoal);
    const bool quick = bench::PrintTimeWithin("IssuedDayMenu", changed, kOpeningsPerRun, "an opening", kCpuGoal);
    // The raw engine reading the same figures of the changed day, in turn with the day's opening, on a
    // copy of its own (the program holds its file to itself) with the program's cache and map; its first
    // use on a connection opened afresh. A reading that found other than the day's figures fails the run.
    sqlite3* h = bench::RawOpen(g_rawCopy, SQLITE_OPEN_READONLY);
    int misread = 0;
    const bench::TurnSide raw = bench::RepeatedSide(
        "IssuedDayMenu_Raw", kOpeningsPerRun,
        [&h, &misread] {
            if (readRaw(h, g_dayMenu).recorded != g_recorded)
                ++misread;
        },
        [&h] {
            sqlite3_close(h);
            h = bench::RawOpen(g_rawCopy, SQLITE_OPEN_READONLY);
        });
    const auto [layer, engine] = bench::TimeInTurn(side(true), raw, kRuns);
    bench::PrintWithoutGoal("IssuedDayMenu/raw", layer, engine, (unit + " or readings").c_str());
    sqlite3_close(h);
    const bool read = bench::Agree("IssuedDayMenu", misread == 0, "the raw side read the day's figures at every reading");
    return flat && quick && read;
}

}  // namespace issuedday
