// How the work of a big institution grows with the institution: 20 eater types of one kindergarten menu
// type, a 20-day plan-menu of 4 meals with 4 dishes each (a quarter of the dishes holding a nested dish),
// 100 normed products in 10 norm groups per eater type (besides a group the plan does not feed, and one
// planned product without a norm for every second type), and a catalogue of 2,000 products in 10 groups
// and 3,000 tech cards in 10 categories, each card with its output for every eater type, then the
// catalogue doubled in the two ways it grows:
//  - with more sections of the same size (20 groups and 20 categories): what a user opens or looks for
//    (the shown section, the searched card, the section before it) is the same, only the rest of the
//    catalogue grows, so the cost may grow at most 1.3 times;
//  - with every section doubled: the shown section itself holds twice the rows, and the list shows every
//    row of it, so the cost may grow with what is shown, at most 2 × 1.15 times.
// What is timed:
//  - the analyses of the plan-menu, timed with 2, 4, 8, 16 and 20 eater types on allowance: the norms by
//    food groups (the comparison table and its list), the norms day by day (the lower list of every
//    analysed day) and the distribution of energy by meals (both lists). Their work is linear in the
//    eater types: from 2 to 20 types (the institution's all) the cost may grow at most 10 × 1.15 times
//    (each step is shown beside its own share of it too). The five sizes take turns, one run of each a
//    round in CPU time (support/TurnTiming.h), so that a busy spell of the machine falls on every size
//    alike; each growth is the median of the rounds' own. Beside it the first analysis after a fresh
//    opening of the file (the statement translations the program's connections share forgotten), the
//    sizes in turn too, under the same goal;
//  - the tech card search by name ("Найти далее" in the shown category) and in another category ("Во всех
//    разделах", the card in the next category), each for the tenth card of its category, the same in every
//    catalogue, and the lists of one product group and one card category (reloaded as "Обновить" does).
// The statements' translations are shared by every connection of a program and the checks before timing
// fill them, so the norms analysis is also timed as a user meets it first: the first analysis of a program
// just started (one of its own, on the same file), with 2 and with 20 eater types in turn, under the same
// goal.
// The database is written through the SQLite C API after the program has made its file, then opened as
// the program opens it. Before timing (and alone with --check, on 2 and 4 eater types) each timed side is
// checked against a recount of the same figures straight from the tables, in every catalogue. A goal not
// met makes the program end with a failure. Build with CMAKE_BUILD_TYPE=Release for meaningful figures.

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "data/views/ReferenceSearch.h"
#include "data/views/SearchRows.h"
#include "data/views/SearchState.h"
#include "lists/ListWindowWidget.h"
#include "logic/planning/DistributionAnalysis.h"
#include "logic/planning/NormsAnalysis.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/ProcessConnections.h"
#include "platform/db/Recordset.h"
#include "support/BenchmarkStart.h"
#include "support/RatioBenchmark.h"
#include "support/RawSql.h"
#include "support/StoreHistory.h"
#include "support/TurnTiming.h"

#include <QApplication>
#include <QFile>
#include <QProcess>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int Types = 20, Days = 20, Meals = 4, DishesPerMeal = 4, MenuCards = 200, NormedProducts = 100, Groups = 10;
constexpr int Sections = 10;   // the product groups and the card categories of the catalogue as made
constexpr int CatalogueProducts = 2000, CatalogueCards = 3000;
constexpr int UnplannedFrom = 1500;   // products no dish of the menu holds
constexpr int TypeCounts[] = {2, 4, 8, 16, 20};
constexpr double TypeGrowthAllowance = 1.15;   // a doubling of the eater types may cost 2 × this
constexpr double CatalogueGrowthGoal = 1.3;    // a doubling of the catalogue by more sections may cost this
constexpr double ShownGrowthAllowance = 1.15;  // a doubling of the shown section may cost 2 × this

using bench::history::Raw;

// The catalogues, each in a file of its own.
enum Catalogue { AsMade, MoreSections, SectionsDoubled, CatalogueCount };
QString g_files[CatalogueCount];
int g_nameField = 0;   // the search field of a tech card's name

// The products and nested dish of a menu card: products from the normed ones, every fourth card a nested
// dish of its own (a card beyond the menu's).
int menuProduct(int card, int k) { return 1 + (card * 7 + k * 13) % NormedProducts; }
int nestedOf(int card) { return card % 4 == 0 ? MenuCards + card : 0; }
int portionOf(int type) { return 100 + 50 * (type % 3); }
// Every second eater type has no norm for one planned product: the analysis lists it apart.
constexpr int ProductWithoutNorm = 7;
bool hasNorm(int type, int product) { return product != ProductWithoutNorm || type % 2 == 1; }
// The section of a card or product among `Sections` sections from `first` on.
int sectionOf(int item, int first) { return first + item % Sections; }
int cardCategory(int card) { return sectionOf(card, 1); }
double caloriesOf(int card) { return 80 + card % 40; }

QString cardName(int card) { return QStringLiteral("Блюдо %1").arg(card, 5, 10, QLatin1Char('0')); }
QString productName(int product) { return QStringLiteral("Продукт %1").arg(product, 5, 10, QLatin1Char('0')); }

