#include "logic/forms/menureq/GeneralForm.h"

#include "data/common/SqlLiterals.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/SelectionBorders.h"
#include "platform/sheet/Workbook.h"
#include "logic/forms/menureq/MenuReqPrintCost.h"
#include "logic/forms/menureq/MenuReqPrintSettings.h"
#include "logic/forms/menureq/SignatureBlock.h"
#include "logic/forms/Requisites.h"

#include <memory>

namespace menureqprint {

namespace {

const QString kProgress = QStringLiteral("Идет создание печатной формы меню-требования...");

void progress(const QString& step)
{
    StatusReporter::current().setStatusText(kProgress + step);
}

double round(double v, int digits)
{
    return db::JetValue::roundHalfEven(v, digits);
}

// Frames a block as the forms do: selected, medium outline, thin lines inside.
void frame(Workbook& book, Worksheet& ws, const CellRange& range)
{
    ws.select(range);
    SetExcelSelectionBorders(book, 0);
}

void textCell(Worksheet& ws, int row, int col, const QString& text, const QString& size)
{
    ws.setText(row, col, text);
    ws.setFontSize(CellRange::cell(row, col), size);
}

void numberCell(Worksheet& ws, int row, int col, double value, const QString& size)
{
    ws.setNumber(row, col, value);
    if (!size.isEmpty())
        ws.setFontSize(CellRange::cell(row, col), size);
}

void mergePair(Worksheet& ws, int col, int width)
{
    for (auto [r1, r2] : {std::pair{6, 7}, {8, 9}, {10, 10}, {11, 12}, {13, 13}, {14, 14}})
        ws.merge(CellRange{r1, col, r2, col + width - 1});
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

void writeHeader(Worksheet& ws, const MenuReqPrintData& data, const PrintDayMenu& menu, const QString& size)
{
    const InfRow inf(data.database());
    const QVariant naim = inf(QStringLiteral("Naim"));
    if (!naim.isNull() && naim.isValid())
        textCell(ws, 1, 3, naim.toString().replace(QStringLiteral("\r\n"), QStringLiteral(" ")), size);
    textCell(ws, 1, 25,
             SignatureName(inf(QStringLiteral("FamDir")), inf(QStringLiteral("ImDir")),
                           inf(QStringLiteral("OtchDir"))),
             size);
    ws.merge(CellRange{7, 32, 8, 33});
    ws.setText(7, 32, QStringLiteral("ОКПО"));
    ws.setHorizontalAlignment(CellRange::cell(7, 32), HAlign::Center);
    ws.setText(7, 34, inf(QStringLiteral("okpo")).toString());
    const QString taxpayer = paper::LoadRequisites(data.database()).taxpayerCodes();
    ws.setText(13, 19, taxpayer);
    if (menu.date.isValid()) {
        ws.setDate(8, 16, menu.date);
        ws.setFontSize(CellRange::cell(8, 16), size);
    }
    ws.merge(CellRange{5, 32, 6, 33});
    ws.setText(5, 32, QStringLiteral("Дата"));
    ws.setHorizontalAlignment(CellRange::cell(5, 32), HAlign::Center);
    if (menu.date.isValid())
        ws.setDate(5, 34, menu.date);
    textCell(ws, 4, 21, menu.number, size);
    // The requisites once more under the title, where the first page shows them whole however many
    // product columns run on to further pages.
    QStringList requisites;
    for (const auto& [label, value] : {std::pair{QStringLiteral("ОКПО"), inf(QStringLiteral("okpo")).toString().simplified()},
                                       {paper::TaxpayerCodesCaption(), taxpayer},
                                       {QStringLiteral("Структурное подразделение:"), inf(QStringLiteral("struktur")).toString().simplified()}}) {
        if (!value.isEmpty())
            requisites << label + QLatin1Char(' ') + value;
    }
    const QString head = SignatureName(inf(QStringLiteral("FamDir")), inf(QStringLiteral("ImDir")), inf(QStringLiteral("OtchDir")));
    if (!head.isEmpty())
        requisites << QStringLiteral("Утверждаю: ____________ ") + head;
    if (!requisites.isEmpty())
        textCell(ws, 3, 3, requisites.join(QStringLiteral("    ")), size);
}

// The fixed planned cost of one eater of a type valid on `date`; 0 when none applies.
double plannedCostOn(db::Database& database, long long typeId, const QDate& date)
{
    try {
        auto rs = database.openRecordset(QStringLiteral("select  iif(stoim is null,0,stoim) as s from plstoim where id_type_eating=")
                                             + SqlInteger(typeId) + QStringLiteral(" and ") + SqlDate(date)
                                             + QStringLiteral(">=pldate order by pldate desc ;"),
                                         db::RecordsetType::Snapshot);
        if (rs && !rs->eof())
            return rs->value(0).toDouble();
    } catch (...) {
    }
    return 0;
}

}  // namespace

int WriteEaterTypeBlock(Workbook& book, const std::vector<EaterBlockEntry>& entries, int digits, const QString& size)
{
    Worksheet& ws = *book.activeSheet();
    int c = 7;
    int headerTotal = 19;
    auto makeRoom = [&] {
        if (c > 12) {
            ws.insertCellsShiftRight(1, 14, c);
            ws.insertCellsShiftRight(1, 14, c);
            headerTotal += 2;
        }
    };
    QString counts = QStringLiteral("=сумм(");
    QString plannedTotals = counts;
    double grandActual = 0;
    double grandPlanned = 0;
    long long countSum = 0;
    progress(QStringLiteral("1%"));
    for (const EaterBlockEntry& e : entries) {
        progress(QString());
        makeRoom();
        ws.merge(CellRange{4, 3, 5, c + 1});
        mergePair(ws, c, 2);
        ws.setNumberFormat(CellRange::cell(6, c), QStringLiteral("@"));
        textCell(ws, 6, c, e.shortName, size);
        numberCell(ws, 8, c, static_cast<double>(e.count), size);
        const double actual = e.actualTotal ? round(*e.actualTotal, digits)
                                            : round(static_cast<double>(e.count) * round(e.actualCost, digits), digits);
        numberCell(ws, 11, c, round(e.actualCost, digits), size);
        numberCell(ws, 10, c, round(e.plannedCost, digits), QString());
        progress(QStringLiteral("3%"));
        numberCell(ws, 14, c, actual, size);
        if (e.count != 0)
            ws.setNumber(11, c, round(actual / static_cast<double>(e.count), digits));
        const double plannedTotal = round(static_cast<double>(e.count) * e.plannedCost, digits);
        numberCell(ws, 13, c, plannedTotal, size);
        grandPlanned += plannedTotal;
        grandActual += actual;
        countSum += e.count;
        const QString col = QString::number(c);
        counts += QStringLiteral("R8C") + col + QLatin1Char(';');
        plannedTotals += QStringLiteral("R13C") + col + QLatin1Char(';');
        c += 2;
    }
    makeRoom();
    ws.merge(CellRange{4, 3, 5, c + 1});
    mergePair(ws, c, 2);
    textCell(ws, 6, c, QStringLiteral("Всего"), size);
    auto closeSum = [](QString text) {
        if (text.endsWith(QLatin1Char(';')))
            text.chop(1);
        return text + QLatin1Char(')');
    };
    ws.setFormulaLocal(8, c, closeSum(counts));
    // The costs per eater of different types do not add up: the total's are those of all its eaters.
    // The count row is a sum formula: the costs per eater of all eaters are computed here from its figures.
    if (countSum != 0) {
        numberCell(ws, 10, c, round(grandPlanned / static_cast<double>(countSum), digits), QString());
        numberCell(ws, 11, c, round(grandActual / static_cast<double>(countSum), digits), size);
    }
    ws.setFormulaLocal(13, c, closeSum(plannedTotals));
    ws.setNumber(14, c, grandActual);
    ws.setFormulaLocal(12, headerTotal, QStringLiteral("=R13C") + QString::number(c));
    ws.setFontSize(CellRange::cell(12, headerTotal), size);
    ws.select(CellRange{4, 3, 14, c});
    return c;
}

namespace {

// Menus formed by dish categories: one total block over columns 7 to 9.
void writeCategoryBlock(Worksheet& ws, const MenuReqPrintData& data, const PrintDayMenu& menu, const QString& size)
{
    progress(QStringLiteral("1%"));
    ws.merge(CellRange{4, 3, 5, 9});
    mergePair(ws, 7, 3);
    long long total = 0;
    for (const PrintEaterType& t : data.eaterTypesWithCounts())
        total += t.count;
    // The caption stands in the block it names.
    textCell(ws, 6, 7, QStringLiteral("Всего"), size);
    numberCell(ws, 8, 7, static_cast<double>(total), size);
    numberCell(ws, 14, 7, menu.requirementTotal, size);
    if (total != 0)
        numberCell(ws, 11, 7, round(menu.requirementTotal / static_cast<double>(total), data.document().roundingDigits), size);
    ws.setFormulaLocal(12, 19, QStringLiteral("=R14C7"));
    ws.setFontSize(CellRange::cell(12, 19), size);
    ws.select(CellRange{4, 3, 14, 7});
}

struct Fonts {
    QString schrif = Schrif();
    QString schrif1 = Schrif1();
    QString schrif2 = Schrif2();
    int chOdin = ChOdin();
    bool groupByDishes = GroupByDishes();
};

// The dish rows from row 18; returns the product-code row (the row after the last dish row).
int writeDishRows(Workbook& book, Worksheet& ws, const MenuReqPrintData& data, const std::vector<PrintDishLine>& lines,
                  const Fonts& f)
{
    const bool categories = data.byCategories();
    const QString& size = f.schrif;
    auto key = [&](const PrintDishLine& l) { return f.groupByDishes ? l.cardId : l.typeId; };
    auto closeGroup = [&](int g, int l, const PrintDishLine& line, bool centred) {
        ws.merge(CellRange{g, 4, l, 4});
        ws.setFontSize(CellRange::cell(g, 4), size);
        ws.setOrientation(CellRange{g, 4, l, 4}, 90);
        if (centred)
            ws.setHorizontalAlignment(CellRange::cell(g, 4), HAlign::Center);
        ws.setText(g, 4, line.groupName);
        ws.merge(CellRange{g, 3, l, 3});
        ws.setNumber(g, 3, static_cast<double>(line.groupId));
    };
    auto closeSubGroup = [&](int s, int l, const PrintDishLine& line, bool centred) {
        const CellRange area{s, 5, l, 5};
        ws.merge(area);
        ws.setOrientation(area, 90);
        ws.setBold(CellRange::cell(s, 5), f.groupByDishes);
        if (centred)
            ws.setHorizontalAlignment(CellRange::cell(s, 5), HAlign::Center);
        ws.setFontSize(CellRange::cell(s, 5), size);
        if (f.groupByDishes) {
            ws.setText(s, 5, line.cardName);
        } else {
            ws.setNumberFormat(CellRange::cell(s, 5), QStringLiteral("@"));
            ws.setText(s, 5, line.typeShortName);
        }
    };
    progress(QStringLiteral("10%"));
    int g = 18, s = 18;
    const int n = static_cast<int>(lines.size());
    for (int k = 0; k < n; ++k) {
        const int r = 18 + k;
        const PrintDishLine& line = lines[static_cast<size_t>(k)];
        if (k > 0) {
            const PrintDishLine& previous = lines[static_cast<size_t>(k - 1)];
            if (line.groupId != previous.groupId) {
                closeGroup(g, r - 1, previous, false);
                closeSubGroup(s, r - 1, previous, false);
                g = s = r;
            } else if (key(line) != key(previous)) {
                closeSubGroup(s, r - 1, previous, false);
                s = r;
            }
        }
        if (f.groupByDishes) {
            ws.setBold(CellRange::cell(r, 6), false);
            ws.setNumberFormat(CellRange::cell(r, 6), QStringLiteral("@"));
            textCell(ws, r, 6, line.typeShortName, size);
        } else {
            ws.setBold(CellRange::cell(r, 6), true);
            textCell(ws, r, 6, line.cardName, size);
            ws.setWrapText(CellRange::cell(r, 6), true);
        }
        numberCell(ws, r, 1, static_cast<double>(line.cardId), size);
        numberCell(ws, r, 8, line.output, size);
        ws.setHorizontalAlignment(CellRange::cell(r, 8), HAlign::Center);
        const QVariant portions = data.portions(line.cardId, line.typeId, categories ? 0 : line.groupId);
        ws.setFontSize(CellRange::cell(r, 7), size);
        ws.setHorizontalAlignment(CellRange::cell(r, 7), HAlign::Center);
        if (portions.isValid())
            ws.setNumber(r, 7, portions.toDouble());
        numberCell(ws, r, 2, static_cast<double>(line.typeId), size);
    }
    auto label = [&](int row, int col, const QString& text, bool bold) {
        ws.setFontSize(CellRange::cell(row, col), size);
        ws.setHorizontalAlignment(CellRange::cell(row, col), HAlign::Center);
        ws.setBold(CellRange::cell(row, col), bold);
        ws.setWrapText(CellRange::cell(row, col), true);
        ws.setText(row, col, text);
    };
    label(17, 5, f.groupByDishes ? QStringLiteral("Наименование блюда") : QStringLiteral("Тип довольствующегося"), true);
    label(17, 6, f.groupByDishes ? QStringLiteral("Тип довольствующегося") : QStringLiteral("Наименование блюда"), true);
    label(17, 4, QStringLiteral("Прием пищи"), true);
    label(17, 7, QStringLiteral("Количество порций"), true);
    label(17, 8, QStringLiteral("Выход - вес"), true);
    ws.merge(CellRange{15, 4, 15, 8});
    label(15, 4, QStringLiteral("Наименование продуктов"), true);
    ws.merge(CellRange{16, 4, 16, 8});
    label(16, 4, QStringLiteral("Ед. изм."), true);
    if (n > 0) {
        closeGroup(g, 17 + n, lines.back(), true);
        closeSubGroup(s, 17 + n, lines.back(), true);
    }
    const int p = 18 + n;
    frame(book, ws, CellRange{15, 3, p - 1, 6});
    frame(book, ws, CellRange{15, 7, p - 1, 8});
    ws.merge(CellRange{p, 4, p, 8});
    label(p, 4, QStringLiteral("Шифр продукта"), false);
    label(p + 1, 4, QStringLiteral("Итого"), false);
    ws.setOrientation(CellRange::cell(p + 1, 4), 90);
    return p;
}

}  // namespace

void FillGeneralForm(Workbook& book, const MenuReqPrintData& data, bool printBrut)
{
    Worksheet* sheet = book.activeSheet();
    if (!sheet)
        return;
    Worksheet& ws = *sheet;
    const Fonts f;
    const PrintDayMenu menu = data.dayMenu();
    const MenuReqPrintDocument& doc = data.document();
    writeHeader(ws, data, menu, f.schrif);
    ws.setText(2, 3, MenuRequirementTitle(QStringLiteral("МЕНЮ-ТРЕБОВАНИЕ НА ВЫДАЧУ ПРОДУКТОВ ПИТАНИЯ"), printBrut, menu.number, menu.date));

    // The eater-type block, left selected for its borders.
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
            entries.push_back({t.shortName, t.count, plannedCostOn(data.database(), t.id, menu.date),
                               MenuRequirementCostForPrint(data.database(), cost), IssuedCostForPrint(data.database(), cost)});
        }
        WriteEaterTypeBlock(book, entries, doc.roundingDigits, f.schrif);
    } else {
        writeCategoryBlock(ws, data, menu, f.schrif);
    }
    SetExcelSelectionBorders(book, 0);

