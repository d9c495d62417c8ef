#include "platform/sheet/WorksheetParts.h"
#include "platform/sheet/Workbook.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace worksheetparts;

namespace {

// A setting's font size text: "8", "8.5" or "8,5", from 1 to 409.
std::optional<double> fontSizeFrom(const QString& text)
{
    bool ok = false;
    const double v = QString(text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !(v >= 1 && v <= 409))
        return std::nullopt;
    return v;
}

std::optional<double> typedNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (QChar ch : t) {
        if (!(ch.isDigit() || ch == u',' || ch == u'.' || ch == u'-' || ch == u'+' || ch == u'e' || ch == u'E'))
            return std::nullopt;
    }
    bool ok = false;
    const double v = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

SheetStyles& Worksheet::styles() const
{
    return m_book->styles();
}

void Worksheet::touch()
{
    m_dirty = true;
    m_book->dropComputedValues();
}

// ---------------------------------------------------------------- cells

Worksheet::Row* Worksheet::findRow(int row)
{
    // A form is filled row after row: the last row first.
    if (!m_rows.empty() && m_rows.back().index <= row)
        return m_rows.back().index == row ? &m_rows.back() : nullptr;
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), row, [](const Row& r, int v) { return r.index < v; });
    return it != m_rows.end() && it->index == row ? &*it : nullptr;
}

const Worksheet::Row* Worksheet::findRow(int row) const
{
    return const_cast<Worksheet*>(this)->findRow(row);
}

Worksheet::Row& Worksheet::rowAt(int row)
{
    if (!m_rows.empty() && m_rows.back().index == row)
        return m_rows.back();
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), row, [](const Row& r, int v) { return r.index < v; });
    if (it != m_rows.end() && it->index == row)
        return *it;
    Row r;
    r.index = row;
    return *m_rows.insert(it, std::move(r));
}

Worksheet::Cell* Worksheet::findCell(int row, int col)
{
    Row* r = findRow(row);
    if (!r)
        return nullptr;
    auto it = std::lower_bound(r->cells.begin(), r->cells.end(), col, [](const Cell& c, int v) { return c.col < v; });
    return it != r->cells.end() && it->col == col ? &*it : nullptr;
}

const Worksheet::Cell* Worksheet::findCell(int row, int col) const
{
    return const_cast<Worksheet*>(this)->findCell(row, col);
}

int Worksheet::defaultStyle(int row, int col) const
{
    if (const Row* r = findRow(row); r && r->style >= 0)
        return r->style;
    if (col >= 1 && col <= static_cast<int>(m_columns.size()) && m_columns[static_cast<size_t>(col - 1)].style >= 0)
        return m_columns[static_cast<size_t>(col - 1)].style;
    return -1;
}

int Worksheet::styleAt(int row, int col) const
{
    if (const Cell* c = findCell(row, col))
        return c->style;
    return defaultStyle(row, col);
}

Worksheet::Cell& Worksheet::cellAt(int row, int col)
{
    const int style = defaultStyle(row, col);
    Row& r = rowAt(row);
    auto it = std::lower_bound(r.cells.begin(), r.cells.end(), col, [](const Cell& c, int v) { return c.col < v; });
    if (it != r.cells.end() && it->col == col)
        return *it;
    Cell c;
    c.col = col;
    c.style = style;
    return *r.cells.insert(it, std::move(c));
}

template <typename F> void Worksheet::forEachCellMade(const CellRange& range, F f)
{
    // As cellAt makes each cell, walking each row's cells once rather than searching for every one.
    for (int row = range.row1; row <= range.row2; ++row) {
        Row& r = rowAt(row);
        auto it = std::lower_bound(r.cells.begin(), r.cells.end(), range.col1, [](const Cell& c, int v) { return c.col < v; });
        for (int col = range.col1; col <= range.col2; ++col, ++it) {
            if (it == r.cells.end() || it->col != col) {
                Cell c;
                c.col = col;
                c.style = defaultStyle(row, col);
                it = r.cells.insert(it, std::move(c));
            }
            f(row, col, *it);
        }
    }
}

