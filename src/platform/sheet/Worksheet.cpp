#include "platform/sheet/Worksheet.h"
#include "platform/xml/OoxmlParts.h"
#include "platform/sheet/Workbook.h"

#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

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

constexpr qint64 kMaxCellsPerCall = 4'000'000;

} // namespace

Worksheet::Worksheet(Workbook* book, const QString& name) : m_book(book), m_name(name), m_doc(std::make_unique<pugi::xml_document>()) {}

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

namespace {
bool onSheet(int row, int col)
{
    return row >= 1 && row <= kSheetMaxRow && col >= 1 && col <= kSheetMaxColumn;
}
} // namespace

bool Worksheet::setNumber(int row, int col, double value)
{
    if (!onSheet(row, col) || !std::isfinite(value))
        return false;
    Cell& c = cellAt(row, col);
    c.kind = CellValue::Number;
    c.number = value;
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
    if (code.isEmpty())
        return false;
    return restyle(range, [&](int s) { return styles().withNumberFormat(s, code); });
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

// The width of shown texts in digits of the workbook's default font (what a column width counts),
// measured with the fonts of their cells; each font is looked up once.
class Worksheet::TextWidths {
public:
    explicit TextWidths(const SheetStyles& styles)
        : m_styles(styles), m_baseSize(styles.defaultFontSize()),
          m_haveFonts(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_haveFonts) {
            QFont base(styles.defaultFontName());
            base.setPointSizeF(m_baseSize);
            m_digit = QFontMetricsF(base).horizontalAdvance(QLatin1Char('0'));
        }
    }

    double of(const QString& shown, int style)
    {
        if (shown.isEmpty())
            return 0;
        const Font& f = fontOf(style);
        double w = 0;
        if (f.metrics) {
            if (f.rotated)
                return f.metrics->height() / m_digit;
            for (const QString& part : shown.split(QLatin1Char('\n')))
                w = std::max(w, line(part, style));
            return w;
        }
        // Without a font database: an average letter is about one digit wide at the base size.
        if (f.rotated)
            return 1.5 * f.size / m_baseSize;
        for (const QString& line : shown.split(QLatin1Char('\n')))
            w = std::max(w, line.size() * f.size / m_baseSize * (f.bold ? 1.1 : 1.0));
        return w;
    }

    // One line of text as printed unturned, in digits.
    double line(const QString& text, int style)
    {
        const Font& f = fontOf(style);
        if (f.metrics) {
            // The same words come again and again (in a column of names, in wrapping one text at several
            // widths): each is measured once per font.
            auto& known = (*f.lines)[text];
            if (!known)
                known = f.metrics->horizontalAdvance(text) / m_digit;
            return *known;
        }
        return text.size() * f.size / m_baseSize * (f.bold ? 1.1 : 1.0);
    }
    double sizeOf(int style) { return fontOf(style).size; }
    // Whether a line surely fits in `room` digits without measuring it: no letter is wider than a digit
    // and a half at the base size.
    bool surelyFits(const QString& text, int style, double room)
    {
        const Font& f = fontOf(style);
        return text.size() * 1.5 * f.size / m_baseSize * (f.bold ? 1.1 : 1.0) <= room;
    }

    // The lines a text takes wrapped at `room` digits: broken at blanks, and inside a word only where the
    // word alone is wider than the room.
    int wrappedLines(const QString& text, int style, double room)
    {
        int lines = 0;
        for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
            ++lines;
            if (surelyFits(paragraph, style, room) || line(paragraph, style) <= room)
                continue;
            const double blank = line(QStringLiteral(" "), style);
            double used = 0;
            for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                double w = line(word, style);
                if (used > 0 && used + blank + w <= room) {
                    used += blank + w;
                    continue;
                }
                if (used > 0)
                    ++lines;
                for (; w > room && room > 0; w -= room)
                    ++lines;
                used = w;
            }
        }
        return lines;
    }

