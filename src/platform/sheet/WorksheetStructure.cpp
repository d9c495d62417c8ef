#include "platform/sheet/WorksheetParts.h"
#include "platform/sheet/Workbook.h"

#include <algorithm>
#include <optional>

using namespace worksheetparts;

namespace {

// A range's rows or columns [lo, hi] after lines first..last were deleted; false when none is left.
bool shrinkSpan(int* lo, int* hi, int first, int last)
{
    const int n = last - first + 1;
    if (*lo >= first && *hi <= last)
        return false;
    int a = *lo > last ? *lo - n : (*lo >= first ? first : *lo);
    int b = *hi > last ? *hi - n : (*hi >= first ? first - 1 : *hi);
    if (a > b)
        return false;
    *lo = a;
    *hi = b;
    return true;
}

}  // namespace

// ---------------------------------------------------------------- structure

std::optional<CellRange> Worksheet::mergedAreaAt(int row, int col) const
{
    for (const CellRange& m : m_merges) {
        if (m.contains(row, col))
            return m;
    }
    return std::nullopt;
}

bool Worksheet::merge(const CellRange& range)
{
    const CellRange r = range.normalized();
    if (!r.valid() || static_cast<qint64>(r.row2 - r.row1 + 1) * (r.col2 - r.col1 + 1) > kMaxCellsPerCall)
        return false;
    if (r.isSingleCell())
        return true;
    m_merges.erase(std::remove_if(m_merges.begin(), m_merges.end(), [&](const CellRange& m) { return m.intersects(r); }),
                   m_merges.end());
    auto row = std::lower_bound(m_rows.begin(), m_rows.end(), r.row1, [](const Row& x, int v) { return x.index < v; });
    for (; row != m_rows.end() && row->index <= r.row2; ++row) {
        auto c = std::lower_bound(row->cells.begin(), row->cells.end(), r.col1, [](const Cell& x, int v) { return x.col < v; });
        for (; c != row->cells.end() && c->col <= r.col2; ++c) {
            if (!(row->index == r.row1 && c->col == r.col1)) {
                c->kind = CellValue::Empty;
                c->text.clear();
                c->sharedString = -1;
                c->formula.reset();
            }
        }
    }
    m_merges.append(r);
    touch();
    return true;
}

bool Worksheet::insertRow(int row)
{
    if (row < 1 || row > kSheetMaxRow)
        return false;
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), row, [](const Row& r, int v) { return r.index < v; });
    for (auto j = it; j != m_rows.end(); ++j)
        ++j->index;
    while (!m_rows.empty() && m_rows.back().index > kSheetMaxRow)
        m_rows.pop_back();
    // The new row takes the height and the formats of the row above, not its values.
    if (const Row* above = findRow(row - 1)) {
        Row fresh;
        fresh.index = row;
        fresh.height = above->height;
        fresh.customHeight = above->customHeight;
        fresh.style = above->style;
        for (const Cell& c : above->cells) {
            if (c.style >= 0) {
                Cell copy;
                copy.col = c.col;
                copy.style = c.style;
                fresh.cells.push_back(copy);
            }
        }
        if (fresh.height >= 0 || fresh.style >= 0 || !fresh.cells.empty()) {
            auto at = std::lower_bound(m_rows.begin(), m_rows.end(), row, [](const Row& r, int v) { return r.index < v; });
            m_rows.insert(at, std::move(fresh));
        }
    }
    for (CellRange& m : m_merges) {
        if (m.row1 >= row) {
            ++m.row1;
            ++m.row2;
        } else if (m.row2 >= row) {
            ++m.row2;
        }
    }
    m_merges.erase(std::remove_if(m_merges.begin(), m_merges.end(), [](const CellRange& m) { return m.row1 > kSheetMaxRow; }),
                   m_merges.end());
    for (CellRange& m : m_merges)
        m.row2 = std::min(m.row2, kSheetMaxRow);
    for (int& b : m_rowBreaks) {
        if (b >= row)
            ++b;
    }
    // A row inserted inside a kept block or a table belongs to it.
    const auto grow = [row](int& first, int& last) {
        if (first >= row)
            ++first;
        if (last >= row)
            ++last;
    };
    for (auto& [first, last] : m_keeps)
        grow(first, last);
    for (RepeatedHead& h : m_heads) {
        grow(h.first, h.last);
        if (h.tableEnd >= row)
            ++h.tableEnd;
    }
    m_book->adjustFormulas([&](Formula& f, const QString& own) { return f.insertRows(own, m_name, row, 1); });
    touch();
    return true;
}

namespace {
// Cells of rows firstRow..lastRow from `col` rightwards may move sideways only when the rows lie on
// the sheet and no merged area of that band reaches rows outside it. Puts the rows in order.
bool RowsMayShiftSideways(int& firstRow, int& lastRow, int col, const QList<CellRange>& merges)
{
    if (firstRow > lastRow)
        std::swap(firstRow, lastRow);
    if (firstRow < 1 || lastRow > kSheetMaxRow || col < 1 || col > kSheetMaxColumn)
        return false;
    const CellRange band{firstRow, col, lastRow, kSheetMaxColumn};
    return std::none_of(merges.cbegin(), merges.cend(),
                        [&](const CellRange& m) { return m.intersects(band) && (m.row1 < firstRow || m.row2 > lastRow); });
}
}  // namespace

