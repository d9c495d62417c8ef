#pragma once
#include "platform/sheet/Workbook.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

namespace db {
class Database;
}

// The kitchen's papers are written row by row onto one sheet: titles over the whole width, a framed
// table whose header is printed again on every page, numbers stored as numbers in the format of their
// kind, and the finished workbook saved in "Документы" like every print. A report that is one table
// under a title (the store's and the catering reports) is a ReportTable, written by the same Writer.

namespace paper {

// Number formats of the papers: money, kilograms and the like with three decimals, whole numbers.
inline const QString kMoney = QStringLiteral("#,##0.00");
inline const QString kThousandths = QStringLiteral("0.000");
// Quantities of the reports: to the thousandth, thousands grouped.
inline const QString kQuantity = QStringLiteral("#,##0.000");
inline const QString kWhole = QStringLiteral("0");
inline const QString kTenths = QStringLiteral("0.0");
inline const QString kHundredths = QStringLiteral("0.00");
inline const QString kDate = QStringLiteral("dd.mm.yyyy");
// Money that carries the mark «*» its paper's note under the table explains.
inline const QString kMarkedMoney = kMoney + QStringLiteral("\"*\"");

// Grams as the rounding setting says: "0", "0.0", "0.00" or "0.000".
QString gramsFormat(int digits);

// Quantities printed as their documents hold them. The decimals of a product's rounding rule
// (`products.rule_okr`: 1 whole … 4 thousandths). Without a rule, 3; given the grams of the quantity's
// unit (`ed_izmer.koef`), a unit lighter than a kilogram or a litre (pieces, packs, grams) counts whole
// units, as the order asks for them, so that 22 eggs of a product without a rule are not 22,000.
int quantityDecimals(const QVariant& rule, const QVariant& unitGrams = QVariant());
// The decimals a quantity needs to be shown whole (at most six: the rounding keeps a small dose to three
// places more than a product's or the setting's three).
int decimalsShown(double quantity);
// The decimals a stored quantity prints with: its product's `decimals`, or its own where it has more
// (2,005 kg of a product kept to hundredths, 0,333), so that no quantity prints with fewer digits than
// were received or issued; pieces (no decimals) whole.
int storedQuantityDecimals(double quantity, int decimals);
// The number format of a quantity with `decimals` decimals, thousands grouped: "#,##0.000", "#,##0".
QString quantityFormat(int decimals);
// The number format a stored quantity prints in: storedQuantityDecimals' decimals, thousands grouped.
QString storedQuantityFormat(double quantity, int decimals);

// A cell of a report table that holds a stored quantity of a product whose rounding rule keeps
// `decimals` decimals: written as a number in storedQuantityFormat (22 eggs "22", 2,005 kg of salt kept
// to hundredths "2,005", 2,5 kg "2,50").
struct StoredQuantity {
    double value = 0;
    int decimals = 3;
};
QVariant storedQuantityCell(double value, int decimals);

// The format of a price: money, with the parts of a kopeck a price converted to another unit keeps
// ("#,##0.00####": 225,25 a kilogram is 0,22525 a gram), so that a price prints as the batch stands at it.
QString priceFormat(double price);
// The lines a text takes wrapped in a cell `width` units wide, its words kept whole.
int wrappedLines(const QString& text, double width);

class Writer {
public:
    Writer(Worksheet& sheet, int gramsDigits = 0);

    int row = 1;

    void text(int col, const QString& value, bool bold = false);
    void number(int col, double value, const QString& format);
    void grams(int col, double value) { number(col, value, m_grams); }
    void date(int col, const QDate& value);
    // A text over columns 1..lastCol, wrapped, with room for its lines.
    void paragraph(const QString& value, int lastCol, double charsPerLine);
    // A text over columns 1..lastCol, wrapped at their width (as the sheet has them now), the row as high
    // as its lines need: an organisation's name as long as its card holds it.
    void wrappedLine(const QString& value, int lastCol, bool bold = false);
    // A centred line over columns 1..lastCol (a title: bold and larger).
    void line(const QString& value, int lastCol, bool title = false);
    // Thin lines around and inside rows firstRow..row, columns 1..lastCol.
    void frame(int firstRow, int lastCol);
    void headerStyle(int firstRow, int lastCol);
    // A column header row: the captions from column 1 on, bold, centred, wrapped, `height` points high.
    void header(const QStringList& captions, double height);
    // Gives the current row the lines its wrapped texts need (the office suite keeps a stored height).
    void fitRow(const QList<std::pair<int, QString>>& wrapped, double lineHeight = 13);
    Worksheet& sheet() { return m_sheet; }