// Products and cards in `Sections` groups and categories from `firstSection` on, the sections made when
// they are new.
void addCatalogue(Raw& raw, int fromProduct, int toProduct, int fromCard, int toCard, int firstSection)
{
    // Named so that the sections stand in the order of their numbers, the added ones after.
    for (int s = firstSection; s < firstSection + Sections; ++s) {
        const std::string number = (s < 10 ? "0" : "") + std::to_string(s);
        raw.run(("INSERT OR IGNORE INTO product_group (id, pname) VALUES (?, 'Группа " + number + "')").c_str(), {double(s)});
        raw.run(("INSERT OR IGNORE INTO type_meal (id, tname) VALUES (?, 'Категория " + number + "')").c_str(), {double(s)});
    }
    for (int p = fromProduct; p <= toProduct; ++p)
        raw.run(("INSERT INTO products (id, pname, id_product_group, id_ed_izmer, rule_okr, protein, fat, carbohyd, calories) "
                 "VALUES (?, '" + productName(p).toStdString() + "', ?, 1, 4, 1.5, 2.25, 10, 120)").c_str(),
                {double(p), double(sectionOf(p, firstSection))});
    for (int c = fromCard; c <= toCard; ++c) {
        raw.run(("INSERT INTO card_recipes (id, cname, number, id_type_meal, id_type_culinary, id_receptur, calories, protein, fat, "
                 "carbohyd) VALUES (?, '" + cardName(c).toStdString() + "', ?, ?, 1, 1, ?, 3.5, 4, 12)").c_str(),
                {double(c), double(c), double(sectionOf(c, firstSection)), caloriesOf(c)});
        const bool menu = c <= 2 * MenuCards;   // the menu's cards and their nested dishes
        for (int k = 0; k < 4; ++k)
            raw.run("INSERT INTO recipes (id_card_recipes, id_product, brutto, netto, isCard, isComment, isVariant, id_MainCard) "
                    "VALUES (?, ?, ?, ?, 0, 0, 0, 0)",
                    {double(c), double(menu ? menuProduct(c, k) : 1 + (c * 5 + k) % toProduct), 12.0 + 10 * k, 10.0 + 10 * k});
        if (c <= MenuCards && nestedOf(c))
            raw.run("INSERT INTO recipes (id_card_recipes, id_product, brutto, netto, isCard, isComment, isVariant, id_MainCard) "
                    "VALUES (?, ?, 50, 50, -1, 0, 0, 0)",
                    {double(c), double(nestedOf(c))});
        // Every card has its output for every eater type, as a catalogue of the collections has.
        for (int t = 1; t <= Types; ++t)
            raw.run("INSERT INTO output (id_card_recipe, id_type_eating, output1) VALUES (?, ?, ?)",
                    {double(c), double(t), double(portionOf(t))});
    }
}

// The institution with the catalogue; false when the file could not be made.
bool build(const QString& path)
{
    if (!OpenAndVerifyDatabase(path, true) || !OpenAndVerifyDatabase(path, false))
        return false;
    sqlite3* h = bench::RawOpen(path);
    bench::RawExec(h, "BEGIN");
    {
        Raw raw(h);
        bench::RawExec(h, "DELETE FROM ed_izmer; DELETE FROM products; DELETE FROM product_group; DELETE FROM type_meal; "
                          "DELETE FROM card_recipes; DELETE FROM recipes; DELETE FROM output; DELETE FROM type_eating; "
                          "DELETE FROM type_menu; DELETE FROM days; DELETE FROM plan_menu; DELETE FROM norms; DELETE FROM fnorms; "
                          "DELETE FROM eating; DELETE FROM rasps_call");
        raw.run("INSERT INTO ed_izmer (id, ename, koef) VALUES (1, 'кг', 1000)", {});
        addCatalogue(raw, 1, CatalogueProducts, 1, CatalogueCards, 1);
        raw.run("INSERT INTO type_menu (id, tname, status) VALUES (1, 'Сад', 2)", {});
        const char* meals[Meals] = {"Завтрак", "Обед", "Полдник", "Ужин"};
        for (int m = 1; m <= Meals; ++m) {
            raw.run(("INSERT INTO eating (id, ename) VALUES (?, '" + std::string(meals[m - 1]) + "')").c_str(), {double(m)});
            raw.run("INSERT INTO rasps_call (id_eating, status, proz1, proz2, vidTipDovl) VALUES (?, -1, 20, 30, 0)", {double(m)});
        }
        for (int t = 1; t <= Types; ++t) {
            raw.run(("INSERT INTO type_eating (id, ename, shname, status, id_type_menu, tip) VALUES (?, 'Группа " + std::to_string(t) +
                     "', 'Т" + (t < 10 ? "0" : "") + std::to_string(t) + "', -1, 1, 0)").c_str(),
                    {double(t)});
            for (int p = 1; p <= NormedProducts; ++p)
                if (hasNorm(t, p))
                    raw.run(("INSERT INTO norms (id_type_eating, id_product, norm, gname) VALUES (?, ?, ?, 'Нормы " +
                             std::to_string(p % Groups) + "')").c_str(),
                            {double(t), double(p), 40.0 + p % 7});
            // A group nothing in the plan feeds: the list shows it with its first product.
            for (int p = UnplannedFrom; p < UnplannedFrom + 3; ++p)
                raw.run("INSERT INTO norms (id_type_eating, id_product, norm, gname) VALUES (?, ?, 15, 'Без плана')", {double(t), double(p)});
        }
        for (int d = 1; d <= Days; ++d) {
            raw.run(("INSERT INTO days (id, dname, id_type_menu) VALUES (?, 'День " + std::string(d < 10 ? "0" : "") + std::to_string(d) +
                     "', 1)").c_str(),
                    {double(d)});
            for (int m = 1; m <= Meals; ++m)
                for (int j = 0; j < DishesPerMeal; ++j)
                    raw.run("INSERT INTO plan_menu (id_day, id_card_recipes, id_eating, id_type_meal) VALUES (?, ?, ?, 0)",
                            {double(d), double(1 + (d * 16 + m * 4 + j * 3) % MenuCards), double(m)});
        }
    }
    bench::RawExec(h, "COMMIT");
    sqlite3_close(h);
    return true;
}