bool Worksheet::insertCellsShiftRight(int firstRow, int lastRow, int col, int count)
{
    if (count < 1 || !RowsMayShiftSideways(firstRow, lastRow, col, m_merges))
        return false;
    for (Row& row : m_rows) {
        if (row.index < firstRow || row.index > lastRow)
            continue;
        int leftStyle = -1;
        for (const Cell& c : row.cells) {
            if (c.col == col - 1)
                leftStyle = c.style;
        }
        for (Cell& c : row.cells) {
            if (c.col >= col)
                c.col += count;
        }
        while (!row.cells.empty() && row.cells.back().col > kSheetMaxColumn)
            row.cells.pop_back();
        if (leftStyle >= 0) {
            std::vector<Cell> fresh;
            for (int k = col; k < col + count && k <= kSheetMaxColumn; ++k) {
                Cell cell;
                cell.col = k;
                cell.style = leftStyle;
                fresh.push_back(cell);
            }
            auto at = std::lower_bound(row.cells.begin(), row.cells.end(), col, [](const Cell& c, int v) { return c.col < v; });
            row.cells.insert(at, fresh.begin(), fresh.end());
        }
    }
    for (CellRange& m : m_merges) {
        if (m.row1 < firstRow || m.row2 > lastRow)
            continue;
        if (m.col1 >= col) {
            m.col1 += count;
            m.col2 += count;
        } else if (m.col2 >= col) {
            m.col2 += count;
        }
    }
    m_merges.erase(std::remove_if(m_merges.begin(), m_merges.end(), [](const CellRange& m) { return m.col1 > kSheetMaxColumn; }),
                   m_merges.end());
    for (CellRange& m : m_merges)
        m.col2 = std::min(m.col2, kSheetMaxColumn);
    // The formulas are walked once for all the columns.
    m_book->adjustFormulas([&](Formula& f, const QString& own) { return f.insertCellsRight(own, m_name, firstRow, lastRow, col, count); });
    touch();
    return true;
}

bool Worksheet::deleteCellsShiftLeft(int firstRow, int lastRow, int col)
{
    if (!RowsMayShiftSideways(firstRow, lastRow, col, m_merges))
        return false;
    for (Row& row : m_rows) {
        if (row.index < firstRow || row.index > lastRow)
            continue;
        row.cells.erase(std::remove_if(row.cells.begin(), row.cells.end(), [&](const Cell& c) { return c.col == col; }), row.cells.end());
        for (Cell& c : row.cells) {
            if (c.col > col)
                --c.col;
        }
    }
    for (CellRange& m : m_merges) {
        if (m.row1 < firstRow || m.row2 > lastRow || m.col2 < col)
            continue;
        if (m.col1 > col)
            --m.col1;
        --m.col2;
    }
    // An area left one cell (or none) is no longer merged.
    m_merges.erase(std::remove_if(m_merges.begin(), m_merges.end(),
                                  [](const CellRange& m) { return m.col2 < m.col1 || (m.col1 == m.col2 && m.row1 == m.row2); }),
                   m_merges.end());
    m_book->adjustFormulas([&](Formula& f, const QString& own) { return f.deleteCellsLeft(own, m_name, firstRow, lastRow, col); });
    touch();
    return true;
}

bool Worksheet::deleteRows(int firstRow, int lastRow)
{
    if (firstRow > lastRow)
        std::swap(firstRow, lastRow);
    if (firstRow < 1 || lastRow > kSheetMaxRow)
        return false;
    const int n = lastRow - firstRow + 1;
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(),
                                [&](const Row& r) { return r.index >= firstRow && r.index <= lastRow; }),
                 m_rows.end());
    for (Row& r : m_rows) {
        if (r.index > lastRow)
            r.index -= n;
    }
    QList<CellRange> merges;
    for (CellRange m : std::as_const(m_merges)) {
        if (shrinkSpan(&m.row1, &m.row2, firstRow, lastRow) && !m.isSingleCell())
            merges.append(m);
    }
    m_merges = merges;
    QList<int> breaks;
    for (int b : std::as_const(m_rowBreaks)) {
        if (b < firstRow)
            breaks.append(b);
        else if (b > lastRow)
            breaks.append(b - n);
    }
    m_rowBreaks = breaks;
    QList<std::pair<int, int>> keeps;
    for (auto [first, last] : std::as_const(m_keeps))
        if (shrinkSpan(&first, &last, firstRow, lastRow))
            keeps.append({first, last});
    m_keeps = keeps;
    QList<RepeatedHead> heads;
    for (RepeatedHead h : std::as_const(m_heads)) {
        int bodyFirst = h.last + 1;
        if (shrinkSpan(&h.first, &h.last, firstRow, lastRow) && shrinkSpan(&bodyFirst, &h.tableEnd, firstRow, lastRow))
            heads.append(h);
    }
    m_heads = heads;
    m_book->adjustFormulas([&](Formula& f, const QString& own) { return f.deleteRows(own, m_name, firstRow, lastRow); });
    touch();
    return true;
}

