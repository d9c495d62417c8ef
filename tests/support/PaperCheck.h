#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct PdfText;
class Workbook;

// A print file of the program with what its paper must show once LibreOffice prints it to PDF.
struct Paper {
    QString file;
    QStringList mustShow;       // texts the paper shows (white space ignored)
    int maxPages = 1;
    int minPages = 1;
    QString onEveryPage;        // a text repeated on every page (the column header); empty: none
    QList<double> sums = {};    // sums of money the paper shows, in the format "# ##0,00"
    QList<QStringList> mustShowOneOf = {};   // for each entry, one of its texts (a figure on a half may round either way)
    QStringList headings = {};  // every page shows one of them: the heading its rows belong to (a day); empty: none
};

// Every non-empty cell text of the first sheet of a saved workbook, row by row; nothing (and a test
// failure) when it does not open.
QStringList SheetCells(const QString& file);

// The rows of the active sheet of the newest print in `folder` whose file name starts with `title`, each
// row's cells as texts, a number rounded to `decimals` places; nothing when there is no such print or it
// does not open.
QList<QStringList> NewestPrintRows(const QString& folder, const QString& title, int decimals);

// The texts of a saved workbook that its rows cut, "Лист!R5C3 «Каша манная»" each: a wrapped text whose
// lines at the width of its columns (merged area) need more height than its rows give, or that breaks
// inside a word; an upright text longer than its rows are tall, or, wrapped there, with more lines than
// its columns hold side by side.
QStringList TextsCutByTheirRows(const QString& file);

class Workbook;
// The number cells of a workbook that hold a value other than the figure they show, "Лист!R12C5: 0,8400000000000001,
// показано 0,84" each: a figure with more decimals than its cell shows (binary noise included), a percentage
// reckoned on the value a hundred times. Dates, formulas and exponents are not figures of this kind.
QStringList FiguresOtherThanShown(const Workbook& book);
QStringList FiguresOtherThanShown(const QString& file);

// The costing figures of a saved workbook that disagree with their factors, "Лист!R12C5: 0,04 × 25 = 1, напечатано 1,1"
// each. A table whose column header (one or two rows) has a price column ("Цена…") is a costing table:
// each money column ("Сумма…") goes with the nearest quantity column left of it ("Норма…",
// "Количество…", "кол-во", either case, or what leaves the store: "Фактически выдано…", "Подлежит выдаче…",
// "Всего выдано…", "Всего к выдаче…"); a price standing over two rows merged is read on each; in every row where the three hold numbers the sum is the
// quantity times the price to the kopeck, unless it is marked «*» for the note under the table, and a total row ("Итого…", "Общая стоимость…") holds the sum of that column's rows above it
// (since the header or the previous total). Empty for a paper without a costing table.
QStringList CostingFaults(const QString& file);
// The same of a workbook in memory.
QStringList CostingFaults(const Workbook& book);
// True when the saved workbook holds a costing table as CostingFaults reads one.
bool IsCostingPaper(const QString& file);
bool IsCostingPaper(const Workbook& book);

// A form that is signed off (a menu-requirement, a statutory form): beyond what every paper shows, each
// of its pages can be read alone. Empty fields are not checked.
struct FormPaper {
    QString file;
    QString title;                     // the title line with its number and date, read as one line on page 1
    QStringList requisites;            // the requisites block, whole on page 1
    QString header;                    // a caption of the column header, on every page
    QStringList rowNames;              // the names of the table's rows: every page shows at least one of them
    std::optional<double> totalSum;    // the total sum of the money column, "# ##0,00"
    int maxPages = 4;                  // the page budget
    QString weights;                   // "нетто" or "брутто": said in the title and in the file name
    QString pageTitle = {};            // what names the form on every page (its title at each page's foot)
    QString secondHeader = {};         // the column header of a second table of the form (the dishes under
                                       // the products): a page of that table carries it instead of `header`
};

// What keeps one form's PDF from being accepted, one line a fault ("page 3: no row name"); empty when
// it passes: the title and the requisites on page 1, "Лист N из M" on each page, the column header and a
// row name (and the page title) on every page, the total sum, the page budget, the weights in the title
// and the file name, no text under 8 pt, no "###" and no text cut at the edge of its cell or of the page
// (a fragment that a page further right repeats, a name split between two pages).
QStringList FormPaperFaults(const FormPaper& form, const PdfText& pdf);

// Converts every form in one LibreOffice run into `outDir` and expects no fault in any of them and no
// text cut by its row in their workbooks. Skips,
// saying so, where LibreOffice is not installed.
void CheckFormPapers(const QList<FormPaper>& forms, const QString& outDir);

// Converts every paper in one LibreOffice run into `outDir` (kept there for a reviewer) and checks each
// PDF: no text cut by its row (the workbooks), no costing figure that disagrees with its factors (the
// workbooks), between its page bounds, no "###", no text under 8 pt, every `mustShow` text, `onEveryPage` on
// every page, one of the `headings` on every page, every sum. The `forms` (files among the papers or
// others) are converted in the same run and checked as CheckFormPapers does. Skips the test, saying so,
// where LibreOffice is not installed. Call it last in a test.
void CheckPapers(const QList<Paper>& papers, const QString& outDir, const QList<FormPaper>& forms = {});
