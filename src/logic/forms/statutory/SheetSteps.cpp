#include "logic/forms/statutory/SheetSteps.h"

#include "logic/forms/PaperWriter.h"
#include "logic/forms/statutory/StatutoryData.h"

#include "logic/forms/PaperWriter.h"
#include "nutrition/SeasonalLosses.h"
#include "platform/sheet/Workbook.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace statutory {

double LineHeight(const QString& size)
{
    bool ok = false;
    const double points = size.toDouble(&ok);
    return std::ceil(((ok && points > 0) ? points : 10.0) * 1.15 * 4 + 0.2) / 4;
}

double FramedLineHeight(const QString& size)
{
    return LineHeight(size) + 2;
}

void TitleAtTheFoot(Worksheet& sheet, const QString& title)
{
    SheetPageSetup page = sheet.pageSetup().value_or(SheetPageSetup{});
    page.footerText = QStringLiteral("&L") + QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")) + QStringLiteral("&RЛист &P из &N");
    sheet.setPageSetup(page);
}

int KeyOverEveryPage(Workbook& book, Worksheet& sheet, const QString& key, int headFirst, int headLast, int titleColumns, int lastColumn,
                     const QString& size)
{
    if (key.isEmpty() || !sheet.insertRow(headFirst))
        return 0;
    const int row = headFirst;
    const int first = std::min(titleColumns + 1, lastColumn);
    std::vector<std::pair<int, int>> pages;
    int from = first;
    for (const int end : sheet.columnBreaks())
        if (end >= from && end < lastColumn) {
            pages.emplace_back(from, end);
            from = end + 1;
        }
    pages.emplace_back(from, lastColumn);
    for (const auto& [c1, c2] : pages) {
        const CellRange area{row, c1, row, c2};
        if (c2 > c1)
            sheet.merge(area);
        sheet.setText(row, c1, key);
        sheet.setFontSize(area, size);
        sheet.setBold(area, false);
        sheet.setOrientation(area, 0);
        sheet.setWrapText(area, true);
        sheet.setHorizontalAlignment(area, HAlign::Left);
        sheet.setVerticalAlignment(area, VAlign::Top);
    }
    sheet.setRowHeight(row, row, LineHeight(size));
    const int sheetIndex = book.sheetNames().indexOf(sheet.name());
    book.setPrintTitleRows(sheetIndex, row, headLast >= headFirst ? headLast + 1 : row);
    return 1;
}

QString EaterTypeCodesKey(const std::vector<StatEaterType>& types)
{
    if (types.empty() || !TypesHaveCodes(types))
        return QString();
    QStringList pairs;
    for (const StatEaterType& t : types)
        pairs << t.code.trimmed() + QStringLiteral(" — ") + t.shortName.trimmed();
    return QStringLiteral("Коды категорий довольствующихся: ") + pairs.join(QStringLiteral("; "));
}

SheetPageSetup FitToPaperKeepingLayout(Workbook& book, Worksheet& sheet)
{
    const std::optional<SheetPageSetup> own = sheet.pageSetup();
    book.fitToPaper();
    const SheetPageSetup page = sheet.pageSetup().value_or(SheetPageSetup{});
    if (own)
        sheet.setPageSetup(*own);
    return page;
}

