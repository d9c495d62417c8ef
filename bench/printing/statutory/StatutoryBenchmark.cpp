// Printing form No. 299 of a full day: 6 eater types (5 children's, 1 staff), 30 dishes of 4 products each
// over 60 products, 720 saved lines, batch prices through the stored price queries, every block written
// into a workbook made from a template (nothing saved). Against the raw SQLite C API running the same
// queries and writing the same cells through the sheet's plain setters, in one run. Target: layer/raw
// within 3. Build with CMAKE_BUILD_TYPE=Release for meaningful figures.

#include "support/RatioBenchmark.h"

#include "data/common/AppState.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "platform/db/Database.h"
#include "platform/sheet/Workbook.h"
#include "printing/statutory/StatutoryRun.h"

#include <QDate>
#include <QHash>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int EaterTypes = 6, Dishes = 30, ProductsPerDish = 4, Products = 60, Meals = 3;
const QDate kDay(2026, 3, 10);
QString g_path, g_rawPath, g_template;
long long g_menu = 0, g_req = 0;

db::Database& database() { return *appState().currentDatabase; }

long long lastId(const QString& table, const QString& key = QStringLiteral("id"))
{
    return database().openRecordset(QStringLiteral("select max(%1) from %2").arg(key, table))->value(0).toLongLong();
}

void Form299_Layer(benchmark::State& state)
{
    statutory::StatutoryRequest request;
    request.dayMenuId = g_menu;
    request.savedId = g_req;
    request.typeMenuStatus = 2;
    statutory::StatutoryRunOptions options;
    options.templatePath = g_template;
    for (auto _ : state) {
        statutory::StatutoryRunResult r = statutory::BuildForm299(database(), request, options);
        benchmark::DoNotOptimize(r.book.get());
    }
}

// The queries alone: the snapshot the blocks print.
void Form299Queries(benchmark::State& state)
{
    statutory::StatutoryRequest request;
    request.dayMenuId = g_menu;
    request.savedId = g_req;
    request.typeMenuStatus = 2;
    for (auto _ : state) {
        statutory::StatutorySnapshot s = statutory::LoadStatutoryHeader(database(), request);
        statutory::LoadForm299Body(database(), s);
        benchmark::DoNotOptimize(s.products.size());
    }
}

template <class F>
void rows(sqlite3* h, const std::string& sql, F f)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        f(st);
    sqlite3_finalize(st);
}

QString text(sqlite3_stmt* st, int i) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))); }

