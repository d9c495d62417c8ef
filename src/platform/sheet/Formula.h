#pragma once
#include "platform/sheet/SheetTypes.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// A cell formula kept as tokens, so that its references follow the cells they name when rows and
// columns are inserted, deleted or copied. Formulas are stored in files in English with A1
// references; the print forms write them in the local language with R1C1 references
// ("=сумм(R7C9:R9C10)", "=R26C9 +R26C12 ", "=(R26C19*R26C14)/0,5", or relative to the cell the
// formula stands in: "=RC[-3]*R[1]C"), which are read here.
// Only what a sum-and-arithmetic form needs is evaluated; other functions keep their text.

struct FormulaRef {
    enum Shape { Cell, Area, WholeRows, WholeColumns };
    Shape shape = Cell;
    QString sheet;  // empty: the sheet the formula stands on
    int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
    bool absRow1 = false, absCol1 = false, absRow2 = false, absCol2 = false;
    bool broken = false;  // the cells it named were deleted: shown as #REF!

    bool operator==(const FormulaRef&) const = default;

    CellRange range() const { return {row1, col1, row2, col2}; }
};

struct FormulaToken {
    enum Kind { Ref, Number, String, Bool, ErrorValue, Function, Operator, Open, Close, Separator, Name, Space, Other };
    Kind kind = Other;
    QString text;  // as written in A1 English (numbers with ".", functions in capitals)
    FormulaRef ref;
};

// What an evaluation reads: a cell's value and every non-empty cell of a range.
class FormulaContext {
public:
    virtual ~FormulaContext() = default;
    virtual CellValue cellValue(const QString& sheet, int row, int col) = 0;
    virtual void visitRange(const QString& sheet, const CellRange& range,
                            const std::function<void(const CellValue&)>& visit) = 0;
};

class Formula {
public:
    // Parentheses, function calls and signs nested deeper than this make the formula's value
    // #VALUE! (and a typed formula unreadable), so that no text can exhaust the stack.
    static constexpr int kMaxNesting = 200;
    // The longest formula text the spreadsheet programs write; a longer one is not read.
    static constexpr int kMaxTextLength = 8192;

    // A formula as stored in a file (without the leading "="); nothing when it cannot be read.
    static std::optional<Formula> fromA1(const QString& text);
    // A formula as the print forms write it, after the leading "=": local function names ("сумм" in
    // any case), ";" between arguments, ":" for ranges, RnCm references, decimal commas, blanks.
    // Relative references (R[-1]C, RC[2], RC) count from the cell at (row, col) that the formula
    // stands in and are refused when no cell is given (row or col 0). Nothing when the text is not
    // such a formula.
    static std::optional<Formula> fromLocalR1C1(const QString& text, int row = 0, int col = 0);

    // The file form, without "=": "SUM($I$7:$J$9)".
    QString toA1() const;
    // The local form with "=", references relative to the cell at (row, col) where relative:
    // "=СУММ(R7C9:R9C10)".
    QString toLocalR1C1(int row, int col) const;

    const std::vector<FormulaToken>& tokens() const { return m_tokens; }

    // Structural edits of sheet `editedSheet`, seen from a formula standing on `ownSheet`; each
    // says whether a reference changed.
    bool insertRows(const QString& ownSheet, const QString& editedSheet, int at, int count);
    bool deleteRows(const QString& ownSheet, const QString& editedSheet, int first, int last);
    bool deleteColumns(const QString& ownSheet, const QString& editedSheet, int first, int last);
    // Cells of rows first..last from column `at` on moved right by `count`.
    bool insertCellsRight(const QString& ownSheet, const QString& editedSheet, int first, int last, int at, int count);
    // Cells of rows first..last at column `col` taken out, those right of it moved one column left.
    bool deleteCellsLeft(const QString& ownSheet, const QString& editedSheet, int first, int last, int col);
    // A copy moved by (rows, cols): relative references move with it, absolute ones stay. False when
    // a relative reference fell off the sheet (it is then broken).
    bool offset(int rows, int cols);
    // Every reference becomes a fixed one naming the same cells.
    void fixReferences();
    // References naming sheet `from` are renamed to `to`.
    bool renameSheet(const QString& from, const QString& to);

    // The formula's value; nothing when it uses something this evaluator does not know. The error
    // value #VALUE! when it is nested deeper than kMaxNesting.
    std::optional<CellValue> evaluate(FormulaContext& context, const QString& ownSheet) const;

private:
    template <typename F> bool forRefsOn(const QString& ownSheet, const QString& editedSheet, F f);
    std::vector<FormulaToken> m_tokens;
};
