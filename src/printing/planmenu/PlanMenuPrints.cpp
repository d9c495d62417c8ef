#include "printing/planmenu/PlanMenuPrints.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/OfficeHelpers.h"
#include "data/common/SqlLiterals.h"
#include "logic/planning/EaterTypeSeasons.h"
#include "logic/planning/PlanMenuGrid.h"
#include "logic/planning/PlanMenuLists.h"
#include "nutrition/NutritionState.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Workbook.h"
#include "logic/forms/PaperWriter.h"
#include "logic/forms/SheetCellValue.h"
#include "logic/forms/menureq/SignatureBlock.h"
#include "printing/lists/KitchenCardPrints.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

const QString kDishesTemplate = QStringLiteral("План-меню по блюдам.xlsx");
const QString kProductsTemplate = QStringLiteral("План-меню по продуктам.xlsx");
const QString kGridTemplate = QStringLiteral("План-меню (планшет).xlsx");

struct EaterType {
    long long id = 0;
    QString name;
};

// The eater types on allowance the plan-menu serves; for a season whose part's eater types are attached
// to another season's plan-menu, those, for outputs belong to the eater type and its dish whatever season
// serves it: the next season's plan-menu prints as it will serve once they move.
std::vector<EaterType> eaterTypesOf(db::Database& database, long long menuTypeId)
{
    std::vector<EaterType> types;
    long long served = menuTypeId;
    if (DbRecordCount(&database, QStringLiteral("select id from type_eating where id_type_menu=?"), {menuTypeId}) == 0)
        if (const QList<long long> others = SeasonSiblingsWithEaterTypes(database, menuTypeId); !others.isEmpty())
            served = others.first();
    auto rs = database.openRecordset(QStringLiteral("select id, shname, ename from type_eating where status=true and id_type_menu=? "
                                                    "order by id;"),
                                     db::RecordsetType::Snapshot, {served});
    for (; !rs->eof(); rs->moveNext()) {
        QString name = rs->value(QStringLiteral("shname")).toString().trimmed();
        if (name.isEmpty())
            name = rs->value(QStringLiteral("ename")).toString().trimmed();
        types.push_back({rs->value(QStringLiteral("id")).toLongLong(), name});
    }
    return types;
}

// The main output of a dish for an eater type in grams (its parts added), 0 when it has none.
double outputOf(db::Database& database, long long cardId, long long typeId)
{
    auto rs = database.openRecordset(QStringLiteral("select output1, output2, output3 from output where id_card_recipe=? and "
                                                    "id_type_eating=?;"),
                                     db::RecordsetType::Snapshot, {cardId, typeId});
    if (rs->eof())
        return 0;
    double grams = 0;
    for (int i = 0; i < 3; ++i)
        grams += std::max(0.0, rs->value(i).toDouble());
    return grams;
}

QString outputFormat(double grams)
{
    return std::abs(grams - std::round(grams)) < 1e-9 ? paper::kWhole : paper::kTenths;
}

// The products of a dish made in `grams`, nested dishes expanded: per product its name, unit and the
// net and gross quantity in its unit. The expansion's query parts are run as one query.
struct ProductAmount {
    QString name, unit;
    double net = 0, gross = 0;
};

std::map<long long, ProductAmount> productsOfDish(db::Database& database, long long cardId, double grams)
{
    std::map<long long, ProductAmount> amounts;
    QString& accumulated = nutritionState().accumulatedSql;
    accumulated.clear();
    const QString text = ProductsOfDishSql(cardId, static_cast<float>(grams), accumulated);
    accumulated.clear();
    QStringList parts;
    for (QString part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        part = part.trimmed();
        if (part.startsWith(QStringLiteral("union all "), Qt::CaseInsensitive))
            part = part.mid(10);
        if (!part.isEmpty())
            parts << part;
    }
    if (parts.isEmpty())
        return amounts;
    try {
        auto rs = database.openRecordset(parts.join(QStringLiteral(" union all ")) + QLatin1Char(';'), db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext()) {
            ProductAmount& a = amounts[rs->value(4).toLongLong()];
            a.name = rs->value(0).toString().trimmed();
            a.unit = rs->value(1).toString().trimmed();
            a.net += rs->value(2).toDouble();
            a.gross += rs->value(3).toDouble();
        }
    } catch (const db::DbError&) {
    }
    return amounts;
}

