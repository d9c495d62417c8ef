#pragma once
#include "platform/sheet/Workbook.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <vector>

class Worksheet;

// A column of a report table: its caption, the caption of the group it belongs to (over two header
// rows; empty for none), its width in characters and what its cells hold.
struct ReportColumn {
    enum Kind { Text, Date, Quantity, Money };
    QString caption;
    QString group;
    double width = 10;
    Kind kind = Text;
};

// One report on one sheet, the paper of every store and catering report: the title and subtitle, the
// column header (repeated on every printed page) and the rows under it, each cell a text, a date or a
// number in its column's format (quantities to the thousandth, money "# ##0,00"). A4, as wide as one
// page, in portrait or landscape.
class ReportSheet {
public:
    ReportSheet(const QString& title, const QString& subtitle, std::vector<ReportColumn> columns, bool landscape);

    // A row of the table; an invalid QVariant leaves its cell empty, a text in a number column is
    // written as text (a caption such as "Итого"); a whole number is written without decimals. With
    // `money` every fractional figure of the row is money, whatever its column holds (a row of sums
    // under columns of quantities).
    void row(const QList<QVariant>& cells, bool bold = false, bool money = false);

    // Columns printed again at the left of each page the table runs on to. The title and subtitle then
    // stand over the columns of the first page, where they are read.
    void repeatColumns(int first, int last);

    // A caption over the whole width (a product or a store the rows below belong to).
    void caption(const QString& text);

    // Lines under the table, each over the whole width without borders (the signatures of a form),
    // after an empty line.
    void footer(const QStringList& lines);

    // Saves the workbook in "Документы" under `baseName` as every print form and says so; the saved
    // path, or "" when nothing was saved.
    QString save(QString baseName);

private:
    // Gives row `row` the height of the lines its wrapped texts need.
    void fitRow(int row, const QList<std::pair<int, QString>>& texts);
    int lastColumn() const { return static_cast<int>(m_columns.size()); }
    // Wraps the subtitle merged over columns 1..lastCol, `width` characters wide, when it is longer.
    void fitSubtitle(double width, int lastCol);

    bool m_landscape = false;
    Workbook m_book;
    Worksheet& m_sheet;
    std::vector<ReportColumn> m_columns;
    int m_headerEnd = 4;
    int m_next = 5;
};