private:
    struct Font {
        double size = 0;
        bool bold = false;
        bool rotated = false;
        std::shared_ptr<QFontMetricsF> metrics;
        std::shared_ptr<QHash<QString, std::optional<double>>> lines;  // text → its width in digits
    };
    const Font& fontOf(int style)
    {
        if (const auto it = m_byStyle.constFind(style); it != m_byStyle.constEnd())
            return *it;
        const CellFormat f = m_styles.format(std::max(0, style));
        Font font;
        font.size = f.fontSize > 0 ? f.fontSize : m_baseSize;
        font.bold = f.bold;
        font.rotated = f.rotation != 0;
        if (m_haveFonts && m_digit > 0) {
            const QString name = f.fontName.isEmpty() ? m_styles.defaultFontName() : f.fontName;
            const QString key = name + QLatin1Char('/') + QString::number(font.size) + (font.bold ? QStringLiteral("/b") : QString());
            auto& metrics = m_metrics[key];
            if (!metrics) {
                QFont q(name);
                q.setPointSizeF(font.size);
                q.setBold(font.bold);
                metrics = std::make_shared<QFontMetricsF>(q);
            }
            font.metrics = metrics;
            auto& lines = m_lines[key];
            if (!lines)
                lines = std::make_shared<QHash<QString, std::optional<double>>>();
            font.lines = lines;
        }
        return *m_byStyle.insert(style, font);
    }

    const SheetStyles& m_styles;
    double m_baseSize;
    bool m_haveFonts;
    double m_digit = 0;
    QHash<int, Font> m_byStyle;
    QHash<QString, std::shared_ptr<QFontMetricsF>> m_metrics;
    QHash<QString, std::shared_ptr<QHash<QString, std::optional<double>>>> m_lines;
};

Worksheet::~Worksheet() = default;

Worksheet::TextWidths& Worksheet::measures(std::optional<TextWidths>& own)
{
    return m_measures ? *m_measures : own.emplace(styles());
}

void Worksheet::keepMeasures(bool keep)
{
    m_measures = keep ? std::make_unique<TextWidths>(styles()) : nullptr;
}

bool Worksheet::autoFitColumns(int firstCol, int lastCol)
{
    if (firstCol > lastCol)
        std::swap(firstCol, lastCol);
    if (firstCol < 1 || lastCol > kSheetMaxColumn)
        return false;
    QHash<int, double> widest;  // column → width in digits
    TextWidths widths(styles());
    for (const Row& row : m_rows) {
        for (const Cell& cell : row.cells) {
            if (cell.col < firstCol || cell.col > lastCol)
                continue;
            if (const auto area = mergedAreaAt(row.index, cell.col); area && !area->isSingleCell())
                continue;
            const double w = widths.of(text(row.index, cell.col), cell.style);
            if (w > 0)
                widest[cell.col] = std::max(widest.value(cell.col), w);
        }
    }
    for (int c = firstCol; c <= lastCol; ++c) {
        if (!widest.contains(c)) {
            if (c <= static_cast<int>(m_columns.size())) {
                Column& col = m_columns[static_cast<size_t>(c - 1)];
                col.width = -1;
                col.customWidth = false;
            }
            continue;
        }
        setColumnWidth(c, c, std::min(255.0, std::ceil((widest.value(c) + 0.75) * 100) / 100));
    }
    touch();
    return true;
}

// ---------------------------------------------------------------- fitting to paper

// The font size of a style, the default for a style without its own; looked up once per style.
double Worksheet::fontSizeOfStyle(int style, QHash<int, double>& known) const
{
    if (const auto it = known.constFind(style); it != known.constEnd())
        return *it;
    const double size = style >= 0 ? styles().format(style).fontSize : 0;
    return *known.insert(style, size > 0 ? size : styles().defaultFontSize());
}

