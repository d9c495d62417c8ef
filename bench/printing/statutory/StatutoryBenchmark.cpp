// Printing form No. 299 of a full day: 6 eater types (5 children's, 1 staff), 30 dishes of 4 products each
// over 60 products, 720 saved lines, batch prices from a store history of several receipts (an earlier
// one, the day's last one with second batches at higher prices or bought by the gram, balances entered
// later, and a receipt after the day and a draft one that do not count), every block written into a
// workbook made from a template (nothing saved). Against the raw SQLite C API running the same queries
// and laying out the same form through the sheet's plain setters (values, formulas, merged areas, fonts,
// borders, row heights, the work rows deleted, the narrow columns, the products' lines kept together and
// the page breaks between products at the widths the paper gives), in one run; the two sheets must
// agree cell for cell, area for area, format for format and size for size, and, laid out for paper as
// a saved form is, break into the same pages down and across (several of each), before anything is
// timed. Form299Saved times the form printed whole as the program prints it (built, fitted to its
// paper, laid out in pages and saved to its file) against the raw sheet fitted, laid out and saved the
// same way, the two files read back and compared before anything is timed. The sides are timed in
// turn, each on its own copy of the file, and the first form after a fresh opening apart
// (support/TurnTiming.h); the form's queries alone are timed beside them and printed. Targets:
// layer/raw within 3 for both, the first of each within 2, under 300 ms. Build with CMAKE_BUILD_TYPE=Release for meaningful figures.

#include "support/RatioBenchmark.h"
#include "support/RawSql.h"
#include "support/SameSheets.h"
#include "support/TurnTiming.h"

#include "data/common/AppState.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/ProcessConnections.h"
#include "platform/sheet/Workbook.h"
#include "logic/forms/statutory/Form299Blocks.h"
#include "logic/forms/PaperWriter.h"
#include "logic/forms/PrintOutput.h"
#include "platform/db/JetValue.h"
#include "platform/db/PlainNumberText.h"
#include "logic/forms/statutory/StatutoryRun.h"
#include "logic/stock/DocumentTotal.h"

#include <QDate>
#include <QFileInfo>
#include <QHash>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <cstdio>
#include <functional>
#include <map>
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
bool isNull(sqlite3_stmt* st, int i) { return sqlite3_column_type(st, i) == SQLITE_NULL; }

statutory::StatutoryFonts g_fonts;
const QString kMoney = QStringLiteral("#,##0.00");

// The form's plain sheet steps, as a hand-written form makes them.
struct Raw {
    Worksheet& w;
    void merge(int r1, int c1, int r2, int c2) { w.merge({r1, c1, r2, c2}); }
    void font(int r, int c, const QString& size) { w.setFontSize(CellRange::cell(r, c), size); }
    void bold(int r, int c, bool on = true) { w.setBold(CellRange::cell(r, c), on); }
    void align(int r, int c, HAlign a) { w.setHorizontalAlignment(CellRange::cell(r, c), a); }
    void center(int r, int c) { align(r, c, HAlign::Center); }
    void orient(int r, int c, int degrees) { w.setOrientation(CellRange::cell(r, c), degrees); }
    void wrap(int r, int c) { w.setWrapText(CellRange::cell(r, c), true); }
    void literal(int r, int c, const QString& t)
    {
        w.setNumberFormat(CellRange::cell(r, c), QStringLiteral("@"));
        w.setText(r, c, t);
    }
    void frame(int r1, int c1, int r2, int c2)
    {
        w.select({r1, c1, r2, c2});
        w.setBorders({r1, c1, r2, c2}, QStringLiteral("medium"), QStringLiteral("thin"));
    }
    // The column numbers of the head's numbering row: the template leaves column 8 empty.
    void numbered(int r, int c, bool heavy)
    {
        w.setNumber(r, c, c - 8);
        center(r, c);
        font(r, c, g_fonts.schrif);
        if (heavy)
            bold(r, c);
    }
};

struct RawColumn {
    long long meal = 0, card = 0, type = 0;
    QString mealName, cardName, typeName;
    double output = 0, eaters = -1;
    QHash<long long, std::pair<double, double>> quantities;   // per product: for one eater, for all eaters
};

// Each product's price for the day: the highest, per the product's unit, of the batches received on
// the latest day up to the day (a receipt approved, or a balance entered).
QHash<long long, double> rawPrices(sqlite3* h)
{
    const std::string idm = std::to_string(g_req);
    const double day = kDay.toJulianDay() - QDate(1899, 12, 30).toJulianDay();
    QHash<long long, double> prices;
    rows(h, "SELECT s.id_product, max(e2.koef*s.cost/e.koef) FROM storage s LEFT JOIN receipt r ON r.id=s.id_receipt "
            "JOIN ed_izmer e ON e.id=s.id_ed_izmer JOIN products p ON p.id=s.id_product JOIN ed_izmer e2 ON e2.id=p.id_ed_izmer "
            "WHERE s.id_product IN (SELECT id_product FROM menutr_point WHERE idm=" + idm + ") AND (s.status=-1 OR r.status=-1) "
            "AND (CASE WHEN s.status=-1 THEN coalesce(s.rddate, 32874) ELSE r.rdate END) = (SELECT max(CASE WHEN s2.status=-1 "
            "THEN coalesce(s2.rddate, 32874) ELSE r2.rdate END) FROM storage s2 LEFT JOIN receipt r2 ON r2.id=s2.id_receipt "
            "WHERE s2.id_product=s.id_product AND (s2.status=-1 OR r2.status=-1) AND (CASE WHEN s2.status=-1 THEN "
            "coalesce(s2.rddate, 32874) ELSE r2.rdate END)<=" + std::to_string(day) + ") GROUP BY s.id_product",
         [&](sqlite3_stmt* st) { prices.insert(sqlite3_column_int64(st, 0), sqlite3_column_double(st, 1)); });
    return prices;
}

// The day's planned cost, nothing being issued yet: each product's gross need for all eaters at its price
// to the kopeck, shared among its eater types by their need, the kopecks the sharing leaves going to the
// types that lost most (the earlier type on a tie).
struct RawPlanned {
    QHash<QPair<long long, long long>, long long> kopecks;   // per product and eater type
    QHash<long long, double> typeCost;                       // per eater type
};

