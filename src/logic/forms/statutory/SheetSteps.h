#pragma once
#include "platform/sheet/Worksheet.h"

#include <QDate>
#include <QString>
#include <utility>
#include <vector>

class Workbook;

// The small cell steps the statutory forms repeat, on one sheet.
namespace statutory {

class SheetSteps {
public:
    explicit SheetSteps(Worksheet& sheet) : m_sheet(sheet) {}
    Worksheet& sheet() { return m_sheet; }
    void merge(int r1, int c1, int r2, int c2) { m_sheet.merge({r1, c1, r2, c2}); }
    void font(int r, int c, const QString& size) { m_sheet.setFontSize(CellRange::cell(r, c), size); }
    void bold(int r, int c, bool on = true) { m_sheet.setBold(CellRange::cell(r, c), on); }
    void align(int r, int c, HAlign a) { m_sheet.setHorizontalAlignment(CellRange::cell(r, c), a); }
    void center(int r, int c) { align(r, c, HAlign::Center); }
    void orient(int r, int c, int degrees) { m_sheet.setOrientation(CellRange::cell(r, c), degrees); }
    void wrap(int r, int c) { m_sheet.setWrapText(CellRange::cell(r, c), true); }
    void text(int r, int c, const QString& t) { m_sheet.setText(r, c, t); }
    // A text kept as typed: the cell is formatted "@" before the value.
    void literal(int r, int c, const QString& t)
    {
        m_sheet.setNumberFormat(CellRange::cell(r, c), QStringLiteral("@"));
        m_sheet.setText(r, c, t);
    }
    void number(int r, int c, double v) { m_sheet.setNumber(r, c, v); }
    // A formula in the local R1C1 form; relative references (RC[-3]) name the cells they point to
    // from (r, c) and are kept as fixed ones, so one text serves a whole row or column of totals.
    void formula(int r, int c, const QString& f) { m_sheet.setFormulaLocal(r, c, f, Worksheet::Refs::Fixed); }
    // The number of the cell to the left plus one: an empty cell counts 0, a text that is a number
    // (a template's seed number typed as text) counts as that number.
    void runningNumber(int r, int c)
    {
        const CellValue left = m_sheet.value(r, c - 1);
        double v = left.toNumber();
        if (left.kind == CellValue::Text) {
            bool ok = false;
            const double parsed = QString(left.text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
            v = ok ? parsed : 0;
        }
        m_sheet.setNumber(r, c, v + 1);
    }
    // A medium outline with thin lines inside, the range left selected.
    void frame(int r1, int c1, int r2, int c2)
    {
        const CellRange range{r1, c1, r2, c2};
        m_sheet.select(range);
        m_sheet.setBorders(range, QStringLiteral("medium"), QStringLiteral("thin"));
    }

private:
    Worksheet& m_sheet;
};

// The height of a row of one line of text of the font size `size` (a setting's text; 10 when it is
// not a number), as the office suite lays it out.
double LineHeight(const QString& size);
// The same for a row under a medium line or framed by one (a table's total under the table's frame): a
// medium line takes about a point of the row on each side, which a line's height alone would lose off
// its text.
double FramedLineHeight(const QString& size);

// The form's title line, with its number and date, at the foot of every page beside "Лист N из M":
// a page further right or down is read alone.
void TitleAtTheFoot(Worksheet& sheet, const QString& title);

// The key to the codes the table's columns are named by (EaterTypeCodesKey), in a row of its own put
// before the table head's first row `headFirst` and printed on every page: the print title rows become
// that row with the head (headFirst..headLast, moved one row down), or that row alone where the head is
// not repeated (headLast < headFirst). On each page across, the columns right of the repeated columns
// 1..titleColumns up to its column break (to lastColumn on the last page) hold the key once, wrapped
// on as many lines as that page's width needs (the row grows to them when the paper is laid out). A
// page's foot holds no more than a spreadsheet allows there and is as wide as the page, which a key of
// many types is not. Returns the rows the key took (1, the rows from headFirst on moved down by it), 0 for
// an empty key, which leaves the sheet and its print title rows as they are.
int KeyOverEveryPage(Workbook& book, Worksheet& sheet, const QString& key, int headFirst, int headLast, int titleColumns, int lastColumn,
                     const QString& size);

// "Коды категорий довольствующихся: 03 — Мл. школьники; 04 — …": the key to the eater types' codes the
// form names its columns by; empty where it names them by their names.
struct StatEaterType;
QString EaterTypeCodesKey(const std::vector<StatEaterType>& types);

// The widths and heights the paper will have: figures widened, wrapped names grown. The paper layout
// itself is left as the form has it (saving lays it out again); the one fitting gives is returned.
SheetPageSetup FitToPaperKeepingLayout(Workbook& book, Worksheet& sheet);
// Column breaks for a table wider than its page, made once its columns have the widths the paper will
// have: each page across holds as many columns as fit beside the repeated columns 1..titleColumns and
// ends where no merged area runs on (a dish named over its eater types' columns, the eater types' block,
// a product's pair of figures, the signatures stand whole on one page). A heading within the head rows
// firstNamedAgain..lastNamedAgain (a meal over its dishes) may be crossed: the next page names it again.
// Where no heading of the head rows ends within a page (a dish wider than what the page has left beside
// the head of the form), the page ends inside the heading, which the next page names again.
//
// The head of the form above the table (the rows before firstNamedAgain) stands on the first page: where
// it reaches beyond the first page's last whole dish, its blocks close up within its columns
// (Worksheet::narrowRows); only where they cannot does the first page end after them. The foot (the rows
// from footFrom on, 0 for none: the total again and the signatures) signs the form's last total, which
// the last page across holds: it moves right to open that page and closes up within its columns.
//
// The closing columns from closingFrom to lastColumn (0 for none: the store's quantities with their
// price and sum) stand together on the last page across where one page holds them, so that no page
// across holds only the tail of the table, a lone sum; that page opens as far left as it holds them
// with the dishes before them, the page before it keeping a third of a page's width at least.
void BreakAcrossBetweenHeadings(Worksheet& sheet, int titleColumns, int lastColumn, int firstNamedAgain, int lastNamedAgain,
                                int lastHead, int footFrom = 0, int closingFrom = 0);

// The line of the head saying which month's seasonal loss the form's gross quantities carry, in the
// columns first..last of `row` at the font size `size`, when the organisation reckons seasonal losses;
// nothing (the row left as it is) when it does not.
void SeasonalGrossLine(Worksheet& sheet, int row, int first, int last, const QDate& date, const QString& size);

// The notes under a form's total (what a day not issued is costed at, the kopeck of a cost per person):
// `text` over columns first..last of `row`, wrapped, in type `size`; FitTotalNotes gives the text the
// lines it takes at the columns' widths, once the form's columns are packed: the text runs from the row
// on into the rows below that are empty in those columns (beside the signatures), and the last row
// taken grows by what is still missing.
void WriteTotalNotes(Worksheet& sheet, int row, int first, int last, const QString& text, const QString& size);
void FitTotalNotes(Worksheet& sheet, int row, int first, int last, const QString& size);

// The organisation's name in its own cell of a form's head (row `row`, column `col`, at font size `size`):
// wrapped at the top of its cell, and its row as tall as the lines the name takes at the width its area has
// as the form now stands (after its head closed up within the first page), so that no line of it runs out
// of its cell beside the labels under it.
void FitNameInItsCell(Worksheet& sheet, int row, int col, const QString& size);

// The head's approval line of a form: a line to sign on, the name, and the date to write in:
// "_______ Иванова А.Б. «__» ______ 20__ г.".
QString ApprovalLine(const QString& headName);

}  // namespace statutory
