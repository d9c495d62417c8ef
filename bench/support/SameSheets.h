#pragma once
// The checks that the raw side of a print benchmark made the same sheet as the program: every cell's
// value and formula and every merged area, over the used part of both sheets; and the same look on
// paper: every cell's format (number format, font, alignment, turn, wrapping, frame), the widths and
// heights, the paper layout and the rows and columns every page repeats.

#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "support/RatioBenchmark.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace bench {

inline bool SameSheets(const char* name, const Worksheet& layer, const Worksheet& raw)
{
    const auto [lr, lc] = layer.lastUsedCell();
    const auto [rr, rc] = raw.lastUsedCell();
    const int rows = std::max(lr, rr), cols = std::max(lc, rc);
    int compared = 0, differing = 0;
    auto differ = [&](int row, int col, const QString& l, const QString& r) {
        if (++differing <= 10)
            std::fprintf(stderr, "%s R%dC%d: layer \"%s\", raw \"%s\"\n", name, row, col, l.toUtf8().constData(),
                         r.toUtf8().constData());
    };
    for (int row = 1; row <= rows; ++row)
        for (int col = 1; col <= cols; ++col) {
            const CellValue l = layer.value(row, col), r = raw.value(row, col);
            const QString lf = layer.formulaA1(row, col), rf = raw.formulaA1(row, col);
            if (l.isEmpty() && r.isEmpty() && lf.isEmpty() && rf.isEmpty())
                continue;
            ++compared;
            const bool same = l.kind == r.kind && lf == rf
                && (l.kind == CellValue::Number ? std::fabs(l.number - r.number) < 1e-9 : l.text == r.text);
            if (!same)
                differ(row, col, lf.isEmpty() ? l.toText() : QLatin1Char('=') + lf, rf.isEmpty() ? r.toText() : QLatin1Char('=') + rf);
        }
    const auto areas = [](const Worksheet& w) {
        QSet<QString> set;
        for (const CellRange& a : w.mergedAreas())
            set.insert(QStringLiteral("R%1C%2:R%3C%4").arg(a.row1).arg(a.col1).arg(a.row2).arg(a.col2));
        return set;
    };
    const QSet<QString> la = areas(layer), ra = areas(raw);
    for (const QString& a : la - ra)
        differ(0, 0, a, QStringLiteral("not merged"));
    for (const QString& a : ra - la)
        differ(0, 0, QStringLiteral("not merged"), a);
    return Agree(name, compared > 0 && differing == 0,
                 std::to_string(compared) + " cells and " + std::to_string(la.size()) + " merged areas compared, "
                     + std::to_string(differing) + " differ");
}

// A format as text, for comparing and for telling what differs.
inline QString FormatText(const CellFormat& f)
{
    return QStringLiteral("%1|%2 %3%4|h%5 v%6 turn %7%8|frame %9 %10 %11 %12%13")
        .arg(f.numberFormat, f.fontName)
        .arg(f.fontSize)
        .arg(f.bold ? QStringLiteral(" bold") : QString())
        .arg(int(f.horizontal))
        .arg(int(f.vertical))
        .arg(f.rotation)
        .arg(f.wrap ? QStringLiteral(" wrapped") : QString())
        .arg(f.left, f.right, f.top, f.bottom)
        .arg(f.diagonal ? QStringLiteral(" diagonal") : QString());
}

// The same look on paper: sheet names, every cell's format over the used part of both sheets, the width
// of every column and the height of every row there, the paper layout and the print titles.
inline bool SameLayout(const char* name, const Workbook& layer, const Workbook& raw)
{
    int compared = 0, differing = 0;
    auto differ = [&](const QString& what, const QString& l, const QString& r) {
        if (++differing <= 10)
            std::fprintf(stderr, "%s %s: layer \"%s\", raw \"%s\"\n", name, what.toUtf8().constData(), l.toUtf8().constData(),
                         r.toUtf8().constData());
    };
    const auto compare = [&](const QString& what, const QString& l, const QString& r) {
        ++compared;
        if (l != r)
            differ(what, l, r);
    };
    compare(QStringLiteral("sheets"), layer.sheetNames().join(QLatin1Char(',')), raw.sheetNames().join(QLatin1Char(',')));
    for (int i = 0; i < std::min(layer.sheetCount(), raw.sheetCount()); ++i) {
        const Worksheet& l = *layer.sheet(i);
        const Worksheet& r = *raw.sheet(i);
        const auto [lr, lc] = l.lastUsedCell();
        const auto [rr, rc] = r.lastUsedCell();
        const int rows = std::max(lr, rr), cols = std::max(lc, rc);
        for (int row = 1; row <= rows; ++row)
            for (int col = 1; col <= cols; ++col)
                compare(QStringLiteral("R%1C%2 format").arg(row).arg(col), FormatText(l.format(row, col)), FormatText(r.format(row, col)));
        for (int row = 1; row <= rows; ++row)
            compare(QStringLiteral("row %1 height").arg(row), QString::number(l.rowHeight(row)), QString::number(r.rowHeight(row)));
        for (int col = 1; col <= cols + 1; ++col)
            compare(QStringLiteral("column %1 width").arg(col), QString::number(l.columnWidth(col)), QString::number(r.columnWidth(col)));
        const auto page = [](const Worksheet& w) {
            const std::optional<SheetPageSetup> p = w.pageSetup();
            if (!p)
                return QStringLiteral("none");
            return QStringLiteral("%1 paper %2 margins %3 %4 %5 %6 %7 %8 scale %9 %10 footer %11")
                .arg(p->landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"))
                .arg(p->paperSize)
                .arg(p->left)
                .arg(p->right)
                .arg(p->top)
                .arg(p->bottom)
                .arg(p->header)
                .arg(p->footer)
                .arg(p->scale)
                .arg(p->fitToWidth ? QStringLiteral("one page wide") : QString(), p->footerText);
        };
        compare(QStringLiteral("paper"), page(l), page(r));
        const auto span = [](const std::optional<std::pair<int, int>>& s) {
            return s ? QStringLiteral("%1-%2").arg(s->first).arg(s->second) : QStringLiteral("none");
        };
        compare(QStringLiteral("title rows"), span(layer.printTitleRows(i)), span(raw.printTitleRows(i)));
        compare(QStringLiteral("title columns"), span(layer.printTitleColumns(i)), span(raw.printTitleColumns(i)));
    }
    return Agree(name, compared > 0 && differing == 0,
                 std::to_string(compared) + " formats, sizes and page settings compared, " + std::to_string(differing) + " differ");
}

} // namespace bench
