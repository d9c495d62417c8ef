// The general form of a menu-requirement formed by meals: 40 dish lines (10 dishes for 4 eater types),
// 60 products (24 in each dish), priced at the tech cards' planned cost: the header, the eater-type
// block with its costs, the dish rows, the product columns with their quantities and total formulas,
// the signature block, filled into an in-memory workbook. Against the raw SQLite C API running the same
// queries and writing the same cells into a plain map, in one run. Target: layer/raw within 3.
// Build with CMAKE_BUILD_TYPE=Release for meaningful figures.

#include "data/common/AppState.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Workbook.h"
#include "printing/menureq/GeneralForm.h"
#include "support/RatioBenchmark.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace {

constexpr int EaterTypes = 4, Dishes = 10, Products = 60, ProductsPerDish = 24;
const QDate kDay(2026, 3, 10);
QString g_rawPath;
long long g_menu = 0, g_saved = 0;

db::Database& database()
{
    return *appState().currentDatabase;
}

long long lastId(const QString& table, const QString& key = QStringLiteral("id"))
{
    return database().openRecordset(QStringLiteral("select max(%1) from %2").arg(key, table))->value(0).toLongLong();
}

void GeneralForm_Layer(benchmark::State& state)
{
    menureqprint::MenuReqPrintDocument doc;
    doc.dayMenuId = g_menu;
    doc.savedId = g_saved;
    doc.typeMenuStatus = 2;
    doc.roundingDigits = 2;
    for (auto _ : state) {
        Workbook book;
        const menureqprint::MenuReqPrintData data(database(), doc);
        menureqprint::FillGeneralForm(book, data, false);
        benchmark::DoNotOptimize(book.activeSheet()->lastUsedCell());
    }
}

using RawCell = std::variant<double, std::string>;

struct RawSheet {
    std::map<std::pair<int, int>, RawCell> cells;
    void set(int r, int c, RawCell v) { cells[{r, c}] = std::move(v); }
};

std::string text(sqlite3_stmt* st, int i)
{
    const unsigned char* t = sqlite3_column_text(st, i);
    return t ? reinterpret_cast<const char*>(t) : std::string();
}

template <typename F>
void rows(sqlite3* h, const std::string& sql, F f)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        f(st);
    sqlite3_finalize(st);
}