bool Worksheet::setNumber(int row, int col, double value)
{
    if (!onSheet(row, col) || !std::isfinite(value))
        return false;
    Cell& c = cellAt(row, col);
    c.kind = CellValue::Number;
    c.given = value;
    c.number = heldFigure(value, c.style);
    c.text.clear();
    c.sharedString = -1;
    c.formula.reset();
    touch();
    return true;
}

bool Worksheet::setText(int row, int col, const QString& text)
{
    if (!onSheet(row, col))
        return false;
    Cell& c = cellAt(row, col);
    QString value = text;
    if (value.startsWith(QLatin1Char('\''))) {
        value.remove(0, 1);
        c.style = styles().withQuotePrefix(c.style, true);
    }
    c.formula.reset();
    if (value.isEmpty()) {
        c.kind = CellValue::Empty;
        c.text.clear();
    } else {
        c.kind = CellValue::Text;
        c.text = value.left(32767);
    }
    c.sharedString = -1;
    touch();
    return true;
}

bool Worksheet::setDate(int row, int col, const QDate& date)
{
    if (!date.isValid())
        return false;
    return setDateTime(row, col, QDateTime(date, QTime(0, 0)));
}

bool Worksheet::setDateTime(int row, int col, const QDateTime& dt)
{
    if (!onSheet(row, col) || !dt.isValid())
        return false;
    const QDate d = dt.date();
    const QTime t = dt.time();
    const double serial = dateToSerial(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0);
    if (serial < 1)
        return false;
    setNumber(row, col, serial);
    Cell& c = cellAt(row, col);
    if (!styles().isDateFormat(c.style))
        c.style = styles().withNumberFormat(c.style, t == QTime(0, 0) ? QStringLiteral("dd.mm.yyyy")
                                                                       : QStringLiteral("dd.mm.yyyy h:mm"));
    c.number = serial;
    return true;
}

bool Worksheet::setBool(int row, int col, bool value)
{
    if (!setNumber(row, col, value ? 1 : 0))
        return false;
    cellAt(row, col).kind = CellValue::Boolean;
    return true;
}

bool Worksheet::clearValue(int row, int col)
{
    if (!onSheet(row, col))
        return false;
    if (Cell* c = findCell(row, col)) {
        c->kind = CellValue::Empty;
        c->text.clear();
        c->sharedString = -1;
        c->formula.reset();
        touch();
    }
    return true;
}

std::optional<Formula> Worksheet::readFormula(const QString& text, int row, int col)
{
    if (m_lastFormula && m_lastFormula->text == text) {
        // Relative references moved from the cell it was read for: the same as reading it here,
        // unless one falls off the sheet (reading it again then refuses it).
        Formula f = m_lastFormula->formula;
        if (f.offset(row - m_lastFormula->row, col - m_lastFormula->col))
            return f;
    }
    auto f = Formula::fromLocalR1C1(text.mid(1), row, col);
    if (f)
        m_lastFormula = ReadFormula{text, row, col, *f};
    return f;
}

bool Worksheet::setFormulaLocal(int row, int col, const QString& text, Refs refs)
{
    if (!onSheet(row, col))
        return false;
    if (text.isEmpty())
        return clearValue(row, col);
    if (text.startsWith(QLatin1Char('=')) && text.size() > 1) {
        auto f = readFormula(text, row, col);
        if (!f)
            return false;
        if (refs == Refs::Fixed)
            f->fixReferences();
        Cell& c = cellAt(row, col);
        c.kind = CellValue::Empty;
        c.text.clear();
        c.sharedString = -1;
        c.formula = std::move(*f);
        touch();
        return true;
    }
    if (styles().numberFormat(styleAt(row, col)) != QLatin1String("@")) {
        if (const auto v = typedNumber(text))
            return setNumber(row, col, *v);
    }
    return setText(row, col, text);
}

