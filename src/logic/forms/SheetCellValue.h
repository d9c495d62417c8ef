#pragma once
#include <QString>

class Worksheet;

// How a shown text goes into a print form's cell: a number when the whole text (with "," read as ".")
// is a decimal number (its thousands perhaps grouped by non-breaking blanks), except that a text with a leading zero before a digit or of more than 15 digits
// stays text (codes, phone numbers); an empty text leaves the cell empty; any other text is kept as
// text with each line break turned into a blank.
struct SheetCellValue {
    enum Kind { Empty, Number, Text } kind = Empty;
    double number = 0;
    QString text;
};
SheetCellValue SheetCellValueOf(const QString& text);

// Writes `text` into the cell by that rule.
void WriteCellByValueRule(Worksheet& sheet, int row, int col, const QString& text);
