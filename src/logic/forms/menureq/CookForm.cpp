#include "logic/forms/menureq/CookForm.h"

#include "data/common/PerEaterQuantity.h"
#include "logic/forms/Requisites.h"
#include "logic/forms/PaperWriter.h"

#include "platform/core/StatusReporter.h"
#include "platform/sheet/SelectionBorders.h"
#include "platform/sheet/SheetPageSetup.h"
#include "platform/sheet/Workbook.h"
#include "logic/forms/menureq/MenuReqPrintSettings.h"
#include "logic/forms/menureq/SignatureBlock.h"
#include "nutrition/SeasonalLosses.h"

#include <algorithm>
#include <cmath>

namespace menureqprint {

namespace {

const QString kProgress = QStringLiteral("Идет создание печатной формы меню-требования...");

void progress(const QString& step)
{
    StatusReporter::current().setStatusText(kProgress + step);
}

void frame(Workbook& book, Worksheet& ws, const CellRange& range)
{
    ws.select(range);
    SetExcelSelectionBorders(book, 0);
}

// What a dish column stands for: its dish, eater type, meal (menus by meals) and output; a dish
// total column has no eater type.
struct CookColumn {
    long long cardId = 0;
    long long typeId = 0;
    long long mealId = 0;
    double output = 0;
};

}  // namespace

CookTableLayout FillCookTable(Workbook& book, const MenuReqPrintData& data, int n, bool printBrut)
{
    CookTableLayout layout;
    Worksheet* sheet = book.activeSheet();
    if (!sheet)
        return layout;
    Worksheet& ws = *sheet;
    const QString schrif = Schrif();
    const QString schrif1 = Schrif1();
    const QString schrif2 = Schrif2();
    const int chOdin = printsOnePortion();
    const bool categories = data.byCategories();
    auto size = [&](int row, int col) { ws.setFontSize(CellRange::cell(row, col), schrif); };
    auto centre = [&](int row, int col) { ws.setHorizontalAlignment(CellRange::cell(row, col), HAlign::Center); };
    auto bold = [&](int row, int col) { ws.setBold(CellRange::cell(row, col), true); };
    // Row 23 numbers the columns on from the one to the left; an empty I23 counts as 2.
    auto numberColumn = [&](int c, bool setBold) {
        size(23, c);
        centre(23, c);
        const CellValue left = ws.value(23, c - 1);
        const double previous = c == 10 && left.isEmpty() ? 2.0 : left.toNumber();
        ws.setNumber(23, c, previous + 1);
        if (setBold)
            bold(23, c);
    };

    // ---- the dish columns
    const std::vector<PrintDishLine> lines = data.dishLines(MenuReqPrintData::MealOrder::MealNameOutput, false);
    std::vector<CookColumn> columns;   // from column 10
    progress(QStringLiteral("10%"));
    auto typeColumn = [&](int c, const PrintDishLine& l) {
        ws.merge(CellRange{20, c, 22, c});
        numberColumn(c, true);
        bold(20, c);
        size(20, c);
        ws.setOrientation(CellRange::cell(20, c), 90);
        ws.setNumberFormat(CellRange::cell(20, c), QStringLiteral("@"));
        ws.setText(20, c, l.typeShortName);
        size(26, c);
        ws.setNumber(26, c, static_cast<double>(l.cardId));
        size(25, c);
        ws.setNumber(25, c, l.output);
        bold(25, c);
        centre(25, c);
        size(24, c);
        const long long meal = categories ? 0 : l.groupId;
        const QVariant portions = data.portions(l.cardId, l.typeId, meal);
        if (portions.isValid())
            ws.setNumber(24, c, portions.toDouble());
        bold(24, c);
        centre(24, c);
        size(27, c);
        ws.setNumber(27, c, static_cast<double>(l.typeId));
        columns.push_back({l.cardId, l.typeId, meal, l.output});
    };
    auto groupName = [&](int from, int to, const QString& name, bool setBold) {
        ws.merge(CellRange{16, from, 16, to});
        size(16, from);
        ws.setText(16, from, name);
        if (setBold)
            bold(16, from);
    };
    auto dishName = [&](int from, int to, const QString& name) {
        layout.dishEnds.push_back(to);
        ws.merge(CellRange{17, from, 19, to});
        bold(17, from);
        size(17, from);
        ws.setWrapText(CellRange::cell(17, from), true);
        ws.setText(17, from, name);
    };
    int pcc = 10;
    if (!lines.empty()) {
        int counter = -1;
        int groupStart = 10, dishStart = 10;
        const PrintDishLine* current = &lines.front();   // the line whose group and dish are open
        for (const PrintDishLine& l : lines) {
            ++counter;
            if (l.groupId != current->groupId) {
                groupName(groupStart, counter + 9, current->groupName, false);
                dishName(dishStart, counter + 9, current->cardName);
                dishStart = groupStart = counter + 10;
            } else if (l.cardId != current->cardId) {
                dishName(dishStart, counter + 9, current->cardName);
                dishStart = counter + 10;
            }
            current = &l;
            typeColumn(counter + 10, l);
        }
        ++counter;
        groupName(groupStart, counter + 9, current->groupName, true);
        dishName(dishStart, counter + 9, current->cardName);
        pcc = counter + 10;
        frame(book, ws, CellRange{15, 10, 23, pcc - 1});
        frame(book, ws, CellRange{24, 10, 25, pcc - 1});
        ws.merge(CellRange{15, 10, 15, pcc - 1});
    }
    ws.merge(CellRange{15, pcc, 22, pcc});
    size(15, pcc);
    centre(15, pcc);
    ws.setText(15, pcc, QStringLiteral("Шифр продукта"));
    ws.merge(CellRange{24, pcc, 25, pcc});
    numberColumn(pcc, true);
    if (n > 1) {
        size(15, pcc + 1);
        centre(15, pcc + 1);
        ws.setText(15, pcc + 1, QStringLiteral("Итого"));
    }
    layout.productCodeColumn = pcc;
    const int C = pcc;

    // ---- the eater-type total columns and "Всего"
    progress(QStringLiteral("15%"));
    const std::vector<PrintEaterType> types = data.fedEaterTypes();
    for (size_t k = 0; k < types.size(); ++k) {
        const int c = C + 1 + static_cast<int>(k);
        ws.merge(CellRange{n == 1 ? 15 : 16, c, 22, c});
        const int first = n == 1 ? 15 : 16;
        ws.setNumberFormat(CellRange::cell(first, c), QStringLiteral("@"));
        ws.setText(first, c, types[k].shortName);
        size(first, c);
        // Upright as over the dishes' columns: a long name stands whole in a narrow column.
        ws.setOrientation(CellRange::cell(first, c), 90);
        ws.setWrapText(CellRange::cell(first, c), true);
        numberColumn(c, true);
    }
    const int L = n >= 2 ? C + n + 1 : C + 1;
    if (n >= 2) {
        ws.merge(CellRange{15, C + 1, 15, C + n + 1});
        ws.merge(CellRange{16, L, 22, L});
        centre(16, L);
        size(16, L);
        ws.setText(16, L, QStringLiteral("Всего"));
        numberColumn(L, true);
    }
    frame(book, ws, CellRange{15, C, 23, L});
    frame(book, ws, CellRange{24, C, 25, L});

    // ---- the product rows
    const std::vector<PrintProduct> products = data.products(SortByCode());
    QHash<long long, int> rowOf;
    // The grams in one unit of each product counted in its unit, whose one eater's quantity its row
    // gives in that unit, as it gives the quantity for all eaters (the lines keep one eater's in grams).
    QHash<long long, double> gramsPerUnit;
    QSet<long long> counted;
    for (size_t k = 0; k < products.size(); ++k) {
        const PrintProduct& p = products[k];
        const int r = 28 + 2 * static_cast<int>(k);
        if (!rowOf.contains(p.id))
            rowOf.insert(p.id, r);
        gramsPerUnit.insert(p.id, p.counted() ? 1.0 : p.koef);
        if (p.counted())
            counted.insert(p.id);
        ws.merge(CellRange{r, 1, r + 1, 1});
        ws.setNumber(r, 1, static_cast<double>(p.id));
        size(r, 1);
        ws.merge(CellRange{r, 2, r + 1, 7});
        ws.setText(r, 2, p.name);
        size(r, 2);
        ws.setHorizontalAlignment(CellRange::cell(r, 2), HAlign::Left);
        ws.merge(CellRange{r, 8, r + 1, 9});
        ws.setText(r, 8, p.unit);
        centre(r, 8);
        size(r, 8);
        ws.merge(CellRange{r, C, r + 1, C});
        ws.setText(r, C, QStringLiteral("'") + p.code);
        size(r, C);
        centre(r, C);
        if (chOdin == 0) {
            for (int c = 10; c < C; ++c)
                ws.merge(CellRange{r, c, r + 1, c});
            for (int c = C; c <= L; ++c)
                ws.merge(CellRange{r, c, r + 1, c});
        }
    }
    const int R = 27 + 2 * static_cast<int>(products.size());
    if (!products.empty()) {
        frame(book, ws, CellRange{28, 2, R, 9});
        if (C > 10)
            frame(book, ws, CellRange{28, 10, R, C - 1});
        frame(book, ws, CellRange{28, C, R, C});
        frame(book, ws, CellRange{28, C + 1, R, L});
    }

    // ---- quantities and dish totals
    progress(QStringLiteral("80%"));
    for (int c = 10; c < C; ++c) {
        const CookColumn& col = columns[static_cast<size_t>(c - 10)];
        const QHash<long long, PrintQuantity> q =
            data.quantities(col.cardId, col.typeId, col.mealId, categories ? nullptr : &col.output, printBrut);
        // Row by row, so that the saved file's formats come out in one order whatever the hash's.
        struct Cell {
            int row;
            long long product;
            const PrintQuantity* quantity;
        };
        std::vector<Cell> cells;
        for (auto it = q.constBegin(); it != q.constEnd(); ++it)
            if (const auto row = rowOf.constFind(it.key()); row != rowOf.constEnd())
                cells.push_back({*row, it.key(), &it.value()});
        std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.row < b.row; });
        // One eater's figure is the column's quantity for all its eaters over them, rounded.
        const QVariant portions = data.portions(col.cardId, col.typeId, col.mealId);
        const double eaters = portions.isValid() ? portions.toDouble() : 0.0;
        for (const auto& [r, product, quantity] : cells) {
            size(r, c);
            if (chOdin != 0) {
                const bool inUnits = counted.contains(product);
                const double figure = DishPortionFigure(quantity->allEaters, gramsPerUnit.value(product, 1.0), eaters, inUnits);
                ws.setNumber(r, c, figure);
                ws.setNumberFormat(CellRange::cell(r, c), PortionFormat(DishPortionDigits(figure, inUnits)));
                ws.setNumber(r + 1, c, quantity->allEaters);
                ws.setHorizontalAlignment(CellRange::cell(r + 1, c), HAlign::Right);
                ws.setBold(CellRange::cell(r + 1, c), true);
                ws.setFontSize(CellRange::cell(r + 1, c), schrif2);
            } else {
                ws.setNumber(r, c, quantity->allEaters);
                ws.setBold(CellRange::cell(r, c), true);
                ws.setFontSize(CellRange::cell(r, c), schrif1);
            }
            ws.setHorizontalAlignment(CellRange::cell(r, c), HAlign::Right);
        }
    }

    // ---- formulas per eater type and in "Всего"
    for (size_t k = 0; k < types.size(); ++k) {
        const int c = C + 1 + static_cast<int>(k);
        for (int r = 28; r <= R; ++r) {
            QString formula = QStringLiteral("=");
            for (int d = 10; d < C; ++d)
                if (columns[static_cast<size_t>(d - 10)].typeId == types[k].id)
                    formula += QStringLiteral("R%1C%2 +").arg(r).arg(d);
            formula.chop(1);
            ws.setFormulaLocal(r, c, formula);
            if (chOdin != 0) {
                ws.setFontSize(CellRange::cell(r, c), r % 2 == 1 ? schrif2 : schrif);
                if (r % 2 == 0)
                    ws.setNumberFormat(CellRange::cell(r, c), kPortionFormat);
            } else {
                size(r, c);
                size(r - 1, c);
            }
            ws.setHorizontalAlignment(CellRange::cell(r, c), HAlign::Right);
        }
    }
    progress(QStringLiteral("95%"));
    if (n >= 2) {
        for (int r = 28; r <= R; ++r) {
            QString formula = QStringLiteral("=СУММ(");
            for (int c = C + 1; c <= C + n; ++c)
                formula += QStringLiteral("R%1C%2+").arg(r).arg(c);
            formula.chop(1);
            ws.setFormulaLocal(r, L, formula + QLatin1Char(')'));
            ws.setFontSize(CellRange::cell(r, L), r % 2 == 1 ? schrif2 : schrif);
            if (chOdin != 0 && r % 2 == 0)
                ws.setNumberFormat(CellRange::cell(r, L), kPortionFormat);
            ws.setHorizontalAlignment(CellRange::cell(r, L), HAlign::Right);
        }
    }

    ws.autoFitColumns(C, C);
    ws.deleteRows(26, 27);
    for (int r = 26; r <= R - 2; ++r)
        ws.setText(r, 1, QString());
    layout.tableLastRow = R - 2;
    return layout;
}

