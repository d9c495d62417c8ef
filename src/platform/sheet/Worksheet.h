#pragma once
#include "platform/sheet/Formula.h"
#include "platform/sheet/SheetPageSetup.h"
#include "platform/sheet/SheetStyles.h"
#include "platform/sheet/SheetTypes.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <vector>

class Workbook;

// One sheet of a workbook: its cells with values, formulas and formats, row heights and column
// widths, merged areas and manual page breaks. Rows and columns count from 1. Every operation is
// total: one that cannot be done (a cell off the sheet, a range that would cut a merged area in
// two) changes nothing and returns false. Formulas, merged areas, formats, sizes, the print area
// and page breaks follow the cells when rows and columns are inserted, deleted or copied.
class Worksheet {
public:
    Worksheet(Workbook* book, const QString& name);
    ~Worksheet();

    QString name() const { return m_name; }
    Workbook* workbook() const { return m_book; }

    // ---- values
    // A number cell holds its value to the digits its format shows (figureToDecimals; a cell without a
    // fixed format to the ten significant digits it shows, whole numbers whole), so that what the file holds is what the paper prints and
    // a column adds up to its printed total. The value as given is kept: a format set later with more
    // digits shows more of it.
    bool setNumber(int row, int col, double value);
    // A text kept as text. A leading apostrophe is not stored: it marks the rest as text to be
    // shown as written (codes with leading zeros), as typing it would.
    bool setText(int row, int col, const QString& text);
    // A date (and time) as a date cell: its serial number, shown in the cell's date format or
    // "dd.mm.yyyy" when the cell has none.
    bool setDate(int row, int col, const QDate& date);
    bool setDateTime(int row, int col, const QDateTime& dateTime);
    bool setBool(int row, int col, bool value);
    // Empties the value; the cell keeps its format.
    bool clearValue(int row, int col);
    // How the relative references of a formula written in the local R1C1 form are kept: as relative
    // ones (a copy of the cell moves them), or fixed, naming the cells they point to from this cell
    // as the same formula written with fixed references would. A form writes one relative text for
    // a whole row or column of totals that way; the same text written again is read only once.
    enum class Refs { AsWritten, Fixed };
    // What typing gives: "=…" is a formula in the local R1C1 form (see Formula), an empty text
    // clears the cell, a number with "," or "." is a number, anything else a text. A formula
    // that cannot be read changes nothing and gives false.
    bool setFormulaLocal(int row, int col, const QString& text, Refs refs = Refs::AsWritten);

    // The cell's value; a formula's computed value.
    CellValue value(int row, int col) const;
    // The shown text: numbers in the cell's format the Russian way, empty in the cells of a merged
    // area other than its top-left one.
    QString text(int row, int col) const;
    // The formula in its local R1C1 form ("=СУММ(R7C9:R9C10)"), or the value's text for a value.
    QString formulaLocal(int row, int col) const;
    // The formula as stored in the file ("SUM($I$7:$J$9)"), empty when the cell holds none.
    QString formulaA1(int row, int col) const;

    // ---- formats of every cell of a range
    bool setNumberFormat(const CellRange& range, const QString& code);
    // The size from a setting's text: "8", "8.5", "8,5" from 1 to 409; any other text changes nothing.
    bool setFontSize(const CellRange& range, const QString& sizeText);
    bool setBold(const CellRange& range, bool bold);
    bool setHorizontalAlignment(const CellRange& range, HAlign a);
    bool setVerticalAlignment(const CellRange& range, VAlign a);
    // 0 horizontal, 90 upwards.
    bool setOrientation(const CellRange& range, int degrees);
    bool setWrapText(const CellRange& range, bool wrap);
    // The border of a range: every outer edge `outline` ("medium", "thin"), the lines between its
    // cells `inside` unless `inside` is empty (they are then left as they are); no diagonals.
    bool setBorders(const CellRange& range, const QString& outline, const QString& inside);
    // A thin line under the range, other edges left as they are; no diagonals.
    bool setBottomLine(const CellRange& range);
    CellFormat format(int row, int col) const;

    // ---- sizes
    bool setRowHeight(int firstRow, int lastRow, double points);
    // The row's height in points; the sheet's default for a row without its own.
    double rowHeight(int row) const;
    bool setColumnWidth(int firstCol, int lastCol, double width);
    double columnWidth(int col) const;
    // Widens or narrows each column to its widest shown text, cells of merged areas left out.
    bool autoFitColumns(int firstCol, int lastCol);