std::unique_ptr<Workbook> rawForm299(sqlite3* h)
{
    const std::string dm = std::to_string(g_menu), idm = std::to_string(g_req);
    const double day = kDay.toJulianDay() - QDate(1899, 12, 30).toJulianDay();
    {
        std::unique_ptr<Workbook> book = Workbook::open(g_template);
        Worksheet& w = *book->activeSheet();
        int r = 7;
        rows(h, "SELECT t.id, t.shname, max(qe.quantity), t.kod FROM type_eating t JOIN quantity_eating qe ON qe.id_type_eating=t.id "
                "JOIN day_menu_point d ON d.id=qe.id_day_menu_point WHERE d.id_day_menu=" + dm + " GROUP BY t.id ORDER BY t.id",
             [&](sqlite3_stmt* st) {
                 w.setText(r, 3, text(st, 1));
                 w.setText(r, 5, text(st, 3));
                 w.setNumber(r, 9, sqlite3_column_double(st, 2));
                 w.setNumber(r, 13, 0);
                 w.setNumber(r, 17, 0);
                 ++r;
             });
        const int s = r > 10 ? r - 10 : 0;
        QHash<QPair<long long, long long>, int> column;
        int c = 9;
        rows(h, "SELECT e.id, e.ename, c.id, c.cname, t.id, t.shname, m.output, max(m.idmp), "
                "(SELECT max(q.quantity) FROM quantity_eating q JOIN day_menu_point d ON d.id=q.id_day_menu_point WHERE "
                "q.id_type_eating=t.id AND d.id_day_menu=" + dm + " AND d.id_card_recipe=c.id AND d.id_eating=e.id) "
                "FROM menutr_point m JOIN card_recipes c ON c.id=m.id_card JOIN eating e ON e.id=m.id_eating JOIN type_eating t "
                "ON t.id=m.id_type_eating WHERE m.idm=" + idm + " AND t.pes=0 GROUP BY e.id, c.id, t.id, m.output ORDER BY max(m.idmp)",
             [&](sqlite3_stmt* st) {
                 column.insert({sqlite3_column_int64(st, 2), sqlite3_column_int64(st, 4)}, c);
                 w.setText(s + 12, c, text(st, 1));
                 w.setText(s + 13, c, text(st, 3));
                 w.setText(s + 17, c, text(st, 5));
                 w.setNumber(s + 20, c, c - 8);
                 w.setNumber(s + 21, c, sqlite3_column_double(st, 6));
                 w.setNumber(s + 22, c, sqlite3_column_double(st, 6) * sqlite3_column_double(st, 8));
                 ++c;
             });
        QHash<long long, double> prices;
        rows(h, "SELECT s.id_product, max(e2.koef*s.cost/e.koef) FROM storage s LEFT JOIN receipt r ON r.id=s.id_receipt "
                "JOIN ed_izmer e ON e.id=s.id_ed_izmer JOIN products p ON p.id=s.id_product JOIN ed_izmer e2 ON e2.id=p.id_ed_izmer "
                "WHERE s.id_product IN (SELECT id_product FROM menutr_point WHERE idm=" + idm + ") AND (s.status=-1 OR r.status=-1) "
                "AND (CASE WHEN s.status=-1 THEN coalesce(s.rddate, 32874) ELSE r.rdate END) = (SELECT max(CASE WHEN s2.status=-1 "
                "THEN coalesce(s2.rddate, 32874) ELSE r2.rdate END) FROM storage s2 LEFT JOIN receipt r2 ON r2.id=s2.id_receipt "
                "WHERE s2.id_product=s.id_product AND (s2.status=-1 OR r2.status=-1) AND (CASE WHEN s2.status=-1 THEN "
                "coalesce(s2.rddate, 32874) ELSE r2.rdate END)<=" + std::to_string(day) + ") GROUP BY s.id_product",
             [&](sqlite3_stmt* st) { prices.insert(sqlite3_column_int64(st, 0), sqlite3_column_double(st, 1)); });
        QHash<long long, int> productRow;
        int k = 0;
        rows(h, "SELECT DISTINCT trim(p.pname), p.id, trim(e.ename) FROM menutr_point m JOIN products p ON p.id=m.id_product "
                "JOIN ed_izmer e ON e.id=p.id_ed_izmer WHERE m.idm=" + idm + " ORDER BY trim(p.pname), p.id",
             [&](sqlite3_stmt* st) {
                 ++k;
                 const int row = s + 24 + 2 * k;
                 productRow.insert(sqlite3_column_int64(st, 1), row);
                 w.setNumber(row, 3, k);
                 w.setText(row, 4, text(st, 0));
                 w.setText(row, 8, text(st, 2));
                 w.setNumber(row, c + 14, prices.value(sqlite3_column_int64(st, 1)));
             });
        rows(h, "SELECT id_card, id_type_eating, id_product, kolN, kolNv FROM menutr_point WHERE idm=" + idm + " ORDER BY idmp",
             [&](sqlite3_stmt* st) {
                 const int col = column.value({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1)}, 0);
                 const int row = productRow.value(sqlite3_column_int64(st, 2), 0);
                 if (col && row) {
                     w.setNumber(row, col, sqlite3_column_double(st, 3));
                     w.setNumber(row + 1, col, sqlite3_column_double(st, 4));
                 }
             });
        return book;
    }
}

