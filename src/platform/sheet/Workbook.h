#pragma once
#include "platform/sheet/Formula.h"
#include "platform/sheet/SheetStyles.h"
#include "platform/sheet/Worksheet.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

struct ZipEntry;

// A workbook (.xlsx) held in memory: made from a template or empty, filled through its sheets and
// saved. What the layer does not model (page setup, print titles, pictures, other parts) is kept
// as the template has it; a template's parts that nothing changed are written back byte for byte.
// Formulas are saved with their computed values, and the file asks the program that opens it to
// compute them again.
class Workbook {
public:
    // A new workbook with one empty sheet "Лист1".
    Workbook();
    // A new workbook with an empty sheet of each name, the first one active.
    explicit Workbook(const QStringList& sheetNames);
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // The workbook of a template or another .xlsx file; nothing, with `error` in Russian words,
    // when the file is missing or is not a readable .xlsx workbook.
    static std::unique_ptr<Workbook> open(const QString& path, QString* error = nullptr);

    // Saves through a temporary file moved over `path` only when complete; the workbook stays open.
    // Returns false with `error` when the file cannot be written.
    bool save(const QString& path, QString* error = nullptr);

    int sheetCount() const { return static_cast<int>(m_sheets.size()); }
    QStringList sheetNames() const;
    // A sheet by position from 0 or by name (letter case ignored); null when there is none.
    Worksheet* sheet(int index) const;
    Worksheet* sheet(const QString& name) const;
    // The sheet the workbook opens on and the cell operations of the forms act on.
    Worksheet* activeSheet() const;
    int activeSheetIndex() const { return m_active; }
    bool selectSheet(const QString& name);
    // Renames a sheet; refused for a name that is empty, longer than 31 characters, holds one of
    // : \ / ? * [ ] or is another sheet's.
    bool renameSheet(const QString& from, const QString& to);
    // Deletes a sheet; the last one cannot be deleted.
    bool deleteSheet(const QString& name);

    SheetStyles& styles() { return *m_styles; }

    // The rows printed again at the top of every page of sheet `sheetIndex` (from 0): a form's title
    // and column header. Replaces the sheet's earlier ones; refused for rows off the sheet.
    bool setPrintTitleRows(int sheetIndex, int firstRow, int lastRow);
    // Those rows, or nothing when the sheet has none.
    std::optional<std::pair<int, int>> printTitleRows(int sheetIndex) const;
    // The columns printed again at the left of every page of a sheet that runs wider than a page: the
    // names of the rows. Kept beside the title rows.
    bool setPrintTitleColumns(int sheetIndex, int firstCol, int lastCol);
    std::optional<std::pair<int, int>> printTitleColumns(int sheetIndex) const;

    // Lays every sheet out for A4 paper (A3 where the sheet's layout says A3) as a print form needs it: no font under `smallestPoints`, every
    // column wide enough for the figures and dates it shows and for each word of a text wrapped in it,
    // rows tall enough for their wrapped and upright texts, and the sheet one page wide (portrait, or
    // landscape when the table needs it) as long as its smallest text stays at `smallestPoints` printed;
    // a table wider than that keeps its text at that size and runs on to further pages to the right,
    // with its title columns repeated. Margins, title rows and a landscape layout the sheet has are kept;
    // a sheet without a page footer gets "Лист N из M".
    void fitToPaper(double smallestPoints = 8);
    // Ends the pages down of every sheet laid out for paper (Worksheet::breakPagesDown) at the height its
    // paper, margins and scale give a page: rows kept together stay on one page, a table with a head of
    // its own opens each page it runs on to with it. Run once the sheet's rows have their heights. A sheet
    // whose pages are printed on a smaller paper (SheetPageSetup::printedOn) is then set to that paper at
    // the scale that shrinks each page laid out whole onto one sheet of it.
    void layOutPagesDown();
    // The smallest type a sheet laid out on `page` prints at, at most, once fitToPaper(smallestPoints) has
    // fitted it as a table wider than the page (at the scale that keeps its smallest text at that size)
    // and layOutPagesDown has shrunk its pages onto `page.printedOn` where that is set.
    static double smallestPrintedType(const Worksheet& sheet, const SheetPageSetup& page, double smallestPoints = 8);
    // The smallest type a print form may have on paper: a page shrunk smaller than that is not printed so.
    static constexpr double kReadableType = 6;

private:
    friend class Worksheet;
    struct SheetPart;
    class Evaluation;

    bool loadEntries(QList<ZipEntry> entries, QString* error);
    void adjustFormulas(const std::function<bool(Formula&, const QString& ownSheet)>& edit);
    // The computed value of the formula cell at (row, cell.col) of `owner`: the cells it names are
    // computed first, each formula cell once until the next change; a cell met again while its own
    // value is being computed (a cycle) gives #REF!. Nothing when the formula uses what the layer
    // does not compute.
    std::optional<CellValue> formulaValue(const Worksheet& owner, int row, const Worksheet::Cell& cell);
    // What a formula reads of a cell: a formula cell's computed value, else the value it holds.
    CellValue cellResult(const Worksheet& owner, int row, const Worksheet::Cell& cell);
    // Forgets the computed values after a change of cells, sheets or names.
    void dropComputedValues();
    // Counts `length` characters of formula text read from the file; false once the workbook's
    // share is spent, as a file with more formula text than any real one would exhaust the memory.
    bool takeFormulaText(qsizetype length);
    int sharedStringIndex(const QString& text);
    QByteArray sharedStringsPart() const;
    void markWorkbookChanged();
    static void shrinkPagesOnto(Worksheet& sheet, SheetPageSetup page, double scale);
    // The per cent a page laid out on `page` at `scale` (a fraction) is printed at on page.printedOn.
    static int shrunkScale(const SheetPageSetup& page, double scale);
    void writePrintTitles(int sheetIndex, std::optional<std::pair<int, int>> rows, std::optional<std::pair<int, int>> columns);
    int indexOf(const QString& name) const;

    struct Impl;
    std::unique_ptr<Impl> d;
    std::unique_ptr<SheetStyles> m_styles;
    std::vector<std::unique_ptr<Worksheet>> m_sheets;
    int m_active = 0;
    bool m_workbookChanged = false;
    static constexpr qsizetype kFormulaTextShare = 2'000'000;
    qsizetype m_formulaTextLeft = kFormulaTextShare;
};