    // ---- structure
    // Merges the range: the top-left cell keeps its value and format, the others are emptied.
    // Merged areas inside the range are absorbed; one that is partly covered is unmerged first.
    bool merge(const CellRange& range);
    QList<CellRange> mergedAreas() const { return m_merges; }
    // The merged area holding the cell, or nothing.
    std::optional<CellRange> mergedAreaAt(int row, int col) const;
    // A new empty row before `row`, formatted like the row above it; the rows from `row` move down.
    bool insertRow(int row);
    // `count` new empty cells in each of rows first..last from column `col` on, the cells from `col` on
    // in those rows moving `count` columns right (as `count` inserts one at a time would, in one pass);
    // nothing else moves. Refused when a merged area crosses the edge of those rows from column `col` on.
    bool insertCellsShiftRight(int firstRow, int lastRow, int col, int count = 1);
    // The cell at column `col` of each of rows first..last taken out, the cells right of it in those rows
    // moving one column left; a merged area of those rows over the column gets one column narrower.
    // Refused when a merged area crosses the edge of those rows from column `col` on.
    bool deleteCellsShiftLeft(int firstRow, int lastRow, int col);
    // The last column that shows something of rows first..last: a value, a merged area over any of them,
    // or a text running on over the empty cells right of it. 0 when those rows show nothing.
    int lastShownColumn(int firstRow, int lastRow);
    // Closes up rows first..last by up to `count` columns between firstCol and lastCol
    // (deleteCellsShiftLeft), the roomiest columns first: only a column where each of the rows is empty
    // with no text running over it, or lies inside a merged area that begins left of it and keeps room
    // for its text (a wrapped text may take more lines, each word still on one). A text of those rows that
    // runs on over the empty cells right of it becomes a wrapped text over them first. Returns how many
    // columns went.
    int narrowRows(int firstRow, int lastRow, int firstCol, int lastCol, int count);
    bool deleteRows(int firstRow, int lastRow);
    bool deleteColumns(int firstCol, int lastCol);
    // Pastes everything of `source`'s range (values, formulas, formats, merged areas, and the row
    // heights of whole rows) with its top-left cell at (row, col) of this sheet. Relative references
    // move with the copy, absolute ones stay. `source` may be this sheet.
    bool pasteFrom(const Worksheet& source, const CellRange& range, int row, int col);

    // ---- page
    // A manual page break after `row`: the next row starts a new page.
    bool addPageBreakAfter(int row);
    QList<int> pageBreaks() const { return m_rowBreaks; }
    // A manual page break after column `col`: the next column starts a new page across.
    bool addColumnBreakAfter(int col);
    QList<int> columnBreaks() const { return m_colBreaks; }
    // Rows first..last stand on one page down: where a page would end inside them, it ends before them
    // (breakPagesDown), unless they are taller than a page.
    bool keepTogether(int firstRow, int lastRow);
    // The same for rows first..last with the last row above them that shows something, and the rows its
    // merged areas join it to: a block under a table (the signatures) goes on to the next page with the
    // table's last line, never onto a page of its own.
    bool keepWithRowAbove(int firstRow, int lastRow);
    // Rows headFirst..headLast head a table whose rows run to lastRow: the head stands on the page of the
    // table's first row, never alone at the foot of the page before, and a page down that begins inside
    // the table opens with a copy of its head (breakPagesDown). For a table whose head is not the print
    // title rows (a second table under the first, the tables of a card).
    bool repeatHead(int headFirst, int headLast, int lastRow);
    // Ends the pages down where the office suite would, a page holding `body` points of rows and, on the
    // pages after the first, the title rows printed on every page: a page ends before rows kept together
    // that it would cut, and a page beginning inside a table with a repeated head opens with a copy of
    // the head. The manual breaks the sheet has stay; the ones added are manual breaks too. A sheet
    // that keeps no rows together and repeats no head is left as it is.
    void breakPagesDown(double body, std::optional<std::pair<int, int>> titleRows);
    // The paper layout. One with a margin below 0, a paper code below 1 or a scale off 10..400
    // changes nothing and gives false.
    bool setPageSetup(const SheetPageSetup& setup);
    // The paper layout the sheet has, nothing when it describes none.
    std::optional<SheetPageSetup> pageSetup() const;

    // ---- fitting a filled form to paper (Workbook::fitToPaper)
    // Raises every font of a cell that shows something under `points` to `points`.
    void raiseFontsTo(double points);
    // Widens each column too narrow for a figure or date it shows (a spreadsheet shows "###" then); a
    // figure in a merged area widens the area's last column.
    void widenForFigures();
    // Wraps each text that would be cut where it stands, so that it takes more lines instead: a text
    // wider than its merged area; a text running on to the right wider than its cell and the empty cells
    // it may run over, which end at a cell that shows something, at a merged area or at the end of the
    // page across; a centred or right-aligned text too long for its column whose right neighbour shows
    // something.
    void wrapClippedTexts();
    // Widens each column too narrow for a word of a text that wraps in it, so that words break only at
    // blanks; a text of a merged area widens the area's last column.
    void widenForWords();
    // Widens the last column of `area` (a merged area or one cell holding a text that wraps) just enough
    // that its text takes at most `lines` lines at the font of its cell, so that a heading row keeps its
    // height whatever widths its columns take from their figures; an area already wide enough, or holding
    // no text, stays as it is.
    void widenForLines(const CellRange& area, int lines);
    // Makes rows tall enough for the texts that wrap or are turned upright in them: a wrapped text's lines
    // at its columns' width, an upright text's length, or, when that is longer than its rows and its
    // columns hold more than one line, the text wrapped into few enough lines to stand side by side. A merged area grows at its last row: the office suite
    // keeps the heights the file gives.
    void growRowsForTexts();
    // The printed width of columns 1..lastCol in points at 100 %.
    double widthInPoints(int lastCol) const;
    // The smallest font size among the cells that show something; 0 on an empty sheet.
    double smallestFontSize() const;