// The catalogue doubled: as many products and cards again, in as many new groups and categories
// (`firstSection` past the made ones) or in the same ones (`firstSection` 1).
void doubleCatalogue(const QString& path, int firstSection)
{
    sqlite3* h = bench::RawOpen(path);
    bench::RawExec(h, "BEGIN");
    {
        Raw raw(h);
        addCatalogue(raw, CatalogueProducts + 1, 2 * CatalogueProducts, CatalogueCards + 1, 2 * CatalogueCards, firstSection);
    }
    bench::RawExec(h, "COMMIT");
    sqlite3_close(h);
}

void openAsTheProgram(int file)
{
    appState().currentDatabase.reset();
    appState().currentDatabase = db::Database::open(g_files[file], true);
}

void setTypesOnAllowance(int count)
{
    appState().currentDatabase->execute(QStringLiteral("update type_eating set status=iif(id<=?, -1, 0)"), {count});
    appState().currentTypeMenuId = 1;
}

// The raw recount: straight from the tables, per eater type and product, the planned grams of the 20
// days (the products of the dishes and of their nested dishes), every value exact in thousandths.
std::map<std::pair<int, int>, double> rawPlanned(sqlite3* h, int types)
{
    std::map<std::pair<int, int>, double> planned;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h,
                       "SELECT o.id_type_eating, r.id_product, r.iscard, r.netto, o.output1 FROM plan_menu pm "
                       "JOIN output o ON o.id_card_recipe=pm.id_card_recipes JOIN recipes r ON r.id_card_recipes=pm.id_card_recipes "
                       "WHERE o.id_type_eating<=?",
                       -1, &st, nullptr);
    sqlite3_stmt* nested = nullptr;
    sqlite3_prepare_v2(h, "SELECT id_product, netto FROM recipes WHERE id_card_recipes=? AND iscard=0", -1, &nested, nullptr);
    sqlite3_bind_int(st, 1, types);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const int type = sqlite3_column_int(st, 0), item = sqlite3_column_int(st, 1);
        const double netto = sqlite3_column_double(st, 3), portion = sqlite3_column_double(st, 4);
        if (sqlite3_column_int(st, 2) == 0) {
            planned[{type, item}] += netto * portion / 100;
            continue;
        }
        sqlite3_bind_int(nested, 1, item);
        while (sqlite3_step(nested) == SQLITE_ROW)
            planned[{type, sqlite3_column_int(nested, 0)}] += sqlite3_column_double(nested, 1) / 100 * (netto * portion / 100);
        sqlite3_reset(nested);
    }
    sqlite3_finalize(nested);
    sqlite3_finalize(st);
    return planned;
}

double cell(const AnalysisRow& row, std::size_t c)
{
    if (row.cells.size() < c)
        return 0;
    QString t = row.cells[c - 1].text;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble();
}

bool near(double a, double b) { return std::fabs(a - b) < 0.015; }

// The group lines of a norms list: (eater type, group) -> planned total, in the list's order.
std::map<std::pair<QString, QString>, double> groupTotals(const AnalysisRows& rows, bool days)
{
    std::map<std::pair<QString, QString>, double> totals;
    QString type, day;
    for (const AnalysisRow& r : rows) {
        if (r.cells.empty() || r.cells[0].text.isEmpty())
            continue;
        const AnalysisCell& first = r.cells[0];
        if (first.bold && first.colour == AnalysisCell::Colour::Caption)
            type = first.text;
        else if (first.bold && r.cells.size() >= 3 && !r.cells[2].text.isEmpty() && r.cells[2].text != QStringLiteral("-"))
            totals[{(days ? day + QLatin1Char('/') : QString()) + type, first.text}] += cell(r, 2);
        else if (days && first.bold && r.cells.size() >= 2 && r.cells[1].text.isEmpty())
            day = first.text;
    }
    return totals;
}