CellValue Worksheet::storedValue(const Cell& cell)
{
    switch (cell.kind) {
    case CellValue::Empty: return {};
    case CellValue::Number: return CellValue::fromNumber(cell.number);
    case CellValue::Boolean: return CellValue::fromBool(cell.number != 0);
    case CellValue::Text: return CellValue::fromText(cell.text);
    case CellValue::Error: return CellValue::error(cell.text);
    }
    return {};
}

CellValue Worksheet::value(int row, int col) const
{
    const Cell* c = findCell(row, col);
    if (!c)
        return {};
    CellValue v = m_book->cellResult(*this, row, *c);
    if (v.kind == CellValue::Number && styles().isDateFormat(c->style))
        v.isDate = true;
    // A formula's result shows, and is kept in the file, to its format's digits as a figure is.
    if (v.kind == CellValue::Number && c->formula)
        v.number = heldFigure(v.number, c->style);
    return v;
}

QString Worksheet::text(int row, int col) const
{
    if (const auto area = mergedAreaAt(row, col); area && (area->row1 != row || area->col1 != col))
        return {};
    const CellValue v = value(row, col);
    switch (v.kind) {
    case CellValue::Empty: return {};
    case CellValue::Text:
    case CellValue::Error: return v.text;
    case CellValue::Boolean: return v.number != 0 ? QStringLiteral("ИСТИНА") : QStringLiteral("ЛОЖЬ");
    case CellValue::Number: break;
    }
    if (v.isDate)
        return v.toText();
    const int style = styleAt(row, col);
    const QString code = styles().numberFormat(style);
    const int decimals = styles().fixedDecimals(style);
    if (decimals < 0)
        return formatSheetNumber(v.number, 10);
    const bool percent = code.contains(QLatin1Char('%'));
    QString s = QString::number(percent ? v.number * 100 : v.number, 'f', decimals);
    if (s.startsWith(QLatin1String("-")) && s.toDouble() == 0)
        s.remove(0, 1);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return percent ? s + QLatin1Char('%') : s;
}

QString Worksheet::formulaLocal(int row, int col) const
{
    const Cell* c = findCell(row, col);
    if (!c)
        return {};
    if (c->formula)
        return c->formula->toLocalR1C1(row, col);
    return value(row, col).toText();
}

QString Worksheet::formulaA1(int row, int col) const
{
    const Cell* c = findCell(row, col);
    return c && c->formula ? c->formula->toA1() : QString();
}

// ---------------------------------------------------------------- formats

template <typename F> bool Worksheet::restyle(const CellRange& range, F derive)
{
    // A range holds few distinct formats: each is changed once and the result reused.
    std::vector<std::pair<int, int>> done;
    auto change = [&](int s) {
        for (const auto& [from, to] : done) {
            if (from == s)
                return to;
        }
        const int to = derive(s);
        if (done.size() < 64)
            done.emplace_back(s, to);
        return to;
    };
    const CellRange r = range.normalized();
    if (!r.valid())
        return false;
    const bool wholeColumns = r.row1 == 1 && r.row2 == kSheetMaxRow;
    if (r.isWholeRows() || wholeColumns) {
        // Whole rows or columns: the cells there now, and the row's or column's own format for the rest.
        for (Row& row : m_rows) {
            if (row.index < r.row1 || row.index > r.row2)
                continue;
            for (Cell& c : row.cells) {
                if (c.col >= r.col1 && c.col <= r.col2)
                    c.style = change(c.style);
            }
        }
        if (wholeColumns && !r.isWholeRows()) {
            if (static_cast<int>(m_columns.size()) < r.col2)
                m_columns.resize(static_cast<size_t>(r.col2));
            for (int c = r.col1; c <= r.col2; ++c) {
                Column& col = m_columns[static_cast<size_t>(c - 1)];
                col.described = true;
                col.style = change(col.style);
            }
        } else if (!wholeColumns) {
            // Rows without an entry get one for their format, as far as a form could ask for.
            const bool few = r.row2 - r.row1 < 100000;
            for (int i = r.row1; i <= r.row2; ++i) {
                if (Row* row = few ? &rowAt(i) : findRow(i))
                    row->style = change(row->style);
            }
        }
        touch();
        return true;
    }
    if (static_cast<qint64>(r.row2 - r.row1 + 1) * (r.col2 - r.col1 + 1) > kMaxCellsPerCall)
        return false;
    forEachCellMade(r, [&](int, int, Cell& c) { c.style = change(c.style); });
    touch();
    return true;
}