QHash<long long, double> plannedPrices(db::Database& database)
{
    QHash<long long, double> prices;
    auto rs = database.openRecordset(QStringLiteral("select id, plpris from products;"), db::RecordsetType::Snapshot);
    for (; !rs->eof(); rs->moveNext())
        prices.insert(rs->value(0).toLongLong(), rs->value(1).toDouble());
    return prices;
}

// The price of a portion as it is printed, to the kopeck: the day's and the meal's totals add these, so
// that a total is the sum of the figures printed above it.
double portionCost(const std::map<long long, ProductAmount>& products, const QHash<long long, double>& prices)
{
    double cost = 0;
    for (const auto& [id, a] : products)
        cost += a.gross * prices.value(id);
    return db::JetValue::roundHalfEven(cost, 2);
}

struct Nutrients {
    double protein = 0, fat = 0, carbohydrates = 0, energy = 0, vitaminC = 0;
    QString recipeNumber;
};

Nutrients per100Of(db::Database& database, long long cardId)
{
    Nutrients n;
    auto rs = database.openRecordset(QStringLiteral("select protein, fat, carbohyd, calories, numRec from card_recipes where id=?;"),
                                     db::RecordsetType::Snapshot, {cardId});
    if (rs->eof())
        return n;
    n.protein = rs->value(0).toDouble();
    n.fat = rs->value(1).toDouble();
    n.carbohydrates = rs->value(2).toDouble();
    n.energy = rs->value(3).toDouble();
    n.recipeNumber = rs->value(4).toString().trimmed();
    n.vitaminC = DbLookupValue(&database,
                               QStringLiteral("select cv.kol from CARD_VITAMIN as cv, vitamin as v where v.id=cv.id_vitamin and v.shname='C' and "
                                              "cv.id_card_recipes=?"),
                               QStringLiteral("kol"), {cardId})
                     .toDouble();
    return n;
}

// The days a print shows: the whole cycle of the menu type, as an inspector reads the plan-menu.
std::vector<PlanDayRow> daysOf(const PlanMenuPrintJob& job)
{
    return ReadPlanDays(job.menuTypeId);
}

bool byDishes(PlanMenuPrintKind kind)
{
    return kind == PlanMenuPrintKind::CategoryDishes || kind == PlanMenuPrintKind::Dishes || kind == PlanMenuPrintKind::DishesCosting;
}

bool withCosting(PlanMenuPrintKind kind)
{
    return kind == PlanMenuPrintKind::DishesCosting || kind == PlanMenuPrintKind::ProductsCosting;
}

QString printTitle(const PlanMenuPrintJob& job)
{
    QString title = byDishes(job.kind) ? QStringLiteral("План-меню по блюдам") : QStringLiteral("План-меню по продуктам");
    if (withCosting(job.kind))
        title += QStringLiteral(" с калькуляцией");
    if (job.sanpinLayout)
        title += QStringLiteral(" (по СанПиН)");
    return title;
}

// The visas over a plan-menu: the medical worker's agreement at the left, the head's approval at the
// right, each with its signature line, the holder's name and a line for the date.
void writeVisas(paper::Writer& w, db::Database& database, int lastCol)
{
    auto rs = database.openRecordset(QStringLiteral("select * from INF;"), db::RecordsetType::Snapshot);
    const auto name = [&](const QString& f) {
        return rs->eof() ? QString()
                         : menureqprint::SignatureName(rs->value(QStringLiteral("Fam") + f), rs->value(QStringLiteral("Im") + f),
                                                       rs->value(QStringLiteral("Otch") + f));
    };
    const int split = std::max(1, lastCol / 2);
    const int right = std::min(lastCol, split + 1);
    const QStringList agreed{QStringLiteral("СОГЛАСОВАНО"), QStringLiteral("Медицинский работник"),
                             QStringLiteral("__________ ") + name(QStringLiteral("MS")), QStringLiteral("«___» ____________ 20___ г.")};
    const QStringList approved{QStringLiteral("УТВЕРЖДАЮ"), QStringLiteral("Руководитель"),
                               QStringLiteral("__________ ") + name(QStringLiteral("Dir")), QStringLiteral("«___» ____________ 20___ г.")};
    for (int i = 0; i < agreed.size(); ++i) {
        w.text(1, agreed[i], i == 0);
        if (split > 1)
            w.sheet().merge({w.row, 1, w.row, split});
        w.text(right, approved[i], i == 0);
        if (lastCol > right)
            w.sheet().merge({w.row, right, w.row, lastCol});
        ++w.row;
    }
    ++w.row;
}

