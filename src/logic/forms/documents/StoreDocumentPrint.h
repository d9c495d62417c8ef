#pragma once
#include "logic/stock/StoreDocumentHooks.h"
#include "logic/stock/StoreDocumentKinds.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class Worksheet;
namespace db {
class Database;
}

// The print of a receipt, expense, write-off or order into the fixed cells of its template: the
// organisation, the header, one merged row per printed line inserted under the base row, the totals and
// the sum in words. Receipt, expense and order lines come from the editor as shown, a line per batch
// (MergeStoreLines); the write-off's lines are read from the database by the document's id. Every
// quantity is printed as stored (with more decimals than its product's where it has them).

// The fixed places of one kind.
struct StoreDocumentCells {
    int code = 0;
    const char16_t* kindWord = u"";
    int baseRow = 0;
    int headerRow = 0;  // the number stands in column 21, the date in column 31
    int signatureRow = 0;    // the first signature line before any line is inserted
};
const StoreDocumentCells* StoreDocumentCellsOf(int code);

// One printed line.
struct StorePrintLine {
    QString name, unit;
    QString priceText;  // as the editor shows it (write-offs: the stored price)
    double quantity = 0;
    double sum = 0;
    QString reason;     // write-offs
    int decimals = 3;   // of the quantity, by the product's rounding rule
};

// The lines a paper prints from the editor's lines: the lines of one batch (an expense's eater types)
// as one line wherever they stand, with their quantities and sums added, and lines that name no batch
// where they follow each other with the same name, unit and price; `cells` says which cell of a line
// holds each (storeLineCells of the document's kind). Each quantity is printed as the document holds
// it: to its product's decimals (`decimalsOf` a product name), or to its own where it has more (2,005 kg
// of salt whose product keeps hundredths, never 2,00), pieces whole.
QList<StorePrintLine> MergeStoreLines(const QList<QStringList>& lines, const StoreLineCells& cells,
                                      const std::function<int(const QString& name)>& decimalsOf);
// 12 points for every line the name takes in its `nameColumns` columns (about two and a half letters
// each), at least 12.
double StoreLineRowHeight(const QString& name, int nameColumns);
// "Фамилия И.О." of the head of the organisation; empty without a surname.
QString HeadSurnameWithInitials(const QVariant& surname, const QVariant& name, const QVariant& patronymic);

// The mark the title of a document not executed carries, as the papers of a day not issued carry
// " (не выдано)": an expense " (не выдано)", a receipt " (не оприходовано)", a write-off " (не списано)",
// an order not approved " (не утверждено)".
QString StoreDocumentNotExecutedMark(int code);

// Fills the sheet; returns the number of printed lines. The title of a document not executed (stored
// as a draft, or not saved yet) carries StoreDocumentNotExecutedMark.
int FillStoreDocument(Worksheet& sheet, db::Database& database, const StoreDocumentPrintData& document);

// The editor's "Печать": questions, workbook, filling, saving and the result. A day menu (11) prints as
// PrintDayMenuDocument does.
void PrintStoreDocument(const StoreDocumentPrintData& document);

// A day menu as its editor shows it: "Меню на день № N от dd.MM.yyyy", the organisation, a table of the
// lines in the columns the editor shows (figures as numbers, costs as money) and the editor's total line
// under it, on landscape A4; saved and said as every print form. A line whose portions times its
// portion's cost (its sum over its portions, to the kopeck) miss its sum shows that cost marked "*", and
// the note under the table says why.
void PrintDayMenuDocument(const StoreDocumentPrintData& document);

// The format of a marked portion cost ("12,34*") and the note under the table that explains the mark.
QString DayMenuRoundedCostFormat();
QString DayMenuRoundedCostNote();