bool Worksheet::setNumberFormat(const CellRange& range, const QString& code)
{
    if (code.isEmpty() || !restyle(range, [&](int s) { return styles().withNumberFormat(s, code); }))
        return false;
    holdFigures(range);
    return true;
}

double Worksheet::heldFigure(double given, int style) const
{
    const int digits = styles().figureDigits(style);
    if (digits == SheetStyles::kAnyFigure)
        return given;
    // A cell without a fixed format shows ten significant digits, as text() gives them.
    return digits == SheetStyles::kGeneralFigure ? figureToSignificant(given, 10) : figureToDecimals(given, digits);
}

void Worksheet::holdFigures(const CellRange& range)
{
    const CellRange r = range.normalized();
    auto row = std::lower_bound(m_rows.begin(), m_rows.end(), r.row1, [](const Row& x, int v) { return x.index < v; });
    for (; row != m_rows.end() && row->index <= r.row2; ++row) {
        auto cell = std::lower_bound(row->cells.begin(), row->cells.end(), r.col1, [](const Cell& x, int v) { return x.col < v; });
        for (; cell != row->cells.end() && cell->col <= r.col2; ++cell)
            if (cell->kind == CellValue::Number && !cell->formula)
                cell->number = heldFigure(cell->given, cell->style);
    }
}

bool Worksheet::setFontSize(const CellRange& range, const QString& sizeText)
{
    const auto size = fontSizeFrom(sizeText);
    if (!size)
        return false;
    return restyle(range, [&](int s) { return styles().withFontSize(s, *size); });
}

bool Worksheet::setBold(const CellRange& range, bool bold)
{
    return restyle(range, [&](int s) { return styles().withBold(s, bold); });
}

bool Worksheet::setHorizontalAlignment(const CellRange& range, HAlign a)
{
    return restyle(range, [&](int s) { return styles().withHorizontal(s, a); });
}

bool Worksheet::setVerticalAlignment(const CellRange& range, VAlign a)
{
    return restyle(range, [&](int s) { return styles().withVertical(s, a); });
}

bool Worksheet::setOrientation(const CellRange& range, int degrees)
{
    if (degrees < -90 || degrees > 90)
        return false;
    // The file keeps downward angles as 91 … 180.
    const int stored = degrees < 0 ? 90 - degrees : degrees;
    return restyle(range, [&](int s) { return styles().withRotation(s, stored); });
}

bool Worksheet::setWrapText(const CellRange& range, bool wrap)
{
    return restyle(range, [&](int s) { return styles().withWrap(s, wrap); });
}