void writeTitle(paper::Writer& w, db::Database& database, const PlanMenuPrintJob& job, const QString& title, int lastCol)
{
    if (job.visas)
        writeVisas(w, database, lastCol);
    w.wrappedLine(paper::organisationName(database), lastCol);
    ++w.row;
    w.line(title, lastCol, true);
    ++w.row;
    // The menu type with its season, as the plan-menu window names it: the two seasons' papers differ.
    w.line(QStringLiteral("Тип меню: ") + MenuTypeSeasonedName(database, job.menuTypeId) +
               (job.schoolSanpin ? QStringLiteral(" (обучающиеся)") : QString()),
           lastCol);
    w.row += 2;
}

// A day's heading across the table, in a larger type: the rows after it belong to it on every page
// they run on to. Returns its row.
int dayHeading(paper::Writer& w, const QString& text, int lastCol)
{
    const int head = w.row;
    w.text(1, text, true);
    w.sheet().setFontSize(CellRange::cell(head, 1), QStringLiteral("11"));
    w.sheet().merge({head, 1, head, lastCol});
    w.headRow(head);
    ++w.row;
    return head;
}

// A group (meal or dish category) heading across the table.
void groupRow(paper::Writer& w, const QString& text, int lastCol)
{
    w.text(1, text, true);
    w.sheet().merge({w.row, 1, w.row, lastCol});
    ++w.row;
}

// Dishes, plain layout: a column per eater type with the output (and the cost of a portion).
PlanMenuPaperResult fillDishesPlain(Workbook& book, db::Database& database, const PlanMenuPrintJob& job)
{
    PlanMenuPaperResult result;
    Worksheet& sheet = *book.activeSheet();
    paper::Writer w(sheet);
    const std::vector<EaterType> types = eaterTypesOf(database, job.menuTypeId);
    const bool costing = withCosting(job.kind);
    const int per = costing ? 2 : 1;
    const int lastCol = 2 + per * static_cast<int>(types.size());
    for (int i = 0; i < static_cast<int>(types.size()); ++i) {
        sheet.setColumnWidth(3 + per * i, 3 + per * i, 9);
        if (costing)
            sheet.setColumnWidth(4 + per * i, 4 + per * i, 11);
    }
    writeTitle(w, database, job, printTitle(job), lastCol);
    const int top = w.row;
    w.text(1, QStringLiteral("Прием пищи, блюдо"));
    w.text(2, QStringLiteral("№ рецептуры"));
    for (int i = 0; i < static_cast<int>(types.size()); ++i) {
        const int c = 3 + per * i;
        w.text(c, types[static_cast<size_t>(i)].name);
        if (costing)
            sheet.merge({top, c, top, c + 1});
    }
    ++w.row;
    for (int i = 0; i < static_cast<int>(types.size()); ++i) {
        w.text(3 + per * i, QStringLiteral("Выход, г"));
        if (costing)
            w.text(4 + per * i, QStringLiteral("Цена порции, руб."));
    }
    sheet.merge({top, 1, top + 1, 1});
    sheet.merge({top, 2, top + 1, 2});
    if (!costing)
        for (int i = 0; i < static_cast<int>(types.size()); ++i)
            sheet.merge({top, 3 + i, top + 1, 3 + i});
    sheet.setRowHeight(top, top, 18);
    sheet.setRowHeight(top + 1, top + 1, costing ? 40 : 18);
    w.headerStyle(top, lastCol);
    ++w.row;
    w.beginPages(book, lastCol > 9, lastCol, top, top + 1);
    const QHash<long long, double> prices = costing ? plannedPrices(database) : QHash<long long, double>();
    const int status = MenuTypeStatus(job.menuTypeId, 2);
    for (const PlanDayRow& day : daysOf(job)) {
        // The heading goes to a page with the first dish under it.
        int keepFrom = dayHeading(w, day.name, lastCol);
        std::map<long long, double> dayCost;
        QString group;
        for (const PlanDishRow& dish : ReadDayDishes(day.id, status)) {
            const int first = keepFrom > 0 ? keepFrom : w.row;
            keepFrom = 0;
            if (dish.group != group) {
                group = dish.group;
                groupRow(w, group, lastCol);
            }
            w.text(1, dish.dish);
            w.text(2, dish.number.section(QLatin1Char(' '), 1).remove(QLatin1Char('(')).remove(QLatin1Char(')')).trimmed());
            for (int i = 0; i < static_cast<int>(types.size()); ++i) {
                const double grams = outputOf(database, dish.cardId, types[static_cast<size_t>(i)].id);
                if (grams <= 0)
                    continue;
                w.number(3 + per * i, grams, outputFormat(grams));
                if (costing) {
                    const double cost = portionCost(productsOfDish(database, dish.cardId, grams), prices);
                    w.number(4 + per * i, cost, paper::kMoney);
                    dayCost[types[static_cast<size_t>(i)].id] += cost;
                }
            }
            w.fitRow({{1, dish.dish}});
            ++w.row;
            ++result.rows;
            w.keep(first);
        }
        if (costing) {
            w.text(1, QStringLiteral("Итого за день"), true);
            for (int i = 0; i < static_cast<int>(types.size()); ++i) {
                w.number(4 + per * i, dayCost[types[static_cast<size_t>(i)].id], paper::kMoney);
                sheet.setBold(CellRange::cell(w.row, 4 + per * i), true);
            }
            if (!types.empty())
                result.total += dayCost[types.front().id];
            ++w.row;
            // The day's total goes to a page with the day's last row, never to a page of its own.
            w.keep(keepFrom > 0 ? keepFrom : w.row - 2);
        } else if (keepFrom > 0) {
            w.keep(keepFrom);
        }
    }
    --w.row;
    w.frame(top, lastCol);
    return result;
}

