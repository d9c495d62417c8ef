/*
 * Writes workbooks with extreme formulas or nesting through HandMadeWorkbook, opens them with
 * WorkbookReader or Workbook, and checks the answers and, in several tests, the time taken. The
 * case tables hold an optional number: when it is set the cell must give it, otherwise the cell
 * must be an error. Cells made by sheetData carry a saved 0 that no case expects, so an answer
 * taken from the file instead of computed fails. readAll visits the used area of every sheet and
 * leaves the last one selected, so a test that reads further must mind which sheet it is on.
 */
#include "HandMadeWorkbook.h"

#include "platform/sheet/Workbook.h"
#include "platform/sheet/WorkbookReader.h"
#include "support/TempDir.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

// Workbooks built to hurt the reader: formulas in cycles, shared cells named twice at every step,
// sums over ranges that hold themselves, nesting deep enough to exhaust a stack. Each must load in
// a time that follows its size and give an error value where no value exists.

namespace {

// Cells by (row, column): "=…" is an A1 formula, anything else a number.
using Cells = std::map<std::pair<int, int>, QString>;

// Relies on the map's order by row, then column: cells of one row come together, so a change of
// row number closes one row element and opens the next. Cells {1,1}, {1,3}, {2,1} give two rows,
// the first with A1 and C1. Row 0 stands for "no row open yet", so rows must start at 1; an empty
// map gives an empty string.
QByteArray sheetData(const Cells& cells)
{
    QByteArray out;
    int row = 0;
    for (const auto& [at, content] : cells) {
        if (at.first != row) {
            if (row)
                out += "</row>";
            row = at.first;
            out += "<row r=\"" + QByteArray::number(row) + "\">";
        }
        out += "<c r=\"" + cellAddress(at.first, at.second).toLatin1() + "\">";
        // The = is dropped because the f element holds a formula without it, and escaping keeps
        // signs such as < and & from breaking the XML.
        if (content.startsWith(QLatin1Char('=')))
            out += "<f>" + content.mid(1).toHtmlEscaped().toUtf8() + "</f><v>0</v>";
        else
            out += "<v>" + content.toUtf8() + "</v>";
        out += "</c>";
    }
    if (row)
        out += "</row>";
    return out;
}

// Writes the cells as the one sheet of book.xlsx in dir. The file name is fixed, so a second call
// with the same dir would write to the same path; the callers make a new TempDir for each case.
// Gives null when the file cannot be written or opened, so the result must be checked before use.
std::unique_ptr<WorkbookReader> readerOf(const TempDir& dir, const Cells& cells)
{
    HandMadeWorkbook book;
    book.sheets.append({QStringLiteral("Лист1"), sheetData(cells), {}});
    const QString path = dir.file(QStringLiteral("book.xlsx"));
    if (!book.write(path))
        return nullptr;
    return WorkbookReader::open(path);
}

// Reads every cell of every sheet, as the import's preview does.
void readAll(WorkbookReader& reader)
{
    for (int s = 0; s < reader.sheetNames().size(); ++s) {
        // A failed ASSERT leaves readAll but not the test that called it: the failure is recorded
        // and the caller goes on.
        ASSERT_TRUE(reader.selectSheet(s));
        // The bounds take in blank cells too: with cells at A1, Z1 and Z2 the loops read 2 rows of
        // 26.
        const auto [rows, cols] = reader.lastUsedCell();
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c)
                reader.value(r, c);
    }
}

QString repeated(const char* piece, int times)
{
    return QString::fromLatin1(piece).repeated(times);
}

} // namespace