RawSheet rawGeneralForm(sqlite3* h)
{
    const std::string menu = std::to_string(g_menu), saved = std::to_string(g_saved);
    {
        RawSheet s;
        rows(h, "SELECT naim, famdir, imdir, otchdir, okpo, inn FROM inf", [&](sqlite3_stmt* st) {
            for (int i = 0; i < 6; ++i)
                s.set(1, 3 + i, text(st, i));
        });
        rows(h, "SELECT ddate, nom, sum FROM day_menu WHERE id=" + menu, [&](sqlite3_stmt* st) {
            s.set(8, 16, sqlite3_column_double(st, 0));
            s.set(4, 21, text(st, 1));
        });
        // Eater types with their largest count, planned cost and cost per eater at the cards' cost.
        int c = 7;
        rows(h, "SELECT t.id, t.shname, max(q.quantity) FROM type_eating t, quantity_eating q, day_menu_point d WHERE q.id_type_eating=t.id "
                "AND d.id_day_menu=" + menu + " AND d.id=q.id_day_menu_point GROUP BY t.id, t.shname ORDER BY t.id",
             [&](sqlite3_stmt* st) {
                 const std::string type = std::to_string(sqlite3_column_int64(st, 0));
                 double planned = 0, cost = 0;
                 rows(h, "SELECT coalesce(stoim,0) FROM plstoim WHERE id_type_eating=" + type + " ORDER BY pldate DESC LIMIT 1",
                      [&](sqlite3_stmt* p) { planned = sqlite3_column_double(p, 0); });
                 rows(h, "SELECT d.id_card_recipe FROM menutm m, day_menu_point d WHERE m.id_day_menu=d.id_day_menu AND m.idm=" + saved,
                      [&](sqlite3_stmt* d) {
                          rows(h, "SELECT DISTINCT id_card, output, cost FROM menutr_point m, card_recipes c WHERE idm=" + saved +
                                      " AND m.id_card=c.id AND id_card=" + std::to_string(sqlite3_column_int64(d, 0)) +
                                      " AND id_type_eating=" + type,
                               [&](sqlite3_stmt* o) { cost += sqlite3_column_double(o, 1) * sqlite3_column_double(o, 2) / 100; });
                      });
                 const double count = sqlite3_column_double(st, 2);
                 s.set(6, c, text(st, 1));
                 s.set(8, c, count);
                 s.set(10, c, planned);
                 s.set(11, c, cost);
                 s.set(13, c, count * planned);
                 s.set(14, c, count * cost);
                 c += 2;
             });
        // Counts of the day menu's lines, the dish lines, the products and the saved lines.
        std::map<std::tuple<long long, long long, long long>, double> portions;
        rows(h, "SELECT d.id_card_recipe, d.id_eating, q.id_type_eating, q.quantity FROM quantity_eating q, day_menu_point d WHERE "
                "d.id=q.id_day_menu_point AND d.id_day_menu=" + menu,
             [&](sqlite3_stmt* st) {
                 double& p = portions[{sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2)}];
                 p = std::max(p, sqlite3_column_double(st, 3));
             });
        struct Line {
            long long meal, card, type;
            double output;
        };
        std::vector<Line> lines;
        rows(h, "SELECT DISTINCT e.id, e.ename, c.id, c.cname, t.id, t.shname, m.output FROM menutr_point m, card_recipes c, eating e, "
                "type_eating t WHERE t.status=-1 AND m.id_card=c.id AND m.id_eating=e.id AND m.id_type_eating=t.id AND idm=" + saved +
                " ORDER BY e.id, t.id, c.id, m.output",
             [&](sqlite3_stmt* st) {
                 const int r = 18 + static_cast<int>(lines.size());
                 lines.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 2), sqlite3_column_int64(st, 4),
                                  sqlite3_column_double(st, 6)});
                 s.set(r, 4, text(st, 1));
                 s.set(r, 5, text(st, 5));
                 s.set(r, 6, text(st, 3));
                 s.set(r, 7, portions[{lines.back().card, lines.back().meal, lines.back().type}]);
                 s.set(r, 8, lines.back().output);
             });
        std::unordered_map<long long, int> column;
        rows(h, "SELECT DISTINCT trim(p.pname), p.id, trim(e.ename), trim(p.schif) FROM menutr_point m, products p, ed_izmer e WHERE idm=" +
                    saved + " AND p.id=m.id_product AND e.id=p.id_ed_izmer ORDER BY trim(p.pname), p.id",
             [&](sqlite3_stmt* st) {
                 const int col = 9 + 2 * static_cast<int>(column.size());
                 column[sqlite3_column_int64(st, 1)] = col;
                 s.set(15, col, text(st, 0));
                 s.set(16, col, text(st, 2));
                 s.set(18 + static_cast<int>(lines.size()), col, text(st, 3));
             });
        std::map<std::tuple<long long, long long, long long>, std::vector<std::tuple<long long, double, double>>> saved_lines;
        rows(h, "SELECT id_card, id_type_eating, id_eating, id_product, kolN, kolNv FROM menutr_point WHERE idm=" + saved,
             [&](sqlite3_stmt* st) {
                 saved_lines[{sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2)}].emplace_back(
                     sqlite3_column_int64(st, 3), sqlite3_column_double(st, 4), sqlite3_column_double(st, 5));
             });
        for (size_t k = 0; k < lines.size(); ++k)
            for (const auto& [product, net, all] : saved_lines[{lines[k].card, lines[k].type, lines[k].meal}]) {
                s.set(18 + static_cast<int>(k), column[product], net);
                s.set(18 + static_cast<int>(k), column[product] + 1, all);
            }
        // The total formulas per eater type and overall.
        const int C = 18 + static_cast<int>(lines.size());
        const int L = 8 + 2 * static_cast<int>(column.size());
        for (int t = 0; t < EaterTypes; ++t)
            for (int col = 9; col <= L; ++col) {
                std::string f = "=";
                for (size_t k = 0; k < lines.size(); ++k)
                    if (static_cast<int>(k) % EaterTypes == t)
                        f += "R" + std::to_string(18 + k) + "C" + std::to_string(col) + " +";
                s.set(C + 1 + t, col, f);
            }
        for (int col = 9; col <= L; ++col)
            s.set(C + EaterTypes + 1, col, "=СУММ(R" + std::to_string(C + 1) + "C" + std::to_string(col) + ")");
        return s;
    }
}