// Dishes, SanPiN layout: a section per eater type with the portion's output, nutrients, energy,
// vitamin C and recipe number, the totals of each meal and of the day.
PlanMenuPaperResult fillDishesSanpin(Workbook& book, db::Database& database, const PlanMenuPrintJob& job)
{
    PlanMenuPaperResult result;
    Worksheet& sheet = *book.activeSheet();
    paper::Writer w(sheet);
    const std::vector<EaterType> types = eaterTypesOf(database, job.menuTypeId);
    const bool costing = withCosting(job.kind);
    QStringList captions{QStringLiteral("Прием пищи, наименование блюда"), QStringLiteral("Выход, г"), QStringLiteral("Белки, г"),
                         QStringLiteral("Жиры, г"), QStringLiteral("Углеводы, г"), QStringLiteral("Энергетическая ценность, ккал"),
                         QStringLiteral("Витамин C, мг"), QStringLiteral("№ рецептуры")};
    if (costing)
        captions << QStringLiteral("Цена порции, руб.");
    const int lastCol = static_cast<int>(captions.size());
    sheet.setColumnWidth(2, 7, 10);
    sheet.setColumnWidth(8, 8, 11);
    sheet.setColumnWidth(9, 9, 11);
    writeTitle(w, database, job, printTitle(job), lastCol);
    const int top = w.row;
    w.header(captions, 54);
    ++w.row;
    w.beginPages(book, false, lastCol, top, top);
    const QHash<long long, double> prices = costing ? plannedPrices(database) : QHash<long long, double>();
    const int status = MenuTypeStatus(job.menuTypeId, 2);
    const QString numbers = paper::kHundredths;
    for (const EaterType& type : types) {
        for (const PlanDayRow& day : daysOf(job)) {
            int keepFrom = dayHeading(w, day.name + QStringLiteral(" — ") + type.name, lastCol);
            double dayTotals[6] = {0, 0, 0, 0, 0, 0};
            double mealTotals[6] = {0, 0, 0, 0, 0, 0};
            QString group;
            const auto mealTotal = [&] {
                w.text(1, QStringLiteral("Итого за ") + group.toLower(), true);
                for (int k = 0; k < 5; ++k)
                    w.number(3 + k, mealTotals[k], k == 3 ? paper::kTenths : numbers);
                if (costing)
                    w.number(9, mealTotals[5], paper::kMoney);
                sheet.setBold({w.row, 1, w.row, lastCol}, true);
                ++w.row;
                w.keep(w.row - 1);
                std::fill(std::begin(mealTotals), std::end(mealTotals), 0.0);
            };
            for (const PlanDishRow& dish : ReadDayDishes(day.id, status)) {
                const double grams = outputOf(database, dish.cardId, type.id);
                if (grams <= 0)
                    continue;
                if (dish.group != group && !group.isEmpty())
                    mealTotal();
                const int first = keepFrom > 0 ? keepFrom : w.row;
                keepFrom = 0;
                if (dish.group != group) {
                    group = dish.group;
                    groupRow(w, group, lastCol);
                }
                const Nutrients n = per100Of(database, dish.cardId);
                const double values[5] = {n.protein * grams / 100, n.fat * grams / 100, n.carbohydrates * grams / 100,
                                          n.energy * grams / 100, n.vitaminC * grams / 100};
                w.text(1, dish.dish);
                w.number(2, grams, outputFormat(grams));
                for (int k = 0; k < 5; ++k) {
                    w.number(3 + k, values[k], k == 3 ? paper::kTenths : numbers);
                    mealTotals[k] += values[k];
                    dayTotals[k] += values[k];
                }
                w.text(8, n.recipeNumber);
                if (costing) {
                    const double cost = portionCost(productsOfDish(database, dish.cardId, grams), prices);
                    w.number(9, cost, paper::kMoney);
                    mealTotals[5] += cost;
                    dayTotals[5] += cost;
                }
                w.fitRow({{1, dish.dish}});
                ++w.row;
                ++result.rows;
                w.keep(first);
            }
            if (!group.isEmpty())
                mealTotal();
            w.text(1, QStringLiteral("Итого за день"), true);
            for (int k = 0; k < 5; ++k)
                w.number(3 + k, dayTotals[k], k == 3 ? paper::kTenths : numbers);
            if (costing)
                w.number(9, dayTotals[5], paper::kMoney);
            sheet.setBold({w.row, 1, w.row, lastCol}, true);
            ++w.row;
            // The day's total goes to a page with the day's last row, never to a page of its own.
            w.keep(keepFrom > 0 ? keepFrom : w.row - 2);
            if (&type == &types.front())
                result.total += dayTotals[5];
        }
    }
    --w.row;
    w.frame(top, lastCol);
    return result;
}