QString shortName(int type) { return QStringLiteral("Т%1").arg(type, 2, 10, QLatin1Char('0')); }
QString groupName(int product) { return QStringLiteral("Нормы %1").arg(product % Groups); }

// Each analysis against the recount, with `types` eater types on allowance.
bool analysesAgree(int types)
{
    // The recounts read the file before the program opens it, as the program holds it for itself.
    sqlite3* h = bench::RawOpen(g_files[0], SQLITE_OPEN_READONLY);
    const auto planned = rawPlanned(h, types);
    std::vector<std::pair<QString, int>> dayLines;
    std::vector<std::pair<int, int>> mealLines;
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "SELECT d.dname, pm.id_card_recipes, pm.id_eating FROM plan_menu pm JOIN days d ON d.id=pm.id_day", -1, &st,
                           nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            dayLines.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))), sqlite3_column_int(st, 1));
            mealLines.emplace_back(sqlite3_column_int(st, 2), sqlite3_column_int(st, 1));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    openAsTheProgram(0);
    setTypesOnAllowance(types);

    bool same = BuildNormsComparison();
    // By food groups: per eater type and group, the average day of the planned grams.
    std::map<std::pair<QString, QString>, double> expected;
    for (int t = 1; t <= types; ++t)
        for (int p = 1; p <= NormedProducts; ++p) {
            if (!hasNorm(t, p))
                continue;
            const auto it = planned.find({t, p});
            expected[{shortName(t), groupName(p)}] += it == planned.end() ? 0 : db::JetValue::roundHalfEven(db::JetValue::roundHalfEven(it->second, 2) / Days, 2);
        }
    for (int t = 1; t <= types; ++t)
        expected[{shortName(t), QStringLiteral("Без плана")}] = 0;
    const AnalysisRows normsRows = NormsRows(1);
    const auto groups = groupTotals(normsRows, false);
    // The unplanned group shows one product, its first, under each eater type.
    int unplannedRows = 0, withoutNorm = 0;
    for (const AnalysisRow& r : normsRows) {
        unplannedRows += !r.cells.empty() && r.cells[0].text == productName(UnplannedFrom);
        withoutNorm += r.cells.size() >= 3 && r.cells[0].text == productName(ProductWithoutNorm) && r.cells[2].text == QStringLiteral("-");
    }
    int missed = 0;
    for (const auto& [key, total] : expected) {
        const auto it = groups.find(key);
        missed += it == groups.end() || !near(it->second, total);
    }
    same = bench::Agree("Norms", same && !expected.empty() && missed == 0 && groups.size() == expected.size() && unplannedRows == types &&
                           withoutNorm == types / 2,
                       QStringLiteral("%1 eater types × %2 groups (one unplanned), planned average day of each group as recounted, a product without "
                                          "norm under every second type")
                           .arg(types)
                           .arg(Groups + 1)
                           .toStdString()) &&
           same;

    // Day by day: the same grams summed per day, eater type and group.
    std::map<std::pair<QString, QString>, double> dayExpected;
    {
        std::map<std::tuple<QString, int, int>, double> byDay;
        for (const auto& [day, card] : dayLines)
            for (int t = 1; t <= types; ++t) {
                for (int k = 0; k < 4; ++k)
                    if (hasNorm(t, menuProduct(card, k)))
                        byDay[{day, t, menuProduct(card, k)}] += (10.0 + 10 * k) * portionOf(t) / 100;
                if (const int n = nestedOf(card))
                    for (int k = 0; k < 4; ++k)
                        if (hasNorm(t, menuProduct(n, k)))
                            byDay[{day, t, menuProduct(n, k)}] += (10.0 + 10 * k) / 100 * (50.0 * portionOf(t) / 100);
            }
        for (const auto& [key, grams] : byDay)
            dayExpected[{std::get<0>(key) + QLatin1Char('/') + shortName(std::get<1>(key)), groupName(std::get<2>(key))}] +=
                std::round(grams * 100) / 100;
    }
    const auto dayGroups = groupTotals(NormsDayRows(1, -1), true);
    missed = 0;
    for (const auto& [key, total] : dayExpected) {
        const auto it = dayGroups.find(key);
        missed += it == dayGroups.end() || !near(it->second, total);
    }
    same = bench::Agree("NormsDays", !dayExpected.empty() && missed == 0 && dayGroups.size() == dayExpected.size(),
                        QStringLiteral("%1 day, eater type and group totals as recounted").arg(dayExpected.size()).toStdString()) &&
           same;

    // The energy by meals: per eater type, each meal's share of the day's calories.
    const DistributionResult distribution = DistributionRows(1, 0);
    std::map<int, double> mealCalories;
    double dayCalories = 0;
    {
        for (const auto& [meal, card] : mealLines)
            mealCalories[meal] += caloriesOf(card);
        for (const auto& [meal, c] : mealCalories)
            dayCalories += c;
    }
    // Each eater type's portion scales its meals alike: the shares are the same for every type.
    std::vector<double> shares;
    for (const AnalysisRow& r : distribution.allDays)
        if (!r.cells.empty() && !r.cells[0].bold)
            shares.push_back(cell(r, 2));
    bool sharesAgree = shares.size() == size_t(types * Meals);
    for (size_t i = 0; sharesAgree && i < shares.size(); ++i) {
        const double c = std::round(mealCalories[int(i % Meals) + 1] * portionOf(int(i / Meals) + 1) / 100 * 10) / 10;
        const double all = std::round(dayCalories * portionOf(int(i / Meals) + 1) / 100 * 10) / 10;
        sharesAgree = near(shares[i], std::round(c / all * 100 * 10) / 10);
    }
    size_t dayRows = 0;
    for (const AnalysisRow& r : distribution.byDay)
        dayRows += !r.cells.empty() && !r.cells[0].bold;
    same = bench::Agree("Distribution", sharesAgree && dayRows == size_t(types * Meals * Days),
                        QStringLiteral("%1 meal shares of the period as recounted, %2 day rows").arg(shares.size()).arg(dayRows).toStdString()) &&
           same;
    appState().currentDatabase.reset();
    return same;
}