void Worksheet::raiseFontsTo(double points)
{
    QHash<int, double> sizes;
    QList<std::pair<int, int>> small;
    for (const Row& row : m_rows)
        for (const Cell& cell : row.cells) {
            if (cell.style < 0 || storedValue(cell).isEmpty())
                continue;
            if (fontSizeOfStyle(cell.style, sizes) < points)
                small.append({row.index, cell.col});
        }
    const QString text = QString::number(points);
    for (const auto& [r, c] : small)
        setFontSize(CellRange::cell(r, c), text);
}

namespace {

// A figure as a format that groups thousands ("#,##0.00") shows it: its text has the digits only, the
// office suite prints a separator in each group of three ("3 512 345,67"). The separator is measured as
// wide as a digit, whatever sign the locale prints.
QString withGroupSeparators(const QString& figure, const QString& format)
{
    if (!format.contains(QLatin1String("#,##")))
        return figure;
    qsizetype end = figure.indexOf(QLatin1Char(','));
    if (end < 0)
        end = figure.size();
    const qsizetype start = figure.startsWith(QLatin1Char('-')) ? 1 : 0;
    QString shown = figure;
    for (qsizetype at = end - 3; at > start; at -= 3)
        shown.insert(at, QLatin1Char('0'));
    return shown;
}

}  // namespace

void Worksheet::widenForFigures()
{
    QHash<int, double> needed;  // column → width in digits
    QHash<int, double> sizes;
    std::optional<TextWidths> own;
    TextWidths& widths = measures(own);
    const double baseSize = styles().defaultFontSize();
    struct Shown {
        bool date = false;
        int decimals = -1;
    };
    QHash<int, Shown> shownOf;  // style → how a number shows in it
    QHash<std::pair<std::pair<int, int>, quint64>, double> widthOf;  // (style, font's style, figure) → width
    QHash<quint64, int> generalLength;  // figure → the length of its text in the general format
    for (const Row& row : m_rows)
        for (const Cell& cell : row.cells) {
            double number = cell.number;
            if (cell.formula) {
                const CellValue v = m_book->cellResult(*this, row.index, cell);
                if (v.kind != CellValue::Number)
                    continue;
                number = v.number;
            } else if (cell.kind != CellValue::Number) {
                continue;
            }
            const int style = cell.style;
            auto known = shownOf.find(style);
            if (known == shownOf.end())
                known = shownOf.insert(style, {styles().isDateFormat(style), styles().fixedDecimals(style)});
            // The longest text the figure can show: a date, or its digits with group separators, sign
            // and decimals, or as a general format writes it.
            double longest = 19;
            if (!known->date && known->decimals >= 0) {
                const double digits = std::floor(std::log10(std::max(1.0, std::abs(number)))) + 1;
                longest = digits * 4 / 3 + 1 + known->decimals + 1;
            } else if (!known->date && number == std::floor(number) && std::abs(number) < 1e10) {
                // A whole number shows all its digits.
                int length = number < 0 ? 2 : 1;
                for (auto n = static_cast<long long>(std::abs(number)); n >= 10; n /= 10)
                    ++length;
                longest = length;
            } else if (!known->date) {
                auto length = generalLength.constFind(std::bit_cast<quint64>(number));
                if (length == generalLength.constEnd())
                    length = generalLength.insert(std::bit_cast<quint64>(number), static_cast<int>(QString::number(number, 'g', 10).size()));
                longest = *length;
            }
            const double size = fontSizeOfStyle(cell.style, sizes);
            int last = cell.col;
            double others = 0;  // the widths of the merged area's other columns
            if (const auto area = mergedAreaAt(row.index, cell.col)) {
                if (area->row1 != row.index || area->col1 != cell.col)
                    continue;
                last = area->col2;
                for (int c = area->col1; c < area->col2; ++c)
                    others += columnWidth(c);
            }
            const double room = columnWidth(last) + others;
            // Figures and dates are digits and separators, none wider than a digit and a half: a
            // column that roomy needs no measuring.
            if (longest * 1.5 * size / baseSize + 1.0 <= room)
                continue;
            // A column holds the same figures again and again: each shows and is measured once per style.
            const std::pair<std::pair<int, int>, quint64> key{{style, cell.style}, std::bit_cast<quint64>(number)};
            auto shownWidth = widthOf.constFind(key);
            if (shownWidth == widthOf.constEnd())
                shownWidth = widthOf.insert(key, widths.of(withGroupSeparators(text(row.index, cell.col), styles().numberFormat(style)), cell.style));
            const double w = *shownWidth + 1.0 - others;
            if (w > columnWidth(last))
                needed[last] = std::max(needed.value(last), w);
        }
    for (auto it = needed.cbegin(); it != needed.cend(); ++it)
        setColumnWidth(it.key(), it.key(), std::min(255.0, std::ceil(it.value() * 100) / 100));
}