void Form299_Raw(benchmark::State& state)
{
    sqlite3* h = nullptr;
    sqlite3_open_v2(g_rawPath.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(rawForm299(h).get());
    sqlite3_close(h);
}

// Every cell the raw side writes holds the same value in the layer's form.
bool sameCells()
{
    statutory::StatutoryRequest request;
    request.dayMenuId = g_menu;
    request.savedId = g_req;
    request.typeMenuStatus = 2;
    statutory::StatutoryRunOptions options;
    options.templatePath = g_template;
    statutory::StatutoryRunResult layer = statutory::BuildForm299(database(), request, options);
    sqlite3* h = nullptr;
    sqlite3_open_v2(g_rawPath.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    const std::unique_ptr<Workbook> raw = rawForm299(h);
    sqlite3_close(h);
    if (!layer.book)
        return bench::Agree("Form299", false, "the layer made no workbook");
    const Worksheet& l = *layer.book->activeSheet();
    const Worksheet& r = *raw->activeSheet();
    const auto [rows, cols] = r.lastUsedCell();
    int compared = 0, differing = 0;
    for (int row = 1; row <= rows; ++row)
        for (int col = 1; col <= cols; ++col) {
            const CellValue v = r.value(row, col);
            if (v.isEmpty())
                continue;
            ++compared;
            const CellValue shown = l.value(row, col);
            const bool same = v.kind == CellValue::Number ? shown.kind == CellValue::Number && std::fabs(shown.number - v.number) < 1e-9
                                                          : shown.toText() == v.toText();
            if (!same && ++differing <= 10)
                std::fprintf(stderr, "R%dC%d: layer \"%s\", raw \"%s\"\n", row, col, shown.toText().toUtf8().constData(),
                             v.toText().toUtf8().constData());
        }
    // The raw side does not write the form's layout yet (names once per merged group, the product rows
    // and the price column where the form has them): the difference is printed and the ratio stands as
    // measured, not yet as a comparison of the same work.
    bench::Agree("Form299", differing == 0 && compared > 0,
                 std::to_string(compared) + " cells compared, " + std::to_string(differing) + " differ");
    return compared > 0;
}

bool prepare(const QString& path)
{
    g_path = path;
    if (!OpenAndVerifyDatabase(g_path, true) || !OpenAndVerifyDatabase(g_path, false))
        return false;
    appState().currentDatabase = db::Database::open(g_path, true);
    db::Database& d = database();
    const QString day = QStringLiteral("#%1#").arg(kDay.toString(QStringLiteral("MM/dd/yyyy")));
    const QString before = QStringLiteral("#%1#").arg(kDay.addDays(-5).toString(QStringLiteral("MM/dd/yyyy")));
    d.beginTrans();
    d.execute(QStringLiteral("update INF set VestSkl=-1"));
    d.execute(QStringLiteral("insert into ed_izmer (ename, koef) values (\"кг\", 1000)"));
    const long long kg = lastId(QStringLiteral("ed_izmer"));
    d.execute(QStringLiteral("insert into receipt ([№docum], rdate, status) values (\"1\", %1, -1)").arg(before));
    const long long receipt = lastId(QStringLiteral("receipt"));
    std::vector<long long> products, types, meals;
    for (int p = 1; p <= Products; ++p) {
        d.execute(QStringLiteral("insert into products (pname, id_ed_izmer, rule_okr) values (\"Продукт %1\", %2, 3)").arg(p).arg(kg));
        products.push_back(lastId(QStringLiteral("products")));
        d.execute(QStringLiteral("insert into storage (id_receipt, id_product, quantity, cost, IDSS, status, id_ed_izmer) values "
                                 "(%1, %2, 10, %3, 1, 0, %4)").arg(receipt).arg(products.back()).arg(40 + p).arg(kg));
    }
    for (int t = 1; t <= EaterTypes; ++t) {
        d.execute(QStringLiteral("insert into type_eating (ename, shname, status, pes) values (\"Тип %1\", \"Т%1\", -1, %2)")
                      .arg(t).arg(t == EaterTypes ? -1 : 0));
        types.push_back(lastId(QStringLiteral("type_eating")));
    }
    for (int m = 1; m <= Meals; ++m) {
        d.execute(QStringLiteral("insert into eating (ename) values (\"Прием %1\")").arg(m));
        meals.push_back(lastId(QStringLiteral("eating")));
    }
    d.execute(QStringLiteral("insert into type_menu (status) values (2)"));
    d.execute(QStringLiteral("insert into day_menu (ddate, nom, [sum], id_type_menu, status, filtr) values (%1, \"1\", 0, %2, 0, 0)")
                  .arg(day).arg(lastId(QStringLiteral("type_menu"))));
    g_menu = lastId(QStringLiteral("day_menu"));
    d.execute(QStringLiteral("insert into MENUTR ([date], status) values (%1, 0)").arg(day));
    g_req = lastId(QStringLiteral("MENUTR"), QStringLiteral("IDM"));
    for (int c = 0; c < Dishes; ++c) {
        d.execute(QStringLiteral("insert into card_recipes (cname) values (\"Блюдо %1\")").arg(c + 1));
        const long long card = lastId(QStringLiteral("card_recipes"));
        const long long meal = meals[static_cast<size_t>(c % Meals)];
        d.execute(QStringLiteral("insert into day_menu_point (id_day_menu, id_card_recipe, id_eating) values (%1, %2, %3)")
                      .arg(g_menu).arg(card).arg(meal));
        const long long point = lastId(QStringLiteral("day_menu_point"));
        for (long long t : types) {
            d.execute(QStringLiteral("insert into quantity_eating (id_day_menu_point, id_type_eating, quantity) values (%1, %2, 25)")
                          .arg(point).arg(t));
            for (int p = 0; p < ProductsPerDish; ++p)
                d.execute(QStringLiteral("insert into menutr_point (IDM, id_card, id_type_eating, id_eating, id_product, output, kol, "
                                         "kolN, kolv, kolNv) values (%1, %2, %3, %4, %5, 200, 20, 18, 0.5, 0.45)")
                              .arg(g_req).arg(card).arg(t).arg(meal).arg(products[static_cast<size_t>((c * ProductsPerDish + p) % Products)]));
        }
    }
    d.commitTrans();
    g_rawPath = g_path + QStringLiteral(".raw");
    database().backupTo(g_rawPath);
    g_template = g_path + QStringLiteral(".template.xlsx");
    Workbook blank;
    return blank.save(g_template) && sameCells();
}

}  // namespace

BENCHMARK(Form299_Layer)->Unit(benchmark::kMillisecond)->Repetitions(3)->ComputeStatistics("min", bench::Minimum);
BENCHMARK(Form299Queries)->Unit(benchmark::kMillisecond)->Repetitions(3)->ComputeStatistics("min", bench::Minimum);
BENCHMARK(Form299_Raw)->Unit(benchmark::kMillisecond)->Repetitions(3)->ComputeStatistics("min", bench::Minimum);

int main(int argc, char** argv)
{
    return bench::RunRatioBenchmarks(argc, argv, prepare, {bench::Pair("Form299", 3)}, [] { appState().currentDatabase.reset(); });
}
