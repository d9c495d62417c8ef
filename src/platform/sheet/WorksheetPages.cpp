#include "platform/sheet/WorksheetParts.h"

#include <algorithm>
#include <optional>

using namespace worksheetparts;

// ---------------------------------------------------------------- page, selection, extent

bool Worksheet::addPageBreakAfter(int row)
{
    if (row < 1 || row >= kSheetMaxRow)
        return false;
    if (!m_rowBreaks.contains(row)) {
        m_rowBreaks.append(row);
        std::sort(m_rowBreaks.begin(), m_rowBreaks.end());
        touch();
    }
    return true;
}

bool Worksheet::addColumnBreakAfter(int col)
{
    if (col < 1 || col >= kSheetMaxColumn)
        return false;
    if (!m_colBreaks.contains(col)) {
        m_colBreaks.append(col);
        std::sort(m_colBreaks.begin(), m_colBreaks.end());
        touch();
    }
    return true;
}

bool Worksheet::keepTogether(int firstRow, int lastRow)
{
    if (firstRow < 1 || lastRow < firstRow || lastRow > kSheetMaxRow)
        return false;
    if (!m_keeps.contains(std::make_pair(firstRow, lastRow)))
        m_keeps.append({firstRow, lastRow});
    return true;
}

bool Worksheet::keepWithRowAbove(int firstRow, int lastRow)
{
    if (firstRow < 1 || lastRow < firstRow || lastRow > kSheetMaxRow)
        return false;
    int above = firstRow - 1;
    while (above >= 1 && lastShownColumn(above, above) == 0)
        --above;
    if (above < 1)
        return keepTogether(firstRow, lastRow);
    // With the rows a merged area of that row joins it to (a product named over its two lines).
    for (bool grown = true; grown;) {
        grown = false;
        for (const CellRange& m : std::as_const(m_merges))
            if (m.row1 < above && m.row2 >= above && m.row2 < firstRow) {
                above = m.row1;
                grown = true;
            }
    }
    return keepTogether(above, lastRow);
}

bool Worksheet::repeatHead(int headFirst, int headLast, int lastRow)
{
    if (headFirst < 1 || headLast < headFirst || lastRow <= headLast || lastRow > kSheetMaxRow)
        return false;
    m_heads.append({headFirst, headLast, lastRow});
    keepTogether(headFirst, headLast + 1);
    return true;
}

void Worksheet::breakPagesDown(double body, std::optional<std::pair<int, int>> titleRows)
{
    // A sheet that keeps nothing together is left to the office suite's own pages.
    if (body <= 0 || (m_keeps.isEmpty() && m_heads.isEmpty()))
        return;
    const auto height = [this](int from, int to) {
        double h = 0;
        for (int r = from; r <= to; ++r)
            h += rowHeight(r);
        return h;
    };
    const double titles = titleRows ? height(titleRows->first, titleRows->second) : 0;
    // What a page beginning at `row` holds before its first row: the title rows, printed again once
    // the page begins below them.
    const auto top = [&](int row) { return titleRows && row > titleRows->second ? titles : 0.0; };
    int last = lastUsedCell().first;
    for (const auto& [first, end] : std::as_const(m_keeps))
        last = std::max(last, end);
    // The heads a page beginning at `row` opens with, when it begins inside tables with one: the outer
    // table's first (a card's name over the table of its recipe).
    const auto headsAt = [this](int row) {
        QList<RepeatedHead> heads;
        for (const RepeatedHead& head : std::as_const(m_heads))
            if (row > head.last && row <= head.tableEnd)
                heads.append(head);
        std::sort(heads.begin(), heads.end(), [](const RepeatedHead& a, const RepeatedHead& b) { return a.first < b.first; });
        return heads;
    };
    const auto opening = [&](int row) {
        double h = top(row);
        for (const RepeatedHead& head : headsAt(row))
            h += height(head.first, head.last);
        return h;
    };
    // The first row of the page's own content (after a copy of a head), and what the page holds so far.
    int contentStart = 1;
    double used = 0;
    for (int r = 1; r <= last; ++r) {
        if (r > contentStart && m_rowBreaks.contains(r - 1)) {
            contentStart = r;
            used = top(r);
        }
        const double h = rowHeight(r);
        if (used + h <= body || r == contentStart) {
            used += h;
            continue;
        }
        // The page ends before r, or before the rows kept together that r belongs to, when they begin
        // on this page after its first row and stand whole on a page of their own.
        int b = r;
        for (bool moved = true; moved;) {
            moved = false;
            for (const auto& [first, end] : std::as_const(m_keeps))
                if (first < b && b <= end && first > contentStart && opening(first) + height(first, end) <= body) {
                    b = first;
                    moved = true;
                }
        }
        addPageBreakAfter(b - 1);
        used = top(b);
        contentStart = b;
        // A page beginning inside a table with a head of its own opens with a copy of it, under the
        // copies of the heads of the tables it stands in.
        for (const RepeatedHead& head : headsAt(b)) {
            const int rows = head.last - head.first + 1;
            for (int i = 0; i < rows; ++i)
                insertRow(contentStart);
            pasteFrom(*this, CellRange::rows(head.first, head.last), contentStart, 1);
            used += height(contentStart, contentStart + rows - 1);
            last += rows;
            contentStart += rows;
        }
        r = contentStart - 1;
    }
}

bool Worksheet::select(const CellRange& range)
{
    const CellRange r = range.normalized();
    if (!r.valid())
        return false;
    m_selection = r;
    return true;
}

bool Worksheet::setActiveCell(int row, int col)
{
    if (!onSheet(row, col))
        return false;
    m_activeCell = std::make_pair(row, col);
    m_selection = CellRange::cell(row, col);
    touch();
    return true;
}

std::pair<int, int> Worksheet::lastUsedCell() const
{
    int lastRow = 0;
    int lastCol = 0;
    for (const Row& r : m_rows) {
        if (r.cells.empty())
            continue;
        lastRow = std::max(lastRow, r.index);
        lastCol = std::max(lastCol, r.cells.back().col);
    }
    return {lastRow, lastCol};
}
