// The general form of a menu-requirement formed by meals: 40 dish lines (10 dishes for 4 eater types),
// 60 products (24 in each dish), priced at the tech cards' planned cost: the header, the eater-type
// block with its costs, the dish rows, the product columns with their quantities and total formulas,
// the signature block, filled into an in-memory workbook. Against the raw SQLite C API running the
// queries a hand-written form needs and laying out the same form through the sheet's plain setters
// (values, formulas, merged areas, fonts, borders, the work rows and columns deleted), in one run; the
// two sheets must agree cell for cell and area for area before anything is timed. Target: layer/raw
// within 3, under 300 ms. Build with CMAKE_BUILD_TYPE=Release for meaningful figures.

#include "data/common/AppState.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Workbook.h"
#include "platform/db/JetValue.h"
#include "logic/forms/menureq/GeneralForm.h"
#include "logic/forms/menureq/MenuReqPrintSettings.h"
#include "support/RatioBenchmark.h"
#include "support/SameSheets.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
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

QString qtext(sqlite3_stmt* st, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
}

bool isNull(sqlite3_stmt* st, int i)
{
    return sqlite3_column_type(st, i) == SQLITE_NULL;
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

// The font sizes of the print settings, read once as a hand-written form would.
QString g_schrif, g_schrif1, g_schrif2;

double jetRound(double v, int digits)
{
    return db::JetValue::roundHalfEven(v, digits);
}

// "Surname I.O." from three columns of a row.
QString person(sqlite3_stmt* st, int i)
{
    if (isNull(st, i))
        return QString();
    QString name = qtext(st, i) + QLatin1Char(' ');
    if (isNull(st, i + 1))
        return name;
    name += qtext(st, i + 1).left(1).toUpper() + QLatin1Char('.');
    if (!isNull(st, i + 2))
        name += qtext(st, i + 2).left(1).toUpper() + QLatin1Char('.');
    return name;
}

// The form's plain sheet steps, as a hand-written form makes them.
struct Raw {
    Worksheet& w;
    void font(int r, int c, const QString& size) { w.setFontSize(CellRange::cell(r, c), size); }
    void center(int r, int c) { w.setHorizontalAlignment(CellRange::cell(r, c), HAlign::Center); }
    void right(int r, int c) { w.setHorizontalAlignment(CellRange::cell(r, c), HAlign::Right); }
    void bold(int r, int c, bool on) { w.setBold(CellRange::cell(r, c), on); }
    void text(int r, int c, const QString& t, const QString& size)
    {
        w.setText(r, c, t);
        font(r, c, size);
    }
    void number(int r, int c, double v, const QString& size)
    {
        w.setNumber(r, c, v);
        if (!size.isEmpty())
            font(r, c, size);
    }
    void literal(int r, int c, const QString& t, const QString& size)
    {
        w.setNumberFormat(CellRange::cell(r, c), QStringLiteral("@"));
        text(r, c, t, size);
    }
    void frame(const CellRange& area)
    {
        w.select(area);
        w.setBorders(area, QStringLiteral("medium"), QStringLiteral("thin"));
    }
    void pair(int c)
    {
        for (auto [r1, r2] : {std::pair{6, 7}, {8, 9}, {10, 10}, {11, 12}, {13, 13}, {14, 14}})
            w.merge({r1, c, r2, c + 1});
    }
    void label(int r, int c, const QString& t, bool heavy)
    {
        font(r, c, g_schrif);
        center(r, c);
        bold(r, c, heavy);
        w.setText(r, c, t);
    }
};

struct RawLine {
    long long meal = 0, card = 0, type = 0;
    QString mealName, cardName, typeName;
    double output = 0;
};

struct RawSaved {
    long long product = 0, meal = 0;
    double output = 0, net = 0, netAll = 0;
};

// The general form of the default print settings (each product's quantity per eater beside the
// quantity for all eaters, dish lines grouped by eater type) for a menu formed by meals whose cost is
// the tech cards' planned cost.
std::unique_ptr<Workbook> rawGeneralForm(sqlite3* h)
{
    const std::string menu = std::to_string(g_menu), saved = std::to_string(g_saved);
    const int digits = 2;
    const QString& f8 = g_schrif;
    auto book = std::make_unique<Workbook>();
    Worksheet& w = *book->activeSheet();
    Raw x{w};
    // The header, and the names of the signature block from the same settings row.
    QString names[5];
    rows(h, "SELECT naim, famdir, imdir, otchdir, okpo, inn, famB, ImB, OtchB, famMS, ImMS, OtchMS, famMat, ImMat, OtchMat, "
            "famP, ImP, OtchP, famK, ImK, OtchK, struktur FROM inf LIMIT 1",
         [&](sqlite3_stmt* st) {
             if (!isNull(st, 0))
                 x.text(1, 3, qtext(st, 0).replace(QStringLiteral("\r\n"), QStringLiteral(" ")), f8);
             x.text(1, 25, person(st, 1), f8);
             w.merge({7, 32, 8, 33});
             w.setText(7, 32, QStringLiteral("ОКПО"));
             x.center(7, 32);
             w.setText(7, 34, qtext(st, 4));
             w.setText(13, 19, qtext(st, 5));
             for (int i = 0; i < 5; ++i)
                 names[i] = person(st, 6 + 3 * i);
             // The requisites once more under the title, with the head's approval.
             QStringList requisites;
             for (const auto& [label, value] : {std::pair{QStringLiteral("ОКПО"), qtext(st, 4).simplified()},
                                                {QStringLiteral("ИНН/КПП"), qtext(st, 5)},
                                                {QStringLiteral("Структурное подразделение:"), qtext(st, 21).simplified()}})
                 if (!value.isEmpty())
                     requisites << label + QLatin1Char(' ') + value;
             if (const QString head = person(st, 1); !head.isEmpty())
                 requisites << QStringLiteral("Утверждаю: ____________ ") + head;
             if (!requisites.isEmpty())
                 x.text(3, 3, requisites.join(QStringLiteral("    ")), f8);
         });
    QDate day;
    rows(h, "SELECT ddate, nom FROM day_menu WHERE id=" + menu, [&](sqlite3_stmt* st) {
        day = QDate(1899, 12, 30).addDays(static_cast<long long>(std::floor(sqlite3_column_double(st, 0))));
        w.setDate(8, 16, day);
        x.font(8, 16, f8);
        w.merge({5, 32, 6, 33});
        w.setText(5, 32, QStringLiteral("Дата"));
        x.center(5, 32);
        w.setDate(5, 34, day);
        x.text(4, 21, qtext(st, 1), f8);
        w.setText(2, 3, QStringLiteral("МЕНЮ-ТРЕБОВАНИЕ НА ВЫДАЧУ ПРОДУКТОВ ПИТАНИЯ (нетто) № ") + qtext(st, 1).trimmed() + QStringLiteral(" от ") +
                            day.toString(QStringLiteral("dd.MM.yyyy")));
    });
    const std::string date = std::to_string(day.toJulianDay() - QDate(1899, 12, 30).toJulianDay());
    // The cost per eater of each type at the cards' planned cost: each dish line of the day menu prices
    // the saved outputs of its dish.
    QHash<long long, double> cost;
    rows(h, "SELECT x.id_type_eating, x.output, x.cost FROM menutm m JOIN day_menu_point d ON d.id_day_menu=m.id_day_menu "
            "JOIN (SELECT DISTINCT id_card, output, cost, id_type_eating FROM menutr_point JOIN card_recipes c ON c.id=id_card "
            "WHERE idm=" + saved + ") x ON x.id_card=d.id_card_recipe WHERE m.idm=" + saved,
         [&](sqlite3_stmt* st) {
             if (!isNull(st, 1) && !isNull(st, 2))
                 cost[sqlite3_column_int64(st, 0)] += static_cast<float>(sqlite3_column_double(st, 1))
                                                      * static_cast<float>(sqlite3_column_double(st, 2)) / 100.0;
         });
    // The eater-type block: a pair of columns per type, the cells right of it moved on from the fourth.
    int c = 7, headerTotal = 19;
    auto makeRoom = [&] {
        if (c > 12) {
            w.insertCellsShiftRight(1, 14, c);
            w.insertCellsShiftRight(1, 14, c);
            headerTotal += 2;
        }
    };
    QString counts = QStringLiteral("=сумм("), plannedTotals = counts;
    double grandActual = 0, grandPlanned = 0;
    long long countSum = 0;
    rows(h, "SELECT t.id, t.shname, max(q.quantity), (SELECT coalesce(stoim, 0) FROM plstoim WHERE id_type_eating=t.id AND pldate<="
                + date + " ORDER BY pldate DESC LIMIT 1) FROM type_eating t JOIN quantity_eating q ON q.id_type_eating=t.id "
                "JOIN day_menu_point d ON d.id=q.id_day_menu_point WHERE d.id_day_menu=" + menu + " GROUP BY t.id ORDER BY t.id",
         [&](sqlite3_stmt* st) {
             const long long count = sqlite3_column_int64(st, 2);
             const double planned = sqlite3_column_double(st, 3), perEater = cost.value(sqlite3_column_int64(st, 0));
             makeRoom();
             w.merge({4, 3, 5, c + 1});
             x.pair(c);
             x.literal(6, c, qtext(st, 1), f8);
             x.number(8, c, static_cast<double>(count), f8);
             const double actual = jetRound(static_cast<double>(count) * jetRound(perEater, digits), digits);
             x.number(11, c, jetRound(perEater, digits), f8);
             x.number(10, c, jetRound(planned, digits), QString());
             x.number(14, c, actual, f8);
             if (count != 0)
                 w.setNumber(11, c, jetRound(actual / static_cast<double>(count), digits));
             const double plannedTotal = jetRound(static_cast<double>(count) * planned, digits);
             x.number(13, c, plannedTotal, f8);
             grandPlanned += plannedTotal;
             grandActual += actual;
             countSum += count;
             counts += QStringLiteral("R8C%1;").arg(c);
             plannedTotals += QStringLiteral("R13C%1;").arg(c);
             c += 2;
         });
    makeRoom();
    w.merge({4, 3, 5, c + 1});
    x.pair(c);
    x.text(6, c, QStringLiteral("Всего"), f8);
    counts.chop(1);
    plannedTotals.chop(1);
    w.setFormulaLocal(8, c, counts + QLatin1Char(')'));
    if (countSum != 0) {
        x.number(10, c, jetRound(grandPlanned / static_cast<double>(countSum), digits), QString());
        x.number(11, c, jetRound(grandActual / static_cast<double>(countSum), digits), f8);
    }
    w.setFormulaLocal(13, c, plannedTotals + QLatin1Char(')'));
    w.setNumber(14, c, grandActual);
    w.setFormulaLocal(12, headerTotal, QStringLiteral("=R13C%1").arg(c));
    x.font(12, headerTotal, f8);
    x.frame({4, 3, 14, c});
    // The dish lines by meal and eater type, with their portions.
    std::map<std::tuple<long long, long long, long long>, long long> portions;
    rows(h, "SELECT d.id_card_recipe, d.id_eating, q.id_type_eating, max(q.quantity) FROM quantity_eating q JOIN day_menu_point d "
            "ON d.id=q.id_day_menu_point WHERE d.id_day_menu=" + menu + " GROUP BY 1, 2, 3",
         [&](sqlite3_stmt* st) {
             portions.emplace(std::tuple{sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2)},
                              sqlite3_column_int64(st, 3));
         });
    std::vector<RawLine> lines;
    rows(h, "SELECT DISTINCT e.id, e.ename, c.id, c.cname, t.id, t.shname, m.output FROM menutr_point m JOIN card_recipes c ON "
            "c.id=m.id_card JOIN eating e ON e.id=m.id_eating JOIN type_eating t ON t.id=m.id_type_eating WHERE t.status=-1 AND "
            "m.idm=" + saved + " ORDER BY e.id, t.id, c.id, m.output",
         [&](sqlite3_stmt* st) {
             lines.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 2), sqlite3_column_int64(st, 4), qtext(st, 1),
                              qtext(st, 3), qtext(st, 5), sqlite3_column_double(st, 6)});
         });
    auto closeGroup = [&](int g, int l, const RawLine& line, bool centred) {
        w.merge({g, 4, l, 4});
        x.font(g, 4, f8);
        w.setOrientation({g, 4, l, 4}, 90);
        if (centred)
            x.center(g, 4);
        w.setText(g, 4, line.mealName);
        w.merge({g, 3, l, 3});
        w.setNumber(g, 3, static_cast<double>(line.meal));
    };
    auto closeType = [&](int s, int l, const RawLine& line, bool centred) {
        w.merge({s, 5, l, 5});
        w.setOrientation({s, 5, l, 5}, 90);
        x.bold(s, 5, false);
        if (centred)
            x.center(s, 5);
        x.literal(s, 5, line.typeName, f8);
    };
    const int n = static_cast<int>(lines.size());
    int g = 18, s = 18;
    for (int k = 0; k < n; ++k) {
        const int r = 18 + k;
        const RawLine& line = lines[static_cast<size_t>(k)];
        if (k > 0) {
            const RawLine& previous = lines[static_cast<size_t>(k - 1)];
            if (line.meal != previous.meal) {
                closeGroup(g, r - 1, previous, false);
                closeType(s, r - 1, previous, false);
                g = s = r;
            } else if (line.type != previous.type) {
                closeType(s, r - 1, previous, false);
                s = r;
            }
        }
        x.bold(r, 6, true);
        x.text(r, 6, line.cardName, f8);
        x.number(r, 1, static_cast<double>(line.card), f8);
        x.number(r, 8, line.output, f8);
        x.center(r, 8);
        x.font(r, 7, f8);
        x.center(r, 7);
        const auto portion = portions.find({line.card, line.meal, line.type});
        if (portion != portions.end())
            w.setNumber(r, 7, static_cast<double>(portion->second));
        x.number(r, 2, static_cast<double>(line.type), f8);
    }
    x.label(17, 5, QStringLiteral("Тип довольствующегося"), true);
    x.label(17, 6, QStringLiteral("Наименование блюда"), true);
    x.label(17, 4, QStringLiteral("Прием пищи"), true);
    x.label(17, 7, QStringLiteral("Количество порций"), true);
    x.label(17, 8, QStringLiteral("Выход - вес"), true);
    w.merge({15, 4, 15, 8});
    x.label(15, 4, QStringLiteral("Наименование продуктов"), true);
    w.merge({16, 4, 16, 8});
    x.label(16, 4, QStringLiteral("Ед. изм."), true);
    if (n > 0) {
        closeGroup(g, 17 + n, lines.back(), true);
        closeType(s, 17 + n, lines.back(), true);
    }
    const int C = 18 + n;
    x.frame({15, 3, C - 1, 6});
    x.frame({15, 7, C - 1, 8});
    w.merge({C, 4, C, 8});
    x.label(C, 4, QStringLiteral("Шифр продукта"), false);
    x.label(C + 1, 4, QStringLiteral("Итого"), false);
    w.setOrientation(CellRange::cell(C + 1, 4), 90);
    // The fed eater types' total rows.
    std::vector<long long> types;
    rows(h, "SELECT DISTINCT t.id, t.shname FROM quantity_eating q JOIN day_menu_point d ON d.id=q.id_day_menu_point JOIN type_eating t "
            "ON t.id=q.id_type_eating WHERE d.id_day_menu=" + menu + " AND q.quantity>0 ORDER BY t.id",
         [&](sqlite3_stmt* st) {
             const int row = C + 1 + static_cast<int>(types.size());
             types.push_back(sqlite3_column_int64(st, 0));
             w.merge({row, 5, row, 8});
             x.right(row, 5);
             x.literal(row, 5, qtext(st, 1), f8);
         });
    const int m = static_cast<int>(types.size());
    w.merge({C + 1, 4, C + m + 1, 4});
    const int G = C + m + 1;
    w.merge({G, 5, G, 8});
    x.font(G, 5, f8);
    x.right(G, 5);
    w.setText(G, 5, QStringLiteral("Всего"));
    x.frame({C, 3, G, 8});
    // The product columns, a pair each, with the work row of their ids.
    const int workRow = G + 1;
    QHash<long long, int> columnOf;
    rows(h, "SELECT DISTINCT trim(p.pname), p.id, trim(e.ename), trim(p.schif) FROM menutr_point m JOIN products p ON p.id=m.id_product "
            "JOIN ed_izmer e ON e.id=p.id_ed_izmer WHERE m.idm=" + saved + " ORDER BY trim(p.pname), p.id",
         [&](sqlite3_stmt* st) {
             const int col = 9 + 2 * static_cast<int>(columnOf.size());
             columnOf.insert(sqlite3_column_int64(st, 1), col);
             w.merge({workRow, col, workRow, col + 1});
             x.number(workRow, col, static_cast<double>(sqlite3_column_int64(st, 1)), f8);
             w.merge({15, col, 15, col + 1});
             x.text(15, col, qtext(st, 0), f8);
             x.center(15, col);
             w.merge({16, col, 17, col + 1});
             x.center(16, col);
             x.text(16, col, qtext(st, 2), f8);
             w.merge({C, col, C, col + 1});
             x.font(C, col, g_schrif2);
             x.center(C, col);
             w.setText(C, col, QLatin1Char('\'') + qtext(st, 3));
         });
    const int L = 8 + 2 * static_cast<int>(columnOf.size());
    if (!columnOf.isEmpty()) {
        x.frame({15, 4, 17, L});
        if (n > 0)
            x.frame({18, 9, C - 1, L});
        x.frame({C, 9, C, L});
        x.frame({C + 1, 9, G, L});
    }
    // The saved net quantities of each dish line, per eater and for all eaters.
    QHash<QPair<long long, long long>, std::vector<RawSaved>> saved_lines;
    rows(h, "SELECT id_card, id_type_eating, id_eating, id_product, output, kolN, kolNv FROM menutr_point WHERE idm=" + saved +
                " ORDER BY idmp",
         [&](sqlite3_stmt* st) {
             saved_lines[{sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1)}].push_back(
                 {sqlite3_column_int64(st, 3), sqlite3_column_int64(st, 2), sqlite3_column_double(st, 4), sqlite3_column_double(st, 5),
                  sqlite3_column_double(st, 6)});
         });
    for (int k = 0; k < n; ++k) {
        const int r = 18 + k;
        const RawLine& line = lines[static_cast<size_t>(k)];
        QHash<long long, std::pair<double, double>> q;
        for (const RawSaved& l : saved_lines.value({line.card, line.type}))
            if (l.meal == line.meal && static_cast<float>(l.output) == static_cast<float>(line.output)) {
                auto& sum = q[l.product];
                sum.first += l.net;
                sum.second += l.netAll;
            }
        for (auto it = q.cbegin(); it != q.cend(); ++it) {
            const int col = columnOf.value(it.key());
            x.font(r, col, f8);
            w.setNumber(r, col, it->first);
            w.setNumber(r, col + 1, it->second);
            x.right(r, col + 1);
            x.bold(r, col + 1, true);
            x.font(r, col + 1, g_schrif1);
            x.right(r, col);
        }
    }
    // Each type's totals and the total of all: one relative text per row.
    for (int k = 0; k < m; ++k) {
        const int t = C + 1 + k;
        QString formula = QStringLiteral("=");
        for (int i = 0; i < n; ++i)
            if (lines[static_cast<size_t>(i)].type == types[static_cast<size_t>(k)])
                formula += QStringLiteral("R%1C +").arg(18 + i);
        formula.chop(1);
        for (int col = 9; col <= L; ++col) {
            x.font(t, col, col % 2 == 0 ? g_schrif2 : f8);
            w.setFormulaLocal(t, col, formula, Worksheet::Refs::Fixed);
            x.right(t, col);
        }
    }
    QString total = QStringLiteral("=СУММ(");
    for (int r = C + 1; r <= C + m; ++r)
        total += QStringLiteral("R%1C+").arg(r);
    total.chop(1);
    total += QLatin1Char(')');
    for (int col = 9; col <= L; ++col) {
        x.font(G, col, col % 2 == 0 ? g_schrif2 : f8);
        w.setFormulaLocal(G, col, total, Worksheet::Refs::Fixed);
        x.right(G, col);
    }
    // The work cells go: the card ids, the id columns and the row of product ids.
    for (int r = 18; r < C; ++r)
        w.setText(r, 1, QString());
    w.deleteColumns(2, 2);
    w.deleteRows(workRow, workRow);
    // The signature block below the table.
    const int r = workRow;
    auto post = [&](int row, int col, int lastRow, int lastCol, const QString& t) {
        w.merge({row, col, lastRow, lastCol});
        w.setText(row, col, t);
        w.setWrapText({row, col, lastRow, lastCol}, true);
        x.font(row, col, f8);
    };
    post(r, 2, r + 1, 4, QStringLiteral("Бухгалтер"));
    for (const CellRange& area : {CellRange{r, 2, r + 6, 4}, CellRange{r, 15, r + 6, 17}}) {
        w.setHorizontalAlignment(area, HAlign::Right);
        w.setVerticalAlignment(area, VAlign::Bottom);
    }
    post(r + 3, 2, r + 4, 4, QStringLiteral("Врач (диетсестра)"));
    post(r + 6, 2, r + 8, 4, QStringLiteral("Ответственный исполнитель"));
    post(r, 15, r + 1, 17, QStringLiteral("Повар"));
    post(r + 3, 15, r + 4, 17, QStringLiteral("Кладовщик"));
    auto line = [&](const CellRange& area) {
        w.merge(area);
        w.select(area);
        w.setBottomLine(area);
    };
    auto name = [&](const CellRange& area, const QString& who) {
        w.merge(area);
        w.setText(area.row1, area.col1, who);
        x.font(area.row1, area.col1, f8);
        w.setHorizontalAlignment(area, HAlign::Left);
        w.setVerticalAlignment(area, VAlign::Bottom);
        w.select(area);
        w.setBottomLine(area);
    };
    auto caption = [&](int row, int signatureCol, int nameCol) {
        w.setWrapText(CellRange::cell(row, signatureCol), false);
        w.merge({row, signatureCol, row, signatureCol + 1});
        w.setText(row, signatureCol, QStringLiteral("(подпись)"));
        x.font(row, signatureCol, f8);
        // Under the whole line of the name, centred and wrapped.
        const CellRange nameCaption{row, nameCol - 1, row, nameCol + 3};
        w.merge(nameCaption);
        w.setText(row, nameCol - 1, QStringLiteral("(расшифровка подписи)"));
        w.setHorizontalAlignment(nameCaption, HAlign::Center);
        w.setWrapText(nameCaption, true);
        x.font(row, nameCol - 1, f8);
    };
    for (int pass = 0; pass < 3; ++pass) {
        const int j = r + 3 * pass, height = pass == 2 ? 2 : 1;
        line({j, 5, j + height, 8});
        if (pass < 2)
            line({j, 18, j + 1, 21});
        name({j, 9, j + height, 13}, names[pass]);
        if (pass < 2)
            name({j, 22, j + 1, 26}, names[pass == 0 ? 3 : 4]);
        caption(j + height + 1, 6, 10);
        if (pass < 2)
            caption(j + height + 1, 19, 23);
    }
    book->setPrintTitleRows(0, 15, 17);
    book->setPrintTitleColumns(0, 1, 7);
    return book;
}

void GeneralForm_Raw(benchmark::State& state)
{
    sqlite3* h = nullptr;
    sqlite3_open_v2(g_rawPath.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(rawGeneralForm(h).get());
    sqlite3_close(h);
}

// The raw side's sheet is the program's, cell for cell.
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
    sqlite3* h = nullptr;
    sqlite3_open_v2(g_rawPath.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    const std::unique_ptr<Workbook> raw = rawGeneralForm(h);
    sqlite3_close(h);
    return bench::SameSheets("GeneralForm", *book.activeSheet(), *raw->activeSheet());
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
    g_schrif = menureqprint::Schrif();
    g_schrif1 = menureqprint::Schrif1();
    g_schrif2 = menureqprint::Schrif2();
    // The raw side writes the layout of the default settings.
    if (menureqprint::ChOdin() == 0 || menureqprint::GroupByDishes())
        return bench::Agree("GeneralForm", false, "the raw side writes the quantity per eater and groups the lines by eater type");
    return sameCells();
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunRatioBenchmarks(argc, argv, prepare, {bench::Pair("GeneralForm", 3)});
}