    // Lays the sheet on A4 one page wide and starts counting the pages: the column header (rows
    // titleFirst..titleLast, also set to print on every page) is written and `row` is the first row of
    // the body. After the rows of each item, `keep(first)` puts a page break before them when they
    // would not end on the page they begin on. A table too wide to be printed upright without shrinking
    // its type much is turned. Returns the scale the office suite will print at. A titleFirst of 0
    // sets no rows to print on every page.
    double beginPages(Workbook& book, bool landscape, int lastCol, int titleFirst, int titleLast);
    void keep(int firstRow);
    // The rows written after `headRow` belong to the heading in that row (a day of a plan-menu): when
    // keep() starts a page inside them, a copy of the heading row stands first on that page, so the
    // page says what its rows belong to. 0: the rows belong to no heading.
    void headRow(int headRow) { m_head = headRow; }
    // The current row starts a new page.
    void newPage();

private:
    Worksheet& m_sheet;
    QString m_grams;
    double m_pageBody = 0;
    double m_used = 0;
    int m_head = 0;
};

// A column of a report table: its caption, the caption of the group it belongs to (over two header
// rows; empty for none), its width in characters and what its cells hold.
struct ReportColumn {
    enum Kind { Text, Date, Quantity, Money };
    QString caption;
    QString group;
    double width = 10;
    Kind kind = Text;
};

// The requisites an accounting statement carries on its first page, between its title and its table:
// the organisation and its subdivision, the store and its materially responsible person, the period
// or date and what its prices are; a unified form adds the codes block at the right (form code by
// OKUD, date, OKPO). The foot of every page names the statement and its sheet, "Лист N из M".
struct StatementHead {
    QString organisation;
    QString subdivision;
    QString store;
    QString responsible;   // the store's materially responsible person
    QString period;        // "с 01.02.2026 по 28.02.2026", "на 20.02.2026"
    QString prices;        // the basis of the prices; empty where the statement shows none
    QString formCode;      // by OKUD; empty for a statement without one
    QString okpo;
    QDate date;            // of the codes block
    QString pageTitle;     // named at the foot of each page
    // What a unified form adds: rows of the codes block under OKPO, each a caption and a text or a date
    // (an inventory's order and its days), and lines under the requisites (its basis, the responsible
    // person's receipt).
    QList<std::pair<QString, QVariant>> codes;
    QStringList lines;
};

// The foot of each page of a statement: its title at the left, "Лист N из M" at the right (in the codes
// of the page footer of the workbook format).
QString statementPageFooter(const QString& pageTitle);

// "Роль  ______________ / Фамилия И.О. /": a signature line, the name left blank to be written in by
// hand when it is not known.
QString signatureLine(const QString& role, const QString& name = QString());

// One report on one sheet of its own, written through a Writer: the title and subtitle, the column
// header (repeated on every printed page) and the rows under it, each cell a text, a date or a number
// in its column's format (quantities to the thousandth, money "# ##0,00"). A4, as wide as one page, in
// portrait or landscape.
class ReportTable {
public:
    ReportTable(const QString& title, const QString& subtitle, std::vector<ReportColumn> columns, bool landscape);
    // An accounting statement: the requisites of `head` stand on its first page under the title and
    // subtitle; only the column header is repeated on the pages after it, whose foot names the
    // statement and its sheet.
    ReportTable(const QString& title, const QString& subtitle, std::vector<ReportColumn> columns, bool landscape,
                const StatementHead& head);