// Products: per product (per meal in the SanPiN layout) the net and gross quantity for one eater of
// each type, with costing the planned price and the cost.
PlanMenuPaperResult fillProducts(Workbook& book, db::Database& database, const PlanMenuPrintJob& job)
{
    PlanMenuPaperResult result;
    Worksheet& sheet = *book.activeSheet();
    paper::Writer w(sheet, ReadRoundingDigits());
    const std::vector<EaterType> types = eaterTypesOf(database, job.menuTypeId);
    const bool costing = withCosting(job.kind);
    const int per = costing ? 3 : 2;
    const int firstType = costing ? 4 : 3;
    const int lastCol = firstType - 1 + per * static_cast<int>(types.size());
    if (costing)
        sheet.setColumnWidth(3, 3, 10);
    for (int i = 0; i < static_cast<int>(types.size()); ++i) {
        sheet.setColumnWidth(firstType + per * i, firstType + per * i + 1, 9);
        if (costing)
            sheet.setColumnWidth(firstType + per * i + 2, firstType + per * i + 2, 10);
    }
    // A school's six eater types are wider than a page at 8 points: the table runs on to pages at the
    // right, each with the products' names and prices and whole eater types; the title stands over the
    // columns of the first page, where it is read whole.
    QList<int> groups{firstType - 1};
    for (int i = 0; i < static_cast<int>(types.size()); ++i)
        groups << firstType - 1 + per * (i + 1);
    const int titleEnd = paper::firstPageEnd(sheet, groups);
    writeTitle(w, database, job, printTitle(job), titleEnd);
    const int top = w.row;
    w.text(1, QStringLiteral("Наименование продукта"));
    w.text(2, QStringLiteral("Ед. изм."));
    if (costing)
        w.text(3, QStringLiteral("Цена, руб."));
    for (int i = 0; i < static_cast<int>(types.size()); ++i) {
        const int c = firstType + per * i;
        w.text(c, types[static_cast<size_t>(i)].name + QStringLiteral(", на 1 человека"));
        sheet.merge({top, c, top, c + per - 1});
    }
    ++w.row;
    for (int i = 0; i < static_cast<int>(types.size()); ++i) {
        const int c = firstType + per * i;
        w.text(c, QStringLiteral("нетто"));
        w.text(c + 1, QStringLiteral("брутто"));
        if (costing)
            w.text(c + 2, QStringLiteral("сумма, руб."));
    }
    for (int c = 1; c < firstType; ++c)
        sheet.merge({top, c, top + 1, c});
    sheet.setRowHeight(top, top, 30);
    // "сумма, руб." takes two lines of its narrow column.
    sheet.setRowHeight(top + 1, top + 1, costing ? 28 : 18);
    w.headerStyle(top, lastCol);
    ++w.row;
    w.beginPages(book, lastCol > 9, lastCol, top, top + 1);
    paper::breakAcross(book, sheet, firstType - 1, groups);
    const QHash<long long, double> prices = plannedPrices(database);
    const int digits = ReadRoundingDigits();
    const QString quantity = paper::gramsFormat(digits);
    const int status = MenuTypeStatus(job.menuTypeId, 2);
    for (const PlanDayRow& day : daysOf(job)) {
        int keepFrom = dayHeading(w, day.name, lastCol);
        // (group, product) → per type the amounts; the plain layout has one group.
        std::vector<QString> groups;
        std::map<QString, std::map<QString, std::pair<long long, std::map<long long, ProductAmount>>>> table;
        QHash<long long, QString> units;
        for (const PlanDishRow& dish : ReadDayDishes(day.id, status)) {
            const QString group = job.sanpinLayout ? dish.group : QString();
            if (std::find(groups.begin(), groups.end(), group) == groups.end())
                groups.push_back(group);
            for (const EaterType& type : types) {
                const double grams = outputOf(database, dish.cardId, type.id);
                if (grams <= 0)
                    continue;
                for (const auto& [id, a] : productsOfDish(database, dish.cardId, grams)) {
                    auto& entry = table[group][a.name];
                    entry.first = id;
                    ProductAmount& sum = entry.second[type.id];
                    sum.net += a.net;
                    sum.gross += a.gross;
                    units.insert(id, a.unit);
                }
            }
        }
        std::map<long long, double> dayCost;
        for (const QString& group : groups) {
            // A meal's heading goes to a page with its first product.
            int groupFrom = keepFrom > 0 ? keepFrom : w.row;
            keepFrom = 0;
            if (job.sanpinLayout)
                groupRow(w, group, lastCol);
            for (const auto& [name, entry] : table[group]) {
                const int first = groupFrom > 0 ? groupFrom : w.row;
                groupFrom = 0;
                w.text(1, name);
                w.text(2, units.value(entry.first));
                const double price = prices.value(entry.first);
                if (costing)
                    w.number(3, price, paper::kMoney);
                for (int i = 0; i < static_cast<int>(types.size()); ++i) {
                    const auto found = entry.second.find(types[static_cast<size_t>(i)].id);
                    if (found == entry.second.end())
                        continue;
                    const int c = firstType + per * i;
                    // The sum is the gross as printed times the price as printed, so that each line can be
                    // checked by hand, and the day's cost adds the sums as printed.
                    const double gross = db::JetValue::roundHalfEven(found->second.gross, digits);
                    w.number(c, found->second.net, quantity);
                    w.number(c + 1, gross, quantity);
                    if (costing) {
                        const double sum = db::JetValue::roundHalfEven(gross * db::JetValue::roundHalfEven(price, 2), 2);
                        w.number(c + 2, sum, paper::kMoney);
                        dayCost[types[static_cast<size_t>(i)].id] += sum;
                    }
                }
                w.fitRow({{1, name}});
                ++w.row;
                ++result.rows;
                w.keep(first);
            }
        }
        if (costing) {
            w.text(1, QStringLiteral("Итого за день"), true);
            for (int i = 0; i < static_cast<int>(types.size()); ++i) {
                const int c = firstType + per * i + 2;
                w.number(c, dayCost[types[static_cast<size_t>(i)].id], paper::kMoney);
                sheet.setBold(CellRange::cell(w.row, c), true);
            }
            if (!types.empty())
                result.total += dayCost[types.front().id];
            ++w.row;
            // The day's total goes to a page with the day's last row, never to a page of its own.
            w.keep(keepFrom > 0 ? keepFrom : w.row - 2);
        } else if (keepFrom > 0) {
            w.keep(keepFrom);
        }
    }
    --w.row;
    w.frame(top, lastCol);
    return result;
}