namespace {

// The office suite sets a column of width w at w digits of its default font, about 5,55 points each,
// where the sheet counts 5,25 (widthInPoints): a page holds some 6 % less of the sheet than that says.
constexpr double kOfficeWidths = 1.06;

// Names the heading of `area` again from column `from` on: the area ends before it, and a copy of its
// text and look stands over the rest. When the copy would widen its columns (a word longer than they
// are wide), the rest stays unnamed and the widths are kept.
void NameAgainFrom(Worksheet& sheet, const CellRange& area, int from)
{
    const QString text = sheet.text(area.row1, area.col1);
    const CellFormat look = sheet.format(area.row1, area.col1);
    sheet.merge({area.row1, area.col1, area.row2, from - 1});
    const CellRange rest{area.row1, from, area.row2, area.col2};
    if (rest.col2 > rest.col1 || rest.row2 > rest.row1)
        sheet.merge(rest);
    if (text.isEmpty())
        return;
    std::vector<double> widths;
    for (int c = rest.col1; c <= rest.col2; ++c)
        widths.push_back(sheet.columnWidth(c));
    const CellRange head = CellRange::cell(rest.row1, rest.col1);
    sheet.setText(rest.row1, rest.col1, text);
    sheet.setFontSize(head, QString::number(look.fontSize));
    sheet.setBold(head, look.bold);
    sheet.setWrapText(head, look.wrap);
    sheet.setHorizontalAlignment(head, look.horizontal);
    sheet.setOrientation(head, look.rotation);
    const double wide = sheet.widthInPoints(rest.col2);
    sheet.widenForWords();
    if (sheet.widthInPoints(rest.col2) > wide + 0.01) {
        sheet.clearValue(rest.row1, rest.col1);
        for (int c = rest.col1; c <= rest.col2; ++c)
            sheet.setColumnWidth(c, c, widths[static_cast<size_t>(c - rest.col1)]);
    }
}

// Closes up the rows first..last that reach beyond column `end` within it: the band from the first of them
// to the last, with the rows its merged areas join it to, loses the columns its blocks can spare from
// column `firstCol` on (Worksheet::narrowRows). False when they still reach beyond.
bool CloseUpWithin(Worksheet& sheet, int first, int last, int firstCol, int end)
{
    int top = 0, bottom = 0, reach = 0;
    for (int r = first; r <= last; ++r)
        if (const int shown = sheet.lastShownColumn(r, r); shown > end) {
            top = top == 0 ? r : top;
            bottom = r;
            reach = std::max(reach, shown);
        }
    if (top == 0)
        return true;
    for (bool grown = true; grown;) {
        grown = false;
        for (const CellRange& m : sheet.mergedAreas())
            if (m.col2 > firstCol && m.row1 <= bottom && m.row2 >= top && (m.row1 < top || m.row2 > bottom)) {
                top = std::min(top, m.row1);
                bottom = std::max(bottom, m.row2);
                grown = true;
            }
    }
    const int over = reach - end;
    return sheet.narrowRows(top, bottom, firstCol, reach, over) == over;
}

// Moves the foot of a form (rows first..last: the total and the signatures) right so that it opens the last
// page across, which holds the form's last total, and closes it up within that page's columns, from
// `pageStart` to `lastColumn`. Where it still reaches beyond them, the empty columns it runs on to get
// the width of the page's narrowest figure column, so the page across keeps it.
void MoveFootToTheLastPage(Worksheet& sheet, int first, int last, int pageStart, int lastColumn)
{
    int from = 0;
    for (int r = first; r <= last; ++r)
        for (int c = 1; c <= sheet.lastShownColumn(r, r); ++c)
            if (!sheet.text(r, c).isEmpty() || sheet.mergedAreaAt(r, c)) {
                from = from == 0 ? c : std::min(from, c);
                break;
            }
    if (from == 0 || from >= pageStart)
        return;
    if (!sheet.insertCellsShiftRight(first, last, from, pageStart - from))
        return;
    if (CloseUpWithin(sheet, first, last, pageStart, lastColumn))
        return;
    int reach = 0;
    for (int r = first; r <= last; ++r)
        reach = std::max(reach, sheet.lastShownColumn(r, r));
    double narrowest = 1e9;
    for (int c = pageStart; c <= lastColumn; ++c)
        narrowest = std::min(narrowest, sheet.columnWidth(c));
    if (reach > lastColumn && narrowest < 1e9)
        sheet.setColumnWidth(lastColumn + 1, reach, narrowest);
}

}  // namespace