    // The dish rows and product columns.
    const std::vector<PrintDishLine> lines = data.dishLines(
        f.groupByDishes ? MenuReqPrintData::MealOrder::MealDish : MenuReqPrintData::MealOrder::MealTypeDish, true);
    const int C = writeDishRows(book, ws, data, lines, f);
    const int n = static_cast<int>(lines.size());
    const std::vector<PrintEaterType> types = data.fedEaterTypes();
    const int m = static_cast<int>(types.size());

    progress(QStringLiteral("15%"));
    for (int k = 0; k < m; ++k) {
        const int row = C + 1 + k;
        ws.merge(CellRange{row, 5, row, 8});
        ws.setHorizontalAlignment(CellRange::cell(row, 5), HAlign::Right);
        ws.setFontSize(CellRange::cell(row, 5), f.schrif);
        ws.setNumberFormat(CellRange::cell(row, 5), QStringLiteral("@"));
        ws.setText(row, 5, types[static_cast<size_t>(k)].shortName);
    }
    ws.merge(CellRange{C + 1, 4, C + m + 1, 4});
    const int g = C + m + 1;
    ws.merge(CellRange{g, 5, g, 8});
    ws.setFontSize(CellRange::cell(g, 5), f.schrif);
    ws.setHorizontalAlignment(CellRange::cell(g, 5), HAlign::Right);
    ws.setText(g, 5, QStringLiteral("Всего"));
    frame(book, ws, CellRange{C, 3, C + m + 1, 8});