// How many day sections of the grid go side by side on one band of the paper.
constexpr int kGridDaysPerBand = 4;

}  // namespace

PlanMenuPaperResult FillPlanMenuPaper(Workbook& book, db::Database& database, const PlanMenuPrintJob& job)
{
    if (!byDishes(job.kind))
        return fillProducts(book, database, job);
    if (job.sanpinLayout)
        return fillDishesSanpin(book, database, job);
    return fillDishesPlain(book, database, job);
}

PlanMenuPaperResult FillPlanMenuGridPaper(Workbook& book, db::Database& database, const PlanMenuPrintJob& job)
{
    PlanMenuPaperResult result;
    Worksheet& sheet = *book.activeSheet();
    paper::Writer w(sheet);
    long long eaterType = job.eaterTypeId;
    const std::vector<EaterType> types = eaterTypesOf(database, job.menuTypeId);
    if (eaterType <= 0 && !types.empty())
        eaterType = types.front().id;
    QString eaterName;
    for (const EaterType& t : types)
        if (t.id == eaterType)
            eaterName = t.name;
    const PlanMenuGrid grid = BuildPlanMenuGrid(job.menuTypeId, eaterType);
    // The day sections: the first column of each (its dish column), from the model's column 1 on.
    std::vector<int> sections;
    for (int c = 1; c < grid.columnCount; c += 3)
        sections.push_back(c);
    const int lastCol = 1 + 2 * kGridDaysPerBand;
    sheet.setColumnWidth(1, 1, 4);
    for (int i = 0; i < kGridDaysPerBand; ++i) {
        sheet.setColumnWidth(2 + 2 * i, 2 + 2 * i, 27);
        sheet.setColumnWidth(3 + 2 * i, 3 + 2 * i, 9);
    }
    writeTitle(w, database, job, QStringLiteral("План-меню (планшет)"), lastCol);
    w.line(QStringLiteral("Тип довольствующихся: ") + eaterName, lastCol);
    w.row += 2;
    w.beginPages(book, true, lastCol, 0, 0);
    for (size_t band = 0; band < sections.size(); band += kGridDaysPerBand) {
        const int first = w.row;
        if (band > 0)
            w.newPage();
        // The day names over their two columns.
        for (int i = 0; i < kGridDaysPerBand && band + i < sections.size(); ++i) {
            const int c = sections[band + static_cast<size_t>(i)];
            const PlanMenuGridCell* head = grid.cell(0, c);
            w.text(2 + 2 * i, head ? head->text.trimmed() : QString(), true);
            sheet.merge({w.row, 2 + 2 * i, w.row, 3 + 2 * i});
        }
        w.headerStyle(w.row, lastCol);
        // The band's rows belong to its days on every page they run on to; the day names go to a page
        // with the first row under them, a meal's name with its first dish.
        w.headRow(w.row);
        int keepFrom = w.row;
        ++w.row;
        int dishNo = 0;
        for (int r = 1; r < grid.rowCount; ++r) {
            const PlanMenuGridRowKind kind = grid.rowKinds[static_cast<size_t>(r)];
            if (kind == PlanMenuGridRowKind::Spacer || kind == PlanMenuGridRowKind::Header)
                continue;
            bool any = false;
            QList<std::pair<int, QString>> wrapped;
            if (kind == PlanMenuGridRowKind::Dish)
                w.number(1, ++dishNo, paper::kWhole);
            else
                dishNo = kind == PlanMenuGridRowKind::MealHeader ? 0 : dishNo;
            for (int i = 0; i < kGridDaysPerBand && band + i < sections.size(); ++i) {
                const int c = sections[band + static_cast<size_t>(i)];
                // A meal's name stands over both columns of its day.
                if (kind == PlanMenuGridRowKind::MealHeader)
                    sheet.merge({w.row, 2 + 2 * i, w.row, 3 + 2 * i});
                for (int k = 0; k < (kind == PlanMenuGridRowKind::MealHeader ? 1 : 2); ++k) {
                    const PlanMenuGridCell* cell = grid.cell(r, c + k);
                    if (!cell || cell->text.trimmed().isEmpty())
                        continue;
                    any = true;
                    const int col = 2 + 2 * i + k;
                    if (k == 0) {
                        w.text(col, cell->text.trimmed());
                        wrapped.append({col, cell->text.trimmed()});
                    } else {
                        WriteCellByValueRule(sheet, w.row, col, cell->text.trimmed());
                        sheet.setHorizontalAlignment(CellRange::cell(w.row, col), HAlign::Right);
                    }
                    // A value outside its norm (and the names above it) is red on the screen: bold here.
                    if (cell->red || cell->bold || kind == PlanMenuGridRowKind::MealHeader)
                        sheet.setBold(CellRange::cell(w.row, col), true);
                    if (cell->red)
                        result.total += 1;
                }
            }
            if (!any && kind == PlanMenuGridRowKind::Dish) {
                sheet.clearValue(w.row, 1);
                --dishNo;
                continue;
            }
            if (kind == PlanMenuGridRowKind::Dish)
                ++result.rows;
            w.fitRow(wrapped);
            ++w.row;
            if (kind == PlanMenuGridRowKind::MealHeader) {
                if (keepFrom == 0)
                    keepFrom = w.row - 1;
                continue;
            }
            w.keep(keepFrom > 0 ? keepFrom : w.row - 1);
            keepFrom = 0;
        }
        if (keepFrom > 0)
            w.keep(keepFrom);
        sheet.setBorders({first, 1, w.row - 1, lastCol}, QStringLiteral("thin"), QStringLiteral("thin"));
        ++w.row;
    }
    return result;
}