TEST(HostileWorkbook, CyclesGiveAnErrorAndSharedCellsAreComputedOnce)
{
    struct Case {
        const char* name;
        Cells cells;
        int row, col;
        std::optional<double> value;  // nothing: an error value
    };
    // The value doubles at every step: A30 = 2, A29 = 4, up to A1 = 2^30 = 1073741824. Working out
    // both names afresh each time would take about a billion visits, so a computed cell must be
    // kept to stay within the time limit.
    Cells chain30;  // A1 = A2+A2, …, A30 = A31+A31, A31 = 1
    for (int r = 1; r <= 30; ++r)
        chain30[{r, 1}] = QStringLiteral("=A%1+A%1").arg(r + 1);
    chain30[{31, 1}] = QStringLiteral("1");
    Cells longChain;  // far longer than any stack of recursive calls could hold
    // A19999 = 2, A19998 = 3 and so on up, so A1 = 20000.
    for (int r = 1; r < 20000; ++r)
        longChain[{r, 1}] = QStringLiteral("=A%1+1").arg(r + 1);
    longChain[{20000, 1}] = QStringLiteral("1");
    Cells column;  // 2000 cells each summing the whole column they stand in
    for (int r = 1; r <= 2000; ++r)
        column[{r, 1}] = QStringLiteral("=SUM(A:A)+(A:A)");
    Cells ring;  // 300 cells naming the next twice, the last naming the first
    // r % 300 + 1 turns 299 into 300 and 300 into 1, which closes the ring.
    for (int r = 1; r <= 300; ++r)
        ring[{r, 2}] = QStringLiteral("=B%1+B%1").arg(r % 300 + 1);
    // Two answers worked out: in the last case B3 = 1, B2 = 2 and B1 = 4, so the sum is 7; next to
    // the cycle C1 = 3*2 = 6 although A1 is an error, so an error must stay with the cells that
    // depend on it. XFD1048576 is the last cell of the .xlsx grid, and A1:XFD1048576 spans about
    // 17 billion cells, so visiting them one by one would break the time limit.
    const Case cases[] = {
        {"a cell naming itself twice", {{{5, 1}, QStringLiteral("=A5+A5")}}, 5, 1, std::nullopt},
        {"two cells naming each other", {{{1, 1}, QStringLiteral("=Z1")}, {{1, 26}, QStringLiteral("=Z2+Z2")}, {{2, 26}, QStringLiteral("=Z1+Z1")}}, 1, 1, std::nullopt},
        {"a chain of 30 cells each naming the next twice", chain30, 1, 1, std::ldexp(1.0, 30)},
        {"a chain of 20000 cells", longChain, 1, 1, 20000},
        {"a ring of 300 cells each naming the next twice", ring, 150, 2, std::nullopt},
        {"a sum over the whole sheet holding itself", {{{1, 2}, QStringLiteral("1")}, {{2, 2}, QStringLiteral("=SUM(A1:XFD1048576)")}}, 2, 2, std::nullopt},
        {"a sum over whole columns holding itself", {{{1, 3}, QStringLiteral("2")}, {{5, 3}, QStringLiteral("=SUM(C:C)*2")}}, 5, 3, std::nullopt},
        {"2000 cells each summing their whole column", column, 1000, 1, std::nullopt},
        {"a sum over whole rows holding itself", {{{4, 1}, QStringLiteral("=SUM(4:4)")}}, 4, 1, std::nullopt},
        {"a cell next to a cycle", {{{1, 1}, QStringLiteral("=A1")}, {{1, 2}, QStringLiteral("3")}, {{1, 3}, QStringLiteral("=B1*2")}}, 1, 3, 6},
        {"a sum over a range another formula of it names twice",
         {{{1, 1}, QStringLiteral("=SUM(B1:B3)")}, {{1, 2}, QStringLiteral("=B2+B2")}, {{2, 2}, QStringLiteral("=B3+B3")}, {{3, 2}, QStringLiteral("1")}}, 1, 1, 7},
    };
    for (const Case& c : cases) {
        TempDir dir;
        auto reader = readerOf(dir, c.cells);
        ASSERT_TRUE(reader) << c.name;
        QElapsedTimer clock;
        // Started after opening, so the ten seconds cover computing and reading. The case's own
        // cell is asked for before readAll visits the others.
        clock.start();
        const CellValue v = reader->value(c.row, c.col);
        readAll(*reader);
        EXPECT_LT(clock.elapsed(), 10000) << c.name;
        // Exact comparison works here: the expected numbers are whole and far below 2^53, so a
        // double holds them without rounding.
        if (c.value) {
            EXPECT_EQ(v.kind, CellValue::Number) << c.name << ": " << v.toText().toStdString();
            EXPECT_EQ(v.number, *c.value) << c.name;
        } else {
            EXPECT_EQ(v.kind, CellValue::Error) << c.name << ": " << v.toText().toStdString();
        }
    }
}

