#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// A print file of the program with what its paper must show once LibreOffice prints it to PDF.
struct Paper {
    QString file;
    QStringList mustShow;       // texts the paper shows (white space ignored)
    int maxPages = 1;
    int minPages = 1;
    QString onEveryPage;        // a text repeated on every page (the column header); empty: none
    QList<double> sums = {};    // sums of money the paper shows, in the format "# ##0,00"
    QList<QStringList> mustShowOneOf = {};   // for each entry, one of its texts (a figure on a half may round either way)
};

// The texts of a saved workbook that its rows cut, "Лист!R5C3 «Каша манная»" each: a wrapped text whose
// lines at the width of its columns (merged area) need more height than its rows give, or that breaks
// inside a word; an upright text longer than its rows are tall, or, wrapped there, with more lines than
// its columns hold side by side.
QStringList TextsCutByTheirRows(const QString& file);

// Converts every paper in one LibreOffice run into `outDir` (kept there for a reviewer) and checks each
// PDF: no text cut by its row (the workbooks), between its page bounds, no "###", no text under 8 pt, every `mustShow` text, `onEveryPage` on
// every page, every sum. Skips the test, saying so, where LibreOffice is not installed. Call it last in a test.
void CheckPapers(const QList<Paper>& papers, const QString& outDir);