QString PlanMenuPaperName(db::Database& database, const PlanMenuPrintJob& job)
{
    QString name = job.kind == PlanMenuPrintKind::Grid ? QStringLiteral("План-меню (планшет)") : printTitle(job);
    name += QLatin1Char(' ') + MenuTypeSeasonedName(database, job.menuTypeId);
    return name;
}

void PrintPlanMenuJob(const PlanMenuPrintJob& job)
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    switch (job.kind) {
    case PlanMenuPrintKind::TechCards: {
        // The print options say which cards: the selected dish's, the selected day's or every card of
        // the plan-menu, a card once, in the order of the days and their meals.
        const std::optional<TechCardPrintChoices> choices = AskTechCardPrintChoices(true, appState().printOptionPreset);
        if (!choices)
            return;
        QList<long long> cards;
        const auto addDay = [&](long long dayId) {
            for (const PlanDishRow& d : ReadDayDishes(dayId, MenuTypeStatus(job.menuTypeId, 2)))
                if (d.cardId > 0 && !cards.contains(d.cardId))
                    cards << d.cardId;
        };
        if (choices->range == 1 && job.cardId > 0)
            cards << job.cardId;
        else if (choices->range == 2)
            addDay(job.dayId);
        else if (choices->range == 3)
            for (const PlanDayRow& day : ReadPlanDays(job.menuTypeId))
                addDay(day.id);
        if (cards.isEmpty()) {
            Messages::warning(choices->range == 1 ? QStringLiteral("Не выбрано блюдо плана-меню для печати технологической карты.")
                                                  : QStringLiteral("В плане-меню нет блюд для печати технологических карт."));
            return;
        }
        TechCardForm form = TechCardFormFor(SchoolMenuType(job.menuTypeId), job.legalActCode);
        ApplyTechCardPrintChoices(form, *choices);
        form.planMenu = MenuTypeSeasonedName(*database, job.menuTypeId);
        // The cards of one day name it; those of the whole plan-menu its menu type only.
        if (const QString day = DbLookupValue(database, QStringLiteral("select dname from days where id=?"), QStringLiteral("dname"),
                                              {job.dayId})
                                    .toString()
                                    .trimmed();
            choices->range != 3 && !day.isEmpty())
            form.planMenu += QStringLiteral(", ") + day;
        PrintTechCardsOf(cards, form);
        return;
    }
    case PlanMenuPrintKind::CostingCard:
        PrintCostingCardOf(job.cardId, job.per100Grams, SchoolMenuType(job.menuTypeId), MenuTypeSeasonedName(*database, job.menuTypeId));
        return;
    default:
        break;
    }
    const bool grid = job.kind == PlanMenuPrintKind::Grid;
    const QString templateName = grid ? kGridTemplate : byDishes(job.kind) ? kDishesTemplate : kProductsTemplate;
    if (!paper::templateOrConsent(templateName, QStringLiteral("план-меню ")))
        return;
    StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы план-меню."));
    std::unique_ptr<Workbook> book = paper::openTemplate(templateName);
    const PlanMenuPaperResult result = grid ? FillPlanMenuGridPaper(*book, *database, job) : FillPlanMenuPaper(*book, *database, job);
    if (result.rows == 0) {
        Messages::info(QStringLiteral("В план-меню нет блюд. Печать невозможна."));
        StatusReporter::current().setStatusText(QStringLiteral("Печатная форма не создана."));
        return;
    }
    // Each page can be read alone: its foot names the plan-menu and its menu type beside "Лист N из M".
    const QString name = PlanMenuPaperName(*database, job);
    paper::nameEachPage(*book->activeSheet(), name);
    paper::save(*book, name, QStringLiteral("план-меню "));
}

void RegisterPlanMenuPrints()
{
    planMenuPrinter() = [](const PlanMenuPrintJob& job) { PrintPlanMenuJob(job); };
}