TEST(HostileWorkbook, NestingPastTheLimitGivesAnErrorValue)
{
    const int deep = 10000;
    struct Case {
        const char* name;
        QString formula;
        std::optional<double> value;
    };
    // The limit must lie above the 100 parentheses that still compute and below the 10000 that do
    // not. --2+-(-3) is 2 + 3 = 5. The unclosed formula would be an error at any depth; here the
    // parser must also get to that error without exhausting the stack.
    const Case cases[] = {
        {"10000 parentheses", repeated("(", deep) + QStringLiteral("1") + repeated(")", deep), std::nullopt},
        {"100000 unary minuses", repeated("-", 100000) + QStringLiteral("1"), std::nullopt},
        {"100000 unary pluses", repeated("+", 100000) + QStringLiteral("1"), std::nullopt},
        {"10000 nested sums", repeated("SUM(", deep) + QStringLiteral("1") + repeated(")", deep), std::nullopt},
        {"parentheses and signs in turn", repeated("-(", deep) + QStringLiteral("1") + repeated(")", deep), std::nullopt},
        {"an unclosed deep nesting", repeated("(", deep) + QStringLiteral("1"), std::nullopt},
        {"nesting within the limit", repeated("(", 100) + QStringLiteral("2") + repeated(")", 100), 2},
        {"signs within the limit", QStringLiteral("--2+-(-3)"), 5},
    };
    for (const Case& c : cases) {
        TempDir dir;
        auto reader = readerOf(dir, {{{1, 1}, QLatin1Char('=') + c.formula}});
        ASSERT_TRUE(reader) << c.name;
        const CellValue v = reader->value(1, 1);
        if (c.value) {
            EXPECT_EQ(v.kind, CellValue::Number) << c.name;
            EXPECT_EQ(v.number, *c.value) << c.name;
        } else {
            EXPECT_EQ(v.kind, CellValue::Error) << c.name;
        }
    }
    // The local form typed into a cell is refused beyond the same depth.
    EXPECT_FALSE(Formula::fromLocalR1C1(repeated("(", deep) + QStringLiteral("R1C1") + repeated(")", deep)));
    EXPECT_FALSE(Formula::fromLocalR1C1(repeated("сумм(", deep) + QStringLiteral("R1C1") + repeated(")", deep)));
    // Fifty levels around the same reference must be accepted, so it is the depth that gets the
    // parentheses refused.
    EXPECT_TRUE(Formula::fromLocalR1C1(repeated("(", 50) + QStringLiteral("R1C1") + repeated(")", 50)));
}