// Lists and searches.
std::unique_ptr<ListWindowWidget> openList(int code)
{
    SaveSetting(QStringLiteral("User"), QStringLiteral("DG") + QString::number(code), QStringLiteral("0"));
    SaveSetting(QStringLiteral("User"), QStringLiteral("DG_TIP") + QString::number(code), QStringLiteral("0"));
    appState().windowCode = code;
    auto list = std::make_unique<ListWindowWidget>();
    list->refreshOnActivation();
    return list;
}

// The card the searches look for: the tenth card of category `category` (cards named by their number, so
// tenth by name too), the same card in the catalogue and in the doubled one, so that the search's own work
// (the rows it passes before the card) stays the same and only the catalogue around it grows.
int searchedCard(int category)
{
    int seen = 0;
    for (int c = 1;; ++c)
        if (cardCategory(c) == category && ++seen == 10)
            return c;
}

// One search step for `sample` from row 1 of the shown category; the found row's name, empty when none.
QString searchOnce(ListWindowWidget& list, const QString& sample, bool allSections)
{
    SearchState& s = searchState();
    s.searchForm = &list;
    s.searchFormCaption = list.windowTitle();
    s.searchText = sample;
    s.searchFieldId = g_nameField;
    s.searchDirection = 0;
    s.searchAllSections = allSections ? 1 : 0;
    s.searchWholeWord = 0;
    s.resetAfterFinish();
    s.searchPosition = 1;
    s.searchStartPosition = 1;
    s.searchParamsChanged = true;
    appState().searchWindowCode = KindTechCards;
    const auto result = FindInReferenceList(list.searchRows(), list.searchSections(), sample, g_nameField, 0, allSections ? 1 : 0, 0);
    if (result != ReferenceSearch::Result::Found)
        return {};
    const QList<long long> ids = list.selectedIds(ListWindow::Which::Master);
    return ids.isEmpty() ? QString() : cardName(int(ids.front()));
}

// The list of one section, read whole: the count and the names of the first and last rows.
struct ListFigure {
    int rows = 0;
    QString first, last;
    bool operator==(const ListFigure&) const = default;
};

ListFigure listFigure(ListWindowWidget& list, int nameColumn)
{
    ListViewControl& lv = list.masterList();
    return {lv.rowCount(), lv.rowCount() ? lv.text(1, nameColumn) : QString(), lv.rowCount() ? lv.text(lv.rowCount(), nameColumn) : QString()};
}

ListFigure rawListFigure(int file, const char* sql, int section)
{
    sqlite3* h = bench::RawOpen(g_files[file], SQLITE_OPEN_READONLY);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
    sqlite3_bind_int(st, 1, section);
    ListFigure f;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        if (f.rows++ == 0)
            f.first = name;
        f.last = name;
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    return f;
}

int nameColumnOf(ListWindowWidget& list, const QString& caption)
{
    ListViewControl& lv = list.masterList();
    for (int c = 1; c <= lv.columnCount(); ++c)
        if (lv.columnCaption(c) == caption)
            return c;
    return 0;
}

