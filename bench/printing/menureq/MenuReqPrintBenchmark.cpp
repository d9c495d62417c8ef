// The general form of a menu-requirement formed by meals: 40 dish lines (10 dishes for 4 eater types at
// 2 meals), 60 products (24 in each dish), priced at the tech cards' planned cost: the header, the
// eater-type block with its costs, a row per product with a pair of columns per meal and eater type and
// each type's total, the dishes with their portions and outputs, the signature block, filled into an
// in-memory workbook. Against the raw SQLite C API running the queries a hand-written form needs and
// laying out the same form through the sheet's plain setters (values, formats, merged areas, fonts,
// borders, widths, the page), in one run; the two sheets must agree cell for cell and area for area
// before anything is timed. The two sides are timed in turn, each on its own copy of the file, and the
// first form after a fresh opening apart (support/TurnTiming.h). Target: layer/raw within 3, the
// first form within 3.5, under 300 ms. Build with CMAKE_BUILD_TYPE=Release for meaningful figures.

#include "data/common/AppState.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/ProcessConnections.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/SheetPageSetup.h"
#include "platform/sheet/Workbook.h"
#include "platform/db/JetValue.h"
#include "platform/db/PlainNumberText.h"
#include "logic/forms/menureq/GeneralForm.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/forms/menureq/MenuReqPrintSettings.h"
#include "logic/forms/menureq/SignatureBlock.h"
#include "support/RatioBenchmark.h"
#include "support/RawSql.h"
#include "support/SameSheets.h"
#include "support/TurnTiming.h"

#include <sqlite3.h>

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int EaterTypes = 4, Dishes = 10, Products = 60, ProductsPerDish = 24;
const QDate kDay(2026, 3, 10);
QString g_path, g_rawPath;
long long g_menu = 0, g_saved = 0;

db::Database& database()
{
    return *appState().currentDatabase;
}

long long lastId(const QString& table, const QString& key = QStringLiteral("id"))
{
    return database().openRecordset(QStringLiteral("select max(%1) from %2").arg(key, table))->value(0).toLongLong();
}