TEST(HostileWorkbook, FormulaTextBeyondWhatSpreadsheetsWriteIsNotRead)
{
    TempDir dir;
    HandMadeWorkbook book;
    // One formula longer than any spreadsheet program writes shows an error, not its saved value.
    const QByteArray tooLong = QByteArray("1").append(QByteArray("+1").repeated(Formula::kMaxTextLength / 2));
    // Formula texts of the longest length, 259 of them: far more text than any real workbook holds.
    // The first is read and computed; past the workbook's share even a short formula is not read
    // and its saved value stands. (The others are unfinished strings, quick to refuse.)
    const QByteArray longest = QByteArray("1").append(QByteArray("+1").repeated(Formula::kMaxTextLength / 2 - 1));
    // Lengths for a limit of 8, as an example: tooLong would be 1+1+1+1+1, 9 characters and one
    // past the limit; longest would be 1+1+1+1, 7 characters with the sum 4, half the limit;
    // unfinished would be a quote and seven x's, 8 characters. This counts on an even limit: with
    // 9, tooLong would have 9 characters and just fit.
    const QByteArray unfinished = QByteArray("\"").append(QByteArray("x").repeated(Formula::kMaxTextLength - 1));
    QByteArray data = "<row r=\"1\"><c r=\"A1\"><f>" + tooLong + "</f><v>7</v></c></row>";
    // Row 2 gets the one formula that computes, rows 3 to 260 the 258 unfinished ones. The short
    // formula must come after them, when the workbook's share is used up.
    for (int r = 2; r <= 260; ++r)
        data += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\"><f>"
            + (r == 2 ? longest : unfinished) + "</f><v>3</v></c></row>";
    // 1+1 computes to 2, so the 3 expected below can come from the saved value alone.
    data += "<row r=\"261\"><c r=\"A261\"><f>1+1</f><v>3</v></c></row>";
    book.sheets.append({QStringLiteral("Лист1"), data, {}});
    const QString path = dir.file(QStringLiteral("long.xlsx"));
    ASSERT_TRUE(book.write(path));
    QElapsedTimer clock;
    // Started before open, so here the limit covers loading the long texts as well as reading the
    // cells.
    clock.start();
    auto reader = WorkbookReader::open(path);
    ASSERT_TRUE(reader);
    readAll(*reader);
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_EQ(reader->value(1, 1).kind, CellValue::Error);
    EXPECT_EQ(reader->value(2, 1).number, Formula::kMaxTextLength / 2);
    EXPECT_EQ(reader->value(261, 1).number, 3);
}

TEST(HostileWorkbook, ComputedValuesFollowChangesOfCellsAndSheets)
{
    TempDir dir;
    HandMadeWorkbook t;
    // Neither formula has a saved value, so both must be computed: A1 = 5*2 = 10 and B1 = 11. Once
    // B!A1 is 20 they are 40 and 41. B1 names the other sheet through A1 alone, so a change there
    // must reach cells that depend on it at second hand.
    t.sheets.append({QStringLiteral("A"), "<row r=\"1\"><c r=\"A1\"><f>B!A1*2</f></c><c r=\"B1\"><f>A1+1</f></c></row>", {}});
    t.sheets.append({QStringLiteral("B"), "<row r=\"1\"><c r=\"A1\"><v>5</v></c></row>", {}});
    const QString path = dir.file(QStringLiteral("two.xlsx"));
    ASSERT_TRUE(t.write(path));
    auto book = Workbook::open(path);
    ASSERT_TRUE(book);
    Worksheet* a = book->sheet(0);
    EXPECT_EQ(a->value(1, 2).number, 11);
    book->sheet(1)->setNumber(1, 1, 20);
    EXPECT_EQ(a->value(1, 2).number, 41) << "a change of a named cell is seen";
    // The pointer a is used again below, so a sheet that stays must keep its address when another
    // is deleted. B1 turns into an error through A1.
    ASSERT_TRUE(book->deleteSheet(QStringLiteral("B")));
    EXPECT_EQ(a->value(1, 1).kind, CellValue::Error) << "the deleted sheet's cells are gone";
    EXPECT_EQ(a->value(1, 2).kind, CellValue::Error);
}