bool catalogueAgrees(int file)
{
    static const char* const names[CatalogueCount] = {"as made", "with more sections", "with its sections doubled"};
    const std::string in = std::string(", in the catalogue ") + names[file];
    const ListFigure rawCards = rawListFigure(file, "SELECT cname FROM card_recipes WHERE id_type_meal=? ORDER BY cname", 1);
    const ListFigure rawProducts = rawListFigure(file, "SELECT pname FROM products WHERE id_product_group=? ORDER BY pname", 1);
    openAsTheProgram(file);
    bool same = true;
    {
        auto cards = openList(KindTechCards);
        cards->chooseFilterKey(0, 1);
        const int column = nameColumnOf(*cards, QStringLiteral("Наименование"));
        const ListFigure layer = listFigure(*cards, column);
        const ListFigure& raw = rawCards;
        same = bench::Agree("CardList", column > 0 && layer == raw,
                            QStringLiteral("%1 cards of category 1, %2 … %3").arg(raw.rows).arg(raw.first, raw.last).toStdString() + in) &&
               same;
        const int target = searchedCard(1), other = searchedCard(2);
        const QString here = searchOnce(*cards, cardName(target).mid(6), false);
        cards->chooseFilterKey(0, 1);
        const QString there = searchOnce(*cards, cardName(other).mid(6), true);
        same = bench::Agree("CardSearch", here == cardName(target) && there == cardName(other),
                            (here + QStringLiteral(" in its category, ") + there + QStringLiteral(" in the next")).toStdString() + in) &&
               same;
    }
    {
        auto products = openList(KindProducts);
        products->chooseFilterKey(0, 1);
        const int column = nameColumnOf(*products, QStringLiteral("Наименование"));
        const ListFigure layer = listFigure(*products, column);
        const ListFigure& raw = rawProducts;
        same = bench::Agree("ProductList", column > 0 && layer == raw,
                            QStringLiteral("%1 products of group 1, %2 … %3").arg(raw.rows).arg(raw.first, raw.last).toStdString() + in) &&
               same;
    }
    appState().currentDatabase.reset();
    return same;
}

bool prepare(const QString& path)
{
    g_files[AsMade] = path;
    g_files[MoreSections] = path + QStringLiteral(".sections");
    g_files[SectionsDoubled] = path + QStringLiteral(".doubled");
    if (!build(g_files[AsMade]))
        return false;
    for (const Catalogue c : {MoreSections, SectionsDoubled}) {
        QFile::remove(g_files[c]);
        QFile::copy(g_files[AsMade], g_files[c]);
        doubleCatalogue(g_files[c], c == MoreSections ? Sections + 1 : 1);
    }
    {
        auto d = db::Database::open(g_files[0], true);
        auto rs = d->openRecordset(QStringLiteral("select idnt from nametable where nomTable=? and namePole=?"), db::RecordsetType::Snapshot,
                                   {KindTechCards, QStringLiteral("Наименование")});
        g_nameField = rs->eof() ? 0 : int(rs->value(0).toLongLong());
    }
    bool same = true;
    for (int types : TypeCounts) {
        if (bench::CheckOnly() && types > 4)
            break;
        same = analysesAgree(types) && same;
    }
    for (int file = 0; file < CatalogueCount; ++file)
        same = catalogueAgrees(file) && same;
    return same;
}

// The analyses by eater types: each size a side of its own, the sizes in turn on one connection, each
// run setting its types on allowance first (and, for the day-by-day list, building the comparison it is
// the lower list of) outside the timing. An analysis of few types takes some tens of milliseconds: a run
// repeats it so that each run is work of about the same length, and its time is per analysis.
constexpr int TypeRuns = 9;
constexpr int TypeOpenings = 5;
int repeatsFor(int types) { return std::max(1, 8 / types); }

std::vector<bench::TurnTimes> analysisInTurn(bool afterComparison, const std::function<std::size_t()>& analysis)
{
    openAsTheProgram(AsMade);
    const auto prepareTypes = [afterComparison](int types) {
        setTypesOnAllowance(types);
        if (afterComparison)
            BuildNormsComparison();
    };
    std::vector<bench::TurnSide> sides;
    for (const int types : TypeCounts)
        sides.push_back({std::to_string(types) + " types",
                         [=](bench::Stopwatch& w) {
                             prepareTypes(types);
                             w.start();
                             for (int i = 0; i < repeatsFor(types); ++i)
                                 benchmark::DoNotOptimize(analysis());
                             w.stop();
                         },
                         [=](bench::Stopwatch& w) {
                             appState().currentDatabase.reset();
                             db::forgetSharedTranslations();
                             openAsTheProgram(AsMade);
                             prepareTypes(types);
                             w.start();
                             benchmark::DoNotOptimize(analysis());
                             w.stop();
                         }});
    std::vector<bench::TurnTimes> times = bench::TimeSizesInTurn(sides, TypeRuns, TypeOpenings);
    for (std::size_t k = 0; k < times.size(); ++k)
        for (double& t : times[k].runs)
            t /= repeatsFor(TypeCounts[k]);
    appState().currentDatabase.reset();
    return times;
}

// Each size's median, each step's growth (the median of the rounds' ratios) beside its own goal, and the
// whole range, 2 to 20 types, against its goal, which judges the line; `firsts`: the first uses.
bool printTypeGrowth(const char* name, const std::vector<bench::TurnTimes>& times, bool firsts)
{
    const auto series = [firsts](const bench::TurnTimes& t) -> const std::vector<double>& { return firsts ? t.firsts : t.runs; };
    std::printf("%-24s", (std::string(name) + (firsts ? ", first use" : "")).c_str());
    for (std::size_t k = 0; k < times.size(); ++k) {
        std::printf("  %d types: %.2f ms", TypeCounts[k], bench::Median(series(times[k])));
        if (k > 0)
            std::printf(" (×%.2f, goal ≤ %.2f)", bench::MedianRatio(series(times[k]), series(times[k - 1])),
                        double(TypeCounts[k]) / TypeCounts[k - 1] * TypeGrowthAllowance);
    }
    const double whole = bench::MedianRatio(series(times.back()), series(times.front()));
    const double goal = double(TypeCounts[times.size() - 1]) / TypeCounts[0] * TypeGrowthAllowance;
    const bool met = whole > 0 && whole <= goal;
    std::printf("  (%d to %d types: ×%.2f, goal ≤ %.2f; medians of %zu %s in turn)  %s\n", TypeCounts[0], TypeCounts[times.size() - 1], whole,
                goal, series(times.front()).size(), firsts ? "fresh openings" : "rounds", bench::Verdict(met));
    return met;
}