// The general form of the benchmark's day as the program fills it.
std::unique_ptr<Workbook> layerGeneralForm()
{
    menureqprint::MenuReqPrintDocument doc;
    doc.dayMenuId = g_menu;
    doc.savedId = g_saved;
    doc.typeMenuStatus = 2;
    doc.roundingDigits = 2;
    auto book = std::make_unique<Workbook>();
    const menureqprint::MenuReqPrintData data(database(), doc);
    menureqprint::FillGeneralForm(*book, data, false);
    return book;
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
    // A caption of the table's head: bold, centred, wrapped, over `area`.
    void caption(const CellRange& area, const QString& t)
    {
        if (area.row1 != area.row2 || area.col1 != area.col2)
            w.merge(area);
        w.setText(area.row1, area.col1, t);
        w.setBold(area, true);
        w.setHorizontalAlignment(area, HAlign::Center);
        w.setVerticalAlignment(area, VAlign::Center);
        w.setWrapText(area, true);
    }
    // An eater type's name kept as typed, upright when a word of it is wider than its columns.
    void typeCaption(const CellRange& area, const QString& name)
    {
        caption(area, name);
        w.setNumberFormat(CellRange::cell(area.row1, area.col1), QStringLiteral("@"));
        w.setText(area.row1, area.col1, name);
        const double across = (area.col2 - area.col1 + 1) * 3.8;
        for (const QString& word : name.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (static_cast<double>(word.size()) * 0.9 + 1.5 > across)
                w.setOrientation(CellRange::cell(area.row1, area.col1), 90);
    }
    void figure(int r, int c, double v, const QString& format)
    {
        w.setNumber(r, c, v);
        w.setNumberFormat(CellRange::cell(r, c), format);
    }
    void frame(const CellRange& area) { w.setBorders(area, QStringLiteral("thin"), QStringLiteral("thin")); }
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
// quantity for all eaters) for a menu formed by meals whose cost is the tech cards' planned cost: the
// product table in one band, as wide as the benchmark's day takes.
std::unique_ptr<Workbook> rawGeneralForm(sqlite3* h)
{
    const std::string menu = std::to_string(g_menu), saved = std::to_string(g_saved);
    const int digits = 2;
    const QString& f8 = g_schrif;
    auto book = std::make_unique<Workbook>();
    Worksheet& w = *book->activeSheet();
    Raw x{w};
    // The header, and the names of the signature block from the same settings row.
    QString names[5], requisites, organisation;
    rows(h, "SELECT naim, famdir, imdir, otchdir, okpo, inn, kpp, struktur, famB, ImB, OtchB, famMS, ImMS, OtchMS, famMat, ImMat, "
            "OtchMat, famP, ImP, OtchP, famK, ImK, OtchK FROM inf LIMIT 1",
         [&](sqlite3_stmt* st) {
             if (!isNull(st, 0))
                 organisation = qtext(st, 0).replace(QStringLiteral("\r\n"), QStringLiteral(" ")).simplified();
             QString inn = qtext(st, 5).trimmed();
             if (inn == QLatin1String("0"))
                 inn.clear();
             const QString kpp = qtext(st, 6).trimmed();
             QStringList parts;
             for (const auto& [label, value] : {std::pair{QStringLiteral("ОКПО"), qtext(st, 4).simplified()},
                                                {QStringLiteral("ИНН/КПП"), inn.isEmpty() || kpp.isEmpty() ? inn : inn + QLatin1Char('/') + kpp},
                                                {QStringLiteral("Структурное подразделение:"), qtext(st, 7).simplified()}})
                 if (!value.isEmpty())
                     parts << label + QLatin1Char(' ') + value;
             parts << QStringLiteral("Утверждаю: ____________ ") + person(st, 1);
             requisites = parts.join(QStringLiteral("    "));
             for (int i = 0; i < 5; ++i)
                 names[i] = person(st, 8 + 3 * i);
         });
    if (!organisation.isNull())
        w.setText(1, 1, organisation);
    QDate day;
    QString title;
    rows(h, "SELECT ddate, nom FROM day_menu WHERE id=" + menu, [&](sqlite3_stmt* st) {
        day = QDate(1899, 12, 30).addDays(static_cast<long long>(std::floor(sqlite3_column_double(st, 0))));
        title = QStringLiteral("МЕНЮ-ТРЕБОВАНИЕ НА ВЫДАЧУ ПРОДУКТОВ ПИТАНИЯ (нетто) № ") + qtext(st, 1).trimmed() + QStringLiteral(" от ") +
                day.toString(QStringLiteral("dd.MM.yyyy"));
        w.setText(2, 1, title);
    });
    w.setBold(CellRange::cell(2, 1), true);
    w.setFontSize(CellRange::cell(2, 1), QStringLiteral("11"));
    w.setText(3, 1, requisites);
    const std::string date = std::to_string(day.toJulianDay() - QDate(1899, 12, 30).toJulianDay());
    // Nothing is issued yet: the day costs its gross need at the products' planned prices (the tech cards'
    // planned cost prices no product), each product's line to the kopeck, shared among its eater types by
    // their need with the kopecks the sharing leaves going to the types that lost most.
    QHash<long long, double> cost;
    {
        std::map<long long, std::map<long long, double>> need;   // product → type → gross need
        QHash<long long, double> prices;
        rows(h, "SELECT m.id_product, m.id_type_eating, m.kolv, p.plpris FROM menutr_point m JOIN products p ON p.id=m.id_product "
                "WHERE m.idm=" + saved + " ORDER BY m.id_card, m.id_type_eating, m.idmp",
             [&](sqlite3_stmt* st) {
                 need[sqlite3_column_int64(st, 0)][sqlite3_column_int64(st, 1)] += sqlite3_column_double(st, 2);
                 if (!isNull(st, 3))
                     prices.insert(sqlite3_column_int64(st, 0), static_cast<float>(sqlite3_column_double(st, 3)));
             });
        std::map<long long, long long> kopecksOf;
        for (const auto& [product, byType] : need) {
            if (!prices.contains(product))
                continue;
            double all = 0;
            for (const auto& [type, q] : byType)
                all += q;
            // A line's sum is its quantity at its price to the kopeck, as every store line's (StoreLineSum).
            const long long kopecks = std::llround(StoreLineSum(all, prices.value(product)) * 100);
            std::vector<std::pair<long long, double>> parts;
            long long given = 0;
            for (const auto& [type, q] : byType) {
                parts.emplace_back(type, all != 0 ? static_cast<double>(kopecks) * q / all : 0.0);
                given += static_cast<long long>(std::floor(parts.back().second + 1e-7));
                kopecksOf[type] += static_cast<long long>(std::floor(parts.back().second + 1e-7));
            }
            std::vector<size_t> order(parts.size());
            for (size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
                return parts[a].second - std::floor(parts[a].second + 1e-7) > parts[b].second - std::floor(parts[b].second + 1e-7);
            });
            for (size_t i = 0; given < kopecks && i < order.size(); ++i, ++given)
                ++kopecksOf[parts[order[i]].first];
        }
        for (const auto& [type, kopecks] : kopecksOf)
            cost.insert(type, static_cast<double>(kopecks) / 100);
    }
    // The eater-type block: a row per figure, three columns per type and "Всего" after them.
    const QString labels[] = {QStringLiteral("Показатели"), QStringLiteral("Количество довольствующихся"),
                              QStringLiteral("Плановая стоимость на 1 чел."), QStringLiteral("Стоимость на 1 чел. (не выдано)"),
                              QStringLiteral("Плановая стоимость всего"), QStringLiteral("Стоимость всего (не выдано)")};
    for (int i = 0; i < 6; ++i) {
        w.merge({5 + i, 1, 5 + i, 3});
        w.setText(5 + i, 1, labels[i]);
    }
    w.setBold(CellRange::cell(5, 1), true);
    int c = 4;
    double countAll = 0, plannedAll = 0, actualAll = 0;
    // The costs per eater whose product with the eaters misses their cost, noted under the requisites.
    QStringList missed;
    const auto note = [&](const QString& name, double count, double perEater, double total) {
        const long long kopecks = std::llround(db::JetValue::roundMoney(count * perEater) * 100) - std::llround(total * 100);
        if (count > 0 && kopecks != 0)
            missed << name + (kopecks > 0 ? QStringLiteral(" +") : QStringLiteral(" −")) +
                          db::moneyText(static_cast<double>(std::llabs(kopecks)) / 100.0);
    };
    const auto blockColumn = [&](const QString& name, double count, std::optional<double> plannedPerEater,
                                 std::optional<double> actualPerEater, double plannedTotal, double actualTotal) {
        for (int i = 0; i < 6; ++i)
            w.merge({5 + i, c, 5 + i, c + 2});
        x.typeCaption({5, c, 5, c + 2}, name);
        x.figure(6, c, count, QStringLiteral("0"));
        const std::optional<double> money[] = {plannedPerEater, actualPerEater, plannedTotal, actualTotal};
        for (int i = 0; i < 4; ++i)
            if (money[i])
                x.figure(7 + i, c, *money[i], QStringLiteral("#,##0.00"));
        w.setHorizontalAlignment({6, c, 10, c + 2}, HAlign::Right);
        c += 3;
    };
    rows(h, "SELECT t.id, t.shname, max(q.quantity), (SELECT coalesce(stoim, 0) FROM plstoim WHERE id_type_eating=t.id AND pldate<="
                + date + " ORDER BY pldate DESC LIMIT 1) FROM type_eating t JOIN quantity_eating q ON q.id_type_eating=t.id "
                "JOIN day_menu_point d ON d.id=q.id_day_menu_point WHERE d.id_day_menu=" + menu + " GROUP BY t.id ORDER BY t.id",
         [&](sqlite3_stmt* st) {
             const double count = static_cast<double>(sqlite3_column_int64(st, 2));
             const double planned = sqlite3_column_double(st, 3), actual = jetRound(cost.value(sqlite3_column_int64(st, 0)), digits);
             const double plannedTotal = jetRound(count * planned, digits);
             const double perEater = count != 0 ? db::JetValue::roundMoney(actual / count) : 0.0;
             blockColumn(qtext(st, 1).trimmed(), count, jetRound(planned, digits), perEater, plannedTotal, actual);
             note(qtext(st, 1).trimmed(), count, perEater, actual);
             countAll += count;
             plannedAll += plannedTotal;
             actualAll += actual;
         });
    const double perEaterOfAll = countAll != 0 ? db::JetValue::roundMoney(actualAll / countAll) : 0.0;
    blockColumn(QStringLiteral("Всего"), countAll,
                countAll != 0 ? std::optional<double>(jetRound(plannedAll / countAll, digits)) : std::nullopt,
                countAll != 0 ? std::optional<double>(perEaterOfAll) : std::nullopt, plannedAll, actualAll);
    if (countAll != 0)
        note(QStringLiteral("Всего"), countAll, perEaterOfAll, actualAll);
    x.frame({5, 1, 10, c - 1});
    w.setFontSize({5, 1, 10, c - 1}, f8);
    // The dish lines of the eater types on allowance, by meal, type and dish, and the saved quantities.
    std::vector<RawLine> lines;
    rows(h, "SELECT DISTINCT e.id, e.ename, c.id, c.cname, t.id, t.shname, m.output FROM menutr_point m JOIN card_recipes c ON "
            "c.id=m.id_card JOIN eating e ON e.id=m.id_eating JOIN type_eating t ON t.id=m.id_type_eating WHERE t.status=-1 AND "
            "m.idm=" + saved + " ORDER BY e.id, t.id, c.id, m.output",
         [&](sqlite3_stmt* st) {
             lines.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 2), sqlite3_column_int64(st, 4), qtext(st, 1).trimmed(),
                              qtext(st, 3).trimmed(), qtext(st, 5).trimmed(), sqlite3_column_double(st, 6)});
         });
    QHash<QPair<long long, long long>, std::vector<RawSaved>> savedLines;   // by dish and type
    QHash<QPair<long long, long long>, double> totals;                      // product, type: for all eaters
    rows(h, "SELECT id_card, id_type_eating, id_eating, id_product, output, kolN, kolNv FROM menutr_point WHERE idm=" + saved +
                " ORDER BY idmp",
         [&](sqlite3_stmt* st) {
             const RawSaved l{sqlite3_column_int64(st, 3), sqlite3_column_int64(st, 2), sqlite3_column_double(st, 4),
                              sqlite3_column_double(st, 5), sqlite3_column_double(st, 6)};
             savedLines[{sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1)}].push_back(l);
             totals[{l.product, sqlite3_column_int64(st, 1)}] += l.netAll;
         });
    // Each meal and type's quantities of each product, its dish lines added up: one eater's grams and the
    // quantity for all eaters.
    std::map<std::tuple<long long, long long, long long>, std::pair<double, double>> taken;   // product, meal, type
    QHash<long long, double> koefOf;
    rows(h, "SELECT p.id, e.koef FROM products p JOIN ed_izmer e ON e.id=p.id_ed_izmer",
         [&](sqlite3_stmt* st) { koefOf.insert(sqlite3_column_int64(st, 0), sqlite3_column_double(st, 1)); });
    std::map<std::tuple<long long, long long, long long>, long long> dishEaters;   // card, meal, type: the most a line serves
    rows(h, "SELECT d.id_card_recipe, d.id_eating, q.id_type_eating, max(q.quantity) FROM quantity_eating q JOIN day_menu_point d ON "
            "d.id=q.id_day_menu_point WHERE d.id_day_menu=" + menu + " GROUP BY d.id_card_recipe, d.id_eating, q.id_type_eating",
         [&](sqlite3_stmt* st) {
             dishEaters[{sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2)}] = sqlite3_column_int64(st, 3);
         });
    std::vector<std::pair<long long, std::vector<std::pair<long long, QString>>>> meals;     // meal, its types
    std::vector<QString> mealNames;
    for (const RawLine& l : lines) {
        if (meals.empty() || meals.back().first != l.meal) {
            meals.push_back({l.meal, {}});
            mealNames.push_back(l.mealName);
        }
        auto& types = meals.back().second;
        if (std::none_of(types.begin(), types.end(), [&](const auto& t) { return t.first == l.type; }))
            types.emplace_back(l.type, l.typeName);
        // One eater's grams: each dish's quantity for all its eaters over them, the dishes of the meal added.
        QHash<long long, double> ofDish;
        for (const RawSaved& s : savedLines.value({l.card, l.type}))
            if (s.meal == l.meal && static_cast<float>(s.output) == static_cast<float>(l.output)) {
                taken[{s.product, l.meal, l.type}].second += s.netAll;
                ofDish[s.product] += s.netAll;
            }
        const auto fed = dishEaters.find(std::tuple{l.card, l.meal, l.type});
        const double eaters = fed == dishEaters.end() ? 0.0 : static_cast<double>(fed->second);
        if (eaters > 0)
            for (auto it = ofDish.cbegin(); it != ofDish.cend(); ++it)
                taken[{it.key(), l.meal, l.type}].first += *it * (koefOf.value(it.key()) > 0 ? koefOf.value(it.key()) : 1.0) / eaters;
    }
    std::vector<std::pair<long long, QString>> fed;
    rows(h, "SELECT DISTINCT t.shname, t.id FROM quantity_eating q JOIN day_menu_point d ON d.id=q.id_day_menu_point JOIN type_eating t "
            "ON t.id=q.id_type_eating WHERE d.id_day_menu=" + menu + " AND q.quantity>0 ORDER BY t.id",
         [&](sqlite3_stmt* st) { fed.emplace_back(sqlite3_column_int64(st, 1), qtext(st, 0).trimmed()); });
    // The product table's head: the products' name, unit and code, each meal over its types' pairs of
    // columns, then each type's total and the total of all.
    SheetPageSetup page = w.pageSetup().value_or(SheetPageSetup{});
    page.landscape = true;
    page.left = page.right = page.top = 0.3;
    page.bottom = 0.45;
    page.header = 0.15;
    page.footer = 0.2;
    // Every page names the form at its foot.
    page.footerText = QStringLiteral("&L&10") + title + QStringLiteral("&R&10Лист &P из &N");
    w.setPageSetup(page);
    const int head = 12;
    x.caption({head, 1, head + 2, 1}, QStringLiteral("Наименование продукта"));
    x.caption({head, 2, head + 2, 2}, QStringLiteral("Ед. изм."));
    x.caption({head, 3, head + 2, 3}, QStringLiteral("Шифр"));
    struct Column {
        long long meal, type;
        bool perEater;
    };
    std::vector<Column> columns;
    c = 4;
    for (size_t m = 0; m < meals.size(); ++m) {
        const int from = c;
        for (const auto& [type, name] : meals[m].second) {
            x.typeCaption({head + 1, c, head + 1, c + 1}, name);
            x.caption(CellRange::cell(head + 2, c), QStringLiteral("1 чел., г"));
            x.caption(CellRange::cell(head + 2, c + 1), QStringLiteral("всего"));
            columns.push_back({meals[m].first, type, true});
            columns.push_back({meals[m].first, type, false});
            c += 2;
        }
        x.caption({head, from, head, c - 1}, mealNames[m]);
    }
    const int firstTotal = c;
    if (!fed.empty())
        x.caption({head, firstTotal, head, firstTotal + static_cast<int>(fed.size()) - 1}, QStringLiteral("Итого"));
    for (const auto& [type, name] : fed)
        x.typeCaption({head + 1, c, head + 2, c}, name), ++c;
    x.caption({head, c, head + 2, c}, QStringLiteral("Всего"));
    const int last = c;
    // A row per product.
    int r = head + 3;
    rows(h, "SELECT DISTINCT trim(p.pname), p.id, trim(e.ename), trim(p.schif) FROM menutr_point m JOIN products p ON p.id=m.id_product "
            "JOIN ed_izmer e ON e.id=p.id_ed_izmer WHERE m.idm=" + saved + " ORDER BY trim(p.pname), p.id",
         [&](sqlite3_stmt* st) {
             const long long product = sqlite3_column_int64(st, 1);
             w.setText(r, 1, qtext(st, 0));
             w.setWrapText(CellRange::cell(r, 1), true);
             w.setText(r, 2, qtext(st, 2));
             w.setHorizontalAlignment(CellRange::cell(r, 2), HAlign::Center);
             w.setNumberFormat(CellRange::cell(r, 3), QStringLiteral("@"));
             w.setText(r, 3, qtext(st, 3));
             w.setHorizontalAlignment(CellRange::cell(r, 3), HAlign::Center);
             for (size_t k = 0; k < columns.size(); ++k) {
                 const Column& f = columns[k];
                 const auto found = taken.find({product, f.meal, f.type});
                 if (found == taken.end())
                     continue;
                 const int col = 4 + static_cast<int>(k);
                 // One person's grams to the tenth, or a dose (under 0,1 g) to the milligram, a dose under half
                 // a milligram as far as its first digit.
                 const double exact = jetRound(found->second.first, 6);
                 const bool dose = exact != 0 && std::abs(exact) < 0.1;
                 int digits = dose ? 3 : 1;
                 while (dose && digits < 6 && jetRound(exact, digits) == 0)
                     ++digits;
                 const double portion = jetRound(found->second.first, digits);
                 x.figure(r, col, f.perEater ? portion : found->second.second,
                          !f.perEater ? QStringLiteral("0.0##")
                          : dose      ? QStringLiteral("0.0") + QString(digits - 1, QLatin1Char('#'))
                                      : QStringLiteral("0.0"));
                 w.setBold(CellRange::cell(r, col), !f.perEater);
             }
             double all = 0;
             bool any = false;
             for (size_t i = 0; i < fed.size(); ++i) {
                 const auto found = totals.constFind({product, fed[i].first});
                 if (found == totals.constEnd())
                     continue;
                 const int col = firstTotal + static_cast<int>(i);
                 x.figure(r, col, *found, QStringLiteral("0.0##"));
                 w.setFontSize(CellRange::cell(r, col), g_schrif2);
                 all += *found;
                 any = true;
             }
             if (any) {
                 x.figure(r, last, all, QStringLiteral("0.0##"));
                 w.setBold(CellRange::cell(r, last), true);
             }
             ++r;
         });
    x.frame({head, 1, r - 1, last});
    w.setFontSize({head, 1, r - 1, firstTotal - 1}, f8);
    w.setFontSize({head, firstTotal, head + 2, last}, f8);
    w.setFontSize({head, last, r - 1, last}, g_schrif2);
    // The dishes under the products: per meal each dish with each type's portions and output.
    const int dishes = r + 1;
    const int lastDish = 3 + 2 * static_cast<int>(fed.size());
    x.caption({dishes, 1, dishes + 1, 3}, QStringLiteral("Прием пищи, блюдо"));
    for (size_t i = 0; i < fed.size(); ++i) {
        const int col = 4 + 2 * static_cast<int>(i);
        x.typeCaption({dishes, col, dishes, col + 1}, fed[i].second);
        x.caption(CellRange::cell(dishes + 1, col), QStringLiteral("порц."));
        x.caption(CellRange::cell(dishes + 1, col + 1), QStringLiteral("выход"));
    }
    std::map<std::tuple<long long, long long, long long>, long long> portions;   // card, meal, type
    rows(h, "SELECT d.id_card_recipe, d.id_eating, q.id_type_eating, max(q.quantity) FROM quantity_eating q JOIN day_menu_point d "
            "ON d.id=q.id_day_menu_point WHERE d.id_day_menu=" + menu + " GROUP BY 1, 2, 3",
         [&](sqlite3_stmt* st) {
             portions.emplace(std::tuple{sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2)},
                              sqlite3_column_int64(st, 3));
         });
    r = dishes + 2;
    long long meal = -1, card = -1;
    QSet<long long> filled;
    rows(h, "SELECT DISTINCT e.id, e.ename, c.id, c.cname, t.id, m.output FROM menutr_point m JOIN card_recipes c ON c.id=m.id_card "
            "JOIN eating e ON e.id=m.id_eating JOIN type_eating t ON t.id=m.id_type_eating WHERE t.status=-1 AND m.idm=" + saved +
                " ORDER BY e.id, c.id, t.id, m.output",
         [&](sqlite3_stmt* st) {
             const long long lineMeal = sqlite3_column_int64(st, 0), lineCard = sqlite3_column_int64(st, 2), type = sqlite3_column_int64(st, 4);
             if (lineMeal != meal) {
                 meal = lineMeal;
                 card = -1;
                 w.merge({r, 1, r, lastDish});
                 w.setText(r, 1, qtext(st, 1).trimmed());
                 w.setBold(CellRange::cell(r, 1), true);
                 ++r;
             }
             if (lineCard != card || filled.contains(type)) {
                 card = lineCard;
                 filled.clear();
                 w.merge({r, 1, r, 3});
                 w.setText(r, 1, qtext(st, 3).trimmed());
                 w.setWrapText(CellRange::cell(r, 1), true);
                 ++r;
             }
             filled.insert(type);
             const auto t = std::find_if(fed.begin(), fed.end(), [&](const auto& f) { return f.first == type; });
             if (t == fed.end())
                 return;
             const int col = 4 + 2 * static_cast<int>(t - fed.begin());
             if (const auto p = portions.find({lineCard, lineMeal, type}); p != portions.end())
                 x.figure(r - 1, col, static_cast<double>(p->second), QStringLiteral("0"));
             w.setNumber(r - 1, col + 1, sqlite3_column_double(st, 5));
             w.setHorizontalAlignment({r - 1, col, r - 1, col + 1}, HAlign::Right);
         });
    x.frame({dishes, 1, r - 1, lastDish});
    w.setFontSize({dishes, 1, r - 1, std::max(last, lastDish + 1)}, f8);
    w.setColumnWidth(1, 1, 17.5);
    w.setColumnWidth(2, 2, 3.5);
    w.setColumnWidth(3, 3, 4.2);
    w.setColumnWidth(4, std::max(last, 26), 3.8);
    // The signature block under the dishes.
    const int s = r + 1;
    auto post = [&](int row, int col, int lastRow, int lastCol, const QString& t) {
        w.merge({row, col, lastRow, lastCol});
        w.setText(row, col, t);
        w.setWrapText({row, col, lastRow, lastCol}, true);
        w.setFontSize(CellRange::cell(row, col), f8);
    };
    post(s, 2, s + 1, 4, QStringLiteral("Бухгалтер"));
    for (const CellRange& area : {CellRange{s, 2, s + 6, 4}, CellRange{s, 15, s + 6, 17}}) {
        w.setHorizontalAlignment(area, HAlign::Right);
        w.setVerticalAlignment(area, VAlign::Bottom);
    }
    post(s + 3, 2, s + 4, 4, QStringLiteral("Врач (диетсестра)"));
    post(s + 6, 2, s + 8, 4, QStringLiteral("Ответственный исполнитель"));
    post(s, 15, s + 1, 17, QStringLiteral("Повар"));
    post(s + 3, 15, s + 4, 17, QStringLiteral("Кладовщик"));
    auto line = [&](const CellRange& area) {
        w.merge(area);
        w.select(area);
        w.setBottomLine(area);
    };
    auto name = [&](const CellRange& area, const QString& who) {
        w.merge(area);
        w.setText(area.row1, area.col1, who);
        w.setFontSize(CellRange::cell(area.row1, area.col1), f8);
        w.setHorizontalAlignment(area, HAlign::Left);
        w.setVerticalAlignment(area, VAlign::Bottom);
        w.select(area);
        w.setBottomLine(area);
    };
    auto captions = [&](int row, int signatureCol, int nameCol) {
        w.setWrapText(CellRange::cell(row, signatureCol), false);
        w.merge({row, signatureCol, row, signatureCol + 1});
        w.setText(row, signatureCol, QStringLiteral("(подпись)"));
        w.setFontSize(CellRange::cell(row, signatureCol), f8);
        const CellRange nameCaption{row, nameCol - 1, row, nameCol + 3};
        w.merge(nameCaption);
        w.setText(row, nameCol - 1, QStringLiteral("(расшифровка подписи)"));
        w.setHorizontalAlignment(nameCaption, HAlign::Center);
        w.setWrapText(nameCaption, true);
        w.setFontSize(CellRange::cell(row, nameCol - 1), f8);
    };
    for (int pass = 0; pass < 3; ++pass) {
        const int j = s + 3 * pass, height = pass == 2 ? 2 : 1;
        line({j, 5, j + height, 8});
        if (pass < 2)
            line({j, 18, j + 1, 21});
        name({j, 9, j + height, 13}, names[pass]);
        if (pass < 2)
            name({j, 22, j + 1, 26}, names[pass == 0 ? 3 : 4]);
        captions(j + height + 1, 6, 9);
        if (pass < 2)
            captions(j + height + 1, 19, 22);
    }
    // The organisation, the requisites and the seasonal line (empty for net quantities) wrap within the
    // table's width.
    QString notes = QStringLiteral("Расход не проведен, продукты не выданы: стоимость плановая — по плановой цене продуктов на ") +
                    day.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" (расчет по плановой цене тех.карт для меню-требования неприменим).");
    if (!missed.isEmpty())
        notes += QStringLiteral(" На 1 чел. — до копейки; × питающихся к стоимости всего: ") +
                     missed.join(QStringLiteral(", ")) + QLatin1Char('.');
    w.setText(4, 1, notes);
    const int tableWidth = w.lastUsedCell().second;
    for (const int row : {1, 3, 4}) {
        w.merge({row, 1, row, tableWidth});
        w.setWrapText(CellRange::cell(row, 1), true);
        w.setHorizontalAlignment(CellRange::cell(row, 1), HAlign::Left);
        w.setFontSize(CellRange::cell(row, 1), f8);
    }
    w.setRowHeight(1, w.lastUsedCell().first, menureqprint::kCompactRow);
    w.setRowHeight(2, 2, 15);
    book->setPrintTitleRows(0, head, head + 2);
    book->setPrintTitleColumns(0, 1, 3);
    return book;
}