RawPlanned rawPlanned(sqlite3* h, const QHash<long long, double>& prices)
{
    RawPlanned planned;
    std::map<long long, std::map<long long, double>> need;   // product → type → need
    rows(h, "SELECT id_product, id_type_eating, kolv FROM menutr_point WHERE idm=" + std::to_string(g_req) +
                " ORDER BY id_card, id_type_eating, idmp",
         [&](sqlite3_stmt* st) { need[sqlite3_column_int64(st, 0)][sqlite3_column_int64(st, 1)] += sqlite3_column_double(st, 2); });
    std::map<long long, long long> kopecksOfType;
    for (const auto& [product, types] : need) {
        if (!prices.contains(product))
            continue;
        double all = 0;
        for (const auto& [type, q] : types)
            all += q;
        // A line's sum is its quantity at its price to the kopeck, as every store line's (StoreLineSum).
        const double sum = StoreLineSum(all, prices.value(product));
        const long long kopecks = std::llround(sum * 100);
        std::vector<std::pair<long long, double>> parts;   // type, its exact kopecks
        long long given = 0;
        for (const auto& [type, q] : types) {
            parts.emplace_back(type, all != 0 ? static_cast<double>(kopecks) * q / all : 0.0);
            given += static_cast<long long>(std::floor(parts.back().second + 1e-7));
        }
        std::vector<size_t> order(parts.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return parts[a].second - std::floor(parts[a].second + 1e-7) > parts[b].second - std::floor(parts[b].second + 1e-7);
        });
        for (size_t i = 0; i < parts.size(); ++i)
            planned.kopecks[{product, parts[i].first}] += static_cast<long long>(std::floor(parts[i].second + 1e-7));
        for (size_t i = 0; given < kopecks && i < order.size(); ++i, ++given)
            ++planned.kopecks[{product, parts[order[i]].first}];
        for (const auto& [type, q] : types)
            kopecksOfType[type] += planned.kopecks.value({product, type});
    }
    for (const auto& [type, kopecks] : kopecksOfType)
        planned.typeCost.insert(type, static_cast<double>(kopecks) / 100);
    return planned;
}