// The three analyses; all run, whatever the first finds.
bool analysesByTypes()
{
    bool met = true;
    const std::pair<const char*, std::vector<bench::TurnTimes>> analyses[] = {
        {"Norms", analysisInTurn(false, [] {
             BuildNormsComparison();
             return NormsRows(1).size();
         })},
        {"NormsDays", analysisInTurn(true, [] { return NormsDayRows(1, -1).size(); })},
        {"Distribution", analysisInTurn(false, [] { return DistributionRows(1, 0).byDay.size(); })},
    };
    for (const auto& [name, times] : analyses) {
        met = printTypeGrowth(name, times, false) && met;
        met = printTypeGrowth(name, times, true) && met;
    }
    return met;
}

double cpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The norms analysis as the first one of this program, on `file` with `types` eater types on allowance:
// prints its CPU milliseconds and the rows of its list; fails when it made no list.
int firstNormsAnalysis(const QString& file, int types)
{
    g_files[AsMade] = file;
    openAsTheProgram(AsMade);
    setTypesOnAllowance(types);
    const double start = cpuMilliseconds();
    const bool built = BuildNormsComparison();
    const std::size_t rows = NormsRows(1).size();
    const double spent = cpuMilliseconds() - start;
    appState().currentDatabase.reset();
    std::printf("%.4f %zu\n", spent, rows);
    return built && rows > 0 ? 0 : 1;
}

// The first norms analysis of a program started anew for it, in milliseconds; 0 when the program failed.
double firstNormsAnalysisInANewProgram(int types)
{
    QProcess program;
    program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--first-norms"), g_files[AsMade], QString::number(types)});
    const QStringList out = program.waitForFinished(-1) ? QString::fromLatin1(program.readAllStandardOutput()).simplified().split(QLatin1Char(' '))
                                                        : QStringList();
    if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0 || out.size() != 2) {
        std::fprintf(stderr, "the first norms analysis of a new program failed: %s\n", program.readAllStandardError().constData());
        return 0;
    }
    return out[0].toDouble();
}

// The first analysis after the start with the fewest and the most eater types, new programs of the two
// in turn, against the same goal as the analysis timed again and again; false when it is not met or a
// program failed.
constexpr int NewPrograms = 5;
bool printFirstNormsAnalysis()
{
    constexpr int few = TypeCounts[0], all = TypeCounts[std::size(TypeCounts) - 1];
    std::vector<double> from, to;
    for (int i = 0; i < NewPrograms; ++i)
        for (const int types : i % 2 == 0 ? std::vector<int>{few, all} : std::vector<int>{all, few})
            (types == few ? from : to).push_back(firstNormsAnalysisInANewProgram(types));
    const bool ran = std::find(from.begin(), from.end(), 0.0) == from.end() && std::find(to.begin(), to.end(), 0.0) == to.end();
    const double goal = double(all) / few * TypeGrowthAllowance;
    const double growth = ran ? bench::MedianRatio(to, from) : 0;
    std::printf("%-24s  %d types: %.2f ms  %d types: %.2f ms", "Norms, first after start", few, bench::Median(from), all, bench::Median(to));
    const bool met = ran && growth > 0 && growth <= goal;
    if (ran)
        std::printf("  (%d to %d types: ×%.2f, goal ≤ %.2f; medians of %d new programs of each in turn)", few, all, growth, goal, NewPrograms);
    std::printf("  %s\n", bench::Verdict(met));
    return met;
}

// The catalogue, state.range(0) one of Catalogue.
void CardSearchByName(benchmark::State& state)
{
    const int file = int(state.range(0));
    openAsTheProgram(file);
    auto cards = openList(KindTechCards);
    cards->chooseFilterKey(0, 1);
    const QString sample = cardName(searchedCard(1)).mid(6);
    for (auto _ : state)
        benchmark::DoNotOptimize(searchOnce(*cards, sample, false));
    cards.reset();
    appState().currentDatabase.reset();
}

void CardSearchOtherCategory(benchmark::State& state)
{
    const int file = int(state.range(0));
    openAsTheProgram(file);
    auto cards = openList(KindTechCards);
    const QString sample = cardName(searchedCard(2)).mid(6);
    for (auto _ : state) {
        state.PauseTiming();
        cards->chooseFilterKey(0, 1);
        state.ResumeTiming();
        benchmark::DoNotOptimize(searchOnce(*cards, sample, true));
    }
    cards.reset();
    appState().currentDatabase.reset();
}