namespace {

constexpr int kTitleColumns = 9;
// The row of the meals' names over their dishes.
constexpr int kMealRow = 6;

// What a landscape page holds beside the repeated names, less what the office suite may measure wider
// than the sheet does, in points.
double roomAcross(const Worksheet& sheet)
{
    const SheetPageSetup page = sheet.pageSetup().value_or(SheetPageSetup{});
    return page.printableWidth() * 0.94 - sheet.widthInPoints(kTitleColumns);
}

double widthOf(const Worksheet& sheet, int from, int to)
{
    return sheet.widthInPoints(to) - sheet.widthInPoints(from - 1);
}

// Where the table runs wider than a page, the pages across end where a dish ends, so that no page shows
// a dish's columns without its name; each page takes as many dishes as it holds, and the code and the
// totals stand together on the last one. Returns the first column of the last page across; 0 when the
// table is one page wide.
int breakAcrossAtDishes(Worksheet& sheet, const std::vector<int>& dishEnds, int lastCol)
{
    sheet.widenForFigures();
    sheet.widenForWords();
    const double room = roomAcross(sheet);
    std::vector<int> ends = dishEnds;
    ends.push_back(lastCol);
    int pageStart = kTitleColumns + 1;
    int previous = kTitleColumns;
    int lastPageStart = 0;
    for (const int end : ends) {
        if (widthOf(sheet, pageStart, end) > room && previous >= pageStart) {
            sheet.addColumnBreakAfter(previous);
            pageStart = lastPageStart = previous + 1;
        }
        previous = end;
    }
    return lastPageStart;
}

// How the pages down end: after the row before `lastPageFirst` the last page holds `used` points of
// its `body`.
struct PagesDown {
    int lastPageFirst = 1;
    double used = 0;
    double body = 0;
};

double heightOf(const Worksheet& sheet, int from, int to)
{
    double h = 0;
    for (int r = from; r <= to; ++r)
        h += sheet.rowHeight(r);
    return h;
}

// A product's two rows stand on one page (the pages down end when the form is saved); how full the last
// page is, where a page ends before the product that would not end on it.
PagesDown keepProductsOnPages(Worksheet& sheet, int firstProduct, int lastProduct, int titleFirst, int titleLast)
{
    sheet.growRowsForTexts();
    const SheetPageSetup page = sheet.pageSetup().value_or(SheetPageSetup{});
    PagesDown down;
    down.body = page.printableHeight() * 0.99;
    const double titles = heightOf(sheet, titleFirst, titleLast);
    down.used = heightOf(sheet, 1, firstProduct - 1);
    for (int r = firstProduct; r < lastProduct; r += 2) {
        sheet.keepTogether(r, r + 1);
        const double h = heightOf(sheet, r, r + 1);
        if (down.used + h > down.body) {
            down.used = titles;
            down.lastPageFirst = r;
        }
        down.used += h;
    }
    return down;
}

// The areas of the signature block from `column` in the columns the sheet has there: each takes the
// columns its texts need in points; columns beyond `lastCol` are made `extension` digits wide.
SignaturePlace signaturePlaceFrom(Worksheet& sheet, int column, int lastCol, double extension)
{
    SignaturePlace place;
    place.column = column;
    const int end = std::max(lastCol, column + static_cast<int>(SignaturePlace{}.columns() * 4.5 / extension));
    if (end > lastCol)
        sheet.setColumnWidth(lastCol + 1, end, extension);
    double narrowest = 1e9;
    for (int c = column; c <= end; ++c)
        narrowest = std::min(narrowest, widthOf(sheet, c, c));
    const auto take = [&](double points) { return std::max(2, static_cast<int>(std::ceil(points / narrowest))); };
    place.label = take(62);
    place.line = take(45);
    place.name = take(95);
    place.gap = 1;
    return place;
}

}  // namespace

