#pragma once
#include <QString>

// Small value types of the spreadsheet layer: cell ranges, cell values, and the alignment codes
// the print forms pass (the spreadsheet application's own constants).

constexpr int kSheetMaxRow = 1048576;
constexpr int kSheetMaxColumn = 16384;

// A rectangle of cells, rows and columns from 1, corners in any order until normalised.
struct CellRange {
    int row1 = 0;
    int col1 = 0;
    int row2 = 0;
    int col2 = 0;

    static CellRange cell(int row, int col) { return {row, col, row, col}; }
    static CellRange rows(int first, int last) { return {first, 1, last, kSheetMaxColumn}; }
    static CellRange columns(int first, int last) { return {1, first, kSheetMaxRow, last}; }

    // The same range with row1 <= row2 and col1 <= col2.
    CellRange normalized() const;
    // True when every corner lies on the sheet.
    bool valid() const;
    bool contains(int row, int col) const { return row >= row1 && row <= row2 && col >= col1 && col <= col2; }
    bool contains(const CellRange& o) const { return contains(o.row1, o.col1) && contains(o.row2, o.col2); }
    bool intersects(const CellRange& o) const
    {
        return row1 <= o.row2 && o.row1 <= row2 && col1 <= o.col2 && o.col1 <= col2;
    }
    bool isSingleCell() const { return row1 == row2 && col1 == col2; }
    bool isWholeRows() const { return col1 == 1 && col2 == kSheetMaxColumn; }
    bool operator==(const CellRange&) const = default;
};

// A cell's value as stored or computed. Dates are numbers (serial days since 30.12.1899) whose
// cell has a date format; `isDate` says so when the value is read from a cell.
struct CellValue {
    enum Kind { Empty, Number, Text, Boolean, Error };
    Kind kind = Empty;
    double number = 0;  // Number, and Boolean as 1/0
    QString text;       // Text, and an Error's code such as "#N/A"
    bool isDate = false;

    static CellValue fromNumber(double v) { return {Number, v, {}, false}; }
    static CellValue fromText(const QString& t) { return {Text, 0, t, false}; }
    static CellValue fromBool(bool b) { return {Boolean, b ? 1.0 : 0.0, {}, false}; }
    static CellValue error(const QString& code) { return {Error, 0, code, false}; }

    bool isEmpty() const { return kind == Empty; }
    // The value as a number the way sums see it: empty and text count as 0.
    double toNumber() const { return kind == Number || kind == Boolean ? number : 0; }
    // The value as text the Russian way: decimal comma, dates "dd.MM.yyyy" (with "H:mm:ss" when
    // the value has a time), Booleans "True"/"False", errors their code.
    QString toText() const;
};

// Horizontal and vertical alignment, numbered as the print forms pass them.
enum class HAlign { General = 1, Left = -4131, Center = -4108, Right = -4152 };
enum class VAlign { Top = -4160, Center = -4108, Bottom = -4107 };

// Serial day numbers of the spreadsheet (day 1 = 31.12.1899 on the 1900 system after February 1900).
double dateToSerial(int year, int month, int day, int hour = 0, int minute = 0, double second = 0);

// A number written the Russian way with up to `maxSignificant` significant digits, without
// trailing zeros: 1234.5 → "1234,5", 0.1 + 0.2 → "0,3".
QString formatSheetNumber(double v, int maxSignificant = 15);

// The figure a cell holds for `value` shown with `decimals` decimals: the decimal the value stands for
// (its shortest form) rounded there, halves away from zero as the office suite shows them (2,675 →
// 2,68), given as the double nearest that decimal, so that no binary noise is left under the format
// (0,8400000000000001 → 0,84). Values too large to have digits there come back as they are.
double figureToDecimals(double value, int decimals);
// The same to `significant` significant digits (a cell without a fixed format); whole numbers as they are.
double figureToSignificant(double value, int significant);

// "A", "Z", "AA" … "XFD" for columns 1 … 16384.
QString columnLetters(int col);
// The column of "A" … "XFD" (case ignored), 0 when the text is not a column name.
int columnFromLetters(QStringView letters);
// "B7" for row 7, column 2; appended as bytes by the writer.
QString cellAddress(int row, int col);
void appendCellAddress(QByteArray& out, int row, int col);
// The same written at `out`, which has room for 15 characters; gives the end of what it wrote.
char* putCellAddress(char* out, int row, int col);
// A whole number in decimal digits, appended as bytes by the writer.
void appendInteger(QByteArray& out, long long value);
// Row and column of "B7" or "$B$7"; false when the text is not a cell address.
bool parseCellAddress(QStringView text, int* row, int* col);