void CardList(benchmark::State& state)
{
    openAsTheProgram(int(state.range(0)));
    auto cards = openList(KindTechCards);
    cards->chooseFilterKey(0, 1);
    for (auto _ : state)
        cards->ref();
    cards.reset();
    appState().currentDatabase.reset();
}

void ProductList(benchmark::State& state)
{
    openAsTheProgram(int(state.range(0)));
    auto products = openList(KindProducts);
    products->chooseFilterKey(0, 1);
    for (auto _ : state)
        products->ref();
    products.reset();
    appState().currentDatabase.reset();
}

// The searches and lists take from some microseconds to a few milliseconds, and a busy moment of a shared
// machine lasts some seconds: run one catalogue after the other, all the repetitions of one before the
// next, a busy moment would slow every run of one catalogue and none of another. So the three catalogues
// take turns, round after round, each run short, and each doubling is the median of the rounds' own
// ratios, each round's runs taken one right after the other: every catalogue has had its runs in the
// same quiet and busy moments, and one lucky run of one catalogue does not decide (the fastest of each,
// compared, once made a catalogue's one quick round against another's usual ones).
constexpr int CatalogueRounds = 9;
void catalogueRounds(benchmark::internal::Benchmark* b)
{
    for (int round = 0; round < CatalogueRounds; ++round)
        b->Arg(AsMade)->Arg(MoreSections)->Arg(SectionsDoubled);
    b->Unit(benchmark::kMillisecond)->MinTime(0.1);
}
#define KORVEL_BY_CATALOGUE(name) BENCHMARK(name)->Apply(catalogueRounds)
KORVEL_BY_CATALOGUE(CardSearchByName);
KORVEL_BY_CATALOGUE(CardSearchOtherCategory);
KORVEL_BY_CATALOGUE(CardList);
KORVEL_BY_CATALOGUE(ProductList);

// The CPU time of each run of each benchmark and argument, in the order the rounds ran them.
class GrowthReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred && r.iterations > 0)
                times[r.run_name.function_name][std::stoi(r.run_name.args)].push_back(r.GetAdjustedCPUTime());
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::map<int, std::vector<double>>> times;
};

// A catalogue benchmark: each doubling beside the catalogue as made, the median of the rounds' ratios,
// with its goal; each catalogue's median run beside it.
bool printCatalogueGrowth(const std::map<int, std::vector<double>>& byCatalogue)
{
    const auto at = [&byCatalogue](int c) {
        const auto it = byCatalogue.find(c);
        return it == byCatalogue.end() ? std::vector<double>() : it->second;
    };
    const std::vector<double> made = at(AsMade);
    std::printf("  catalogue: %.3f ms", bench::Median(made));
    bool met = true;
    for (const auto& [c, label, goal] : {std::tuple{MoreSections, "more sections", CatalogueGrowthGoal},
                                        std::tuple{SectionsDoubled, "shown section doubled", 2 * ShownGrowthAllowance}}) {
        const std::vector<double> t = at(c);
        const double growth = bench::MedianRatio(t, made);
        if (growth <= 0) {
            met = false;
            continue;
        }
        std::printf("  %s: %.3f ms (×%.2f, goal ≤ %.2f)", label, bench::Median(t), growth, goal);
        met = met && growth <= goal;
    }
    std::printf("  (medians of %zu rounds)", made.size());
    return met;
}

// Prints each catalogue benchmark's growth beside its goals; false when a goal is not met.
bool printGrowth(const GrowthReporter& reporter)
{
    bool allMet = true;
    for (const auto& [name, byArg] : reporter.times) {
        std::printf("%-24s", name.c_str());
        const bool met = printCatalogueGrowth(byArg);
        std::printf("  %s\n", bench::Verdict(met));
        allMet = allMet && met;
    }
    return allMet;
}

}  // namespace

int main(int argc, char** argv)
{
    // A program of its own that makes the first norms analysis after its start.
    const bool firstNorms = argc == 4 && std::string(argv[1]) == "--first-norms";
    const QString firstNormsFile = firstNorms ? QString::fromLocal8Bit(argv[2]) : QString();
    const int firstNormsTypes = firstNorms ? std::atoi(argv[3]) : 0;
    return bench::RunBenchmarkProgram(
        argc, argv,
        {[&](const QString& home) {
             if (firstNorms)
                 return true;
             if (!prepare(home + QStringLiteral("/institution.db")))
                 return false;
             // The check also starts the program that times the first analysis, once.
             return !bench::CheckOnly() || firstNormsAnalysisInANewProgram(TypeCounts[0]) > 0;
         },
         [&] {
             if (firstNorms)
                 return firstNormsAnalysis(firstNormsFile, firstNormsTypes) == 0 ? bench::Outcome::GoalsMet : bench::Outcome::Failed;
             GrowthReporter reporter;
             benchmark::RunSpecifiedBenchmarks(&reporter);
             bool met = printGrowth(reporter);
             met = analysesByTypes() && met;
             met = printFirstNormsAnalysis() && met;
             return met ? bench::Outcome::GoalsMet : bench::Outcome::GoalMissed;
         },
         {},
         "could not make the institution, or a side differs from its recount"});
}