std::unique_ptr<Workbook> rawForm299(sqlite3* h)
{
    const std::string dm = std::to_string(g_menu), idm = std::to_string(g_req);
    const double day = kDay.toJulianDay() - QDate(1899, 12, 30).toJulianDay();
    std::unique_ptr<Workbook> book = Workbook::open(g_template);
    book->selectSheet(QStringLiteral("Лист1"));
    Worksheet& w = *book->activeSheet();
    Raw x{w};
    const QString& f8 = g_fonts.schrif;
    // The header.
    QString number;
    rows(h, "SELECT nom FROM day_menu WHERE id=" + dm, [&](sqlite3_stmt* st) { number = text(st, 0); });
    rows(h, "SELECT naim, famdir, imdir, otchdir, famk, imk, otchk, okpo, struktur, inn FROM inf LIMIT 1", [&](sqlite3_stmt* st) {
        const QString institution = w.text(1, 20);
        w.clearValue(1, 20);
        w.setText(1, 13, institution);
        x.font(1, 13, f8);
        x.font(1, 15, f8);
        x.font(2, 12, f8);
        if (!isNull(st, 0))
            w.setText(1, 15, text(st, 0).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
        x.wrap(1, 15);
        x.merge(1, 15, 1, 27);   // the organisation's line, as the first page closes it up
        auto person = [&](int i) {
            if (isNull(st, i))
                return QString();
            QString name = text(st, i) + QLatin1Char(' ');
            if (isNull(st, i + 1))
                return name;
            name += text(st, i + 1).left(1) + QLatin1Char('.');
            if (!isNull(st, i + 2))
                name += text(st, i + 2).left(1) + QLatin1Char('.');
            return name;
        };
        w.setText(2, 12, QStringLiteral("_______ ") + person(1) + QStringLiteral(" «__» ______ 20__ г."));
        w.setText(4, 18, person(4));
        x.font(4, 18, f8);
        if (!isNull(st, 7))
            w.setText(4, 26, text(st, 7));
        x.font(4, 26, f8);
        x.font(2, 24, f8);
        if (!isNull(st, 8))
            w.setText(2, 24, text(st, 8));
        x.wrap(2, 24);
        if (!isNull(st, 9))
            w.setText(4, 12, text(st, 9));
        x.font(4, 12, f8);
    });
    w.setDate(4, 22, kDay);
    x.font(4, 22, f8);   // in the requisites' type, which their row is as tall as
    // The title, its number and date on one line; the quantities are gross.
    const QString formTitle = QStringLiteral("МЕНЮ-ТРЕБОВАНИЕ НА ВЫДАЧУ ПРОДУКТОВ ПИТАНИЯ (брутто) № ") + number.trimmed() + QStringLiteral(" от ")
                          + kDay.toString(QStringLiteral("dd.MM.yyyy"));
    w.setText(3, 10, formTitle);
    // The eater types with their largest count and planned cost, then their total; nothing is issued yet,
    // so the cost per person is the day's planned cost, and its head says so.
    const QHash<long long, double> prices = rawPrices(h);
    const RawPlanned planned = rawPlanned(h, prices);
    w.setText(5, 24, QStringLiteral("Стоимость по меню на 1 чел., руб. (не выдано)"));
    QStringList missed;   // the types whose cost per person times their eaters misses their cost
    int r = 7, s = 0;
    std::vector<std::pair<long long, QString>> children;
    // Where every type has its code, the codes name the types over the table's columns, and a key to
    // them stands over the table head on every page.
    QStringList codePairs;
    QHash<long long, QString> codeOf;
    bool allCoded = true;
    rows(h, "SELECT t.id, t.shname, max(qe.quantity), t.kod, t.pes, (SELECT coalesce(stoim, 0) FROM plstoim WHERE "
            "id_type_eating=t.id AND pldate<=" + std::to_string(day) + " ORDER BY pldate DESC LIMIT 1) "
            "FROM type_eating t "
            "JOIN quantity_eating qe ON qe.id_type_eating=t.id JOIN day_menu_point d ON d.id=qe.id_day_menu_point WHERE "
            "d.id_day_menu=" + dm + " GROUP BY t.id ORDER BY t.id",
         [&](sqlite3_stmt* st) {
             if (sqlite3_column_int(st, 4) == 0 && sqlite3_column_double(st, 2) > 0)
                 children.emplace_back(sqlite3_column_int64(st, 0), text(st, 1));
             if (text(st, 3).trimmed().isEmpty())
                 allCoded = false;
             else
                 codePairs << text(st, 3).trimmed() + QStringLiteral(" — ") + text(st, 1).trimmed();
             codeOf.insert(sqlite3_column_int64(st, 0), text(st, 3).trimmed());
             if (r > 10) {
                 w.insertRow(r);
                 ++s;
             }
             // The name, the count and the two costs over four columns each, the code over three.
             x.merge(r, 9, r, 12);
             x.font(r, 9, f8);
             w.setText(r, 9, text(st, 1));
             x.font(r, 13, f8);
             x.literal(r, 13, text(st, 3));
             x.merge(r, 13, r, 15);
             x.merge(r, 16, r, 19);
             x.font(r, 16, f8);
             w.setNumber(r, 16, sqlite3_column_double(st, 2));
             x.merge(r, 20, r, 23);
             x.font(r, 20, f8);
             // The fixed planned cost valid on the day, 0 where none.
             const double fixedCost = isNull(st, 5) ? 0 : sqlite3_column_double(st, 5);
             w.setNumber(r, 20, std::round(fixedCost * 100) / 100);
             w.setNumberFormat(CellRange::cell(r, 20), kMoney);
             x.merge(r, 24, r, 27);
             x.font(r, 24, f8);
             const double eaters = sqlite3_column_double(st, 2);
             const double cost = planned.typeCost.value(sqlite3_column_int64(st, 0));
             const double perEater = eaters != 0 ? db::JetValue::roundMoney(cost / eaters) : 0.0;
             w.setNumber(r, 24, perEater);
             w.setNumberFormat(CellRange::cell(r, 24), kMoney);
             const long long kopecks = std::llround(db::JetValue::roundMoney(eaters * perEater) * 100) - std::llround(cost * 100);
             if (eaters > 0 && kopecks != 0)
                 missed << text(st, 1).trimmed() + (kopecks > 0 ? QStringLiteral(" +") : QStringLiteral(" −")) +
                               db::moneyText(static_cast<double>(std::llabs(kopecks)) / 100.0);
             ++r;
         });
    if (r > 10) {
        w.insertRow(r);
        ++s;
    }
    for (auto [c1, c2] : {std::pair{9, 12}, {13, 15}, {16, 19}, {20, 23}, {24, 27}})
        x.merge(r, c1, r, c2);
    x.font(r, 9, f8);
    w.setText(r, 9, QStringLiteral("Всего"));
    x.font(r, 16, f8);
    w.setFormulaLocal(r, 16, QStringLiteral("=сумм(R7C16:R%1C17)").arg(r - 1));
    x.frame(5, 9, r, 27);
    const int eaterRows = r - 6;
    // The children's dish columns by meal, with their quantities for all eaters.
    std::vector<RawColumn> cols;
    rows(h, "SELECT e.id, e.ename, c.id, c.cname, t.id, t.shname, m.output, max(m.idmp), "
            "(SELECT max(q.quantity) FROM quantity_eating q JOIN day_menu_point d ON d.id=q.id_day_menu_point WHERE "
            "q.id_type_eating=t.id AND d.id_day_menu=" + dm + " AND d.id_card_recipe=c.id AND d.id_eating=e.id) "
            "FROM menutr_point m JOIN card_recipes c ON c.id=m.id_card JOIN eating e ON e.id=m.id_eating JOIN type_eating t "
            "ON t.id=m.id_type_eating WHERE m.idm=" + idm + " AND t.pes=0 GROUP BY e.id, c.id, t.id, m.output ORDER BY max(m.idmp)",
         [&](sqlite3_stmt* st) {
             cols.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 2), sqlite3_column_int64(st, 4), text(st, 1),
                             text(st, 3), text(st, 5), sqlite3_column_double(st, 6),
                             isNull(st, 8) ? -1 : sqlite3_column_double(st, 8), {}});
         });
    QHash<QPair<long long, long long>, std::vector<size_t>> columnsOf;
    for (size_t i = 0; i < cols.size(); ++i)
        columnsOf[{cols[i].card, cols[i].type}].push_back(i);
    rows(h, "SELECT id_card, id_type_eating, id_eating, id_product, kol, kolv FROM menutr_point WHERE idm=" + idm + " ORDER BY idmp",
         [&](sqlite3_stmt* st) {
             for (size_t i : columnsOf.value({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1)}))
                 if (cols[i].meal == sqlite3_column_int64(st, 2)) {
                     auto& q = cols[i].quantities[sqlite3_column_int64(st, 3)];
                     q.first += sqlite3_column_double(st, 4);
                     q.second += sqlite3_column_double(st, 5);
                 }
         });
    const int n = static_cast<int>(cols.size());
    for (int i = 0; i < n; ++i) {
        const RawColumn& d = cols[static_cast<size_t>(i)];
        const int c = 9 + i;
        x.merge(s + 17, c, s + 19, c);
        x.literal(s + 17, c, allCoded ? codeOf.value(d.type) : d.typeName);
        x.bold(s + 17, c, false);
        x.font(s + 17, c, f8);
        x.orient(s + 17, c, allCoded ? 0 : 90);
        x.center(s + 17, c);
        x.numbered(s + 20, c, false);
        w.setNumber(s + 21, c, d.output);
        x.font(s + 21, c, f8);
        x.center(s + 21, c);
        if (d.eaters >= 0) {
            w.setNumber(s + 22, c, std::round(d.output * d.eaters * 100) / 100);
            x.font(s + 22, c, f8);
            x.center(s + 22, c);
        }
        w.setNumber(s + 23, c, static_cast<double>(d.card));
        x.font(s + 23, c, f8);
        x.center(s + 23, c);
        w.setNumber(s + 25, c, static_cast<double>(d.type));
        x.font(s + 25, c, f8);
        x.center(s + 25, c);
    }
    for (int i = 1, meal = 0, dish = 0; i <= n; ++i) {
        const bool end = i == n;
        const bool mealChange = end || cols[static_cast<size_t>(i)].meal != cols[static_cast<size_t>(meal)].meal;
        if (mealChange) {
            x.merge(s + 12, 9 + meal, s + 12, 8 + i);
            x.font(s + 12, 9 + meal, f8);
            if (!end)
                x.orient(s + 12, 9 + meal, 0);
            x.center(s + 12, 9 + meal);
            w.setText(s + 12, 9 + meal, cols[static_cast<size_t>(meal)].mealName);
            x.wrap(s + 12, 9 + meal);
            meal = i;
        }
        if (mealChange || cols[static_cast<size_t>(i)].card != cols[static_cast<size_t>(dish)].card) {
            x.merge(s + 13, 9 + dish, s + 16, 8 + i);
            x.bold(s + 13, 9 + dish);
            x.font(s + 13, 9 + dish, f8);
            if (!end)
                x.orient(s + 13, 9 + dish, 0);
            x.center(s + 13, 9 + dish);
            x.wrap(s + 13, 9 + dish);
            w.setText(s + 13, 9 + dish, cols[static_cast<size_t>(dish)].cardName);
            dish = i;
        }
    }
    x.frame(s + 12, 9, s + 22, 8 + n);
    x.frame(s + 20, 3, s + 20, 8 + n);
    // The children's totals per type, what the store issues, the corrections and the prices.
    const int F = 9 + n;
    auto typeCell = [&](int c, long long id, const QString& name, bool heavy) {
        x.merge(s + 17, c, s + 19, c);
        x.literal(s + 17, c, allCoded ? codeOf.value(id) : name);
        x.center(s + 17, c);
        x.orient(s + 17, c, allCoded ? 0 : 90);
        x.bold(s + 17, c, heavy);
        x.font(s + 17, c, f8);
    };
    x.font(s + 12, F, f8);
    x.center(s + 12, F);
    w.setText(s + 12, F, QStringLiteral("Выход на день (дети)"));
    x.wrap(s + 12, F);
    int c = F;
    for (const auto& [id, name] : children) {
        typeCell(c, id, name, false);
        x.numbered(s + 20, c++, true);
    }
    x.merge(s + 12, F, s + 16, c - 1);
    const int X = c;
    x.merge(s + 12, c, s + 19, c);
    x.center(s + 12, c);
    x.font(s + 12, c, f8);
    x.bold(s + 12, c);
    w.setText(s + 12, c, QStringLiteral("Отпуск продуктов питания со склада (дети)"));
    x.wrap(s + 12, c);
    x.numbered(s + 20, c++, true);
    // A correction column per children's eater type under one heading, then their total.
    const int firstCorrection = c;
    x.font(s + 12, c, f8);
    x.center(s + 12, c);
    x.bold(s + 12, c);
    w.setText(s + 12, c, QStringLiteral("Снятие (-) добавление (+)"));
    x.wrap(s + 12, c);
    for (const auto& [id, name] : children) {
        typeCell(c, id, name, true);
        x.numbered(s + 20, c++, true);
    }
    const int corrections = c;
    x.merge(s + 17, c, s + 19, c);
    x.literal(s + 17, c, QStringLiteral("Всего"));
    x.orient(s + 17, c, 90);
    x.center(s + 17, c);
    x.font(s + 17, c, f8);
    x.bold(s + 17, c);
    x.numbered(s + 20, c, true);
    x.merge(s + 12, firstCorrection, s + 16, c);
    ++c;
    // Nothing issued yet: the column holds what is to be issued, and says so.
    for (const char* heading : {"Подлежит выдаче продуктов питания на детей с учетом снятия и добавления (не выдано)", "Цена", "Сумма"}) {
        x.merge(s + 12, c, s + 19, c);
        x.center(s + 12, c);
        x.font(s + 12, c, f8);
        x.orient(s + 12, c, 0);
        x.bold(s + 12, c);
        w.setText(s + 12, c, QString::fromUtf8(heading));
        x.wrap(s + 12, c);
        x.numbered(s + 20, c++, true);
    }
    // The staff's columns.
    const int D = c, L = D + 5;
    auto title = [&](int r1, int c1, int r2, int c2, const char* heading, bool centred) {
        x.merge(r1, c1, r2, c2);
        if (centred)
            x.center(r1, c1);
        x.font(r1, c1, f8);
        w.setText(r1, c1, QString::fromUtf8(heading));
        x.bold(r1, c1);
        x.wrap(r1, c1);
    };
    title(s + 12, D, s + 12, L, "Меню сотрудников", false);
    for (int row = s + 13; row <= s + 16; ++row)
        x.merge(row, D, row, L);
    title(s + 17, D, s + 19, D + 1, "выдано продуктов питания на сотрудников", false);
    x.numbered(s + 20, D, true);
    x.numbered(s + 20, D + 1, true);
    title(s + 17, D + 2, s + 17, D + 3, "снятие (-) добавление (+)", true);
    title(s + 18, D + 2, s + 19, D + 2, "на 1-го чел.", true);
    x.numbered(s + 20, D + 2, true);
    title(s + 18, D + 3, s + 19, D + 3, "всего", true);
    x.numbered(s + 20, D + 3, true);
    title(s + 17, D + 4, s + 19, D + 4, "фактически выдано продуктов питания на сотрудников с учетом снятия и добавления", true);
    x.numbered(s + 20, D + 4, true);
    title(s + 17, D + 5, s + 19, D + 5, "сумма", true);
    x.numbered(s + 20, D + 5, true);
    x.frame(s + 12, F, s + 20, L);
    x.frame(s + 20, F, s + 20, L);
    // The product rows: number, name, unit, price and the planned sum, each product on two rows.
    const int P = L - 7, Q = L - 6;
    w.setColumnWidth(L - 8, L - 6, 10);
    // Formulas as the fastest way the sheet offers: one relative text per column, read once.
    const auto fixed = Worksheet::Refs::Fixed;
    QHash<long long, int> productRow;
    int k = 0;
    rows(h, "SELECT DISTINCT trim(p.pname), p.id, trim(e.ename), e.koef FROM menutr_point m JOIN products p ON p.id=m.id_product "
            "JOIN ed_izmer e ON e.id=p.id_ed_izmer WHERE m.idm=" + idm + " ORDER BY trim(p.pname), p.id",
         [&](sqlite3_stmt* st) {
             ++k;
             const int row = s + 24 + 2 * k;
             productRow.insert(sqlite3_column_int64(st, 1), row);
             x.merge(row, 1, row + 1, 1);
             x.font(row, 1, f8);
             w.setNumber(row, 1, static_cast<double>(sqlite3_column_int64(st, 1)));
             x.merge(row, 4, row + 1, 7);
             x.font(row, 4, f8);
             w.setText(row, 4, text(st, 0));
             x.wrap(row, 4);
             x.align(row, 4, HAlign::Left);
             x.merge(row, 8, row + 1, 8);
             x.center(row, 8);
             x.font(row, 8, f8);
             w.setText(row, 8, text(st, 2));
             x.merge(row, 3, row + 1, 3);
             x.center(row, 3);
             x.font(row, 3, f8);
             w.setNumber(row, 3, k);
             w.setNumber(row, P, prices.value(sqlite3_column_int64(st, 1)));
             w.setNumberFormat(CellRange::cell(row, P), kMoney);
             x.font(row, P, f8);
             x.font(row, Q, f8);
             x.merge(row, P, row + 1, P);
             w.setNumberFormat(CellRange::cell(row + 1, Q), kMoney);
             // The children's part of the product's planned sum; the staff's columns are filled by hand.
             long long childrenKopecks = 0;
             for (const auto& [type, name] : children)
                 childrenKopecks += planned.kopecks.value({sqlite3_column_int64(st, 1), type});
             w.setNumber(row + 1, Q, db::JetValue::roundMoney(static_cast<double>(childrenKopecks) / 100));
             x.font(row + 1, Q, f8);
             // The one eater's line has no sum: the product's sum is of all its eaters, on the second line.
             w.setNumberFormat(CellRange::cell(row, Q), kMoney);
         });
    const int Z = s + 25 + 2 * k;
    x.frame(s + 26, 3, Z, 9);
    x.frame(s + 26, 9, Z, F - 1);
    x.frame(s + 21, F, s + 22, L);
    x.frame(s + 26, F, Z, L);
    // The quantities of the dish columns, each type's total and the total of all types.
    for (int i = 0; i < n; ++i)
        for (auto it = cols[static_cast<size_t>(i)].quantities.cbegin(); it != cols[static_cast<size_t>(i)].quantities.cend(); ++it) {
            const int row = productRow.value(it.key()), col = 9 + i;
            x.font(row, col, f8);
            w.setNumber(row, col, it->first);
            w.setNumber(row + 1, col, it->second);
            x.align(row + 1, col, HAlign::Right);
            x.bold(row + 1, col);
            x.font(row + 1, col, g_fonts.schrif1);
            x.align(row, col, HAlign::Right);
        }
    for (size_t t = 0; t < children.size(); ++t) {
        const int col = F + static_cast<int>(t);
        QString f = QStringLiteral("=");
        for (int i = 0; i < n; ++i)
            if (cols[static_cast<size_t>(i)].type == children[t].first)
                f += QStringLiteral("RC[%1]+").arg(9 + i - col);
        f.chop(1);
        for (int row = s + 26; row <= Z; ++row) {
            x.font(row, col, row % 2 == 1 ? g_fonts.schrif2 : f8);
            w.setFormulaLocal(row, col, f, fixed);
            x.align(row, col, HAlign::Right);
        }
    }
    QString all = QStringLiteral("=");
    for (int col = F; col < X; ++col)
        all += QStringLiteral("RC[%1]+").arg(col - X);
    all.chop(1);
    for (int row = s + 26; row <= Z; ++row) {
        x.font(row, X, row % 2 == 1 ? g_fonts.schrif2 : f8);
        // One eater's line adds no grams of different eater types: the store's column is for all eaters.
        if ((row - (s + 26)) % 2 == 0)
            continue;
        w.setFormulaLocal(row, X, all, fixed);
        x.align(row, X, HAlign::Right);
    }
    // What was actually given the children, not yet issued: the store's expense with all the corrections,
    // on each product's row for all its eaters.
    const int actual = L - 8;
    const QString given = QStringLiteral("=RC[%1]+RC[%2]").arg(X - actual).arg(corrections - actual);
    QString corrected = QStringLiteral("=");
    for (int col = firstCorrection; col < corrections; ++col)
        corrected += QStringLiteral("RC[%1] +").arg(col - corrections);
    corrected.chop(1);
    for (int row = s + 27; row <= Z; row += 2) {
        if (corrections > firstCorrection) {
            w.setFormulaLocal(row, corrections, corrected, fixed);
            w.setNumberFormat(CellRange::cell(row, corrections), QStringLiteral("0.000;-0.000;"));
            x.font(row, corrections, f8);
            x.align(row, corrections, HAlign::Right);
        }
        w.setFormulaLocal(row, actual, given, fixed);
        x.font(row, actual, g_fonts.schrif2);
        x.align(row, actual, HAlign::Right);
    }
    // The work rows go, and with them the product ids of column 1.
    w.deleteRows(s + 23, s + 25);
    for (int row = s + 23; row <= Z; ++row)
        w.clearValue(row, 1);
    // The total of the products' sums for all their eaters, under the sums.
    if (k > 0) {
        const int T = Z - 2;
        QString total = QStringLiteral("=");
        for (int row = s + 24; row <= Z - 3; row += 2)   // the rows for all eaters
            total += QStringLiteral("R%1C%2+").arg(row).arg(Q);
        total.chop(1);
        x.merge(T, 4, T, 8);
        w.setText(T, 4, QStringLiteral("Итого (не выдано)"));
        x.bold(T, 4);
        x.font(T, 4, f8);
        w.setFormulaLocal(T, Q, total, fixed);
        w.setNumberFormat(CellRange::cell(T, Q), QStringLiteral("#,##0.00"));
        x.bold(T, Q);
        x.font(T, Q, f8);
        x.frame(T, Q, T, Q);
    }
    // Narrow figure columns and rows as tall as a line of their fonts.
    const int T = Z - 2;
    w.setColumnWidth(1, 1, 0.5);
    w.setColumnWidth(2, 2, 1);
    w.setColumnWidth(3, 3, 3);
    w.setColumnWidth(4, 4, 9);
    w.setColumnWidth(5, 8, 4.5);
    w.setColumnWidth(9, L, 4.5);
    w.setColumnWidth(L - 1, L, 6.5);
    // The store's expense reads its caption across a few lines; the corrections are as narrow as the
    // figures, the actual issue wider.
    w.setColumnWidth(X, X, 8.5);
    w.setColumnWidth(X + 1, corrections, 4.5);
    w.setColumnWidth(actual, actual, 14);
    // The requisites and the eater types' lines as tall as a line of their type, as the products' are.
    const auto lineOf = [](const QString& size) { return std::ceil(size.toDouble() * 1.15 * 4 + 0.2) / 4; };
    for (int row : {1, 2, 4})
        w.setRowHeight(row, row, lineOf(f8));
    w.setRowHeight(7, 6 + eaterRows, lineOf(f8));
    if (7 + eaterRows <= s + 11)
        w.setRowHeight(7 + eaterRows, s + 11, 3);
    const double line = lineOf(f8), allLine = std::max({line, lineOf(g_fonts.schrif1), lineOf(g_fonts.schrif2)});
    w.setRowHeight(s + 12, T, line);
    for (int row = s + 23; row < T; row += 2)
        w.setRowHeight(row + 1, row + 1, allLine);
    // The total under the table's medium frame: a point of the row lost on each side; the note under it
    // as tall as its lines at the names' widths.
    w.setRowHeight(T, T, line + 2);
    book->setPrintTitleRows(0, s + 12, s + 22);
    book->setPrintTitleColumns(0, 1, 8);
    // A product's two lines on one page, and the last three products with the total.
    const int lastProduct = Z - 3;
    const int tail = std::max(s + 23, lastProduct - 5);
    for (int row = s + 23; row < tail; row += 2)
        w.keepTogether(row, row + 1);
    if (lastProduct > s + 23)
        w.keepTogether(tail, T);
    // Pages across end where a dish's columns end, as far right as the paper holds at the office suite's
    // widths; a heading of the meals a page ends inside is named again on the next page.
    // The widths and heights the paper gives; the pages down are laid out when the book is saved, as the
    // program's are.
    const std::optional<SheetPageSetup> own = w.pageSetup();
    book->fitToPaper();
    if (own)
        w.setPageSetup(*own);
    SheetPageSetup page = w.pageSetup().value_or(SheetPageSetup{});
    const double room = ((page.landscape ? 11.69 : 8.27) - page.left - page.right) * 72 / 1.06 - w.widthInPoints(8);
    std::vector<char> heading(static_cast<size_t>(L + 2), 0), whole(static_cast<size_t>(L + 2), 0);
    for (const CellRange& m : w.mergedAreas())
        if (m.row1 != s + 12 || m.row2 != s + 12)
            for (int col = m.col1; col < m.col2 && col <= L; ++col)
                (m.row1 >= s + 12 && m.row2 <= s + 22 ? heading : whole)[static_cast<size_t>(col)] = 1;
    const auto across = [&](int from, int to) { return w.widthInPoints(to) - w.widthInPoints(from - 1); };
    // The children's store columns, from the daily output to the sum, stand together where a page holds
    // them.
    if (F > 9 && F <= L && across(F, L) <= room)
        for (int col = F; col < L; ++col)
            whole[static_cast<size_t>(col)] = 1;
    std::vector<int> ends;
    for (int start = 9; across(start, L) > room;) {
        int end = 0, within = 0, col = start;
        for (; col <= L && across(start, col) <= room; ++col)
            if (!whole[static_cast<size_t>(col)]) {
                within = col;
                if (!heading[static_cast<size_t>(col)])
                    end = col;
            }
        if (end < start)
            end = within >= start ? within : std::max(start, col - 1);
        ends.push_back(end);
        start = end + 1;
    }
    // The last page across opens, where a dish ends, as far left as it holds the store columns with the
    // dishes before them, the page before it keeping a third of a page's width at least.
    if (!ends.empty()) {
        const int from = ends.size() > 1 ? ends[ends.size() - 2] + 1 : 9;
        for (int col = from; col < ends.back(); ++col)
            if (!whole[static_cast<size_t>(col)] && !heading[static_cast<size_t>(col)] && across(from, col) >= room / 3
                && across(col + 1, L) <= room) {
                ends.back() = col;
                break;
            }
    }
    for (const int end : ends) {
        w.addColumnBreakAfter(end);
        for (int row = s + 12; row <= s + 22; ++row) {
            const std::optional<CellRange> area = w.mergedAreaAt(row, end);
            if (!area || area->row1 != row || area->col2 <= end)
                continue;
            const QString again = w.text(row, area->col1);
            const CellFormat look = w.format(row, area->col1);
            w.merge({row, area->col1, area->row2, end});
            if (area->col2 > end + 1 || area->row2 > row)
                w.merge({row, end + 1, area->row2, area->col2});
            if (again.isEmpty())
                continue;
            std::vector<double> widths;
            for (int c2 = end + 1; c2 <= area->col2; ++c2)
                widths.push_back(w.columnWidth(c2));
            const CellRange cell = CellRange::cell(row, end + 1);
            w.setText(row, end + 1, again);
            w.setFontSize(cell, QString::number(look.fontSize));
            w.setBold(cell, look.bold);
            w.setWrapText(cell, look.wrap);
            w.setHorizontalAlignment(cell, look.horizontal);
            w.setOrientation(cell, look.rotation);
            const double wide = w.widthInPoints(area->col2);
            w.widenForWords();
            if (w.widthInPoints(area->col2) > wide + 0.01) {
                w.clearValue(row, end + 1);
                for (int c2 = end + 1; c2 <= area->col2; ++c2)
                    w.setColumnWidth(c2, c2, widths[static_cast<size_t>(c2 - end - 1)]);
            }
        }
    }
    // Under the total, beside the names: the planned cost's basis and the kopecks of the costs per person,
    // as tall as its lines at the names' widths.
    if (k > 0) {
        QString note = QStringLiteral("Расход не проведен, продукты не выданы: стоимость плановая — по последней поставке на ") +
                       kDay.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('.');
        if (!missed.isEmpty())
            note += QStringLiteral(" На 1 чел. — до копейки; × питающихся к стоимости всего: ") +
                     missed.join(QStringLiteral(", ")) + QLatin1Char('.');
        x.merge(T + 1, 3, T + 1, 8);
        w.setText(T + 1, 3, note);
        x.font(T + 1, 3, f8);
        x.bold(T + 1, 3, false);
        w.setWrapText({T + 1, 3, T + 1, 8}, true);
        x.align(T + 1, 3, HAlign::Left);
        w.setVerticalAlignment(CellRange::cell(T + 1, 3), VAlign::Top);
        double width = 0;
        for (int col = 3; col <= 8; ++col)
            width += w.columnWidth(col);
        const int lines = std::max(1, paper::wrappedLines(note, width * 11.0 / f8.toDouble() * 0.95));
        w.setRowHeight(T + 1, T + 1, lines * lineOf(f8));
    }
    // The organisation's name at the top of its own cell, its row as tall as the lines it takes at the
    // width its cell has now.
    {
        const CellRange area = w.mergedAreaAt(1, 15).value_or(CellRange::cell(1, 15));
        w.setWrapText(CellRange::cell(1, 15), true);
        w.setVerticalAlignment(CellRange::cell(1, 15), VAlign::Top);
        if (!w.text(1, 15).isEmpty()) {
            double width = 0;
            for (int c2 = area.col1; c2 <= area.col2; ++c2)
                width += w.columnWidth(c2);
            const double needed = paper::wrappedLines(w.text(1, 15), width * 11.0 / f8.toDouble() * 0.95) * lineOf(f8) + 1;
            if (needed > w.rowHeight(1))
                w.setRowHeight(1, 1, needed);
        }
    }
    // The key to the codes in a row of its own over the table head, printed on every page: on each page
    // across, over its columns right of the product columns, wrapped on the lines its width needs.
    if (allCoded && !codePairs.isEmpty()) {
        const int k = s + 12;
        w.insertRow(k);
        std::vector<std::pair<int, int>> pages;
        int from = 9;
        for (const int end : w.columnBreaks())
            if (end >= from && end < L) {
                pages.emplace_back(from, end);
                from = end + 1;
            }
        pages.emplace_back(from, L);
        const QString key = QStringLiteral("Коды категорий довольствующихся: ") + codePairs.join(QStringLiteral("; "));
        for (const auto& [c1, c2] : pages) {
            const CellRange area{k, c1, k, c2};
            if (c2 > c1)
                w.merge(area);
            w.setText(k, c1, key);
            w.setFontSize(area, f8);
            w.setBold(area, false);
            w.setOrientation(area, 0);
            w.setWrapText(area, true);
            w.setHorizontalAlignment(area, HAlign::Left);
            w.setVerticalAlignment(area, VAlign::Top);
        }
        w.setRowHeight(k, k, lineOf(f8));
        book->setPrintTitleRows(0, k, s + 23);
    }
    // The form's code and title at every page's foot.
    page.footerText = QStringLiteral("&L") + QString(statutory::kFormCode299 + QStringLiteral(". ") + formTitle).replace(QLatin1Char('&'), QStringLiteral("&&"))
                      + QStringLiteral("&RЛист &P из &N");
    w.setPageSetup(page);
    w.setActiveCell(3, 24);
    return book;
}