void FinishCookForm(Workbook& book, const MenuReqPrintData& data, const CookTableLayout& layout, int n, bool gross)
{
    Worksheet* first = book.sheet(QStringLiteral("Лист1"));
    Worksheet* second = book.sheet(QStringLiteral("Лист2"));
    if (!first || !second)
        return;
    const int C = layout.productCodeColumn;
    const int last = layout.tableLastRow;
    first->setWrapText(CellRange::columns(8, 9), true);
    second->pasteFrom(*first, CellRange{23, 10, last, C + n + 1}, 23, 10);
    book.selectSheet(QStringLiteral("Лист2"));
    second->autoFitColumns(1, C + n);
    second->pasteFrom(*first, CellRange{23, 1, last, 9}, 23, 1);
    // The heading rows go over as one paste at the top left.
    second->pasteFrom(*first, CellRange::rows(15, 22), 15, 1);
    if (C > 10)
        second->setColumnWidth(10, C - 1, 4.5);
    // The product's name wraps in its two rows and the unit is short: the page keeps its width for the
    // dish columns (the layout widens any column a figure needs).
    second->setColumnWidth(1, 1, 0.8);
    // The product's code stands whole under its caption, which wraps.
    second->setColumnWidth(C, C, 4.5);
    second->setWrapText(CellRange::cell(15, C), true);
    second->setColumnWidth(2, 7, 3.2);
    second->setColumnWidth(8, 9, 2.2);
    second->setWrapText({23, 2, last, 7}, true);
    second->deleteRows(1, 10);
    // The form's name stands over the products' columns, not widening the first of them.
    second->merge(CellRange{1, 1, 1, 9});
    // The head and the products' rows as low as their type allows, so the products run on to as few
    // pages as they can; a name or a dish that needs more lines gets them when the form is saved.
    second->setRowHeight(1, last - 10, kCompactRow);
    second->setRowHeight(2, 2, 15);
    second->setRowHeight(3, 5, 4);
    second->setRowHeight(10, 12, 7);
    const PrintDayMenu menu = data.dayMenu();
    const QString title = MenuRequirementTitle(QStringLiteral("МЕНЮ-ТРЕБОВАНИЕ ДЛЯ ПОВАРА"), gross, menu.number, menu.date);
    SetFormPage(*second);
    UseChosenPaper(*second, ChosenPaperOf(data.database(), data.document().dayMenuId));
    // Every page names the form at its foot beside "Лист N из M".
    paper::nameEachPage(*second, title);
    const int lastCol = n >= 2 ? C + n + 1 : C + 1;
    const int lastPageStart = breakAcrossAtDishes(*second, layout.dishEnds, lastCol);
    // A meal whose dishes run on to the next page across names itself again over its columns there.
    for (const int b : second->columnBreaks()) {
        for (const CellRange& area : second->mergedAreas()) {
            if (area.row1 != kMealRow || area.row2 != kMealRow || area.col1 > b || area.col2 <= b)
                continue;
            const QString meal = second->text(kMealRow, area.col1);
            const CellFormat look = second->format(kMealRow, area.col1);
            second->merge(CellRange{kMealRow, area.col1, kMealRow, b});
            second->merge(CellRange{kMealRow, b + 1, kMealRow, area.col2});
            second->setText(kMealRow, b + 1, meal);
            second->setFontSize(CellRange::cell(kMealRow, b + 1), QString::number(look.fontSize));
            second->setBold(CellRange::cell(kMealRow, b + 1), look.bold);
            break;
        }
    }
    // The title reads as one line over the first page's dish columns: not over the products' names,
    // which the pages across repeat and would show cut.
    const QList<int> across = second->columnBreaks();
    const int titleFrom = across.isEmpty() ? 1 : kTitleColumns + 1;
    const int titleTo = across.isEmpty() ? lastCol : across.first();
    // Gross quantities say under the title which month's seasonal loss they carry.
    const QString season = gross ? SeasonalGrossStatement(menu.date) : QString();
    second->merge(CellRange{2, titleFrom, season.isEmpty() ? 3 : 2, titleTo});
    second->setText(2, titleFrom, title);
    second->setHorizontalAlignment(CellRange::cell(2, titleFrom), HAlign::Left);
    second->setBold(CellRange::cell(2, titleFrom), true);
    if (!season.isEmpty()) {
        const CellRange line{3, titleFrom, 3, titleTo};
        second->merge(line);
        second->setText(3, titleFrom, season);
        second->setFontSize(CellRange::cell(3, titleFrom), Schrif());
        second->setWrapText(line, true);
        second->setHorizontalAlignment(CellRange::cell(3, titleFrom), HAlign::Left);
        second->setRowHeight(3, 3, kCompactRow);
    }
    // The organisation under the title, on the first page.
    const QString organisation = paper::LoadRequisites(data.database()).organisation;
    if (!organisation.isEmpty()) {
        second->merge(CellRange{4, titleFrom, 4, across.isEmpty() ? lastCol : across.first()});
        second->setText(4, titleFrom, organisation);
        second->setHorizontalAlignment(CellRange::cell(4, titleFrom), HAlign::Left);
        second->setRowHeight(4, 4, 12);
    }
    second->setRowHeight(last - 9, last - 9, kCompactRow);
    const PagesDown down = keepProductsOnPages(*second, 16, last - 10, 5, 13);
    // The signatures stand once, whole, at the table's end: on a table wider than a page they open the
    // last page across, beside the products' names that page repeats, under its columns, one empty row
    // under the table; where the last page down has no room for them there, they stand beside its
    // products right of the table when the page across holds them, else on the next page down with the
    // last product.
    SignaturePlace place;
    if (lastPageStart > 0)
        place = signaturePlaceFrom(*second, lastPageStart, lastCol, 4.5);
    int blockRow = last - 8;
    constexpr int blockRows = 10;
    if (down.used + (blockRows + 1) * kCompactRow > down.body) {
        const SignaturePlace beside = signaturePlaceFrom(*second, lastCol + 2, lastCol, 2);
        const int pageStart = lastPageStart > 0 ? lastPageStart : 10;
        if (widthOf(*second, pageStart, beside.column + beside.columns() - 1) <= roomAcross(*second)) {
            place = beside;
            blockRow = std::max(down.lastPageFirst, last - 10 - blockRows + 1);
        }
    }
    PrintSignatureBlock(book, data.database(), blockRow, place);
    if (blockRow > last - 10)
        second->setRowHeight(blockRow, second->lastUsedCell().first, kCompactRow);
    book.deleteSheet(QStringLiteral("Лист1"));
    // Pages that the dish columns run on to repeat the table head and each product's name and unit.
    const int sheetIndex = book.sheetNames().indexOf(QStringLiteral("Лист2"));
    book.setPrintTitleRows(sheetIndex, 5, 13);
    book.setPrintTitleColumns(sheetIndex, 1, 9);
    if (Worksheet* active = book.activeSheet())
        active->setActiveCell(4, 13);
}

}  // namespace menureqprint
