#include "logic/forms/menureq/GeneralForm.h"

#include "data/common/PerEaterQuantity.h"
#include "data/common/SqlLiterals.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/SheetPageSetup.h"
#include "platform/sheet/Workbook.h"
#include "logic/forms/PaperWriter.h"
#include "logic/forms/menureq/MenuReqPrintCost.h"
#include "logic/forms/menureq/MenuReqPrintSettings.h"
#include "logic/forms/menureq/PlannedDayPaper.h"
#include "logic/forms/menureq/SignatureBlock.h"
#include "logic/forms/Requisites.h"
#include "nutrition/FixedPlannedCost.h"
#include "nutrition/SeasonalLosses.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace menureqprint {

namespace {

const QString kProgress = QStringLiteral("Идет создание печатной формы меню-требования...");

// The columns of the form: the product's name, unit and code, then the figures.
constexpr int kName = 1;
constexpr int kUnit = 2;
constexpr int kCode = 3;
constexpr int kFirstFigure = 4;
// The signature block reaches this column.
constexpr int kSignatureEnd = 26;
// The columns a figure of the eater-type block stands over.
constexpr int kBlockSpan = 3;
// The widths of the columns, in digits.
constexpr double kNameWidth = 17.5;
constexpr double kUnitWidth = 3.5;
constexpr double kCodeWidth = 4.2;
constexpr double kFigureWidth = 3.8;

// How many columns of figures the sheet's landscape page holds beside the products' names: a column
// is printed about 5.25 points a digit, and a tenth is kept for figures the form is saved with wider.
int figureColumnsPerPage(const Worksheet& ws)
{
    const SheetPageSetup page = ws.pageSetup().value_or(SheetPageSetup{});
    const double room = page.printableWidth() * 0.94 - (kNameWidth + kUnitWidth + kCodeWidth) * 5.25;
    return std::max(1, static_cast<int>(room / (kFigureWidth * 5.25 * 1.1)));
}

// Quantities for all eaters in the product's unit to the thousandth; the grams of one portion at a meal
// to the tenth, so the meals of a day stand on one page's width (the cook's form gives them per dish to
// the hundredth). A dose, too small for the tenth to state (the ascorbic acid of a portion, 0,013 g), is
// printed to its milligram as every paper states it, rounded, never as "0,0" or "0,1".
const QString kQuantity = QStringLiteral("0.0##");
const QString kMealPortion = QStringLiteral("0.0");

// A quantity for all eaters in its product's unit: pieces and packs whole (30 eggs «30», never «30,0»),
// or to the parts of a unit they hold; what is weighed to the thousandth.
QString quantityFormatOf(const PrintProduct& product, double quantity)
{
    if (!product.counted())
        return kQuantity;
    return paper::quantityFormat(std::min(3, paper::decimalsShown(quantity)));
}

// The digits a portion's grams are printed to: the tenth, or those of a dose.
int mealPortionDigits(double grams)
{
    return IsDose(grams) ? DoseDigits(grams) : 1;
}

QString mealPortionFormat(double grams)
{
    return IsDose(grams) ? PortionFormat(DoseDigits(grams)) : kMealPortion;
}

void progress(const QString& step)
{
    StatusReporter::current().setStatusText(kProgress + step);
}

double round(double v, int digits)
{
    return db::JetValue::roundHalfEven(v, digits);
}

void frame(Worksheet& ws, const CellRange& range)
{
    ws.setBorders(range, QStringLiteral("thin"), QStringLiteral("thin"));
}

// A caption of the table's head: bold, centred, wrapped, over `area`.
void caption(Worksheet& ws, const CellRange& area, const QString& text)
{
    if (area.row1 != area.row2 || area.col1 != area.col2)
        ws.merge(area);
    ws.setText(area.row1, area.col1, text);
    ws.setBold(area, true);
    ws.setHorizontalAlignment(area, HAlign::Center);
    ws.setVerticalAlignment(area, VAlign::Center);
    ws.setWrapText(area, true);
}

// An eater type's name as a caption over `area` of columns of figures, kept as typed; upright when a
// word of it is wider than the columns hold across (a bold letter of 8 pt takes about 0.9 of a digit),
// so that the columns stay narrow.
void typeCaption(Worksheet& ws, const CellRange& area, const QString& name)
{
    caption(ws, area, name);
    ws.setNumberFormat(CellRange::cell(area.row1, area.col1), QStringLiteral("@"));
    ws.setText(area.row1, area.col1, name);
    const double across = (area.col2 - area.col1 + 1) * kFigureWidth;
    for (const QString& word : name.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (static_cast<double>(word.size()) * 0.9 + 1.5 > across)
            ws.setOrientation(CellRange::cell(area.row1, area.col1), 90);
}

// The settings row, read once: its fields by name (letter case ignored); Null for a missing one.
class InfRow {
public:
    explicit InfRow(db::Database& database)
    {
        try {
            auto rs = database.openRecordset(QStringLiteral("select * from INF"), db::RecordsetType::Snapshot);
            if (rs && !rs->eof())
                for (const QString& name : rs->fieldNames())
                    m_values.insert(name.toLower(), rs->value(name));
        } catch (...) {
        }
    }
    QVariant operator()(const QString& field) const { return m_values.value(field.toLower()); }

private:
    QHash<QString, QVariant> m_values;
};

// The organisation, the title with its number and date, and the requisites, each one line at the top of
// the first page.
void writeHeader(Worksheet& ws, const MenuReqPrintData& data, const PrintDayMenu& menu, bool printBrut)
{
    const InfRow inf(data.database());
    const QVariant naim = inf(QStringLiteral("Naim"));
    if (!naim.isNull() && naim.isValid())
        ws.setText(1, kName, naim.toString().replace(QStringLiteral("\r\n"), QStringLiteral(" ")).simplified());
    ws.setText(2, kName, MenuRequirementTitle(QStringLiteral("МЕНЮ-ТРЕБОВАНИЕ НА ВЫДАЧУ ПРОДУКТОВ ПИТАНИЯ"), printBrut, menu.number, menu.date));
    ws.setBold(CellRange::cell(2, kName), true);
    ws.setFontSize(CellRange::cell(2, kName), QStringLiteral("11"));
    const QString taxpayer = paper::LoadRequisites(data.database()).taxpayerCodes();
    QStringList requisites;
    for (const auto& [label, value] : {std::pair{QStringLiteral("ОКПО"), inf(QStringLiteral("okpo")).toString().simplified()},
                                       {paper::TaxpayerCodesCaption(), taxpayer},
                                       {QStringLiteral("Структурное подразделение:"), inf(QStringLiteral("struktur")).toString().simplified()}}) {
        if (!value.isEmpty())
            requisites << label + QLatin1Char(' ') + value;
    }
    const QString head = SignatureName(inf(QStringLiteral("FamDir")), inf(QStringLiteral("ImDir")), inf(QStringLiteral("OtchDir")));
    requisites << QStringLiteral("Утверждаю: ____________ ") + head;
    ws.setText(3, kName, requisites.join(QStringLiteral("    ")));
}

// One column pair of the eater-type block; a planned figure is left empty when unknown.
struct BlockColumn {
    QString name;
    double count = 0;
    std::optional<double> plannedPerEater;
    std::optional<double> actualPerEater;
    std::optional<double> plannedTotal;
    std::optional<double> actualTotal;
};

// The block's rows of figures from row `top`, the labels over columns 1 to 3 and each column pair from
// column 4; with more than `perRow` columns (0: no limit) written in rows of blocks one under another, a
// row empty between them, each as wide as the others give and with the labels of its own, so that a page
// across holds every block. Returns the row after the last.
int writeBlock(Worksheet& ws, int top, const std::vector<BlockColumn>& columns, const QString& size, int perRow = 0,
               bool notIssued = false)
{
    // A day not issued has no actual cost: its cost by the menu is planned, and its rows say so.
    const QString mark = NotIssuedMark();
    const QStringList labels{QStringLiteral("Показатели"), QStringLiteral("Количество довольствующихся"),
                             QStringLiteral("Плановая стоимость на 1 чел."),
                             notIssued ? QStringLiteral("Стоимость на 1 чел.") + mark : QStringLiteral("Фактическая стоимость на 1 чел."),
                             QStringLiteral("Плановая стоимость всего"),
                             notIssued ? QStringLiteral("Стоимость всего") + mark : QStringLiteral("Фактическая стоимость всего")};
    const int count = static_cast<int>(columns.size());
    const int blocks = perRow > 0 && count > perRow ? (count + perRow - 1) / perRow : 1;
    const int each = (count + blocks - 1) / blocks;
    for (int first = 0; first < count; first += each) {
        if (first > 0)
            top += static_cast<int>(labels.size()) + 1;
        for (int i = 0; i < labels.size(); ++i) {
            ws.merge(CellRange{top + i, kName, top + i, kCode});
            ws.setText(top + i, kName, labels[i]);
        }
        ws.setBold(CellRange::cell(top, kName), true);
        int c = kFirstFigure;
        for (int k = first; k < std::min(count, first + each); ++k) {
            const BlockColumn& b = columns[static_cast<size_t>(k)];
            for (int i = 0; i < labels.size(); ++i)
                ws.merge(CellRange{top + i, c, top + i, c + kBlockSpan - 1});
            typeCaption(ws, CellRange{top, c, top, c + kBlockSpan - 1}, b.name);
            ws.setNumber(top + 1, c, b.count);
            ws.setNumberFormat(CellRange::cell(top + 1, c), paper::kWhole);
            const std::optional<double> money[] = {b.plannedPerEater, b.actualPerEater, b.plannedTotal, b.actualTotal};
            for (int i = 0; i < 4; ++i) {
                if (!money[i])
                    continue;
                ws.setNumber(top + 2 + i, c, *money[i]);
                ws.setNumberFormat(CellRange::cell(top + 2 + i, c), paper::kMoney);
            }
            ws.setHorizontalAlignment(CellRange{top + 1, c, top + 5, c + kBlockSpan - 1}, HAlign::Right);
            c += kBlockSpan;
        }
        frame(ws, CellRange{top, kName, top + 5, c - 1});
        if (!size.isEmpty())
            ws.setFontSize(CellRange{top, kName, top + 5, c - 1}, size);
    }
    return top + 6;
}

// The block's columns: a pair per eater type and "Всего". The costs are rounded to `digits` (halves to
// even), the totals add the rounded figures, and the costs per eater of "Всего" are those of one of
// all the eaters.
std::vector<BlockColumn> blockColumns(const std::vector<EaterBlockEntry>& entries, int digits)
{
    progress(QStringLiteral("1%"));
    std::vector<BlockColumn> columns;
    BlockColumn all{QStringLiteral("Всего")};
    double plannedAll = 0, actualAll = 0;
    bool plannedKnown = true;
    for (const EaterBlockEntry& e : entries) {
        const double count = static_cast<double>(e.count);
        const double actual = e.actualTotal ? round(*e.actualTotal, digits) : round(count * round(e.actualCost, digits), digits);
        std::optional<double> planned, plannedPerEater;
        if (e.plannedCost) {
            plannedPerEater = round(*e.plannedCost, digits);
            planned = round(count * *e.plannedCost, digits);
            plannedAll += *planned;
        }
        plannedKnown = plannedKnown && e.plannedCost;
        // A cost per eater is money, rounded once to the kopeck: never to the quantities' digits first.
        columns.push_back({e.shortName, count, plannedPerEater, e.count != 0 ? CostPerEater(actual, count) : round(e.actualCost, digits),
                           planned, actual});
        all.count += count;
        actualAll += actual;
    }
    progress(QStringLiteral("3%"));
    // The costs per eater of different types do not add up: the total's are those of all its eaters.
    if (all.count != 0) {
        if (plannedKnown)
            all.plannedPerEater = round(plannedAll / all.count, digits);
        all.actualPerEater = CostPerEater(actualAll, all.count);
    }
    if (plannedKnown)
        all.plannedTotal = plannedAll;
    all.actualTotal = actualAll;
    columns.push_back(all);
    return columns;
}

}  // namespace

int WriteEaterTypeBlock(Worksheet& ws, int top, const std::vector<EaterBlockEntry>& entries, int digits, const QString& size, int perRow)
{
    return writeBlock(ws, top, blockColumns(entries, digits), size, perRow);
}

namespace {

// A column of figures: a meal (or dish category) and eater type, one portion or all eaters.
struct FigureColumn {
    long long groupId = 0;
    long long typeId = 0;
    bool perEater = false;
};

struct Group {
    long long id = 0;
    QString name;
    std::vector<std::pair<long long, QString>> types;   // by id
};

// The eater types firstType..lastType of a group, as one band of the table shows them.
struct GroupPart {
    size_t group = 0;
    size_t firstType = 0;
    size_t lastType = 0;
};

// The groups (meals or dish categories) in the order of the dish lines, each with its eater types.
std::vector<Group> groupsOf(const std::vector<PrintDishLine>& lines)
{
    std::vector<Group> groups;
    for (const PrintDishLine& l : lines) {
        auto g = std::find_if(groups.begin(), groups.end(), [&](const Group& x) { return x.id == l.groupId; });
        if (g == groups.end()) {
            groups.push_back({l.groupId, l.groupName.trimmed(), {}});
            g = groups.end() - 1;
        }
        if (std::none_of(g->types.begin(), g->types.end(), [&](const auto& t) { return t.first == l.typeId; }))
            g->types.emplace_back(l.typeId, l.typeShortName.trimmed());
    }
    for (Group& g : groups)
        std::sort(g.types.begin(), g.types.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return groups;
}

// The dishes under the products: per meal (or dish category) each dish with the portions and the output
// of each eater type; with more than `perBand` eater types (0: no limit) in bands of types one under
// another, a row empty between them, each naming every dish. Returns the head row and the last row of
// each band.
std::vector<std::pair<int, int>> writeDishes(Worksheet& ws, int top, const MenuReqPrintData& data, const std::vector<PrintEaterType>& types,
                                             int perBand = 0)
{
    const bool categories = data.byCategories();
    const std::vector<PrintDishLine> lines = data.dishLines(MenuReqPrintData::MealOrder::MealDish, true);
    const int count = static_cast<int>(types.size());
    const int bands = perBand > 0 && count > perBand ? (count + perBand - 1) / perBand : 1;
    const int each = (count + bands - 1) / bands;
    std::vector<std::pair<int, int>> written;
    for (int first = 0; first == 0 || first < count; first += std::max(each, 1)) {
        const int size = std::min(each, count - first);
        const auto inBand = [&](size_t i) { return static_cast<int>(i) >= first && static_cast<int>(i) < first + size; };
        const int last = kFirstFigure + 2 * size - 1;
        caption(ws, CellRange{top, kName, top + 1, kCode}, categories ? QStringLiteral("Категория, блюдо") : QStringLiteral("Прием пищи, блюдо"));
        for (int i = 0; i < size; ++i) {
            const int c = kFirstFigure + 2 * i;
            typeCaption(ws, CellRange{top, c, top, c + 1}, types[static_cast<size_t>(first + i)].shortName.trimmed());
            caption(ws, CellRange::cell(top + 1, c), QStringLiteral("порц."));
            caption(ws, CellRange::cell(top + 1, c + 1), QStringLiteral("выход"));
        }
        int r = top + 2;
        long long group = -1, card = -1;
        QSet<long long> filled;   // the eater types the current dish row has
        for (const PrintDishLine& l : lines) {
            if (l.groupId != group) {
                group = l.groupId;
                card = -1;
                ws.merge(CellRange{r, kName, r, last});
                ws.setText(r, kName, l.groupName.trimmed());
                ws.setBold(CellRange::cell(r, kName), true);
                ++r;
            }
            // A dish has a row; a second output of it for an eater type takes another.
            if (l.cardId != card || filled.contains(l.typeId)) {
                card = l.cardId;
                filled.clear();
                ws.merge(CellRange{r, kName, r, kCode});
                ws.setText(r, kName, l.cardName.trimmed());
                ws.setWrapText(CellRange::cell(r, kName), true);
                ++r;
            }
            filled.insert(l.typeId);
            const auto t = std::find_if(types.begin(), types.end(), [&](const PrintEaterType& x) { return x.id == l.typeId; });
            if (t == types.end() || !inBand(static_cast<size_t>(t - types.begin())))
                continue;
            const int c = kFirstFigure + 2 * (static_cast<int>(t - types.begin()) - first);
            const QVariant portions = data.portions(l.cardId, l.typeId, categories ? 0 : l.groupId);
            if (portions.isValid()) {
                ws.setNumber(r - 1, c, portions.toDouble());
                ws.setNumberFormat(CellRange::cell(r - 1, c), paper::kWhole);
            }
            ws.setNumber(r - 1, c + 1, l.output);
            ws.setHorizontalAlignment(CellRange{r - 1, c, r - 1, c + 1}, HAlign::Right);
        }
        frame(ws, CellRange{top, kName, r - 1, last});
        written.emplace_back(top, r - 1);
        top = r + 1;
    }
    return written;
}

}  // namespace

void FillGeneralForm(Workbook& book, const MenuReqPrintData& data, bool printBrut)
{
    Worksheet* sheet = book.activeSheet();
    if (!sheet)
        return;
    Worksheet& ws = *sheet;
    // The form is written whole here: what a template holds gives way to it.
    if (const int used = ws.lastUsedCell().first; used > 0)
        ws.deleteRows(1, used);
    const QString size = Schrif();
    const QString totalSize = Schrif2();
    const bool perEater = printsOnePortion() != 0;
    const PrintDayMenu menu = data.dayMenu();
    const MenuReqPrintDocument& doc = data.document();
    writeHeader(ws, data, menu, printBrut);

    // The eater-type block's figures, reckoned once: the block is written with the table below, in as
    // many rows of blocks as a page's width asks.
    std::vector<BlockColumn> blockOf;
    // Before its expense is executed the day costs what its need costs planned, the figure every paper
    // of the day prints.
    const bool notIssued = !data.cover().issued();
    const PlannedDayCost planned = notIssued ? PlannedDayCostOf(data) : PlannedDayCost{};
    if (doc.typeMenuStatus == 2) {
        std::vector<EaterBlockEntry> entries;
        for (const PrintEaterType& t : data.eaterTypesWithCounts()) {
            PrintCostRequest cost;
            cost.dayMenuId = doc.dayMenuId;
            cost.eaterTypeId = t.id;
            cost.eaterCount = t.count;
            cost.menuDate = menu.date;
            cost.savedId = doc.savedId;
            cost.storeId = doc.storeId;
            cost.roundingDigits = doc.roundingDigits;
            // The plan is what the institution fixed for the type on the form's date, 0 where it fixed none.
            if (notIssued) {
                const double total = planned.costOf(t.id);
                entries.push_back({t.shortName.trimmed(), t.count, FixedPlannedCost(data.database(), t.id, menu.date),
                                   CostPerEater(total, static_cast<double>(t.count)), total});
                continue;
            }
            entries.push_back({t.shortName.trimmed(), t.count, FixedPlannedCost(data.database(), t.id, menu.date),
                               MenuRequirementCostForPrint(data.database(), cost), IssuedCostForPrint(data.database(), cost)});
        }
        blockOf = blockColumns(entries, doc.roundingDigits);
    } else {
        // Menus formed by dish categories: one total of the menu-requirement.
        progress(QStringLiteral("1%"));
        BlockColumn all{QStringLiteral("Всего")};
        for (const PrintEaterType& t : data.eaterTypesWithCounts())
            all.count += static_cast<double>(t.count);
        // Issued, the day cost what the expense gave; before that, the menu-requirement's own total.
        PrintCostRequest cost;
        cost.dayMenuId = doc.dayMenuId;
        cost.savedId = doc.savedId;
        cost.roundingDigits = doc.roundingDigits;
        const double actual = notIssued ? planned.total : IssuedCostForPrint(data.database(), cost).value_or(menu.requirementTotal);
        all.actualTotal = actual;
        if (all.count != 0)
            all.actualPerEater = CostPerEater(actual, all.count);
        blockOf.push_back(all);
    }
    int row = 5;

    // The product table: a column (two with one portion) per group and eater type, then all eaters of
    // each type and of every type. A table wider than a page is written in bands one under another, each
    // with its head and the products' names.
    progress(QStringLiteral("10%"));
    const std::vector<PrintDishLine> lines = data.dishLines(MenuReqPrintData::MealOrder::MealTypeDish, true);
    const std::vector<Group> groups = groupsOf(lines);
    const std::vector<PrintEaterType> types = data.fedEaterTypes();
    const int width = perEater ? 2 : 1;   // columns per group and eater type

    // What each group and eater type takes of each product, its dish lines added up.
    progress(QStringLiteral("15%"));
    const bool categories = data.byCategories();
    std::map<std::tuple<long long, long long, long long>, PrintQuantity> taken;   // product, group, type
    QHash<long long, double> gramsPerUnit;
    for (const PrintProduct& p : data.products(false))
        gramsPerUnit.insert(p.id, p.koef);
    QSet<QString> seen;
    for (const PrintDishLine& l : lines) {
        // Menus by categories list a dish again for each of its output rows: its lines count once.
        const QString key = categories ? QStringLiteral("%1/%2/%3").arg(l.groupId).arg(l.cardId).arg(l.typeId)
                                       : QStringLiteral("%1/%2/%3/%4").arg(l.groupId).arg(l.cardId).arg(l.typeId).arg(l.output, 0, 'g', 17);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        const QHash<long long, PrintQuantity> q =
            data.quantities(l.cardId, l.typeId, categories ? 0 : l.groupId, categories ? nullptr : &l.output, printBrut);
        // One eater's grams of a dish are its quantity for all its eaters over them: a group's figure
        // adds its dishes' shares and is rounded once, to the digits the column prints, so that the
        // figure beside a total is that total's share (the total over the eaters where every dish of
        // the group feeds them all).
        const double eaters = static_cast<double>(data.portions(l.cardId, l.typeId, categories ? 0 : l.groupId).toLongLong());
        for (auto it = q.constBegin(); it != q.constEnd(); ++it) {
            PrintQuantity& sum = taken[{it.key(), l.groupId, l.typeId}];
            sum.allEaters += it->allEaters;
            if (eaters > 0)
                sum.perEater += it->allEaters * (gramsPerUnit.value(it.key()) > 0 ? gramsPerUnit.value(it.key()) : 1.0) / eaters;
        }
    }
    for (auto& [key, q] : taken)
        q.perEater = PerEaterShare(q.perEater, 1, mealPortionDigits(PerEaterShare(q.perEater, 1, 6)));
    const QHash<QPair<long long, long long>, double> totals = data.productTotals(printBrut);
    const std::vector<PrintProduct> products = data.products(false);
    const bool issued = data.cover().issued();

    // One band from row `head`: its head (the products' name, unit and code, each group over its eater
    // types), a row per product, the totals when `withTotals`. Returns its last column.
    const auto writeBand = [&](int head, const std::vector<GroupPart>& band, bool withTotals) {
        caption(ws, CellRange{head, kName, head + 2, kName}, QStringLiteral("Наименование продукта"));
        caption(ws, CellRange{head, kUnit, head + 2, kUnit}, QStringLiteral("Ед. изм."));
        caption(ws, CellRange{head, kCode, head + 2, kCode}, QStringLiteral("Шифр"));
        std::vector<FigureColumn> columns;
        int c = kFirstFigure;
        for (const GroupPart& part : band) {
            const Group& g = groups[part.group];
            const int from = c;
            for (size_t t = part.firstType; t <= part.lastType; ++t) {
                const auto& [typeId, typeName] = g.types[t];
                typeCaption(ws, CellRange{head + 1, c, perEater ? head + 1 : head + 2, c + width - 1}, typeName);
                if (perEater) {
                    caption(ws, CellRange::cell(head + 2, c), QStringLiteral("1 чел., г"));
                    caption(ws, CellRange::cell(head + 2, c + 1), QStringLiteral("всего"));
                    columns.push_back({g.id, typeId, true});
                }
                columns.push_back({g.id, typeId, false});
                c += width;
            }
            caption(ws, CellRange{head, from, head, c - 1}, g.name);
        }
        const int firstTotal = c;
        if (withTotals) {
            if (!types.empty())
                caption(ws, CellRange{head, firstTotal, head, firstTotal + static_cast<int>(types.size()) - 1}, QStringLiteral("Итого"));
            for (const PrintEaterType& t : types) {
                typeCaption(ws, CellRange{head + 1, c, head + 2, c}, t.shortName.trimmed());
                ++c;
            }
            // Issued, the last column is what left the store, net form and gross alike.
            caption(ws, CellRange{head, c, head + 2, c}, issued ? QStringLiteral("Отпуск со склада") : QStringLiteral("Всего"));
            ++c;
        }
        const int bandLast = c - 1;
        const int allColumn = bandLast;
        int r = head + 3;
        for (const PrintProduct& p : products) {
            ws.setText(r, kName, p.name.trimmed());
            ws.setWrapText(CellRange::cell(r, kName), true);
            ws.setText(r, kUnit, p.unit.trimmed());
            ws.setHorizontalAlignment(CellRange::cell(r, kUnit), HAlign::Center);
            ws.setNumberFormat(CellRange::cell(r, kCode), QStringLiteral("@"));
            ws.setText(r, kCode, p.code.trimmed());
            ws.setHorizontalAlignment(CellRange::cell(r, kCode), HAlign::Center);
            for (size_t k = 0; k < columns.size(); ++k) {
                const FigureColumn& f = columns[k];
                const auto found = taken.find({p.id, f.groupId, f.typeId});
                if (found == taken.end())
                    continue;
                const int col = kFirstFigure + static_cast<int>(k);
                ws.setNumber(r, col, f.perEater ? found->second.perEater : found->second.allEaters);
                ws.setNumberFormat(CellRange::cell(r, col),
                                   f.perEater ? mealPortionFormat(found->second.perEater) : quantityFormatOf(p, found->second.allEaters));
                ws.setBold(CellRange::cell(r, col), !f.perEater);
            }
            double all = 0;
            bool any = false;
            for (size_t i = 0; withTotals && i < types.size(); ++i) {
                const auto found = totals.constFind(qMakePair(p.id, types[i].id));
                if (found == totals.constEnd())
                    continue;
                const int col = firstTotal + static_cast<int>(i);
                ws.setNumber(r, col, *found);
                ws.setNumberFormat(CellRange::cell(r, col), quantityFormatOf(p, *found));
                ws.setFontSize(CellRange::cell(r, col), totalSize);
                all += *found;
                any = true;
            }
            if (issued && withTotals) {
                all = 0;
                for (auto it = data.cover().givenPerType().cbegin(); it != data.cover().givenPerType().cend(); ++it)
                    if (it.key().first == p.id)
                        all += it->quantity;
                any = all != 0;
            }
            if (any) {
                ws.setNumber(r, allColumn, all);
                ws.setNumberFormat(CellRange::cell(r, allColumn), quantityFormatOf(p, all));
                ws.setBold(CellRange::cell(r, allColumn), true);
            }
            ++r;
        }
        frame(ws, CellRange{head, kName, r - 1, bandLast});
        ws.setFontSize(CellRange{head, kName, r - 1, withTotals ? firstTotal - 1 : bandLast}, size);
        if (withTotals) {
            ws.setFontSize(CellRange{head, firstTotal, head + 2, bandLast}, size);
            ws.setFontSize(CellRange{head, allColumn, r - 1, allColumn}, totalSize);
        }
        return bandLast;
    };

    progress(QStringLiteral("80%"));

    // The bands: as many groups and eater types as a page's width holds, the totals in the last band.
    // Columns are shared by the bands, so a band is checked at the widths the figures of all of them
    // give, and written again with fewer columns where it would run wider than the page.
    SetFormPage(ws);
    UseChosenPaper(ws, ChosenPaperOf(data.database(), doc.dayMenuId));
    // Every page names the form at its foot beside "Лист N из M".
    paper::nameEachPage(ws, MenuRequirementTitle(QStringLiteral("МЕНЮ-ТРЕБОВАНИЕ НА ВЫДАЧУ ПРОДУКТОВ ПИТАНИЯ"), printBrut, menu.number, menu.date));
    const SheetPageSetup page = ws.pageSetup().value_or(SheetPageSetup{});
    const double room = page.printableWidth() * 0.94;
    const int totalColumns = static_cast<int>(types.size()) + 1;
    std::vector<std::pair<int, int>> bandRows;   // the head row and the last row of each band
    int lastCol = 0, dishes = 0, signatures = 0;
    int perBand = figureColumnsPerPage(ws);
    // The eater-type block takes as many of its column triples a row as a page's width holds; more eater
    // types go on in another row of blocks under it.
    int blocksPerRow = std::max(1, perBand / kBlockSpan);
    // The dishes take all eater types across while a page's width holds them, else bands of fewer.
    int dishTypesPerBand = std::max(1, static_cast<int>(types.size()));
    std::vector<std::pair<int, int>> dishBands;   // the head row and the last row of each band of dishes
    int dishLast = kCode;
    for (;;) {
        if (const int used = ws.lastUsedCell().first; used >= 5)
            ws.deleteRows(5, used);
        const int blockEnd = writeBlock(ws, 5, blockOf, size, blocksPerRow, notIssued);
        int blockLast = kCode;
        for (const CellRange& area : ws.mergedAreas())
            if (area.row1 >= 5 && area.row2 < blockEnd)
                blockLast = std::max(blockLast, area.col2);
        row = blockEnd + 1;
        std::vector<std::vector<GroupPart>> bands(1);
        int filled = 0;
        for (size_t g = 0; g < groups.size(); ++g) {
            // A group the band does not hold whole runs on in the next band with its caption again.
            for (size_t t = 0; t < groups[g].types.size(); ++t) {
                if (filled + width > perBand && filled > 0) {
                    bands.emplace_back();
                    filled = 0;
                }
                if (bands.back().empty() || bands.back().back().group != g)
                    bands.back().push_back({g, t, t});
                bands.back().back().lastType = t;
                filled += width;
            }
        }
        if (filled > 0 && filled + totalColumns > perBand)
            bands.emplace_back();
        bandRows.clear();
        lastCol = kFirstFigure + totalColumns - 1;
        for (size_t b = 0; b < bands.size(); ++b) {
            const int last = writeBand(row, bands[b], b + 1 == bands.size());
            lastCol = std::max(lastCol, last);
            bandRows.emplace_back(row, ws.lastUsedCell().first);
            row = ws.lastUsedCell().first + 2;
        }
        dishes = row;
        dishBands = writeDishes(ws, dishes, data, types, dishTypesPerBand);
        row = dishBands.back().second + 1;
        const int dishBandTypes = dishBands.size() > 1 ? (static_cast<int>(types.size()) + static_cast<int>(dishBands.size()) - 1) /
                                                                 static_cast<int>(dishBands.size())
                                                           : static_cast<int>(types.size());
        dishLast = kFirstFigure + 2 * dishBandTypes - 1;
        ws.setFontSize(CellRange{dishes, kName, row - 1, std::max(lastCol, dishLast + 1)}, size);
        // Narrow columns of figures, as many on a page as the type allows; the signature block's too.
        ws.setColumnWidth(kName, kName, kNameWidth);
        ws.setColumnWidth(kUnit, kUnit, kUnitWidth);
        ws.setColumnWidth(kCode, kCode, kCodeWidth);
        ws.setColumnWidth(kFirstFigure, std::max(lastCol, kSignatureEnd), kFigureWidth);
        signatures = row + 1;
        // Beside bands the signatures take no more columns than the bands do.
        SignaturePlace place;
        if (bands.size() > 1) {
            place.line = 3;
            place.name = 4;
        }
        PrintSignatureBlock(book, data.database(), signatures, place);
        ws.widenForFigures();
        ws.widenForWords();
        if (ws.widthInPoints(ws.lastUsedCell().first > 0 ? ws.lastUsedCell().second : lastCol) <= room)
            break;
        // Narrower the part that runs wider than the page: the table's bands, the block, the dishes.
        if (ws.widthInPoints(lastCol) > room && perBand > width)
            --perBand;
        else if (ws.widthInPoints(blockLast) > room && blocksPerRow > 1)
            --blocksPerRow;
        else if (ws.widthInPoints(dishLast) > room && dishTypesPerBand > 1)
            --dishTypesPerBand;
        else
            break;
    }
    // The organisation, the requisites and, for gross quantities, the month whose seasonal loss they
    // carry, each wrapped within the table's width: a long name takes a second line, never a page of its
    // own to the right.
    // They stand within the first page across, where a wider table runs on to pages further right.
    int tableWidth = std::max(lastCol, ws.lastUsedCell().second);
    while (tableWidth > kFirstFigure && ws.widthInPoints(tableWidth) > room)
        --tableWidth;
    // Under the requisites: the month of the seasonal loss, what a day not issued is costed at, and where
    // a cost per eater times the eaters misses their cost, the kopeck it misses by.
    QStringList notes;
    if (printBrut)
        notes << SeasonalGrossStatement(menu.date);
    if (notIssued)
        notes << PlannedDayBasisLine(planned);
    std::vector<PerEaterFigure> figures;
    for (const BlockColumn& b : blockOf)
        if (b.actualPerEater && b.actualTotal)
            figures.push_back({b.name, static_cast<long long>(b.count), *b.actualPerEater, *b.actualTotal});
    notes << PerEaterRoundingNote(figures);
    notes.removeAll(QString());
    if (!notes.isEmpty())
        ws.setText(4, kName, notes.join(QLatin1Char(' ')));
    for (const int r : {1, 3, 4}) {
        ws.merge(CellRange{r, kName, r, tableWidth});
        ws.setWrapText(CellRange::cell(r, kName), true);
        ws.setHorizontalAlignment(CellRange::cell(r, kName), HAlign::Left);
        ws.setFontSize(CellRange{r, kName, r, kName}, size);
    }
    // Rows as low as the type allows: a text that needs more lines gets them when the form is saved.
    ws.setRowHeight(1, ws.lastUsedCell().first, kCompactRow);
    ws.setRowHeight(2, 2, 15);
    // A table of one band repeats its head and the products' names on every page; one of several bands,
    // the form's title, and a page a band runs on to opens with the band's head again, as a page the
    // dishes run on to opens with theirs. A band or the dishes start a page when the rest of the page does
    // not hold their head and a few rows.
    const bool oneBand = bandRows.size() == 1;
    const int sheetIndex = book.sheetNames().indexOf(ws.name());
    if (oneBand) {
        book.setPrintTitleRows(sheetIndex, bandRows.front().first, bandRows.front().first + 2);
        book.setPrintTitleColumns(sheetIndex, kName, kCode);
    } else {
        book.setPrintTitleRows(sheetIndex, 1, 2);
    }
    for (const auto& [head, last] : bandRows) {
        if (!oneBand)
            ws.repeatHead(head, head + 2, last);
        ws.keepTogether(head, std::min(last, head + 5));
    }
    for (const auto& [head, last] : dishBands) {
        ws.repeatHead(head, head + 1, last);
        ws.keepTogether(head, std::min(last, head + 4));
    }
    // The dishes and the signatures stay together, on a page with the table's last product, where a page
    // holds them all.
    ws.keepTogether(bandRows.back().second, ws.lastUsedCell().first);
}

}  // namespace menureqprint
