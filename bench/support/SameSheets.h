#pragma once
// The check that the raw side of a print benchmark made the same sheet as the program: every cell's
// value and formula and every merged area, over the used part of both sheets.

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

} // namespace bench
