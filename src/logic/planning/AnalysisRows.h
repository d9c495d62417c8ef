#pragma once
#include <QString>
#include <QVariant>
#include "platform/db/JetParameters.h"
#include <functional>
#include <vector>

// What an analysis hands to its window: rows of cells, each with its text and marks. Column 0 of a row
// is the list's own (hidden) text column and is never filled; cells[0] is column 1.
struct AnalysisCell {
    enum class Colour { Normal, Red, Caption };
    QString text;
    bool bold = false;
    Colour colour = Colour::Normal;
    QString toolTip;   // what the window shows when the pointer rests on the row
};

struct AnalysisRow {
    std::vector<AnalysisCell> cells;

    AnalysisCell& cell(std::size_t column)
    {
        if (cells.size() < column)
            cells.resize(column);
        return cells[column - 1];
    }
    // Marks the first `count` cells bold and red (a value outside its band).
    void markRed(std::size_t count)
    {
        for (std::size_t c = 1; c <= count; ++c) {
            cell(c).bold = true;
            cell(c).colour = AnalysisCell::Colour::Red;
        }
    }
};

using AnalysisRows = std::vector<AnalysisRow>;

// A value read from a recordset as the lists show it: Null as "", each CR LF pair as one blank.
QString AnalysisCellText(const QVariant& value);

namespace db {
class Recordset;
}
// Calls `visit` for each row of `sql` opened as a snapshot on the working database; a query that
// cannot be opened visits nothing.
void ForEachAnalysisRow(const QString& sql, const std::function<void(db::Recordset&)>& visit);
// The same for a SELECT whose values stand as `?` marks, given in `values` in their order.
void ForEachAnalysisRow(const QString& sql, const db::SqlParams& values, const std::function<void(db::Recordset&)>& visit);