namespace {

// Printed sizes of cell texts as the office suite lays them out: a column width of one digit is 7 pixels,
// 5.25 points; a line of text takes 1.15 times its font size (a row of one line of 10 pt is 12.75 points),
// and a cell keeps a little room at its edges.
constexpr double kPointsPerDigit = 5.25;
constexpr double kLineSpacing = 1.15;
constexpr double kCellPadding = 2.5;
constexpr double kLinePadding = 1.3;
constexpr double kTallestRow = 409;

// The words of a text, broken at runs of blanks, tabs and line breaks.
QStringList wordsOf(const QString& text)
{
    QStringList words;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const char16_t ch = i < text.size() ? text[i].unicode() : u' ';
        if (ch == u' ' || (ch >= u'\t' && ch <= u'\r')) {
            if (start >= 0)
                words.append(text.mid(start, i - start));
            start = -1;
        } else if (start < 0) {
            start = i;
        }
    }
    return words;
}

// The formats of a sheet's styles, each read once.
class FormatsOf {
public:
    explicit FormatsOf(const SheetStyles& styles) : m_styles(styles) {}
    const CellFormat& of(int style)
    {
        auto it = m_known.constFind(style);
        if (it == m_known.constEnd())
            it = m_known.insert(style, m_styles.format(std::max(0, style)));
        return *it;
    }

private:
    const SheetStyles& m_styles;
    QHash<int, CellFormat> m_known;
};

}  // namespace

QList<std::pair<CellRange, int>> Worksheet::wrappedAndTurnedTexts() const
{
    QHash<int, bool> laidOut;  // style → wraps or turns its text
    QHash<std::pair<int, int>, CellRange> areas;
    for (const CellRange& m : m_merges)
        areas.insert({m.row1, m.col1}, m);
    QList<std::pair<CellRange, int>> found;
    for (const Row& row : m_rows)
        for (const Cell& cell : row.cells) {
            if (cell.kind == CellValue::Empty && !cell.formula)
                continue;
            const int style = cell.style;
            auto known = laidOut.find(style);
            if (known == laidOut.end()) {
                const CellFormat f = styles().format(std::max(0, style));
                known = laidOut.insert(style, f.wrap || f.rotation != 0);
            }
            if (*known && !text(row.index, cell.col).isEmpty())
                found.append({areas.value({row.index, cell.col}, CellRange::cell(row.index, cell.col)), style});
        }
    return found;
}

namespace {

// Whether a text of this format may run on over the empty cells beside it.
bool runsOn(const CellFormat& f) { return !f.wrap && f.rotation == 0; }

}  // namespace