bool Worksheet::deleteColumns(int firstCol, int lastCol)
{
    if (firstCol > lastCol)
        std::swap(firstCol, lastCol);
    if (firstCol < 1 || lastCol > kSheetMaxColumn)
        return false;
    const int n = lastCol - firstCol + 1;
    for (Row& r : m_rows) {
        r.cells.erase(std::remove_if(r.cells.begin(), r.cells.end(),
                                     [&](const Cell& c) { return c.col >= firstCol && c.col <= lastCol; }),
                      r.cells.end());
        for (Cell& c : r.cells) {
            if (c.col > lastCol)
                c.col -= n;
        }
    }
    if (static_cast<int>(m_columns.size()) >= firstCol) {
        const auto from = m_columns.begin() + (firstCol - 1);
        const auto to = m_columns.begin() + std::min(static_cast<int>(m_columns.size()), lastCol);
        m_columns.erase(from, to);
    }
    QList<CellRange> merges;
    for (CellRange m : std::as_const(m_merges)) {
        if (shrinkSpan(&m.col1, &m.col2, firstCol, lastCol) && !m.isSingleCell())
            merges.append(m);
    }
    m_merges = merges;
    QList<int> breaks;
    for (int b : std::as_const(m_colBreaks)) {
        if (b < firstCol)
            breaks.append(b);
        else if (b > lastCol)
            breaks.append(b - (lastCol - firstCol + 1));
    }
    m_colBreaks = breaks;
    m_book->adjustFormulas([&](Formula& f, const QString& own) { return f.deleteColumns(own, m_name, firstCol, lastCol); });
    touch();
    return true;
}

bool Worksheet::pasteFrom(const Worksheet& source, const CellRange& range, int row, int col)
{
    const CellRange from = range.normalized();
    if (!from.valid() || source.m_book != m_book)
        return false;
    const int dr = row - from.row1;
    const int dc = col - from.col1;
    const CellRange to{row, col, from.row2 + dr, from.col2 + dc};
    if (!to.valid())
        return false;
    // Take everything first: the source may be this sheet and overlap the destination.
    struct Placed {
        int row;
        Cell cell;
    };
    std::vector<Placed> cells;
    for (const Row& r : source.m_rows) {
        if (r.index < from.row1 || r.index > from.row2)
            continue;
        for (const Cell& c : r.cells) {
            if (c.col < from.col1 || c.col > from.col2)
                continue;
            Placed p{r.index + dr, c};
            p.cell.col += dc;
            if (p.cell.formula)
                p.cell.formula->offset(dr, dc);
            cells.push_back(std::move(p));
        }
    }
    std::vector<Row> rowFormats;
    if (from.isWholeRows()) {
        for (const Row& r : source.m_rows) {
            if (r.index >= from.row1 && r.index <= from.row2) {
                Row copy;
                copy.index = r.index + dr;
                copy.height = r.height;
                copy.customHeight = r.customHeight;
                copy.style = r.style;
                copy.attributes = r.attributes;
                rowFormats.push_back(std::move(copy));
            }
        }
    }
    QList<CellRange> merges;
    for (const CellRange& m : source.m_merges) {
        if (from.contains(m))
            merges.append({m.row1 + dr, m.col1 + dc, m.row2 + dr, m.col2 + dc});
    }

    m_merges.erase(std::remove_if(m_merges.begin(), m_merges.end(), [&](const CellRange& m) { return m.intersects(to); }),
                   m_merges.end());
    for (Row& r : m_rows) {
        if (r.index < to.row1 || r.index > to.row2)
            continue;
        r.cells.erase(std::remove_if(r.cells.begin(), r.cells.end(),
                                     [&](const Cell& c) { return c.col >= to.col1 && c.col <= to.col2; }),
                      r.cells.end());
    }
    if (from.isWholeRows()) {
        for (int i = to.row1; i <= to.row2; ++i) {
            if (Row* r = findRow(i)) {
                r->height = -1;
                r->customHeight = false;
                r->style = -1;
                r->attributes.clear();
            }
        }
        for (Row& f : rowFormats) {
            Row& r = rowAt(f.index);
            r.height = f.height;
            r.customHeight = f.customHeight;
            r.style = f.style;
            r.attributes = f.attributes;
        }
    }
    for (Placed& p : cells) {
        Row& r = rowAt(p.row);
        auto at = std::lower_bound(r.cells.begin(), r.cells.end(), p.cell.col, [](const Cell& c, int v) { return c.col < v; });
        r.cells.insert(at, std::move(p.cell));
    }
    m_merges.append(merges);
    touch();
    return true;
}