    const std::vector<PrintProduct> products = data.products(false);
    const int P = static_cast<int>(products.size());
    const int workRow = C + m + 2;
    QHash<long long, int> columnOf;
    for (int k = 0; k < P; ++k) {
        const PrintProduct& pr = products[static_cast<size_t>(k)];
        const int c = 9 + 2 * k;
        if (!columnOf.contains(pr.id))
            columnOf.insert(pr.id, c);
        ws.merge(CellRange{workRow, c, workRow, c + 1});
        numberCell(ws, workRow, c, static_cast<double>(pr.id), f.schrif);
        ws.merge(CellRange{15, c, 15, c + 1});
        textCell(ws, 15, c, pr.name, f.schrif);
        ws.setHorizontalAlignment(CellRange::cell(15, c), HAlign::Center);
        ws.setWrapText(CellRange::cell(15, c), true);
        ws.merge(CellRange{16, c, 17, c + 1});
        ws.setHorizontalAlignment(CellRange::cell(16, c), HAlign::Center);
        textCell(ws, 16, c, pr.unit, f.schrif);
        ws.merge(CellRange{C, c, C, c + 1});
        ws.setFontSize(CellRange::cell(C, c), f.schrif2);
        ws.setHorizontalAlignment(CellRange::cell(C, c), HAlign::Center);
        ws.setText(C, c, QStringLiteral("'") + pr.code);
    }
    const int L = 8 + 2 * P;
    if (f.chOdin == 0)
        for (int c = 9; c < L; c += 2)
            for (int r = 18; r < C; ++r)
                ws.merge(CellRange{r, c, r, c + 1});
    if (P > 0) {
        frame(book, ws, CellRange{15, 4, 17, L});
        if (n > 0)
            frame(book, ws, CellRange{18, 9, C - 1, L});
        frame(book, ws, CellRange{C, 9, C, L});
        frame(book, ws, CellRange{C + 1, 9, C + m + 1, L});
    }

