#include "logic/forms/menureq/DayMenuForms.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/SqlLiterals.h"
#include "logic/planning/MenuReqPrint.h"
#include "nutrition/SeasonalLosses.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Workbook.h"
#include "logic/forms/PaperWriter.h"
#include "logic/forms/Requisites.h"
#include "logic/forms/menureq/MenuReqPrintCost.h"
#include "logic/stock/IssuedDayMenuCost.h"
#include "logic/forms/menureq/MenuReqPrintFrame.h"
#include "logic/forms/menureq/PlannedDayPaper.h"
#include "logic/forms/menureq/PriceLines.h"
#include "logic/stock/IssuedRecipes.h"
#include "logic/stock/WholeUnits.h"
#include "platform/db/JetValue.h"

#include <QLocale>

#include <cmath>
#include <map>

namespace menureqprint {

namespace {

const QString kRequisitionTemplate = QStringLiteral("Требование на выдачу продуктов.xlsx");
const QString kForm3Template = QStringLiteral("Меню по форме 3-ОПит.xlsx");
const QString kMenuTemplate = QStringLiteral("Меню на день.xlsx");

QString dayText(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString outputFormat(double grams)
{
    return std::abs(grams - std::round(grams)) < 1e-9 ? paper::kWhole : paper::kTenths;
}

// The prices of one unit of each product: once issued, those of the batches the expense of the saved
// menu-requirement took it from, lowest first (none where it issued none of it), never an average
// worked back from the rounded sums; before the issue the price the day's planned cost takes (`planned`).
QHash<long long, std::vector<double>> unitPrices(const MenuReqPrintData& data, const PlannedDayCost& planned)
{
    QHash<long long, std::vector<double>> prices;
    for (const PrintProduct& p : data.products(false)) {
        std::vector<double>& of = prices[p.id];
        if (data.cover().issued()) {
            for (const auto& lot : data.cover().pricesOf(p.id))
                of.push_back(lot.first);
        } else {
            of.push_back(planned.priceOf(p.id).value_or(0.0));
        }
    }
    return prices;
}

// The planned cost of a day not issued (nothing once issued).
PlannedDayCost plannedCostOf(const MenuReqPrintData& data)
{
    return data.cover().issued() ? PlannedDayCost{} : PlannedDayCostOf(data);
}

// The eater types fed by the day menu, with their largest count.
std::vector<PrintEaterType> fedTypes(const MenuReqPrintData& data)
{
    std::vector<PrintEaterType> types;
    for (const PrintEaterType& t : data.eaterTypesWithCounts())
        if (t.count > 0)
            types.push_back(t);
    return types;
}

QString eatersLine(const std::vector<PrintEaterType>& types)
{
    QStringList parts;
    for (const PrintEaterType& t : types)
        parts << t.shortName.trimmed() + QStringLiteral(" — ") + QString::number(t.count);
    return QStringLiteral("Количество питающихся: ") + parts.join(QStringLiteral("; "));
}

// One dish of a meal (or dish category) with its output for each eater type.
struct MenuDish {
    long long groupId = 0;
    QString groupName;
    long long cardId = 0;
    QString name;
    std::map<long long, double> outputs;   // by eater type
};

std::vector<MenuDish> menuDishes(const MenuReqPrintData& data)
{
    std::vector<MenuDish> dishes;
    for (const PrintDishLine& l : data.dishLines(MenuReqPrintData::MealOrder::MealDish, false)) {
        if (dishes.empty() || dishes.back().groupId != l.groupId || dishes.back().cardId != l.cardId)
            dishes.push_back({l.groupId, l.groupName.trimmed(), l.cardId, l.cardName.trimmed(), {}});
        dishes.back().outputs.emplace(l.typeId, l.output);
    }
    return dishes;
}

// The product quantities of a dish for one eater type.
QHash<long long, PrintQuantity> dishQuantities(const MenuReqPrintData& data, const MenuDish& dish, long long typeId, bool gross)
{
    const auto it = dish.outputs.find(typeId);
    if (it == dish.outputs.end())
        return {};
    if (data.byCategories())
        return data.quantities(dish.cardId, typeId, 0, nullptr, gross);
    return data.quantities(dish.cardId, typeId, dish.groupId, &it->second, gross);
}

long long portionsOf(const MenuReqPrintData& data, const MenuDish& dish, long long typeId)
{
    return data.portions(dish.cardId, typeId, data.byCategories() ? 0 : dish.groupId).toLongLong();
}

// The head of a form over columns firstCol..lastCol: the organisation, the title, the day, the store, the
// eaters and what the quantities and the money are reckoned on.
void writeHead(paper::Writer& w, const MenuReqPrintData& data, const QString& title, int lastCol, const std::vector<PrintEaterType>& types,
               bool gross = false, const QString& costBasis = QString(), int firstCol = 1)
{
    const PrintDayMenu menu = data.dayMenu();
    Worksheet& sheet = w.sheet();
    const auto line = [&](const QString& text) {
        w.text(firstCol, text);
        sheet.merge({w.row, firstCol, w.row, lastCol});
    };
    const auto centred = [&](const QString& text) {
        line(text);
        sheet.setHorizontalAlignment(CellRange::cell(w.row, firstCol), HAlign::Center);
    };
    double width = 0;
    for (int c = firstCol; c <= lastCol; ++c)
        width += sheet.columnWidth(c);
    // A long text wraps within the head's width.
    const auto paragraph = [&](const QString& text) {
        line(text);
        sheet.setWrapText(CellRange::cell(w.row, firstCol), true);
        sheet.setVerticalAlignment(CellRange::cell(w.row, firstCol), VAlign::Top);
        sheet.setRowHeight(w.row, w.row, 13.0 * paper::wrappedLines(text, width * 0.95) + 2);
    };
    // The organisation's name as long as the card holds it.
    paragraph(paper::organisationName(data.database()));
    ++w.row;
    centred(title);
    sheet.setBold(CellRange::cell(w.row, firstCol), true);
    sheet.setFontSize(CellRange::cell(w.row, firstCol), QStringLiteral("12"));
    ++w.row;
    QString on = QStringLiteral("на ") + dayText(menu.date);
    if (!menu.number.trimmed().isEmpty())
        on += QStringLiteral(" (меню на день № ") + menu.number.trimmed() + QLatin1Char(')');
    centred(on);
    ++w.row;
    if (data.document().storeId > 0) {
        line(QStringLiteral("Склад: ") +
             DbLookupValue(&data.database(), QStringLiteral("select name from STORAGES where IDSS=?"), QStringLiteral("name"),
                           {data.document().storeId})
                 .toString()
                 .trimmed());
        ++w.row;
    }
    paragraph(eatersLine(types));
    // Gross quantities say which month's seasonal loss they carry.
    if (const QString statement = gross ? SeasonalGrossStatement(menu.date) : QString(); !statement.isEmpty()) {
        ++w.row;
        paragraph(statement);
    }
    // A costed form says what its money is reckoned on.
    if (!costBasis.isEmpty()) {
        ++w.row;
        paragraph(costBasis);
    }
    w.row += 2;
}

// "расходом № 12 от 01.09.2026": the expense made from the saved menu-requirement, "" before the issue.
QString issuingExpense(const MenuReqPrintData& data)
{
    if (data.document().savedId <= 0 || !data.cover().issued())
        return QString();
    return IssuingExpenseText(data.database(), data.document().savedId);
}

// The basis of a costed form whose prices are unitPrices(): the prices of the batches the expense issued,
// or the planned prices before the issue; `sums` says what the sums are.
QString priceBasis(const MenuReqPrintData& data, const QString& sums)
{
    const QString expense = issuingExpense(data);
    if (expense.isEmpty())
        return PlannedDayBasisLine(plannedCostOf(data));
    return QStringLiteral("Цены — цены партий, выданных со склада ") + expense + QStringLiteral("; суммы — ") + sums +
           QLatin1Char('.');
}

// The basis of a costed net requisition once issued: the eater types' quantities are the net share of
// what the expense issued, the total what left the store, the sums what it cost.
QString issuedNetBasis(const MenuReqPrintData& data)
{
    return QStringLiteral("Количества по типам питающихся — нетто выданного со склада ") + issuingExpense(data) +
           QStringLiteral("; «Всего к выдаче» — выданное со склада; цены — цены выданных партий; суммы — стоимость выданного по ценам партий.");
}

// The signature lines under a form, each role with the name the organisation card gives its holder,
// over columns firstCol..lastCol (within the first page across, right of the columns pages further right
// repeat).
void writeSignatures(paper::Writer& w, const QList<std::pair<QString, QString>>& people, int firstCol, int lastCol)
{
    w.row += 2;
    for (const auto& [role, name] : people) {
        w.text(firstCol, paper::signatureLine(role, name));
        w.sheet().merge({w.row, firstCol, w.row, lastCol});
        w.row += 2;
    }
}

// A note under a table over columns firstCol..lastCol, wrapped at their width; nothing for no note.
void writeNote(paper::Writer& w, const QString& note, int firstCol, int lastCol)
{
    if (note.isEmpty())
        return;
    Worksheet& sheet = w.sheet();
    double width = 0;
    for (int c = firstCol; c <= lastCol; ++c)
        width += sheet.columnWidth(c);
    ++w.row;
    w.text(firstCol, note);
    sheet.merge({w.row, firstCol, w.row, lastCol});
    sheet.setWrapText(CellRange::cell(w.row, firstCol), true);
    sheet.setVerticalAlignment(CellRange::cell(w.row, firstCol), VAlign::Top);
    sheet.setRowHeight(w.row, w.row, std::min(409.0, 13.0 * paper::wrappedLines(note, width * 0.95) + 2));
}

// An item's rows (a product with its prices' lines, a dish with its products) from `first` to the row
// before the writer's: a page break before them where the writer reckons they would not end on their
// page, and kept together when the paper is laid out, once wrapped names have grown the rows, so that
// no page holds a row cut off from its item.
void keepItem(paper::Writer& w, int first)
{
    w.keep(first);
    if (first < w.row)
        w.sheet().keepTogether(first, w.row - 1);
}

// The format of a quantity of product `p`: a whole number of pieces (packs) as a whole number, «11 шт»;
// else `format`, the digits the quantities keep.
QString QuantityFormat(const PrintProduct& p, double quantity, const QString& format)
{
    if (p.counted() && std::abs(quantity - std::round(quantity)) < 1e-9)
        return paper::kWhole;
    // A quantity with more digits than the format shows (a dish's share of what was issued) prints them
    // all, so that the figure the paper states is the one its sum was reckoned on.
    const int digits = paper::decimalsShown(quantity);
    const qsizetype dot = format.indexOf(QLatin1Char('.'));
    const int shown = dot < 0 ? 0 : static_cast<int>(format.size() - dot - 1);
    return digits > shown ? QStringLiteral("0.") + QString(digits, QLatin1Char('0')) : format;
}

int widthOfColumns(Worksheet& sheet, int first, int last, double width)
{
    if (last >= first)
        sheet.setColumnWidth(first, last, width);
    return last;
}

DayMenuFormResult fillRequisition(Workbook& book, const MenuReqPrintData& data, bool costing, bool gross)
{
    DayMenuFormResult result;
    Worksheet& sheet = *book.activeSheet();
    paper::Writer w(sheet, data.document().roundingDigits);
    const std::vector<PrintEaterType> types = fedTypes(data);
    const int firstType = 4;
    const int totalCol = firstType + static_cast<int>(types.size());
    const int lastCol = costing ? totalCol + 2 : totalCol;
    widthOfColumns(sheet, firstType, totalCol, 10);
    if (costing) {
        sheet.setColumnWidth(totalCol + 1, totalCol + 1, 10);
        sheet.setColumnWidth(totalCol + 2, totalCol + 2, 12);
    }
    // Once issued, the requisition shows what the expense issued at the prices of its batches: gross its
    // quantities, net the net share of them.
    const bool issuedLines = data.cover().issued();
    // Before the issue the requisition prices the day's gross need as every paper of the day does: what is
    // to be issued in all is gross, net requisition too, so that each line's price times it is its sum.
    const PlannedDayCost planned = costing ? plannedCostOf(data) : PlannedDayCost{};
    const QString basis = !costing ? QString()
                          : !issuedLines ? PlannedDayBasisLine(planned) +
                                               (gross ? QString() : QStringLiteral(" «Всего к выдаче» — брутто, к выдаче со склада."))
                          : gross ? QStringLiteral("Количества и суммы — выданные со склада ") + issuingExpense(data) +
                                        QStringLiteral(" по ценам партий.")
                                  : issuedNetBasis(data);
    // A table wider than a page runs on to pages further right that repeat the numbers, names and units,
    // the total with its price and sum whole on one page; the head and the signatures stand over the first
    // page's columns right of the repeated ones, so that no page shows a piece of them.
    QList<int> groups{3};
    for (int c = firstType; c < totalCol; ++c)
        groups << c;
    groups << lastCol;
    const int firstPageEnd = paper::firstPageEnd(sheet, groups);
    const bool runsOn = firstPageEnd < lastCol;
    writeHead(w, data, QStringLiteral("Требование на выдачу продуктов питания"), firstPageEnd, types, gross, basis, runsOn ? firstType : 1);
    const int top = w.row;
    QStringList captions{QStringLiteral("№"), QStringLiteral("Наименование продукта"), QStringLiteral("Ед. изм.")};
    for (const PrintEaterType& t : types)
        captions << t.shortName.trimmed() + (gross ? QStringLiteral(", брутто") : QStringLiteral(", нетто"));
    captions << QStringLiteral("Всего к выдаче");
    if (costing)
        captions << QStringLiteral("Цена, руб.") << QStringLiteral("Сумма, руб.");
    w.header(captions, 42);
    ++w.row;
    w.beginPages(book, false, lastCol, top, top);
    paper::breakAcross(book, sheet, 3, groups);
    QHash<QPair<long long, long long>, double> totals = data.productTotals(gross);
    // Once the expense is made, the requisition shows what it issued: gross its quantities per eater type
    // (whole batches taken by the issue included), net the share of the need it covered, and what they
    // cost, so its total is the expense's.
    QHash<QPair<long long, long long>, IssuedProduct> issued;
    if (issuedLines)
        issued = IssuedByExpensePerType(data.database(), data.document().savedId);
    if (issuedLines && gross) {
        totals.clear();
        for (auto it = issued.cbegin(); it != issued.cend(); ++it)
            totals.insert(it.key(), it->quantity);
    }
    const QHash<long long, std::vector<double>> prices = costing ? unitPrices(data, planned) : QHash<long long, std::vector<double>>();
    const QString quantity = paper::gramsFormat(data.document().roundingDigits);
    // The lines whose sums took a kopeck of their price's rounding, noted under the table.
    std::vector<std::pair<QString, PricedLine>> priced;
    // Each product's row is kept on one page when the next begins; the last stands with the total and the
    // signatures, so that no page holds those alone.
    int pending = 0;
    for (const PrintProduct& p : data.products(false)) {
        double all = 0;
        for (const PrintEaterType& t : types)
            all += totals.value(qMakePair(p.id, t.id));
        if (all == 0)
            continue;
        // Issued, what is issued in all is what left the store, net requisition and gross alike.
        if (issuedLines) {
            double given = 0;
            for (const PrintEaterType& t : types)
                given += issued.value(qMakePair(p.id, t.id)).quantity;
            all = given;
        } else if (costing) {
            all = planned.quantities.value(p.id);
        }
        if (pending > 0)
            keepItem(w, pending);
        const int first = w.row;
        for (int i = 0; i < static_cast<int>(types.size()); ++i)
            if (const double q = totals.value(qMakePair(p.id, types[static_cast<size_t>(i)].id)); q != 0)
                w.number(firstType + i, q, QuantityFormat(p, q, quantity));
        w.number(1, ++result.products, paper::kWhole);
        w.text(2, p.name);
        w.text(3, p.unit.trimmed());
        w.number(totalCol, all, QuantityFormat(p, all, quantity));
        w.fitRow({{2, p.name}});
        if (costing) {
            // A line for each price the product left the store at, each its quantity times its price;
            // before the issue the planned price.
            const std::vector<PriceLot> lots = issuedLines ? LotsOf(data.cover(), p.id) : std::vector<PriceLot>();
            std::vector<PricedLine> lines;
            if (lots.size() == 1)
                lines = PriceTheLines({all}, lots.front().price, &lots.front().cost);
            else if (lots.empty() && !issuedLines)
                lines = PriceTheLines({all}, prices.value(p.id).empty() ? 0.0 : prices.value(p.id).front());
            for (const PriceLot& lot : lots.size() > 1 ? lots : std::vector<PriceLot>())
                lines.push_back(PriceTheLines({lot.quantity}, lot.price, &lot.cost).front());
            double sum = 0;
            for (const PricedLine& l : lines) {
                sum += l.sum;
                priced.emplace_back(p.name, l);
            }
            if (lines.size() == 1)
                w.number(totalCol + 1, lines.front().price, paper::priceFormat(lines.front().price));
            // A line whose sum is not its quantity times its price is marked for the note.
            w.number(totalCol + 2, sum, lines.size() == 1 ? LineSumFormat(lines.front()) : paper::kMoney);
            result.total += sum;
            if (lines.size() > 1)
                for (const PricedLine& l : lines) {
                    ++w.row;
                    w.text(2, QStringLiteral("   ") + PriceLineName(l.price));
                    w.number(totalCol, l.quantity, QuantityFormat(p, l.quantity, quantity));
                    w.number(totalCol + 1, l.price, paper::priceFormat(l.price));
                    w.number(totalCol + 2, l.sum, LineSumFormat(l));
                }
        }
        ++w.row;
        pending = first;
    }
    if (costing) {
        w.text(2, issuedLines ? QStringLiteral("Итого") : QStringLiteral("Итого") + NotIssuedMark(), true);
        w.number(totalCol + 2, result.total, paper::kMoney);
        sheet.setBold(CellRange::cell(w.row, totalCol + 2), true);
    } else {
        --w.row;
    }
    w.frame(top, lastCol);
    writeNote(w, KopeckNote(priced, issuedLines), runsOn ? firstType : 1, firstPageEnd);
    const paper::Requisites people = paper::LoadRequisites(data.database());
    writeSignatures(w, {{QStringLiteral("Затребовал"), people.cook}, {QStringLiteral("Разрешил"), people.head},
                        {QStringLiteral("Выдал"), people.storekeeper}, {QStringLiteral("Получил"), people.cook}},
                    runsOn ? firstType : 2, firstPageEnd);
    if (pending > 0)
        keepItem(w, pending);
    return result;
}

DayMenuFormResult fillForm3(Workbook& book, const MenuReqPrintData& data, bool costing, bool gross)
{
    DayMenuFormResult result;
    Worksheet& sheet = *book.activeSheet();
    paper::Writer w(sheet, data.document().roundingDigits);
    const std::vector<PrintEaterType> types = fedTypes(data);
    const int firstType = 3;
    const int typeCount = static_cast<int>(types.size());
    const int allCol = firstType + 2 * typeCount;
    // The money is what leaves the store: a net form prices each line's gross quantity, which it prints in
    // a column of its own beside the price, so that the quantity times the price is the sum.
    const int grossCol = costing && !gross ? allCol + 1 : allCol;
    const int priceCol = grossCol + 1;
    const int sumCol = grossCol + 2;
    const int lastCol = costing ? sumCol : allCol;
    widthOfColumns(sheet, firstType, allCol - 1, 9);
    sheet.setColumnWidth(allCol, allCol, 10);
    if (costing) {
        sheet.setColumnWidth(grossCol, grossCol, 10);
        sheet.setColumnWidth(priceCol, priceCol, 10);
        sheet.setColumnWidth(sumCol, sumCol, 12);
    }
    const bool issued = data.cover().issued();
    // A table wider than a page runs on to pages further right that repeat the names and units, each
    // eater type's pair of columns whole on one page; the head stands over the first page's columns right
    // of the repeated ones, so that no page shows a piece of it.
    QList<int> groups{2};
    for (int i = 0; i < typeCount; ++i)
        groups << firstType + 2 * i + 1;
    groups << allCol;
    if (costing)
        groups << sumCol;
    const int firstPageEnd = paper::firstPageEnd(sheet, groups);
    const bool runsOn = firstPageEnd < lastCol;
    writeHead(w, data, QStringLiteral("Меню (форма N 3-ОПит), ") + (gross ? QStringLiteral("брутто") : QStringLiteral("нетто")), firstPageEnd, types,
              gross,
              !costing  ? QString()
              : !issued ? priceBasis(data, gross ? QStringLiteral("количества, которые требуют блюда, по цене")
                                                 : QStringLiteral("количества брутто, которые требуют блюда, по цене"))
                        : QStringLiteral("Цены — цены партий, выданных со склада ") + issuingExpense(data) +
                              (gross ? QStringLiteral("; количества — выданное на блюда")
                                     : QStringLiteral("; количества — нетто выданного на блюда")) +
                              QStringLiteral("; партии отнесены на блюда от дешевой к дорогой, по строке на каждую цену; суммы — ") +
                              (gross ? QStringLiteral("количество по цене.") : QStringLiteral("выданное брутто по цене.")),
              runsOn ? 3 : 1);
    const int top = w.row;
    w.text(1, QStringLiteral("Наименование блюд и продуктов"));
    w.text(2, QStringLiteral("Ед. изм."));
    for (int i = 0; i < typeCount; ++i) {
        const int c = firstType + 2 * i;
        w.text(c, types[static_cast<size_t>(i)].shortName.trimmed());
        sheet.merge({top, c, top, c + 1});
    }
    w.text(allCol, QStringLiteral("Всего"));
    if (costing) {
        if (grossCol != allCol)
            w.text(grossCol, issued ? QStringLiteral("Выдано со склада, брутто") : QStringLiteral("К выдаче, брутто"));
        w.text(priceCol, QStringLiteral("Цена, руб."));
        w.text(sumCol, QStringLiteral("Сумма, руб."));
    }
    ++w.row;
    for (int i = 0; i < typeCount; ++i) {
        w.text(firstType + 2 * i, QStringLiteral("выход, г / на 1 чел., г"));
        w.text(firstType + 2 * i + 1, QStringLiteral("порций / всего"));
    }
    for (int c = allCol; c <= lastCol; ++c)
        sheet.merge({top, c, top + 1, c});
    for (int c : {1, 2})
        sheet.merge({top, c, top + 1, c});
    sheet.setRowHeight(top, top, 18);
    sheet.setRowHeight(top + 1, top + 1, 40);
    w.headerStyle(top, lastCol);
    ++w.row;
    w.beginPages(book, true, lastCol, top, top + 1);
    paper::breakAcross(book, sheet, 2, groups);
    QHash<long long, PrintProduct> products;
    for (const PrintProduct& p : data.products(false))
        products.insert(p.id, p);
    const PlannedDayCost planned = costing ? plannedCostOf(data) : PlannedDayCost{};
    const QHash<long long, std::vector<double>> prices = costing ? unitPrices(data, planned) : QHash<long long, std::vector<double>>();
    const QString quantity = paper::gramsFormat(data.document().roundingDigits);
    const QString grams = paper::gramsFormat(std::min(1, data.document().roundingDigits));
    // Each dish's products for every eater type, as printed and (for the money) gross.
    struct DishProducts {
        std::map<long long, QHash<long long, PrintQuantity>> perType;
        QHash<long long, double> grossAll;   // by product: the dish's gross quantity for all its eaters
        QList<long long> order;              // the products by name
    };
    const std::vector<MenuDish> dishes = menuDishes(data);
    std::vector<DishProducts> dishProducts(dishes.size());
    // Each product's lines in print order, priced: the cheapest batch goes to the first lines.
    QHash<long long, std::vector<double>> lineQuantities;
    for (size_t d = 0; d < dishes.size(); ++d) {
        DishProducts& of = dishProducts[d];
        for (const PrintEaterType& t : types) {
            if (dishes[d].outputs.find(t.id) == dishes[d].outputs.end())
                continue;
            of.perType[t.id] = dishQuantities(data, dishes[d], t.id, gross);
            const QHash<long long, PrintQuantity> grossOf = gross ? of.perType[t.id] : dishQuantities(data, dishes[d], t.id, true);
            for (auto it = grossOf.cbegin(); it != grossOf.cend(); ++it)
                of.grossAll[it.key()] += it->allEaters;
            for (auto it = of.perType[t.id].cbegin(); it != of.perType[t.id].cend(); ++it)
                if (!of.order.contains(it.key()))
                    of.order << it.key();
        }
        std::sort(of.order.begin(), of.order.end(), [&](long long a, long long b) { return products.value(a).name < products.value(b).name; });
        for (long long product : of.order)
            lineQuantities[product].push_back(of.grossAll.value(product));
    }
    QHash<long long, std::vector<std::vector<PricedLine>>> pricedLines;
    if (costing)
        for (auto it = lineQuantities.cbegin(); it != lineQuantities.cend(); ++it) {
            const std::vector<double> of = prices.value(it.key());
            // Before the issue the dishes' lines share the product's line of the day's planned cost.
            std::vector<PriceLot> lots = issued ? LotsOf(data.cover(), it.key()) : std::vector<PriceLot>();
            if (!issued && planned.priceOf(it.key()))
                lots.push_back({*planned.priceOf(it.key()), planned.quantities.value(it.key()), planned.sumOf(it.key())});
            pricedLines.insert(it.key(), PriceLinesOf(*it, lots, of.empty() ? 0.0 : of.front(), data.document().roundingDigits));
        }
    QHash<long long, size_t> nextLine;   // by product: its next line among pricedLines
    std::vector<std::pair<QString, PricedLine>> noted;
    long long group = -1;
    for (size_t d = 0; d < dishes.size(); ++d) {
        const MenuDish& dish = dishes[d];
        const int first = w.row;
        if (dish.groupId != group) {
            group = dish.groupId;
            w.text(1, dish.groupName, true);
            sheet.merge({w.row, 1, w.row, runsOn ? 2 : lastCol});
            ++w.row;
        }
        w.text(1, dish.name, true);
        w.fitRow({{1, dish.name}});
        const std::map<long long, QHash<long long, PrintQuantity>>& perType = dishProducts[d].perType;
        for (int i = 0; i < typeCount; ++i) {
            const PrintEaterType& t = types[static_cast<size_t>(i)];
            const auto out = dish.outputs.find(t.id);
            if (out == dish.outputs.end())
                continue;
            w.number(firstType + 2 * i, out->second, outputFormat(out->second));
            w.number(firstType + 2 * i + 1, static_cast<double>(portionsOf(data, dish, t.id)), paper::kWhole);
        }
        ++result.dishes;
        ++w.row;
        for (long long product : dishProducts[d].order) {
            const PrintProduct p = products.value(product);
            w.text(1, QStringLiteral("   ") + p.name);
            w.text(2, p.unit.trimmed());
            double all = 0;
            for (int i = 0; i < typeCount; ++i) {
                const auto found = perType.find(types[static_cast<size_t>(i)].id);
                if (found == perType.end() || !found->second.contains(product))
                    continue;
                const PrintQuantity q = found->second.value(product);
                // The lines hold the grams for one eater and the quantity in the product's unit for all.
                w.number(firstType + 2 * i, q.perEater, grams);
                w.number(firstType + 2 * i + 1, q.allEaters, QuantityFormat(p, q.allEaters, quantity));
                all += q.allEaters;
            }
            w.number(allCol, all, QuantityFormat(p, all, quantity));
            w.fitRow({{1, p.name}});
            if (costing) {
                // The dish's line for each price its quantity took, each its quantity times its price.
                const std::vector<std::vector<PricedLine>>& lines = pricedLines[product];
                const size_t k = nextLine[product]++;
                const std::vector<PricedLine> pieces = k < lines.size() ? lines[k] : std::vector<PricedLine>();
                double sum = 0, given = 0;
                for (const PricedLine& l : pieces) {
                    sum += l.sum;
                    given += l.quantity;
                    noted.emplace_back(dish.name + QStringLiteral(", ") + p.name, l);
                }
                if (grossCol != allCol)
                    w.number(grossCol, pieces.size() == 1 ? pieces.front().quantity : given, QuantityFormat(p, given, quantity));
                if (pieces.size() == 1)
                    w.number(priceCol, pieces.front().price, paper::priceFormat(pieces.front().price));
                // A line whose sum is not its quantity times its price is marked for the note.
                w.number(sumCol, sum, pieces.size() == 1 ? LineSumFormat(pieces.front()) : paper::kMoney);
                result.total += sum;
                if (pieces.size() > 1)
                    for (const PricedLine& l : pieces) {
                        ++w.row;
                        w.text(1, QStringLiteral("      ") + PriceLineName(l.price));
                        w.number(grossCol, l.quantity, QuantityFormat(p, l.quantity, quantity));
                        w.number(priceCol, l.price, paper::priceFormat(l.price));
                        w.number(sumCol, l.sum, LineSumFormat(l));
                    }
            }
            ++result.products;
            ++w.row;
        }
        keepItem(w, first);
    }
    if (costing) {
        // A day not issued totals planned figures, and its heading says so as every paper of the day does.
        w.text(1, issued ? QStringLiteral("Итого") : QStringLiteral("Итого") + NotIssuedMark(), true);
        w.number(sumCol, result.total, paper::kMoney);
        sheet.setBold(CellRange::cell(w.row, sumCol), true);
    } else {
        --w.row;
    }
    w.frame(top, lastCol);
    writeNote(w, KopeckNote(noted, issued), runsOn ? 3 : 1, firstPageEnd);
    const paper::Requisites people = paper::LoadRequisites(data.database());
    writeSignatures(w, {{QStringLiteral("Заведующий производством"), people.cook}, {QStringLiteral("Кладовщик"), people.storekeeper}},
                    runsOn ? 3 : 1, firstPageEnd);
    return result;
}

DayMenuFormResult fillMenu(Workbook& book, const MenuReqPrintData& data, bool costing)
{
    DayMenuFormResult result;
    Worksheet& sheet = *book.activeSheet();
    paper::Writer w(sheet, data.document().roundingDigits);
    const std::vector<PrintEaterType> types = fedTypes(data);
    const int typeCount = static_cast<int>(types.size());
    // Per eater type: the output, the energy value of the portion (what the menu posted for parents
    // must show), the portions and with costing the price of a portion.
    // Narrow figure columns and the dishes' names wrapped, so that a school's six eater types stand on one
    // page across; a table wider still runs on to pages that repeat the names, an eater type's columns
    // whole on one of them.
    const int perType = costing ? 4 : 3;
    const int lastCol = 1 + perType * typeCount;
    sheet.setColumnWidth(1, 1, typeCount > 2 ? 28 : 40);
    QList<int> groups{1};
    for (int i = 0; i < typeCount; ++i) {
        sheet.setColumnWidth(2 + perType * i, 2 + perType * i + 2, 7);
        if (costing)
            sheet.setColumnWidth(2 + perType * i + 3, 2 + perType * i + 3, 8);
        groups << 1 + perType * (i + 1);
    }
    // Once issued, a portion costs its dish's share of what the expense gave the eater type, so the day's
    // cost of one eater is the expense's, as on the menu-requirement and the forms; before the issue the
    // dishes' quantities are priced at the prices of the day's planned cost, and one eater's day costs
    // his type's part of it, as every paper of the day states it.
    const bool issued = costing && data.cover().issued();
    const PlannedDayCost plannedDay = costing && !issued ? plannedCostOf(data) : PlannedDayCost{};
    const QString expense = issued ? issuingExpense(data) : QString();
    const QString basis = !costing ? QString()
                          : !issued
                              ? PlannedDayBasisLine(plannedDay)
                              : QStringLiteral("Стоимость — по выданному со склада ") + expense +
                                    QStringLiteral(" по ценам партий (как в меню-требовании); цена порции — доля блюда в выданном.");
    // The head stands over the columns of the first page, where it is read; on a table that runs on to
    // pages further right, which repeat the dishes' column, it leaves that column empty.
    const int firstPageEnd = paper::firstPageEnd(sheet, groups);
    const bool runsOn = firstPageEnd < lastCol;
    writeHead(w, data, costing ? QStringLiteral("Меню с калькуляцией") : QStringLiteral("Меню"), firstPageEnd, types, false, basis,
              runsOn ? 2 : 1);
    const int top = w.row;
    w.text(1, QStringLiteral("Прием пищи, блюдо"));
    for (int i = 0; i < typeCount; ++i) {
        const int c = 2 + perType * i;
        w.text(c, types[static_cast<size_t>(i)].shortName.trimmed());
        sheet.merge({top, c, top, c + perType - 1});
    }
    ++w.row;
    for (int i = 0; i < typeCount; ++i) {
        const int c = 2 + perType * i;
        w.text(c, QStringLiteral("Выход, г"));
        w.text(c + 1, QStringLiteral("Энерг. ценн., ккал"));
        w.text(c + 2, QStringLiteral("Порций"));
        if (costing)
            w.text(c + 3, QStringLiteral("Цена порции, руб."));
    }
    sheet.merge({top, 1, top + 1, 1});
    sheet.setRowHeight(top, top, 18);
    sheet.setRowHeight(top + 1, top + 1, 40);
    w.headerStyle(top, lastCol);
    ++w.row;
    w.beginPages(book, typeCount * perType > 8, lastCol, top, top + 1);
    paper::breakAcross(book, sheet, 1, groups);
    const QHash<long long, std::vector<double>> prices =
        costing ? unitPrices(data, plannedDay) : QHash<long long, std::vector<double>>();
    const auto priceOf = [&](long long product) {
        const std::vector<double> of = prices.value(product);
        return of.empty() ? 0.0 : of.front();
    };
    // What the dishes take of each product per eater type, gross, with their part of what it cost once issued.
    const std::vector<MenuDish> dishes = menuDishes(data);
    std::map<std::pair<size_t, long long>, QHash<long long, PrintQuantity>> needs;
    if (costing)
        for (size_t d = 0; d < dishes.size(); ++d)
            for (const PrintEaterType& t : types)
                needs.emplace(std::pair{d, t.id}, dishQuantities(data, dishes[d], t.id, true));
    std::map<long long, double> dayCost;
    std::map<long long, double> dayEnergy;
    // Each eater type's portion prices, where they stand and what they come to unrounded, shared out to
    // the kopeck once the day's cost of one eater is known.
    struct PortionCost {
        int row = 0, col = 0;
        double exact = 0;
    };
    std::map<long long, std::vector<PortionCost>> portionCosts;
    // An issued day's portions hold what its menu-requirement recorded, whatever the recipes became since.
    const IssuedRecipes issuedRecipes = IssuedRecipes::OfDayMenu(data.database(), data.document().dayMenuId);
    long long group = -1;
    int lastDish = 0;
    for (size_t d = 0; d < dishes.size(); ++d) {
        const MenuDish& dish = dishes[d];
        const double energyPer100 = DbLookupValue(&data.database(), QStringLiteral("select calories from card_recipes where id=?"),
                                                  QStringLiteral("calories"), {dish.cardId})
                                        .toDouble();
        const int first = w.row;
        if (dish.groupId != group) {
            group = dish.groupId;
            w.text(1, dish.groupName, true);
            // A meal's name over the whole width only where the table stands on one page across.
            if (!runsOn)
                sheet.merge({w.row, 1, w.row, lastCol});
            ++w.row;
        }
        w.text(1, dish.name);
        w.fitRow({{1, dish.name}});
        for (int i = 0; i < typeCount; ++i) {
            const PrintEaterType& t = types[static_cast<size_t>(i)];
            const auto out = dish.outputs.find(t.id);
            if (out == dish.outputs.end())
                continue;
            const int c = 2 + perType * i;
            w.number(c, out->second, outputFormat(out->second));
            const std::optional<IssuedRecipes::Nutrients> held =
                issuedRecipes.nutrients(data.document().dayMenuId, dish.cardId, t.id, data.byCategories() ? 0 : dish.groupId);
            const double energy = held ? held->energy : out->second * energyPer100 / 100;
            w.number(c + 1, energy, paper::kTenths);
            dayEnergy[t.id] += energy;
            w.number(c + 2, static_cast<double>(portionsOf(data, dish, t.id)), paper::kWhole);
            if (costing) {
                // The cost of a portion: what the dish's products cost for all its eaters, shared out.
                const long long portions = portionsOf(data, dish, t.id);
                double cost = 0;
                const QHash<long long, PrintQuantity>& q = needs[std::pair{d, t.id}];
                for (auto it = q.cbegin(); it != q.cend(); ++it)
                    cost += issued ? it->issuedCost : it->allEaters * priceOf(it.key());
                cost = portions > 0 ? cost / static_cast<double>(portions) : 0.0;
                w.number(c + 3, cost, paper::kMoney);
                portionCosts[t.id].push_back({w.row, c + 3, cost});
                dayCost[t.id] += cost;
            }
        }
        ++result.dishes;
        ++w.row;
        // A dish's line (with its meal's name) stands on one page; the pages end when the form is saved,
        // at the heights its names take then.
        sheet.keepTogether(first, w.row - 1);
        lastDish = first;
    }
    // The day's energy value of one eater's portions.
    w.text(1, QStringLiteral("Энергетическая ценность за день, ккал"), true);
    w.fitRow({{1, QStringLiteral("Энергетическая ценность за день, ккал")}});
    for (int i = 0; i < typeCount; ++i) {
        w.number(2 + perType * i + 1, dayEnergy[types[static_cast<size_t>(i)].id], paper::kTenths);
        sheet.setBold(CellRange::cell(w.row, 2 + perType * i + 1), true);
    }
    if (costing) {
        ++w.row;
        const QString label = QStringLiteral("Стоимость питания одного человека за день, руб.") + (issued ? QString() : NotIssuedMark());
        w.text(1, label, true);
        w.fitRow({{1, label}});
        for (int i = 0; i < typeCount; ++i) {
            const PrintEaterType& t = types[static_cast<size_t>(i)];
            // Issued: the expense's cost of one eater, as the menu-requirement and the forms give it; before
            // the issue the type's part of the day's planned cost over its eaters, as the forms give it.
            const double cost = !issued ? CostPerEater(plannedDay.costOf(t.id), static_cast<double>(t.count))
                                        : IssuedCostPerEater(data.database(), data.document().savedId, t.id, t.count).value_or(dayCost[t.id]);
            w.number(2 + perType * i + 3, cost, paper::kMoney);
            sheet.setBold(CellRange::cell(w.row, 2 + perType * i + 3), true);
            result.total += cost;
            // The portion prices, each to the kopeck, add up to the day's cost of one eater printed under
            // them: the kopecks their rounding leaves go to the dishes by their shares. Where the eaters do
            // not all take every dish, the prices are not parts of that cost and keep their own kopecks.
            const std::vector<PortionCost>& cells = portionCosts[t.id];
            std::vector<double> weights;
            double exact = 0;
            for (const PortionCost& p : cells) {
                weights.push_back(p.exact);
                exact += p.exact;
            }
            if (std::abs(exact - cost) > 0.005 * static_cast<double>(cells.size()) + 1e-9)
                continue;
            const std::vector<long long> kopecks = InWholeUnitsByWeight(weights, std::llround(db::JetValue::roundMoney(cost) * 100));
            for (size_t k = 0; k < cells.size() && k < kopecks.size(); ++k)
                sheet.setNumber(cells[k].row, cells[k].col, static_cast<double>(kopecks[k]) / 100.0);
        }
    }
    w.frame(top, lastCol);
    const paper::Requisites people = paper::LoadRequisites(data.database());
    writeSignatures(w, {{QStringLiteral("Заведующий производством"), people.cook}, {QStringLiteral("Утверждаю"), people.head}},
                    runsOn ? 2 : 1, firstPageEnd);
    // The day's totals and the signatures go on to a page with the last dish.
    if (lastDish > 0)
        sheet.keepTogether(lastDish, w.row - 1);
    return result;
}

QString templateOf(DayMenuForm form)
{
    switch (form) {
    case DayMenuForm::Requisition: return kRequisitionTemplate;
    case DayMenuForm::Form3Opit: return kForm3Template;
    case DayMenuForm::Menu: break;
    }
    return kMenuTemplate;
}

}  // namespace

DayMenuFormResult FillDayMenuForm(Workbook& book, const MenuReqPrintData& data, DayMenuForm form, bool costing, bool gross)
{
    switch (form) {
    case DayMenuForm::Requisition: return fillRequisition(book, data, costing, gross);
    case DayMenuForm::Form3Opit: return fillForm3(book, data, costing, gross);
    case DayMenuForm::Menu: break;
    }
    return fillMenu(book, data, costing);
}

QString DayMenuFormFileName(DayMenuForm form, bool costing, bool gross, const QDate& date)
{
    QString name;
    switch (form) {
    case DayMenuForm::Requisition: name = QStringLiteral("Требование на выдачу продуктов"); break;
    case DayMenuForm::Form3Opit: name = QStringLiteral("Меню по форме 3-ОПит ") + (gross ? QStringLiteral("(брутто)") : QStringLiteral("(нетто)")); break;
    case DayMenuForm::Menu: name = costing ? QStringLiteral("Меню с калькуляцией") : QStringLiteral("Меню без калькуляции"); break;
    }
    return name + QStringLiteral(" на ") + dayText(date);
}

QString PrintDayMenuForm(const MenuReqPrintDocument& document, DayMenuForm form, bool costing, bool gross)
{
    db::Database* database = currentDatabase();
    if (!database)
        return QString();
    const MenuReqPrintData data(*database, document);
    if (data.products(false).empty()) {
        Messages::warning(QStringLiteral("Печать невозможна! В меню-требовании нет продуктов."));
        return QString();
    }
    if (fedTypes(data).empty()) {
        Messages::warning(QStringLiteral("Печать невозможна! Нет активных типов довольствующихся!"));
        return QString();
    }
    const QString templateName = templateOf(form);
    if (!paper::templateOrConsent(templateName, QStringLiteral("меню ")))
        return QString();
    StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы меню..."));
    std::unique_ptr<Workbook> book = paper::openTemplate(templateName);
    FillDayMenuForm(*book, data, form, costing, gross);
    // Each page can be read alone: its foot names the form and its day beside "Лист N из M".
    const QString name = DayMenuFormFileName(form, costing, gross, data.dayMenu().date);
    paper::nameEachPage(*book->activeSheet(), name);
    return paper::save(*book, name, QStringLiteral("меню "));
}

void RegisterDayMenuForms()
{
    menuReqPrintEntries().printDayMenuForm = [](const MenuReqPrintContext& context, int kind, bool costing, bool, bool gross) {
        MenuReqPrintDocument doc = PrintDocumentOf(context.dayMenuId, context.savedId, context.storeId);
        doc.workId = context.workId;
        doc.fromWorkCopy = context.workId > 0;
        const DayMenuForm form = kind == 3 ? DayMenuForm::Requisition : kind == 5 ? DayMenuForm::Form3Opit : DayMenuForm::Menu;
        // The menu is printed with costing unless the variant without it was chosen.
        const bool withCosting = form == DayMenuForm::Menu ? costing && !menuPrintVariant() : costing;
        PrintDayMenuForm(doc, form, withCosting, gross);
    };
}

}  // namespace menureqprint