void BreakAcrossBetweenHeadings(Worksheet& sheet, int titleColumns, int lastColumn, int firstNamedAgain, int lastNamedAgain,
                                int lastHead, int footFrom, int closingFrom)
{
    const SheetPageSetup page = sheet.pageSetup().value_or(SheetPageSetup{});
    const double room = page.printableWidth() / kOfficeWidths - sheet.widthInPoints(titleColumns);
    const auto namedAgain = [&](const CellRange& m) { return m.row1 >= firstNamedAgain && m.row2 <= lastNamedAgain; };
    const auto inHead = [&](const CellRange& m) { return m.row1 >= firstNamedAgain && m.row2 <= lastHead; };
    const auto width = [&](int from, int to) { return sheet.widthInPoints(to) - sheet.widthInPoints(from - 1); };
    // After column c a page ends best where no merged area runs on to c + 1; it may end inside a heading
    // of the table's head (named again on the next page), never inside any other merged area. The head
    // of the form above the table (the rows before firstNamedAgain) and its foot (from footFrom) stand on
    // the first page: they are left out of the reckoning first and then closed up within the first
    // page's columns.
    std::vector<std::pair<int, int>> firstPage;
    if (firstNamedAgain > 1)
        firstPage.emplace_back(1, firstNamedAgain - 1);
    const int footLast = std::max(footFrom, sheet.lastUsedCell().first);
    const auto onFirstPage = [&](const CellRange& m) {
        return std::any_of(firstPage.cbegin(), firstPage.cend(), [&](const auto& rows) { return m.row1 >= rows.first && m.row2 <= rows.second; });
    };
    const auto inFoot = [&](const CellRange& m) { return footFrom > lastHead && m.row1 >= footFrom; };
    const auto pageEnds = [&](bool withFirstPage) {
        std::vector<char> heading(static_cast<size_t>(lastColumn + 2), 0), whole(static_cast<size_t>(lastColumn + 2), 0);
        for (const CellRange& m : sheet.mergedAreas()) {
            if (namedAgain(m) || inFoot(m) || (!withFirstPage && onFirstPage(m)))
                continue;
            for (int c = m.col1; c < m.col2 && c <= lastColumn; ++c)
                (inHead(m) ? heading : whole)[static_cast<size_t>(c)] = 1;
        }
        // The closing columns stand together where a page holds them: a page across of a lone sum is read
        // by nobody.
        if (closingFrom > titleColumns + 1 && closingFrom <= lastColumn && width(closingFrom, lastColumn) <= room)
            for (int c = closingFrom; c < lastColumn; ++c)
                whole[static_cast<size_t>(c)] = 1;
        std::vector<int> ends;
        int start = titleColumns + 1;
        while (width(start, lastColumn) > room) {
            int end = 0, within = 0;   // the last column after which this page may end: between headings, inside one
            int c = start;
            for (; c <= lastColumn && width(start, c) <= room; ++c) {
                if (whole[static_cast<size_t>(c)])
                    continue;
                within = c;
                if (!heading[static_cast<size_t>(c)])
                    end = c;
            }
            if (end < start)
                end = within >= start ? within : std::max(start, c - 1);
            ends.push_back(end);
            start = end + 1;
        }
        // With closing columns the last page across opens, where a dish ends, as far left as it holds them
        // with the dishes before them, so that the signatures have its width, while the page before it
        // keeps a third of a page's width at least: no page across is a thin strip.
        if (closingFrom > 0 && !ends.empty()) {
            const int from = ends.size() > 1 ? ends[ends.size() - 2] + 1 : titleColumns + 1;
            for (int c = from; c < ends.back(); ++c)
                if (!whole[static_cast<size_t>(c)] && !heading[static_cast<size_t>(c)] && width(from, c) >= room / 3 &&
                    width(c + 1, lastColumn) <= room) {
                    ends.back() = c;
                    break;
                }
        }
        return ends;
    };
    std::vector<int> breaks = pageEnds(false);
    if (!breaks.empty()) {
        // Where their blocks cannot close up enough, the first page ends after them.
        bool closed = true;
        for (const auto& [first, last] : firstPage)
            closed = CloseUpWithin(sheet, first, last, titleColumns + 1, breaks.front()) && closed;
        if (!closed)
            breaks = pageEnds(true);
    }
    for (const int b : breaks) {
        sheet.addColumnBreakAfter(b);
        for (int r = firstNamedAgain; r <= lastHead; ++r) {
            const std::optional<CellRange> area = sheet.mergedAreaAt(r, b);
            if (area && area->row1 == r && area->col1 <= b && area->col2 > b && inHead(*area))
                NameAgainFrom(sheet, *area, b + 1);
        }
    }
    if (footFrom > lastHead && !breaks.empty())
        MoveFootToTheLastPage(sheet, footFrom, footLast, breaks.back() + 1, lastColumn);
}