    progress(QStringLiteral("80%"));
    const bool categories = data.byCategories();
    for (int k = 0; k < n; ++k) {
        const int r = 18 + k;
        const PrintDishLine& line = lines[static_cast<size_t>(k)];
        // The row's meal is the group it was listed under, kept by id.
        const QHash<long long, PrintQuantity> q =
            data.quantities(line.cardId, line.typeId, categories ? 0 : line.groupId, categories ? nullptr : &line.output, printBrut);
        for (auto it = q.constBegin(); it != q.constEnd(); ++it) {
            const auto col = columnOf.constFind(it.key());
            if (col == columnOf.constEnd())
                continue;
            const int c = *col;
            ws.setFontSize(CellRange::cell(r, c), f.schrif);
            if (f.chOdin == 0) {
                ws.setNumber(r, c, it->allEaters);
                ws.setBold(CellRange::cell(r, c), true);
                ws.setFontSize(CellRange::cell(r, c), f.schrif1);
            } else {
                ws.setNumber(r, c, it->perEater);
                ws.setNumber(r, c + 1, it->allEaters);
                ws.setHorizontalAlignment(CellRange::cell(r, c + 1), HAlign::Right);
                ws.setBold(CellRange::cell(r, c + 1), true);
                ws.setFontSize(CellRange::cell(r, c + 1), f.schrif1);
            }
            ws.setHorizontalAlignment(CellRange::cell(r, c), HAlign::Right);
        }
    }