void Worksheet::wrapClippedTexts()
{
    std::optional<TextWidths> own;
    TextWidths& widths = measures(own);
    QHash<int, CellFormat> formats;  // style → its format
    QHash<std::pair<int, int>, CellRange> areas;   // top-left cell → merged area
    for (const CellRange& m : std::as_const(m_merges))
        areas.insert({m.row1, m.col1}, m);
    QList<CellRange> clipped;
    for (const Row& row : m_rows)
        for (size_t i = 0; i < row.cells.size(); ++i) {
            const Cell& cell = row.cells[i];
            if (cell.kind != CellValue::Text || cell.formula)
                continue;
            const int style = cell.style;
            auto known = formats.find(style);
            if (known == formats.end())
                known = formats.insert(style, styles().format(std::max(0, style)));
            if (!runsOn(*known))
                continue;
            const auto fits = [&](double room) { return widths.surelyFits(cell.text, style, room - 0.5) || widths.line(cell.text, style) + 0.5 <= room; };
            // A merged area's text is cut at the area's edge.
            if (const auto area = areas.constFind({row.index, cell.col}); area != areas.constEnd()) {
                double room = 0;
                for (int c = area->col1; c <= area->col2; ++c)
                    room += columnWidth(c);
                if (!fits(room))
                    clipped.append(*area);
                continue;
            }
            if (mergedAreaAt(row.index, cell.col))
                continue;
            double room = columnWidth(cell.col);
            // Over further cells the office suite's wider columns leave the margin a text needs.
            const auto fitsRun = [&](double run) { return run > columnWidth(cell.col) + 0.01 ? widths.line(cell.text, style) <= run : fits(run); };
            const bool runsRight = known->horizontal != HAlign::Right && known->horizontal != HAlign::Center;
            if (runsRight) {
                // A text runs on over the empty cells right of it, up to a cell that shows something, a merged
                // area or the end of its page across.
                for (int c = cell.col + 1; !fitsRun(room) && c <= kSheetMaxColumn && !m_colBreaks.contains(c - 1); ++c) {
                    const Cell* beside = findCell(row.index, c);
                    if ((beside && (beside->kind != CellValue::Empty || beside->formula)) || mergedAreaAt(row.index, c))
                        break;
                    room += columnWidth(c);
                }
            } else {
                // Centred or right: only a neighbour that shows something cuts it.
                const bool neighbour = i + 1 < row.cells.size() && row.cells[i + 1].col == cell.col + 1
                    && (row.cells[i + 1].kind != CellValue::Empty || row.cells[i + 1].formula);
                if (!neighbour)
                    continue;
            }
            if (!fitsRun(room))
                clipped.append(CellRange::cell(row.index, cell.col));
        }
    for (const CellRange& area : clipped)
        setWrapText(area, true);
}

void Worksheet::widenForWords()
{
    std::optional<TextWidths> own;
    TextWidths& widths = measures(own);
    FormatsOf formats(styles());
    QHash<int, double> needed;  // column → width in digits
    for (const auto& [area, style] : wrappedAndTurnedTexts()) {
        const CellFormat& f = formats.of(style);
        if (!f.wrap || f.rotation != 0)
            continue;
        double longest = 0;
        for (const QString& word : wordsOf(text(area.row1, area.col1)))
            longest = std::max(longest, widths.line(word, style));
        double others = 0;
        for (int c = area.col1; c < area.col2; ++c)
            others += columnWidth(c);
        const double w = longest + 0.75 - others;
        if (w > columnWidth(area.col2))
            needed[area.col2] = std::max(needed.value(area.col2), w);
    }
    for (auto it = needed.cbegin(); it != needed.cend(); ++it)
        setColumnWidth(it.key(), it.key(), std::min(255.0, std::ceil(it.value() * 100) / 100));
}

