#include "platform/sheet/WorksheetParts.h"
#include "platform/sheet/Workbook.h"
#include "platform/xml/OoxmlParts.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

using namespace worksheetparts;

// ---------------------------------------------------------------- measuring texts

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
            // Blanks that open the text (an indented name) stay on its first line, before its first word.
            qsizetype lead = 0;
            while (lead < paragraph.size() && paragraph[lead] == QLatin1Char(' '))
                ++lead;
            double used = 0;
            for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                double w = line(word, style) + static_cast<double>(lead) * blank;
                lead = 0;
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

// Made here, where the text measures are a complete type.
Worksheet::Worksheet(Workbook* book, const QString& name) : m_book(book), m_name(name), m_doc(std::make_unique<pugi::xml_document>()) {}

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

void Worksheet::widenForLines(const CellRange& area, int lines)
{
    const QString shown = text(area.row1, area.col1);
    if (shown.isEmpty() || lines < 1)
        return;
    std::optional<TextWidths> own;
    TextWidths& widths = measures(own);
    const int style = styleAt(area.row1, area.col1);
    double others = 0;
    for (int c = area.col1; c < area.col2; ++c)
        others += columnWidth(c);
    // The room a line has is the area's width less the cell's padding, as the rows are grown for it.
    const auto room = [&](double last) { return ((others + last) * kPointsPerDigit - kCellPadding) / kPointsPerDigit; };
    double last = columnWidth(area.col2);
    if (widths.wrappedLines(shown, style, room(last)) <= lines)
        return;
    // Never wider than the whole text on one line needs.
    const double whole = widths.line(shown, style) + 1.0 - others;
    while (last < whole && last < 255 && widths.wrappedLines(shown, style, room(last)) > lines)
        last += 0.25;
    setColumnWidth(area.col2, area.col2, std::min({255.0, whole, last}));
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

// ---------------------------------------------------------------- columns taken by shown texts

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
