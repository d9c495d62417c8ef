#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// A list of indicators as the plan-menu window shows it: columns with their descriptions and rows of
// cells that carry their text, bold and red marks. The calculations fill it; the window renders it.

struct IndicatorCell {
    QString text;
    bool bold = false;
    bool red = false;   // the fore colour 255: the value misses its norm
};

struct IndicatorColumn {
    QString caption;
    int widthDivisor = 0;   // the list's width is divided by it; 0: no share of the width
    int minWidth = 0;       // twips
    int alignment = 0;      // 0 left, 1 right, 2 centre
    QString key;            // what the column shows
};

struct ListTableModel {
    QList<IndicatorColumn> columns;
    QList<QList<IndicatorCell>> rows;   // rows[r][c], one cell per column
    QStringList rowKeys;           // what each row shows (the totals list); empty for the indicator list

    int columnCount() const { return int(columns.size()); }
    int rowCount() const { return int(rows.size()); }
    // Appends a row of empty cells and returns its index.
    int addRow();
    IndicatorCell& cell(int row, int column) { return rows[row][column]; }
    const IndicatorCell& cell(int row, int column) const { return rows[row][column]; }
    // The column captions, alignments, width divisors and minimum widths as the window keeps them.
    QStringList captions() const;
    QList<int> alignments() const;
    QList<int> widthDivisors() const;
};

// The width of each column in twips: the list's width divided by the column's divisor and rounded to
// a whole number (0 for a divisor of 0), raised to the column's minimum where `minWidths` has an entry
// for it; columns beyond the entries keep the computed width.
QList<int> ListColumnWidths(int listWidth, const QList<int>& divisors, const QList<int>& minWidths);

// A number as the lists write it: rounded half to even to `digits` decimals (no rounding when digits
// is negative), in the regional form with a decimal comma and no trailing zeros.
QString ListNumber(double value, int digits);