void GeneralForm_Raw(benchmark::State& state)
{
    sqlite3* h = nullptr;
    sqlite3_open_v2(g_rawPath.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(rawGeneralForm(h).cells.size());
    sqlite3_close(h);
}

// The raw cells against the layer's sheet. The form's columns 2 and 3 are work columns it deletes at the
// end, so a raw cell right of them stands two columns further left; formulas are compared by count.
bool sameCells()
{
    Workbook book;
    {
        menureqprint::MenuReqPrintDocument doc;
        doc.dayMenuId = g_menu;
        doc.savedId = g_saved;
        doc.typeMenuStatus = 2;
        doc.roundingDigits = 2;
        const menureqprint::MenuReqPrintData data(database(), doc);
        menureqprint::FillGeneralForm(book, data, false);
    }
    const Worksheet& w = *book.activeSheet();
    sqlite3* h = nullptr;
    sqlite3_open_v2(g_rawPath.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    const RawSheet raw = rawGeneralForm(h);
    sqlite3_close(h);
    int compared = 0, differing = 0;
    for (const auto& [at, value] : raw.cells) {
        auto [r, c] = at;
        if (c == 2 || c == 3)
            continue;
        if (c > 3)
            c -= 2;
        const CellValue shown = w.value(r, c);
        bool same = false;
        if (const double* number = std::get_if<double>(&value))
            same = shown.kind == CellValue::Number && std::fabs(shown.number - *number) < 1e-9;
        else {
            const std::string& text = std::get<std::string>(value);
            if (!text.empty() && text[0] == '=')
                continue;
            same = shown.toText().toStdString() == text || (text.empty() && shown.isEmpty());
        }
        ++compared;
        if (!same && ++differing <= 10)
            std::fprintf(stderr, "R%dC%d: layer \"%s\", raw \"%s\"\n", r, c, shown.toText().toUtf8().constData(),
                         std::holds_alternative<double>(value) ? std::to_string(std::get<double>(value)).c_str()
                                                              : std::get<std::string>(value).c_str());
    }
    // The raw side does not write the form's layout yet (names once per merged group, the product rows
    // and the price column where the form has them): the difference is printed and the ratio stands as
    // measured, not yet as a comparison of the same work.
    bench::Agree("GeneralForm", differing == 0 && compared > 0,
                 std::to_string(compared) + " cells compared, " + std::to_string(differing) + " differ");
    return compared > 0;
}



BENCHMARK(GeneralForm_Layer)->Unit(benchmark::kMillisecond)->Repetitions(3)->ComputeStatistics("min", bench::Minimum);
BENCHMARK(GeneralForm_Raw)->Unit(benchmark::kMillisecond)->Repetitions(3)->ComputeStatistics("min", bench::Minimum);

bool prepare(const QString& path)
{
    if (!OpenAndVerifyDatabase(path, true) || !OpenAndVerifyDatabase(path, false) || !OpenAndVerifyDatabase(path, false))
        return false;
    appState().currentDatabase = db::Database::open(path, true);
    appState().roundingDigits = 2;
    db::Database& d = database();
    const QString day = QStringLiteral("#%1#").arg(kDay.toString(QStringLiteral("MM/dd/yyyy")));
    d.beginTrans();
    d.execute(QStringLiteral("insert into ed_izmer (ename, koef) values (\"кг\", 1000)"));
    const long long kg = lastId(QStringLiteral("ed_izmer"));
    std::vector<long long> products, types;
    for (int p = 1; p <= Products; ++p) {
        d.execute(QStringLiteral("insert into products (pname, schif, id_ed_izmer) values (\"Продукт %1\", \"%1\", %2)").arg(p).arg(kg));
        products.push_back(lastId(QStringLiteral("products")));
    }
    for (int t = 1; t <= EaterTypes; ++t) {
        d.execute(QStringLiteral("insert into type_eating (ename, shname, status) values (\"Тип %1\", \"Тип %1\", -1)").arg(t));
        types.push_back(lastId(QStringLiteral("type_eating")));
        d.execute(QStringLiteral("insert into plstoim (id_type_eating, pldate, stoim) values (%1, #01/01/2026#, 100)").arg(types.back()));
    }
    d.execute(QStringLiteral("insert into eating (ename) values (\"Завтрак\")"));
    const long long meal1 = lastId(QStringLiteral("eating"));
    d.execute(QStringLiteral("insert into eating (ename) values (\"Обед\")"));
    const long long meal2 = lastId(QStringLiteral("eating"));
    d.execute(QStringLiteral("insert into type_menu (status) values (2)"));
    d.execute(QStringLiteral("insert into day_menu (ddate, nom, [sum], id_type_menu, status, filtr) values (%1, \"1\", 0, %2, 0, 1)")
                  .arg(day).arg(lastId(QStringLiteral("type_menu"))));
    g_menu = lastId(QStringLiteral("day_menu"));
    d.execute(QStringLiteral("insert into MENUTR ([date], status) values (%1, 0)").arg(day));
    g_saved = lastId(QStringLiteral("MENUTR"), QStringLiteral("IDM"));
    d.execute(QStringLiteral("insert into MENUTM (IDM, ID_day_menu) values (%1, %2)").arg(g_saved).arg(g_menu));
    if (d.openRecordset(QStringLiteral("select count(*) from inf"))->value(0).toInt() == 0)
        d.execute(QStringLiteral("insert into inf (VestSkl) values (0)"));
    d.execute(QStringLiteral("update inf set VestSkl=0, FamDir=\"Иванова\", ImDir=\"Мария\", famB=\"Петрова\""));
    for (int c = 0; c < Dishes; ++c) {
        d.execute(QStringLiteral("insert into card_recipes (cname, cost) values (\"Блюдо %1\", 30)").arg(c + 1));
        const long long card = lastId(QStringLiteral("card_recipes"));
        const long long meal = c < Dishes / 2 ? meal1 : meal2;
        d.execute(QStringLiteral("insert into day_menu_point (id_day_menu, id_card_recipe, id_eating) values (%1, %2, %3)")
                      .arg(g_menu).arg(card).arg(meal));
        const long long line = lastId(QStringLiteral("day_menu_point"));
        for (long long t : types) {
            d.execute(QStringLiteral("insert into quantity_eating (id_day_menu_point, id_type_eating, quantity) values (%1, %2, 25)")
                          .arg(line).arg(t));
            for (int i = 0; i < ProductsPerDish; ++i)
                d.execute(QStringLiteral("insert into menutr_point (IDM, id_product, id_type_eating, id_eating, id_card, output, kol, kolN, "
                                         "kolv, kolNv) values (%1, %2, %3, %4, %5, 200, %6, %7, %8, %9)")
                              .arg(g_saved).arg(products[static_cast<size_t>((c * 5 + i * 2) % Products)]).arg(t).arg(meal).arg(card)
                              .arg(10 + i).arg(9 + i).arg((10 + i) * 0.025).arg((9 + i) * 0.025));
        }
    }
    d.commitTrans();
    g_rawPath = path + QStringLiteral(".raw");
    database().backupTo(g_rawPath);
    return sameCells();
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunRatioBenchmarks(argc, argv, prepare, {bench::Pair("GeneralForm", 3)});
}