    // A row of the table; an invalid QVariant leaves its cell empty, a text in a number column is
    // written as text (a caption such as "Итого"); a whole number is written without decimals, a
    // StoredQuantity in its own format, other fractions in their column's (a quantity to the thousandth). With
    // `money` every fractional figure of the row is money, whatever its column holds (a row of sums
    // under columns of quantities).
    void row(const QList<QVariant>& cells, bool bold = false, bool money = false);
    // The number format of one cell (column `column`, from 1) of the row written last: a figure that
    // carries a mark its table's note explains.
    void formatLastRowCell(int column, const QString& numberFormat);

    // Columns printed again at the left of each page the table runs on to. The title and subtitle then
    // stand over the columns of the first page, where they are read.
    void repeatColumns(int first, int last);

    // A caption over the whole width (a product or a store the rows below belong to).
    void caption(const QString& text);

    // The foot of each page names the paper by `pageTitle` beside "Лист N из M", so that a page read
    // alone says what it belongs to.
    void nameEachPage(const QString& pageTitle);

    // Lines under the table, each over the whole width without borders (the signatures of a form),
    // after an empty line.
    void footer(const QStringList& lines);
    // The signature lines of a statement, {role, name} each, kept together on one page.
    void signatures(const QList<std::pair<QString, QString>>& people);

    // Saves the workbook in "Документы" under `baseName` as every print form and says so, naming the
    // print by `kindWord` ("отчета "); the saved path, or "" when nothing was saved.
    QString save(const QString& baseName, const QString& kindWord = QStringLiteral("отчета "));

private:
    // Gives row `row` the height of the lines its wrapped texts need.
    void fitRow(int row, const QList<std::pair<int, QString>>& texts);
    int lastColumn() const { return static_cast<int>(m_columns.size()); }
    // Wraps the subtitle merged over columns 1..lastCol, `width` characters wide, when it is longer.
    void fitSubtitle(double width, int lastCol);
    // Writes the column header from row `top` on and lays the sheet on A4.
    void writeHeader(int top, bool landscape);
    // The requisites rows from row 3 on; the row after them.
    int writeHead(const StatementHead& head);
    // The columns the first printed page holds at full size.
    int firstPageColumns() const;

    bool m_landscape = false;
    Workbook m_book;
    Worksheet& m_sheet;
    Writer m_writer;
    std::vector<ReportColumn> m_columns;
    int m_headerEnd = 4;
    bool m_statement = false;
};

// A4 one page wide, landscape or not.
void setA4(Worksheet& sheet, bool landscape);

// A table wider than a page: what a landscape A4 page holds at the least scale that keeps its type at 8
// points, in the sheet's width units, and the last column the first page holds when the pages across
// end only after one of `groupEnds` (ascending: the last column of each group of columns that stands
// whole on a page, an eater type's columns); the last of `groupEnds` when the table fits one page.
inline constexpr double kLandscapePageWidth = 165;
int firstPageEnd(const Worksheet& sheet, const QList<int>& groupEnds);
// Lays a table that firstPageEnd() finds wider than a page on pages across: columns 1..titleColumns
// (the names of the rows) are printed on every page and each page ends after one of `groupEnds`.
// Returns whether the table runs on.
bool breakAcross(Workbook& book, Worksheet& sheet, int titleColumns, const QList<int>& groupEnds);

// The foot of each printed page of `sheet` names the paper by `pageTitle` beside "Лист N из M", so that
// a page read alone says what it belongs to.
void nameEachPage(Worksheet& sheet, const QString& pageTitle);

// The organisation as the settings name it.
QString organisationName(db::Database& database);

// The workbook of a shipped template, or an empty one when the template is missing or unreadable.
std::unique_ptr<Workbook> openTemplate(const QString& templateName);

// True when the template exists or the user agrees to print without it.
bool templateOrConsent(const QString& templateName, const QString& kindWord);

// Saves a finished paper in "Документы" under `base` (made a valid file name); "Печатная форма " +
// kindWord + "выполнена…". Returns the saved path or "".
QString save(Workbook& book, QString base, const QString& kindWord);

}  // namespace paper

Q_DECLARE_METATYPE(paper::StoredQuantity)