void SeasonalGrossLine(Worksheet& sheet, int row, int first, int last, const QDate& date, const QString& size)
{
    const QString statement = SeasonalGrossStatement(date);
    if (statement.isEmpty())
        return;
    const CellRange line{row, first, row, last};
    sheet.merge(line);
    sheet.setText(row, first, statement);
    sheet.setFontSize(CellRange::cell(row, first), size);
    sheet.setBold(CellRange::cell(row, first), false);
    sheet.setWrapText(line, true);
    sheet.setHorizontalAlignment(CellRange::cell(row, first), HAlign::Left);
    sheet.setRowHeight(row, row, LineHeight(size));
}

void WriteTotalNotes(Worksheet& sheet, int row, int first, int last, const QString& text, const QString& size)
{
    const CellRange area{row, first, row, last};
    sheet.merge(area);
    sheet.setText(row, first, text);
    sheet.setFontSize(CellRange::cell(row, first), size);
    sheet.setBold(CellRange::cell(row, first), false);
    sheet.setWrapText(area, true);
    sheet.setHorizontalAlignment(CellRange::cell(row, first), HAlign::Left);
    sheet.setVerticalAlignment(CellRange::cell(row, first), VAlign::Top);
}

void FitTotalNotes(Worksheet& sheet, int row, int first, int last, const QString& size)
{
    double width = 0;
    for (int c = first; c <= last; ++c)
        width += sheet.columnWidth(c);
    // A letter of the form's type takes its share of a digit of the sheet's 11 pt.
    bool ok = false;
    const double points = size.toDouble(&ok);
    const double letters = width * 11.0 / (ok && points > 0 ? points : 11.0);
    const int lines = std::max(1, paper::wrappedLines(sheet.text(row, first), letters * 0.95));
    const double needed = lines * LineHeight(size);
    // The lines run on from the row (a gap under the total) into the rows below while those are empty in
    // these columns and stand for something beside them (the signatures at the right): the form grows
    // only by what the note needs beyond them.
    const auto freeBeside = [&](int r) {
        if (r > sheet.lastUsedCell().first)
            return false;
        for (int c = first; c <= last; ++c)
            if (!sheet.text(r, c).isEmpty() || sheet.value(r, c).kind != CellValue::Empty || sheet.mergedAreaAt(r, c))
                return false;
        return true;
    };
    double height = sheet.rowHeight(row);
    int end = row;
    while (height < needed - 0.01 && freeBeside(end + 1)) {
        ++end;
        height += sheet.rowHeight(end);
    }
    if (height < needed - 0.01)
        sheet.setRowHeight(end, end, sheet.rowHeight(end) + needed - height);
    if (end > row) {
        sheet.merge({row, first, end, last});
        sheet.setWrapText({row, first, end, last}, true);
    }
}

void FitNameInItsCell(Worksheet& sheet, int row, int col, const QString& size)
{
    const CellRange area = sheet.mergedAreaAt(row, col).value_or(CellRange::cell(row, col));
    const CellRange cell = CellRange::cell(area.row1, area.col1);
    sheet.setWrapText(cell, true);
    sheet.setVerticalAlignment(cell, VAlign::Top);
    // Its caption and the other requisites on its line stand at the top too, beside the name's first line:
    // at the foot of a name grown taller they would read as one with its last line («Учреждение 15»).
    for (int c = 1; c < area.col1; ++c)
        if (!sheet.text(area.row1, c).isEmpty())
            sheet.setVerticalAlignment(CellRange::cell(area.row1, c), VAlign::Top);
    const QString name = sheet.text(area.row1, area.col1);
    if (name.isEmpty())
        return;
    double width = 0;
    for (int c = area.col1; c <= area.col2; ++c)
        width += sheet.columnWidth(c);
    // A width unit holds a letter of the sheet's 11-point type: more of a smaller one.
    bool ok = false;
    const double points = size.toDouble(&ok);
    if (ok && points > 0)
        width *= 11.0 / points;
    const int lines = paper::wrappedLines(name, width * 0.95);
    double height = 0;
    for (int r = area.row1; r <= area.row2; ++r)
        height += sheet.rowHeight(r);
    const double needed = lines * LineHeight(size) + 1;
    if (needed > height)
        sheet.setRowHeight(area.row2, area.row2, sheet.rowHeight(area.row2) + needed - height);
}

QString ApprovalLine(const QString& headName)
{
    return QStringLiteral("_______ ") + headName + QStringLiteral(" «__» ______ 20__ г.");
}

}  // namespace statutory