// The form printed as the program prints it: built, fitted to its paper, laid out in pages and saved
// to its file; against the raw side's sheet fitted, laid out and saved the same way.
QString savedPath(const char* side)
{
    return QFileInfo(g_path).absolutePath() + QStringLiteral("/form299-%1.xlsx").arg(QLatin1String(side));
}

// The form No. 299 of the benchmark's day as the program builds it.
statutory::StatutoryRunResult form299Layer()
{
    statutory::StatutoryRequest request;
    request.dayMenuId = g_menu;
    request.savedId = g_req;
    request.typeMenuStatus = 2;
    statutory::StatutoryRunOptions options;
    options.templatePath = g_template;
    return statutory::BuildForm299(database(), request, options);
}

bool form299SavedLayer()
{
    statutory::StatutoryRunResult r = form299Layer();
    return r.book && WorkbookPrintSaver(*r.book)(savedPath("layer"), nullptr);
}

bool form299SavedRaw(sqlite3* h)
{
    const std::unique_ptr<Workbook> book = rawForm299(h);
    book->fitToPaper();
    book->layOutPagesDown();
    return book->save(savedPath("raw"));
}

// The two saved files read back: the same cells, areas, formats, sizes and pages.
bool sameSaved()
{
    sqlite3* h = bench::RawOpen(g_rawPath);
    const bool saved = form299SavedLayer() && form299SavedRaw(h);
    sqlite3_close(h);
    if (!saved)
        return bench::Agree("Form299Saved", false, "a side saved no file");
    const std::unique_ptr<Workbook> layer = Workbook::open(savedPath("layer")), raw = Workbook::open(savedPath("raw"));
    if (!layer || !raw)
        return bench::Agree("Form299Saved", false, "a saved file cannot be read back");
    const Worksheet &l = *layer->activeSheet(), &r = *raw->activeSheet();
    return bench::SameSheets("Form299Saved", l, r) && bench::SameLayout("Form299Saved look", *layer, *raw) &&
           bench::Agree("Form299Saved pages", l.pageBreaks() == r.pageBreaks() && l.columnBreaks() == r.columnBreaks() && l.pageBreaks().size() > 1,
                        std::to_string(l.pageBreaks().size()) + " breaks down and " + std::to_string(l.columnBreaks().size()) + " across read back");
}