    const int step = f.chOdin == 0 ? 2 : 1;
    auto totalCellFormat = [&](int row, int c) {
        if (f.chOdin == 0) {
            ws.merge(CellRange{row, c, row, c + 1});
            ws.setFontSize(CellRange::cell(row, c), f.schrif2);
        } else {
            ws.setFontSize(CellRange::cell(row, c), c % 2 == 0 ? f.schrif2 : f.schrif);
        }
    };
    // Each total adds up rows of its own column: one text ("=R18C +R22C", the column the formula's
    // own) serves the whole row of totals.
    for (int k = 0; k < m; ++k) {
        const int t = C + 1 + k;
        QString formula = QStringLiteral("=");
        for (int i = 0; i < n; ++i)
            if (lines[static_cast<size_t>(i)].typeId == types[static_cast<size_t>(k)].id)
                formula += QStringLiteral("R%1C +").arg(18 + i);
        formula.chop(1);
        for (int c = 9; c <= L; c += step) {
            totalCellFormat(t, c);
            ws.setFormulaLocal(t, c, formula, Worksheet::Refs::Fixed);
            ws.setHorizontalAlignment(CellRange::cell(t, c), HAlign::Right);
        }
    }
    progress(QStringLiteral("95%"));
    QString total = QStringLiteral("=СУММ(");
    for (int r = C + 1; r <= C + m; ++r)
        total += QStringLiteral("R%1C+").arg(r);
    total.chop(1);
    total += QLatin1Char(')');
    for (int c = 9; c <= L; c += step) {
        totalCellFormat(g, c);
        ws.setFormulaLocal(g, c, total, Worksheet::Refs::Fixed);
        ws.setHorizontalAlignment(CellRange::cell(g, c), HAlign::Right);
    }

    for (int r = 18; r < C; ++r)
        ws.setText(r, 1, QString());
    ws.deleteColumns(2, 2);
    ws.deleteRows(workRow, workRow);
    PrintSignatureBlock(book, data.database(), workRow);
    // Pages that the product columns run on to repeat the table head and each dish with its figures.
    const int sheetIndex = book.sheetNames().indexOf(ws.name());
    book.setPrintTitleRows(sheetIndex, 15, 17);
    book.setPrintTitleColumns(sheetIndex, 1, 7);
}

}  // namespace menureqprint