// The raw side's sheet is the program's, cell for cell.
bool sameCells()
{
    const std::unique_ptr<Workbook> book = layerGeneralForm();
    sqlite3* h = bench::RawOpen(g_rawPath, SQLITE_OPEN_READONLY);
    if (!h)
        return bench::Agree("GeneralForm", false, "the raw side's file does not open");
    const std::unique_ptr<Workbook> raw = rawGeneralForm(h);
    sqlite3_close(h);
    return bench::SameSheets("GeneralForm", *book->activeSheet(), *raw->activeSheet());
}

bool prepare(const QString& path)
{
    g_path = path;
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
        d.execute(QStringLiteral("insert into products (pname, schif, id_ed_izmer, plpris) values (\"Продукт %1\", \"%1\", %2, %3)")
                      .arg(p).arg(kg).arg(40 + p * 0.25));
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
    if (menureqprint::printsOnePortion() == 0 || menureqprint::GroupByDishes())
        return bench::Agree("GeneralForm", false, "the raw side writes the quantity per eater and groups the lines by eater type");
    return sameCells();
}

// A form is a few milliseconds: a run of each side fills ten, on its connection, open the whole time,
// and the sides' runs take turns. The first form after an opening is timed apart: each side's file
// opened afresh (for the program, the statement translations of its earlier connections forgotten) and
// one form filled, the sides in turn. The forms within 3 of the raw side's; the first within 3.5 (it
// took 2.23 to 2.61 of the raw side's in nine runs on a busy machine: the program translates each of
// the form's statements on its first use, a few milliseconds in all).
constexpr int FormsPerRun = 10;
constexpr int FormRuns = 15;
constexpr int FormOpenings = 21;