void Worksheet::growRowsForTexts()
{
    std::optional<TextWidths> own;
    TextWidths& widths = measures(own);
    FormatsOf formats(styles());
    QHash<int, double> extra;  // row → points it must grow by
    for (const auto& [area, style] : wrappedAndTurnedTexts()) {
        const CellFormat& f = formats.of(style);
        double wide = 0, tall = 0;
        for (int c = area.col1; c <= area.col2; ++c)
            wide += columnWidth(c) * kPointsPerDigit;
        for (int r = area.row1; r <= area.row2; ++r)
            tall += rowHeight(r);
        const QString shown = text(area.row1, area.col1);
        const double lineHeight = widths.sizeOf(style) * kLineSpacing;
        double need = tall;
        if (f.rotation == 0) {
            const int lines = widths.wrappedLines(shown, style, (wide - kCellPadding) / kPointsPerDigit);
            need = lines * lineHeight + kLinePadding;
        } else {
            // An upright line runs up the rows; one longer than they are tall wraps where its columns hold
            // more than one line side by side, and the rows grow until its lines are few enough.
            const int fitting = static_cast<int>((wide - kLinePadding) / lineHeight);
            bool wrap = f.wrap;
            if (!wrap && fitting > 1 && widths.line(shown, style) * kPointsPerDigit + 2 * kCellPadding > tall) {
                setWrapText(CellRange::cell(area.row1, area.col1), true);
                wrap = true;
            }
            if (!wrap) {
                need = widths.line(shown, style) * kPointsPerDigit + 2 * kCellPadding;
            } else {
                // Words break only at blanks: the rows are at least as tall as the longest word is long.
                for (const QString& word : wordsOf(shown))
                    need = std::max(need, widths.line(word, style) * kPointsPerDigit + 2 * kCellPadding);
                while (need < kTallestRow
                       && widths.wrappedLines(shown, style, (need - 2 * kCellPadding) / kPointsPerDigit) > std::max(1, fitting))
                    need += 3;
            }
        }
        if (need > tall)
            extra[area.row2] = std::max(extra.value(area.row2), need - tall);
    }
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        setRowHeight(it.key(), it.key(), std::min(kTallestRow, std::ceil(rowHeight(it.key()) + it.value())));
}

double Worksheet::widthInPoints(int lastCol) const
{
    // A column of width w is w digits of the default font as the office suite lays it out: 7-pixel
    // digits at 96 pixels an inch, 72 points an inch.
    double points = 0;
    for (int c = 1; c <= lastCol; ++c) {
        if (c <= static_cast<int>(m_columns.size())) {
            const Column& col = m_columns[static_cast<size_t>(c - 1)];
            bool hidden = false;
            for (const auto& [name, value] : col.attributes)
                hidden = hidden || (name == "hidden" && (value == "1" || value == "true"));
            if (hidden)
                continue;
        }
        const double w = columnWidth(c);
        points += w > 0 ? w * 7 * 0.75 : 0;
    }
    return points;
}

double Worksheet::smallestFontSize() const
{
    QHash<int, double> sizes;
    double smallest = 0;
    for (const Row& row : m_rows)
        for (const Cell& cell : row.cells) {
            if (storedValue(cell).isEmpty())
                continue;
            const double size = fontSizeOfStyle(cell.style, sizes);
            if (smallest == 0 || size < smallest)
                smallest = size;
        }
    return smallest;
}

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

bool Worksheet::insertCellsShiftRight(int firstRow, int lastRow, int col)
{
    if (!RowsMayShiftSideways(firstRow, lastRow, col, m_merges))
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
                ++c.col;
        }
        while (!row.cells.empty() && row.cells.back().col > kSheetMaxColumn)
            row.cells.pop_back();
        if (leftStyle >= 0) {
            Cell fresh;
            fresh.col = col;
            fresh.style = leftStyle;
            auto at = std::lower_bound(row.cells.begin(), row.cells.end(), col, [](const Cell& c, int v) { return c.col < v; });
            row.cells.insert(at, fresh);
        }
    }
    for (CellRange& m : m_merges) {
        if (m.row1 < firstRow || m.row2 > lastRow)
            continue;
        if (m.col1 >= col) {
            ++m.col1;
            ++m.col2;
        } else if (m.col2 >= col) {
            ++m.col2;
        }
    }
    m_merges.erase(std::remove_if(m_merges.begin(), m_merges.end(), [](const CellRange& m) { return m.col1 > kSheetMaxColumn; }),
                   m_merges.end());
    for (CellRange& m : m_merges)
        m.col2 = std::min(m.col2, kSheetMaxColumn);
    m_book->adjustFormulas([&](Formula& f, const QString& own) { return f.insertCellsRight(own, m_name, firstRow, lastRow, col, 1); });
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