TEST(HostileWorkbook, APartNestedPastAnyRealDepthIsRefusedNamingTheSheet)
{
    struct Case {
        const char* label;
        int levels;
        bool opens;
    };
    const Case cases[] = {
        {"300000 levels in a text", 300000, false},
        {"5000 levels in a text", 5000, true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        HandMadeWorkbook book;
        // The same nesting goes into a cell's text and into an element after sheetData, so both
        // places are tried. At 7 bytes a level, 300000 levels make about 2 MB for each copy.
        const QByteArray deep = QByteArray("<r>").repeated(c.levels) + "<t>x</t>" + QByteArray("</r>").repeated(c.levels);
        book.sheets.append({QStringLiteral("Лист1"), "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is>" + deep + "</is></c></row>",
                            "<extLst>" + deep + "</extLst>"});
        const QString path = dir.file(QStringLiteral("deep.xlsx"));
        ASSERT_TRUE(book.write(path));
        QString error;
        auto reader = WorkbookReader::open(path, &error);
        EXPECT_EQ(bool(reader), c.opens) << c.label;
        if (!reader) {
            EXPECT_TRUE(error.contains(QStringLiteral("«Лист1»"))) << error.toStdString();
            continue;
        }
        auto workbook = Workbook::open(path);
        ASSERT_TRUE(workbook);
        // Row 2 is not in the file, so the save has to add it next to the deep elements; reopening
        // the saved copy shows that both survived the trip through the writer.
        workbook->sheet(0)->setNumber(2, 1, 5);
        EXPECT_TRUE(workbook->save(dir.file(QStringLiteral("saved.xlsx")))) << c.label;
        EXPECT_EQ(Workbook::open(dir.file(QStringLiteral("saved.xlsx")))->sheet(0)->value(2, 1).number, 5) << c.label;
    }
}

// Files that froze or crashed the import before: each loads, every cell reads, and the cells
// without a value show an error.
TEST(HostileWorkbook, KnownBadFilesLoadInBoundedTime)
{
    struct Check {
        int sheet, row, col;
        std::optional<double> value;  // nothing: an error value
    };
    struct Case {
        const char* file;
        std::vector<Check> checks;
    };
    // Sheets count from 0, rows and columns from 1, so {1, 30, 4} is D30 of the second sheet. An
    // empty list asks for no particular cell: the file must be read through in time or be refused
    // with a message.
    const Case cases[] = {
        {"xlsx_formula_self_ref_x2.xlsx", {{0, 22, 4, std::nullopt}}},
        {"xlsx_formula_circular_pair.xlsx", {{0, 24, 1, std::nullopt}, {0, 3000, 26, std::nullopt}}},
        {"xlsx_formula_chain300_next_plus_next.xlsx", {{0, 15, 3, 0}, {0, 2000, 26, 0}}},
        {"xlsx_formula_sum_whole_sheet.xlsx", {{1, 30, 4, std::nullopt}}},
        {"xlsx_formula_paren_10000.xlsx", {{0, 20, 2, std::nullopt}}},
        {"xlsx_formula_unary_100000.xlsx", {{0, 13, 1, std::nullopt}}},
        {"xlsx_formula_40MB_text.xlsx", {}},
        {"xls_freexl_stack_read.xls", {}},
    };
    for (const Case& c : cases) {
        QElapsedTimer clock;
        clock.start();
        QString error;
        // KORVEL_SHEET_TEST_DATA must be a string literal, since it is joined to the literal after
        // it at compile time.
        auto reader = WorkbookReader::open(QStringLiteral(KORVEL_SHEET_TEST_DATA "/hostile/") + QString::fromUtf8(c.file), &error);
        if (!reader) {
            EXPECT_FALSE(error.isEmpty()) << c.file;
            continue;
        }
        readAll(*reader);
        for (const Check& k : c.checks) {
            // readAll left the last sheet selected, so the check's own sheet must be chosen before
            // its cell is read.
            ASSERT_TRUE(reader->selectSheet(k.sheet));
            const CellValue v = reader->value(k.row, k.col);
            if (k.value) {
                EXPECT_EQ(v.kind, CellValue::Number) << c.file << " " << k.row << "," << k.col;
                EXPECT_EQ(v.number, *k.value) << c.file;
            } else {
                EXPECT_EQ(v.kind, CellValue::Error) << c.file << " " << k.row << "," << k.col;
            }
        }
        EXPECT_LT(clock.elapsed(), 20000) << c.file;
    }
}