    // ---- selection, as the border routine and the saved view use it
    bool select(const CellRange& range);
    CellRange selection() const { return m_selection; }
    // The cell the sheet opens on; the selection becomes that cell.
    bool setActiveCell(int row, int col);

    // The last used row and column: any cell with a value or a format counts. (0, 0) when empty.
    std::pair<int, int> lastUsedCell() const;

private:
    friend class Workbook;
    using Attributes = QList<QPair<QByteArray, QByteArray>>;
    struct Cell {
        int col = 0;
        CellValue::Kind kind = CellValue::Empty;
        int style = -1;  // -1: the file gave none (format 0)
        double number = 0;  // a number held to the digits its format shows
        double given = 0;   // the number as it was set
        QString text;
        int sharedString = -1;  // the template's shared text this cell shows, kept with its rich runs
        std::optional<Formula> formula;
    };
    struct Row {
        int index = 0;
        double height = -1;
        bool customHeight = false;
        int style = -1;  // the row's own format (customFormat), -1 for none
        Attributes attributes;  // what else the file says of the row (hidden, outline level …)
        std::vector<Cell> cells;  // sorted by column
    };
    struct Column {
        bool described = false;
        double width = -1;
        bool customWidth = false;
        int style = -1;
        Attributes attributes;
        bool operator==(const Column&) const = default;
    };

    Cell* findCell(int row, int col);
    const Cell* findCell(int row, int col) const;
    Cell& cellAt(int row, int col);
    Row* findRow(int row);
    const Row* findRow(int row) const;
    Row& rowAt(int row);
    int defaultStyle(int row, int col) const;
    double fontSizeOfStyle(int style, QHash<int, double>& known) const;
    int styleAt(int row, int col) const;
    // The cells (merged areas) that show a text wrapped or turned, each with its format.
    QList<std::pair<CellRange, int>> wrappedAndTurnedTexts() const;
    template <typename F> bool restyle(const CellRange& range, F change);
    // The number a cell holds of `given` under format `style`.
    double heldFigure(double given, int style) const;
    // The number cells of the range hold their values to the digits of the formats they have now.
    void holdFigures(const CellRange& range);
    // The measures of texts the fitting steps take: the ones fitToPaper keeps for all its steps, else new ones
    // in `own`. Kept only while no format changes its font, as the steps change none.
    class TextWidths;
    TextWidths& measures(std::optional<TextWidths>& own);
    void keepMeasures(bool keep);
    // Calls f(row, col, cell) for every cell of the range row by row, making the missing ones as cellAt does.
    template <typename F> void forEachCellMade(const CellRange& range, F f);
    void touch();
    SheetStyles& styles() const;
    static CellValue storedValue(const Cell& cell);
    // The formula of `text` (after its "=") standing at (row, col), from the last one read when the
    // text is the same.
    std::optional<Formula> readFormula(const QString& text, int row, int col);

    // Loading and saving, by the workbook.
    bool load(const QByteArray& xml, const QStringList& sharedStrings, QString* error);
    QByteArray save(const std::function<int(const QString&)>& sharedString);
    void writeSheetData(QByteArray& out, const std::function<int(const QString&)>& sharedString);

    Workbook* m_book;
    QString m_name;
    std::unique_ptr<pugi::xml_document> m_doc;  // everything of the part the model does not hold
    std::vector<Row> m_rows;                     // sorted by row number
    std::vector<Column> m_columns;               // by column number - 1, as far as any is described
    QList<CellRange> m_merges;
    QList<int> m_rowBreaks;
    QList<int> m_colBreaks;
    QList<std::pair<int, int>> m_keeps;   // rows kept on one page
    int m_printedOn = 0;                  // SheetPageSetup::printedOn, which the file does not keep
    struct RepeatedHead {
        int first = 0, last = 0, tableEnd = 0;
    };
    QList<RepeatedHead> m_heads;
    CellRange m_selection{1, 1, 1, 1};
    std::optional<std::pair<int, int>> m_activeCell;
    double m_defaultRowHeight = 15;
    double m_defaultColumnWidth = 8.43;
    bool m_dirty = false;
    QByteArray m_original;  // the part as read, written back when nothing changed
    // The last formula text read, with the cell it was read for and what it gave.
    struct ReadFormula {
        QString text;
        int row = 0, col = 0;
        Formula formula;
    };
    std::optional<ReadFormula> m_lastFormula;
    std::unique_ptr<TextWidths> m_measures;
};