int Worksheet::lastShownColumn(int firstRow, int lastRow)
{
    std::optional<TextWidths> own;
    TextWidths& widths = measures(own);
    int last = 0;
    for (const CellRange& m : m_merges)
        if (m.row1 <= lastRow && m.row2 >= firstRow)
            last = std::max(last, m.col2);
    for (const Row& row : m_rows) {
        if (row.index < firstRow || row.index > lastRow)
            continue;
        for (size_t i = 0; i < row.cells.size(); ++i) {
            const Cell& cell = row.cells[i];
            if (cell.kind == CellValue::Empty && !cell.formula)
                continue;
            last = std::max(last, cell.col);
            if (cell.kind != CellValue::Text || mergedAreaAt(row.index, cell.col))
                continue;
            const CellFormat f = format(row.index, cell.col);
            if (!runsOn(f) || f.horizontal == HAlign::Right || f.horizontal == HAlign::Center)
                continue;
            // Over the empty cells right of it, as far as its line needs.
            const int next = i + 1 < row.cells.size() ? row.cells[i + 1].col : kSheetMaxColumn + 1;
            const double needed = widths.line(text(row.index, cell.col), cell.style);
            double room = columnWidth(cell.col);
            int c = cell.col;
            while (room + 0.5 < needed && c + 1 < next && c < kSheetMaxColumn)
                room += columnWidth(++c);
            last = std::max(last, c);
        }
    }
    return last;
}