// The raw side's sheet is the program's, cell for cell.
bool sameCells()
{
    statutory::StatutoryRunResult layer = form299Layer();
    sqlite3* h = bench::RawOpen(g_rawPath);
    const std::unique_ptr<Workbook> raw = rawForm299(h);
    sqlite3_close(h);
    if (!layer.book)
        return bench::Agree("Form299", false, "the layer made no workbook");
    const Worksheet &l = *layer.book->activeSheet(), &r = *raw->activeSheet();
    if (!bench::SameSheets("Form299", l, r))
        return false;
    // The pages end at the same rows and columns, the pages down laid out as they are when the form is
    // saved; the day's products run on to several pages down and the dishes to several across.
    layer.book->layOutPagesDown();
    raw->layOutPagesDown();
    if (!bench::SameSheets("Form299 laid out", l, r))
        return false;
    if (!bench::SameLayout("Form299 look", *layer.book, *raw))
        return false;
    const bool pages = l.pageBreaks() == r.pageBreaks() && l.columnBreaks() == r.columnBreaks();
    if (!pages) {
        const auto list = [](const QList<int>& breaks) {
            std::string out;
            for (int b : breaks)
                out += std::to_string(b) + " ";
            return out;
        };
        std::fprintf(stderr, "layer: down %s across %s\nraw:   down %s across %s\n", list(l.pageBreaks()).c_str(), list(l.columnBreaks()).c_str(),
                     list(r.pageBreaks()).c_str(), list(r.columnBreaks()).c_str());
    }
    if (!bench::Agree("Form299 pages", pages && l.pageBreaks().size() > 1 && !l.columnBreaks().isEmpty(),
                      std::to_string(l.pageBreaks().size()) + " breaks down and " + std::to_string(l.columnBreaks().size())
                          + " across compared"))
        return false;
    // The prices compared are found among batches of several prices: of the products, how many take
    // another price than that of their first batch in the day's last receipt.
    h = nullptr;
    h = bench::RawOpen(g_rawPath, SQLITE_OPEN_READONLY);
    const QHash<long long, double> found = rawPrices(h);
    int other = 0;
    rows(h, "SELECT s.id_product, s.cost FROM storage s WHERE s.id IN (SELECT min(id) FROM storage WHERE id_receipt=(SELECT min(id) FROM "
            "receipt) GROUP BY id_product)",
         [&](sqlite3_stmt* st) { other += found.value(sqlite3_column_int64(st, 0)) != sqlite3_column_double(st, 1) ? 1 : 0; });
    sqlite3_close(h);
    return bench::Agree("Form299 prices", found.size() == Products && other >= Products / 3,
                        std::to_string(found.size()) + " prices compared, " + std::to_string(other) + " of them not the last receipt's first");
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
    // The store's history before and after the day, so that each product's price is found among batches
    // of several prices: an earlier receipt; in the day's last receipt a second batch at another price, or
    // one bought by the gram; a receipt after the day and a draft one, neither of which counts; and
    // batches entered as balances on a later day than the last receipt.
    d.execute(QStringLiteral("insert into ed_izmer (ename, koef) values (\"г\", 1)"));
    const long long gram = lastId(QStringLiteral("ed_izmer"));
    const auto receiptOn = [&](const QDate& on, int status) {
        d.execute(QStringLiteral("insert into receipt ([№docum], rdate, status) values (\"%1\", #%2#, %3)")
                      .arg(on.toString(QStringLiteral("ddMM")), on.toString(QStringLiteral("MM/dd/yyyy")))
                      .arg(status));
        return lastId(QStringLiteral("receipt"));
    };
    const long long earlier = receiptOn(kDay.addDays(-10), -1), later = receiptOn(kDay.addDays(3), -1), draft = receiptOn(kDay.addDays(-1), 0);
    const auto batch = [&](long long into, long long product, double cost, long long unit) {
        d.execute(QStringLiteral("insert into storage (id_receipt, id_product, quantity, cost, IDSS, status, id_ed_izmer) values "
                                 "(%1, %2, 10, %3, 1, 0, %4)").arg(into).arg(product).arg(cost).arg(unit));
    };
    for (int p = 1; p <= Products; ++p) {
        const long long product = products[static_cast<size_t>(p - 1)];
        batch(earlier, product, 30 + p, kg);
        if (p % 3 == 0)
            batch(receipt, product, 47.5 + p, kg);
        if (p % 4 == 0)
            batch(receipt, product, 0.045 + p / 1000.0, gram);
        if (p % 2 == 0)
            batch(later, product, 99, kg);
        if (p % 5 == 0)
            batch(draft, product, 77, kg);
        if (p % 7 == 0)
            d.execute(QStringLiteral("insert into storage (id_product, quantity, cost, IDSS, status, id_ed_izmer, rddate) values "
                                     "(%1, 5, 55.25, 1, -1, %2, #%3#)").arg(product).arg(kg).arg(kDay.addDays(-2).toString(QStringLiteral("MM/dd/yyyy"))));
    }
    for (int t = 1; t <= EaterTypes; ++t) {
        d.execute(QStringLiteral("insert into type_eating (ename, shname, kod, status, pes) values (\"Тип %1\", \"Т%1\", \"%3\", -1, %2)")
                      .arg(t).arg(t == EaterTypes ? -1 : 0).arg(t, 2, 10, QLatin1Char('0')));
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
    g_fonts = statutory::ReadStatutoryFonts();
    // The raw side writes the layout of the default settings: each product's quantity per eater above
    // its quantity for all eaters.
    if (!g_fonts.perPortion)
        return bench::Agree("Form299", false, "the raw side writes each product's quantity per eater as well");
    return blank.save(g_template) && sameCells() && sameSaved();
}

// A form is some tens of milliseconds: a run of each side builds four, or saves two, on its connection,
// open the whole time, and the sides' runs take turns. The first one after an opening is timed apart:
// each side's file opened afresh (for the program, the statement translations of its earlier
// connections forgotten) and one form built or saved, the sides in turn. Each within 3 of the raw side's;
// the first of each within 2 (1.21 to 1.45 built, 1.01 to 1.26 saved, in seven runs on a busy machine).
constexpr int FormsPerRun = 4, SavedPerRun = 2;
constexpr int FormRuns = 15;
constexpr int FormOpenings = 11;

sqlite3* g_raw = nullptr;   // the raw side's connection while the pairs are timed

void reopenLayer()
{
    appState().currentDatabase.reset();
    db::forgetSharedTranslations();
    appState().currentDatabase = db::Database::open(g_path, true);
}

void reopenRaw()
{
    sqlite3_close(g_raw);
    g_raw = bench::RawOpen(g_rawPath);
}

// The form built, its queries alone (the snapshot the blocks print) and the raw form, the three in turn:
// the form judged against the raw one, the queries' share of the form printed beside it.
bool form299InTurn()
{
    bool built = true;
    const std::vector<bench::TurnSide> sides = {
        bench::RepeatedSide("Form299_Layer", FormsPerRun, [&] { built = form299Layer().book && built; }, reopenLayer),
        bench::RepeatedSide("Form299Queries", FormsPerRun,
                     [] {
                         statutory::StatutoryRequest request;
                         request.dayMenuId = g_menu;
                         request.savedId = g_req;
                         request.typeMenuStatus = 2;
                         statutory::StatutorySnapshot s = statutory::LoadStatutoryHeader(database(), request);
                         statutory::LoadForm299Body(database(), s);
                         benchmark::DoNotOptimize(s.products.size());
                     },
                     reopenLayer),
        bench::RepeatedSide("Form299_Raw", FormsPerRun, [] { benchmark::DoNotOptimize(rawForm299(g_raw).get()); }, reopenRaw)};
    const std::vector<bench::TurnTimes> times = bench::TimeSizesInTurn(sides, FormRuns, FormOpenings);
    const bench::TurnTimes &layer = times[0], &queries = times[1], &raw = times[2];
    if (!built)
        std::printf("%-16s a form was NOT built\n", "Form299");
    const bool met = bench::PrintGrowth("Form299", layer, raw, 3, (std::to_string(FormsPerRun) + " forms").c_str(), 2) && built;
    std::printf("%-16s the queries alone against the whole form = %.2f in CPU time (median of %zu rounds in turn; medians %.1f ms "
                "against %.1f ms), first use after opening %.2f (medians %.1f ms against %.1f ms), printed only\n",
                "Form299Queries", bench::MedianRatio(queries, layer), queries.runs.size(), queries.median(), layer.median(),
                bench::MedianRatio(queries.firsts, layer.firsts), bench::Median(queries.firsts), bench::Median(layer.firsts));
    return met;
}

// The form printed whole as the program prints it against the raw sheet fitted, laid out and saved.
bool form299SavedInTurn()
{
    bool saved = true;
    const auto [layer, raw] = bench::TimeInTurn(bench::RepeatedSide("Form299Saved_Layer", SavedPerRun, [&] { saved = form299SavedLayer() && saved; }, reopenLayer),
                                                bench::RepeatedSide("Form299Saved_Raw", SavedPerRun, [&] { saved = form299SavedRaw(g_raw) && saved; }, reopenRaw),
                                                FormRuns, FormOpenings);
    if (!saved)
        std::printf("%-16s a form was NOT saved\n", "Form299Saved");
    return bench::PrintGrowth("Form299Saved", layer, raw, 3, (std::to_string(SavedPerRun) + " forms saved").c_str(), 2) && saved;
}

bench::Outcome measure()
{
    g_raw = bench::RawOpen(g_rawPath);
    if (!g_raw)
        return bench::Outcome::Failed;
    // Both run, whatever the first finds.
    const bool form = form299InTurn();
    const bool saved = form299SavedInTurn();
    sqlite3_close(g_raw);
    g_raw = nullptr;
    return form && saved ? bench::Outcome::GoalsMet : bench::Outcome::GoalMissed;
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunBenchmarkProgram(argc, argv,
                                      {[](const QString& home) { return prepare(home + QStringLiteral("/revoded.db")); }, measure,
                                       [] { appState().currentDatabase.reset(); }});
}