bool generalFormInTurn()
{
    sqlite3* h = bench::RawOpen(g_rawPath, SQLITE_OPEN_READONLY);
    if (!h)
        return false;
    const auto [layer, raw] = bench::TimeInTurn(bench::RepeatedSide("GeneralForm_Layer", FormsPerRun, [] { benchmark::DoNotOptimize(layerGeneralForm().get()); },
                                                             [] {
                                                                 appState().currentDatabase.reset();
                                                                 db::forgetSharedTranslations();
                                                                 appState().currentDatabase = db::Database::open(g_path, true);
                                                             }),
                                                bench::RepeatedSide("GeneralForm_Raw", FormsPerRun, [&] { benchmark::DoNotOptimize(rawGeneralForm(h).get()); },
                                                             [&] {
                                                                 sqlite3_close(h);
                                                                 h = bench::RawOpen(g_rawPath, SQLITE_OPEN_READONLY);
                                                             }),
                                                FormRuns, FormOpenings);
    sqlite3_close(h);
    return bench::PrintGrowth("GeneralForm", layer, raw, 3, (std::to_string(FormsPerRun) + " forms").c_str(), 3.5);
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunBenchmarkProgram(argc, argv,
                                      {[](const QString& home) { return prepare(home + QStringLiteral("/revoded.db")); },
                                       [] { return generalFormInTurn() ? bench::Outcome::GoalsMet : bench::Outcome::GoalMissed; },
                                       [] { appState().currentDatabase.reset(); }});
}