bool Worksheet::setBorders(const CellRange& range, const QString& outline, const QString& inside)
{
    const CellRange r = range.normalized();
    if (!r.valid() || static_cast<qint64>(r.row2 - r.row1 + 1) * (r.col2 - r.col1 + 1) > kMaxCellsPerCall)
        return false;
    const std::optional<QString> in = inside.isEmpty() ? std::nullopt : std::optional<QString>(inside);
    // A cell's change depends only on which outer edges it touches: 16 kinds, each with the formats
    // it has turned into which, so a block of cells with few formats is framed at the cost of a few.
    struct EdgeKind {
        std::optional<BorderChange> change;
        std::vector<std::pair<int, int>> done;
    };
    EdgeKind kinds[16];
    forEachCellMade(r, [&](int row, int col, Cell& c) {
        const int rowKind = (row == r.row1 ? 1 : 0) | (row == r.row2 ? 2 : 0);
        const int colKind = (col == r.col1 ? 1 : 0) | (col == r.col2 ? 2 : 0);
        EdgeKind& kind = kinds[rowKind * 4 + colKind];
        if (!kind.change) {
            BorderChange change;
            change.clearDiagonals = true;
            change.left = col == r.col1 ? std::optional<QString>(outline) : in;
            change.right = col == r.col2 ? std::optional<QString>(outline) : in;
            change.top = row == r.row1 ? std::optional<QString>(outline) : in;
            change.bottom = row == r.row2 ? std::optional<QString>(outline) : in;
            kind.change = std::move(change);
        }
        const int from = c.style;
        const auto known = std::find_if(kind.done.begin(), kind.done.end(), [from](const auto& d) { return d.first == from; });
        if (known != kind.done.end()) {
            c.style = known->second;
        } else {
            c.style = styles().withBorders(from, *kind.change);
            if (kind.done.size() < 64)
                kind.done.emplace_back(from, c.style);
        }
    });
    touch();
    return true;
}

bool Worksheet::setBottomLine(const CellRange& range)
{
    const CellRange r = range.normalized();
    if (!r.valid() || static_cast<qint64>(r.row2 - r.row1 + 1) * (r.col2 - r.col1 + 1) > kMaxCellsPerCall)
        return false;
    for (int row = r.row1; row <= r.row2; ++row) {
        for (int col = r.col1; col <= r.col2; ++col) {
            BorderChange change;
            change.clearDiagonals = true;
            if (row == r.row2)
                change.bottom = QStringLiteral("thin");
            Cell& c = cellAt(row, col);
            c.style = styles().withBorders(c.style, change);
        }
    }
    touch();
    return true;
}

CellFormat Worksheet::format(int row, int col) const
{
    return styles().format(std::max(0, styleAt(row, col)));
}

// ---------------------------------------------------------------- sizes

bool Worksheet::setRowHeight(int firstRow, int lastRow, double points)
{
    if (firstRow > lastRow)
        std::swap(firstRow, lastRow);
    if (firstRow < 1 || lastRow > kSheetMaxRow || !(points >= 0 && points <= 409))
        return false;
    for (int r = firstRow; r <= lastRow; ++r) {
        Row& row = rowAt(r);
        row.height = points;
        row.customHeight = true;
    }
    touch();
    return true;
}

double Worksheet::rowHeight(int row) const
{
    const Row* r = findRow(row);
    return r && r->height >= 0 ? r->height : m_defaultRowHeight;
}

bool Worksheet::setColumnWidth(int firstCol, int lastCol, double width)
{
    if (firstCol > lastCol)
        std::swap(firstCol, lastCol);
    if (firstCol < 1 || lastCol > kSheetMaxColumn || !(width >= 0 && width <= 255))
        return false;
    if (static_cast<int>(m_columns.size()) < lastCol)
        m_columns.resize(static_cast<size_t>(lastCol));
    for (int c = firstCol; c <= lastCol; ++c) {
        Column& col = m_columns[static_cast<size_t>(c - 1)];
        col.described = true;
        col.width = width;
        col.customWidth = true;
    }
    touch();
    return true;
}

double Worksheet::columnWidth(int col) const
{
    if (col >= 1 && col <= static_cast<int>(m_columns.size()) && m_columns[static_cast<size_t>(col - 1)].width >= 0)
        return m_columns[static_cast<size_t>(col - 1)].width;
    return m_defaultColumnWidth;
}