int Worksheet::narrowRows(int firstRow, int lastRow, int firstCol, int lastCol, int count)
{
    std::optional<TextWidths> own;
    TextWidths& widths = measures(own);
    constexpr double kFree = 1e9;
    // The width a shown value needs on one line; a figure a little more, as widening for figures reckons.
    const auto needed = [&](int r, int c) {
        const QString shown = text(r, c);
        double w = 0;
        for (const QString& part : shown.split(QLatin1Char('\n')))
            w = std::max(w, widths.line(part, styleAt(r, c)));
        return value(r, c).kind == CellValue::Number ? w * 1.2 + 1 : w;
    };
    // Whether an empty cell (r, c) outside any merged area has a text of its row running over it.
    const auto runOver = [&](int r, int c) {
        for (int from = c - 1; from >= 1; --from) {
            if (mergedAreaAt(r, from))
                break;
            if (text(r, from).isEmpty())
                continue;
            const CellFormat f = format(r, from);
            if (value(r, from).kind != CellValue::Text || !runsOn(f) || f.horizontal == HAlign::Right ||
                f.horizontal == HAlign::Center)
                break;
            double room = 0;
            for (int k = from; k < c; ++k)
                room += columnWidth(k);
            if (room + 0.5 < needed(r, from))
                return true;
            break;
        }
        for (int to = c + 1; to <= lastCol; ++to) {
            if (mergedAreaAt(r, to))
                break;
            if (text(r, to).isEmpty())
                continue;
            const CellFormat f = format(r, to);
            if (value(r, to).kind != CellValue::Text || !runsOn(f) || f.horizontal != HAlign::Right)
                break;
            double room = 0;
            for (int k = c + 1; k <= to; ++k)
                room += columnWidth(k);
            return room + 0.5 < needed(r, to);
        }
        return false;
    };
    // The room column c leaves the rows when taken out: the least any text keeps beyond what it needs, far
    // less where a wrapped text takes more lines; nothing when it cannot go.
    constexpr double kMoreLines = 1e6;
    const auto roomWithout = [&](int c) -> std::optional<double> {
        double least = kFree;
        double moreLines = 0;
        for (int r = firstRow; r <= lastRow; ++r) {
            const std::optional<CellRange> area = mergedAreaAt(r, c);
            if (!area) {
                if (!text(r, c).isEmpty() || (findCell(r, c) && findCell(r, c)->formula) || runOver(r, c))
                    return std::nullopt;
                continue;
            }
            if (area->row1 < firstRow || area->row2 > lastRow || area->col1 == c)
                return std::nullopt;
            if (area->row1 != r)
                continue;
            double room = -columnWidth(c);
            for (int k = area->col1; k <= area->col2; ++k)
                room += columnWidth(k);
            const QString shown = text(r, area->col1);
            if (shown.isEmpty()) {
                least = std::min(least, room);
                continue;
            }
            const CellFormat f = format(r, area->col1);
            if (f.rotation != 0)
                return std::nullopt;
            const double line = needed(r, area->col1);
            if (f.wrap && value(r, area->col1).kind == CellValue::Text) {
                double longest = 0;
                for (const QString& word : wordsOf(shown))
                    longest = std::max(longest, widths.line(word, styleAt(r, area->col1)));
                if (longest + 0.75 > room)
                    return std::nullopt;
                const int style = styleAt(r, area->col1);
                if (widths.wrappedLines(shown, style, room) > widths.wrappedLines(shown, style, room + columnWidth(c)))
                    moreLines = kMoreLines;
            } else if (line + 0.5 > room) {
                return std::nullopt;
            }
            least = std::min(least, room - line);
        }
        return least - moreLines;
    };
    // A text running on over the empty cells right of it becomes a wrapped text over them: closing up
    // wraps it rather than cuts it.
    for (int r = firstRow; r <= lastRow; ++r)
        for (int c = firstCol; c < lastCol; ++c) {
            const Cell* cell = findCell(r, c);
            if (!cell || cell->kind != CellValue::Text || cell->formula || mergedAreaAt(r, c))
                continue;
            const CellFormat f = format(r, c);
            if (!runsOn(f) || f.horizontal == HAlign::Right || f.horizontal == HAlign::Center)
                continue;
            const double line = needed(r, c);
            double room = columnWidth(c);
            int to = c;
            while (room + 0.5 < line && to < lastCol && !mergedAreaAt(r, to + 1) && text(r, to + 1).isEmpty() &&
                   !(findCell(r, to + 1) && findCell(r, to + 1)->formula))
                room += columnWidth(++to);
            if (to == c)
                continue;
            merge({r, c, r, to});
            setWrapText(CellRange::cell(r, c), true);
            c = to;
        }
    int taken = 0;
    for (; taken < count; ++taken) {
        int best = 0;
        double bestRoom = -kFree - kMoreLines;
        for (int c = firstCol + 1; c <= lastCol - taken; ++c)
            if (const std::optional<double> room = roomWithout(c); room && *room > bestRoom) {
                best = c;
                bestRoom = *room;
            }
        if (best == 0 || !deleteCellsShiftLeft(firstRow, lastRow, best))
            break;
    }
    return taken;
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
    // The head a page beginning at `row` opens with, when it begins inside a table with one.
    const auto headAt = [this](int row) -> std::optional<RepeatedHead> {
        for (const RepeatedHead& head : std::as_const(m_heads))
            if (row > head.last && row <= head.tableEnd)
                return head;
        return std::nullopt;
    };
    const auto opening = [&](int row) {
        const std::optional<RepeatedHead> head = headAt(row);
        return top(row) + (head ? height(head->first, head->last) : 0.0);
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
        // A page beginning inside a table with a head of its own opens with a copy of it.
        if (const std::optional<RepeatedHead> head = headAt(b)) {
            const int rows = head->last - head->first + 1;
            for (int i = 0; i < rows; ++i)
                insertRow(b);
            pasteFrom(*this, CellRange::rows(head->first, head->last), b, 1);
            used += height(b, b + rows - 1);
            last += rows;
            contentStart = b + rows;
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
