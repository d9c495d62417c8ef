#include "platform/sheet/SelectionBorders.h"
#include "platform/sheet/Workbook.h"
#include "platform/zip/ZipArchive.h"
#include "support/PaperCheck.h"
#include "support/TempDir.h"

#include <QDate>
#include <functional>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Saves the workbook and opens the saved file again, so that every check reads what was written.
std::unique_ptr<Workbook> roundTrip(Workbook& book, const TempDir& dir, const QString& name = QStringLiteral("book.xlsx"))
{
    QString error;
    EXPECT_TRUE(book.save(dir.file(name), &error)) << error.toStdString();
    auto back = Workbook::open(dir.file(name), &error);
    EXPECT_TRUE(back) << error.toStdString();
    return back;
}

QByteArray entry(const QString& path, const QString& name)
{
    const auto entries = ZipArchive::readAll(path);
    if (!entries)
        return {};
    for (const ZipEntry& e : *entries) {
        if (e.name == name)
            return e.data;
    }
    return {};
}

} // namespace

TEST(Workbook, NewWorkbookHasOneSheetNamedЛист1)
{
    Workbook book;
    EXPECT_EQ(book.sheetNames(), QStringList{QStringLiteral("Лист1")});
    ASSERT_NE(book.activeSheet(), nullptr);
    EXPECT_EQ(book.activeSheet()->name(), QStringLiteral("Лист1"));
}

TEST(Workbook, ValuesReadBackAfterSaving)
{
    TempDir dir;
    Workbook book;
    Worksheet* s = book.activeSheet();
    s->setNumber(1, 1, 12.5);
    s->setText(1, 2, QStringLiteral("Каша манная <молочная> & \"жидкая\""));
    s->setDate(1, 3, QDate(2024, 2, 1));
    s->setText(1, 4, QStringLiteral("'007"));
    s->setBool(1, 5, true);
    s->setText(2, 1, QStringLiteral("1-3"));
    s->setFormulaLocal(2, 2, QStringLiteral("0"));
    s->setFormulaLocal(2, 3, QStringLiteral("2,5"));
    s->setText(2, 4, QStringLiteral("строка 1\nстрока 2"));
    s->setNumber(3, 1, 1);
    s->clearValue(3, 1);
    EXPECT_FALSE(s->setNumber(0, 1, 1)) << "a cell off the sheet is refused";
    EXPECT_FALSE(s->setText(1, kSheetMaxColumn + 1, QStringLiteral("x")));

    auto back = roundTrip(book, dir);
    ASSERT_TRUE(back);
    Worksheet* r = back->sheet(0);
    EXPECT_EQ(r->value(1, 1).toText(), QStringLiteral("12,5"));
    EXPECT_EQ(r->value(1, 2).text, QStringLiteral("Каша манная <молочная> & \"жидкая\""));
    EXPECT_TRUE(r->value(1, 3).isDate);
    EXPECT_EQ(r->value(1, 3).toText(), QStringLiteral("01.02.2024"));
    EXPECT_EQ(r->text(1, 3), QStringLiteral("01.02.2024"));
    EXPECT_EQ(r->value(1, 4).text, QStringLiteral("007"));
    EXPECT_TRUE(r->format(1, 4).quotePrefix);
    EXPECT_EQ(r->value(1, 5).kind, CellValue::Boolean);
    EXPECT_EQ(r->value(2, 1).text, QStringLiteral("1-3"));
    EXPECT_EQ(r->value(2, 2).kind, CellValue::Number);
    EXPECT_EQ(r->value(2, 3).number, 2.5);
    EXPECT_EQ(r->value(2, 4).text, QStringLiteral("строка 1\nстрока 2"));
    EXPECT_TRUE(r->value(3, 1).isEmpty());
    EXPECT_TRUE(r->value(50, 50).isEmpty());
}

// A form writes one relative text for a whole column of totals: each row gets its own cells, kept
// fixed as the text with fixed references would give them, or relative when asked so.
TEST(Workbook, OneRelativeFormulaTextServesAWholeColumn)
{
    Workbook book;
    Worksheet* s = book.activeSheet();
    for (int r = 1; r <= 6; ++r) {
        s->setNumber(r, 2, r);
        s->setNumber(r, 3, 100 * r);
    }
    for (int r = 1; r <= 6; ++r)
        ASSERT_TRUE(s->setFormulaLocal(r, 5, QStringLiteral("=RC[-3] +RC[-2]"), Worksheet::Refs::Fixed)) << r;
    for (int r = 1; r <= 6; ++r) {
        EXPECT_EQ(s->value(r, 5).number, 101 * r) << r;
        EXPECT_EQ(s->formulaLocal(r, 5), QStringLiteral("=R%1C2+R%1C3").arg(r)) << r;
        EXPECT_EQ(s->formulaA1(r, 5), QStringLiteral("$B$%1+$C$%1").arg(r)) << r;
    }
    ASSERT_TRUE(s->setFormulaLocal(2, 6, QStringLiteral("=R[-1]C[-4]")));
    EXPECT_EQ(s->formulaA1(2, 6), QStringLiteral("B1"));
    EXPECT_EQ(s->value(2, 6).number, 1);
    // The same text read for row 2 names a row above the sheet from row 1: refused there.
    EXPECT_FALSE(s->setFormulaLocal(1, 6, QStringLiteral("=R[-1]C[-4]")));
    EXPECT_TRUE(s->value(1, 6).isEmpty());
    ASSERT_TRUE(s->setFormulaLocal(6, 6, QStringLiteral("=R[-1]C[-4]")));
    EXPECT_EQ(s->value(6, 6).number, 5);
}

TEST(Workbook, FormulasComputeAndSurviveSaving)
{
    TempDir dir;
    Workbook book;
    Worksheet* s = book.activeSheet();
    for (int r = 7; r <= 9; ++r) {
        s->setNumber(r, 9, r);
        s->setNumber(r, 10, 10 * r);
    }
    ASSERT_TRUE(s->setFormulaLocal(10, 10, QStringLiteral("=сумм(R7C9:R9C10)")));
    ASSERT_TRUE(s->setFormulaLocal(11, 10, QStringLiteral("=R10C10 +R7C9 ")));
    EXPECT_FALSE(s->setFormulaLocal(12, 10, QStringLiteral("=счет(R1C1)"))) << "an unknown function is refused";
    EXPECT_TRUE(s->value(12, 10).isEmpty());
    EXPECT_EQ(s->value(10, 10).number, 264);
    EXPECT_EQ(s->formulaLocal(10, 10), QStringLiteral("=СУММ(R7C9:R9C10)"));

    auto back = roundTrip(book, dir);
    Worksheet* r = back->sheet(0);
    EXPECT_EQ(r->formulaA1(10, 10), QStringLiteral("SUM($I$7:$J$9)"));
    EXPECT_EQ(r->value(11, 10).number, 271);
    const QByteArray xml = entry(dir.file(QStringLiteral("book.xlsx")), QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(xml.contains("<f>SUM($I$7:$J$9)</f><v>264</v>")) << "the computed value is saved with the formula";
    EXPECT_TRUE(entry(dir.file(QStringLiteral("book.xlsx")), QStringLiteral("xl/workbook.xml")).contains("fullCalcOnLoad=\"1\""));

    ASSERT_TRUE(r->setFormulaLocal(10, 10, QString()));
    EXPECT_TRUE(r->value(10, 10).isEmpty()) << "an empty formula text clears the cell";
    EXPECT_TRUE(r->formulaA1(10, 10).isEmpty());
}

TEST(Workbook, InsertedRowsMoveCellsFormulasMergesHeightsAndBreaks)
{
    TempDir dir;
    Workbook book;
    Worksheet* s = book.activeSheet();
    s->setNumber(5, 1, 1);
    s->setNumber(6, 1, 2);
    s->setBold(CellRange::cell(6, 2), true);
    s->setRowHeight(6, 6, 30);
    s->setFormulaLocal(8, 1, QStringLiteral("=сумм(R5C1:R6C1)"));
    s->merge({6, 3, 7, 4});
    s->merge({20, 1, 20, 3});
    s->addPageBreakAfter(10);
    s->addColumnBreakAfter(3);

    ASSERT_TRUE(s->insertRow(7));
    EXPECT_EQ(s->value(9, 1).number, 3) << "the sum moved to row 9";
    EXPECT_EQ(s->formulaA1(9, 1), QStringLiteral("SUM($A$5:$A$6)"));
    EXPECT_TRUE(s->format(7, 2).bold) << "the new row is formatted like the row above";
    EXPECT_TRUE(s->value(7, 1).isEmpty());
    EXPECT_EQ(s->rowHeight(7), 30);
    EXPECT_EQ(s->rowHeight(6), 30);

    ASSERT_TRUE(s->insertRow(5));
    EXPECT_EQ(s->formulaA1(10, 1), QStringLiteral("SUM($A$6:$A$7)"));
    auto back = roundTrip(book, dir);
    Worksheet* r = back->sheet(0);
    EXPECT_EQ(r->value(10, 1).number, 3);
    const QList<CellRange> merges = r->mergedAreas();
    EXPECT_TRUE(merges.contains(CellRange({7, 3, 9, 4}))) << "a merge the insert went through grows";
    EXPECT_TRUE(merges.contains(CellRange({22, 1, 22, 3})));
    EXPECT_EQ(r->pageBreaks(), QList<int>{12});
    EXPECT_EQ(r->columnBreaks(), QList<int>{3}) << "a column break stays where rows are inserted";
    EXPECT_EQ(r->rowHeight(7), 30);
}

TEST(Workbook, DeletedRowsAndColumnsTakeTheirCellsAlong)
{
    Workbook book;
    Worksheet* s = book.activeSheet();
    for (int c = 1; c <= 4; ++c) {
        for (int r = 1; r <= 6; ++r)
            s->setNumber(r, c, 10 * r + c);
    }
    s->setFormulaLocal(8, 4, QStringLiteral("=сумм(R1C4:R6C4)"));
    s->setFormulaLocal(8, 3, QStringLiteral("=R2C1+R5C3"));
    s->merge({3, 2, 5, 3});
    s->setColumnWidth(2, 2, 20);
    s->addPageBreakAfter(4);
    s->addColumnBreakAfter(1);
    s->addColumnBreakAfter(3);

    ASSERT_TRUE(s->deleteRows(4, 5));
    EXPECT_EQ(s->value(4, 4).number, 64);
    EXPECT_EQ(s->formulaA1(6, 4), QStringLiteral("SUM($D$1:$D$4)"));
    EXPECT_EQ(s->formulaA1(6, 3), QStringLiteral("$A$2+#REF!"));
    EXPECT_EQ(s->value(6, 3).kind, CellValue::Error);
    EXPECT_EQ(s->mergedAreas(), QList<CellRange>{CellRange({3, 2, 3, 3})});
    EXPECT_TRUE(s->pageBreaks().isEmpty());

    ASSERT_TRUE(s->deleteColumns(1, 1));
    EXPECT_EQ(s->value(1, 1).number, 12);
    EXPECT_EQ(s->formulaA1(6, 3), QStringLiteral("SUM($C$1:$C$4)"));
    EXPECT_EQ(s->formulaA1(6, 2), QStringLiteral("#REF!+#REF!"));
    EXPECT_EQ(s->mergedAreas(), QList<CellRange>{CellRange({3, 1, 3, 2})});
    EXPECT_EQ(s->columnWidth(1), 20) << "the width moved with its column";
    EXPECT_EQ(s->columnBreaks(), QList<int>{2}) << "the break after a deleted column goes with it";
    EXPECT_EQ(s->value(6, 3).number, 14 + 24 + 34 + 64);
}

TEST(Workbook, CellsInsertedInRowsMoveOnlyThoseRows)
{
    Workbook book;
    Worksheet* s = book.activeSheet();
    for (int r = 1; r <= 16; ++r)
        s->setNumber(r, 9, r);
    s->setText(8, 16, QStringLiteral("дата"));
    s->setFormulaLocal(20, 9, QStringLiteral("=R8C9+R15C9"));
    s->merge({2, 10, 3, 11});
    s->setBold(CellRange::cell(5, 8), true);

    ASSERT_TRUE(s->insertCellsShiftRight(1, 14, 9));
    EXPECT_TRUE(s->value(8, 9).isEmpty());
    EXPECT_EQ(s->value(8, 10).number, 8);
    EXPECT_EQ(s->value(15, 9).number, 15) << "rows below the band stay";
    EXPECT_EQ(s->value(8, 17).text, QStringLiteral("дата"));
    EXPECT_EQ(s->formulaA1(20, 9), QStringLiteral("$J$8+$I$15"));
    EXPECT_EQ(s->mergedAreas(), QList<CellRange>{CellRange({2, 11, 3, 12})});
    EXPECT_TRUE(s->format(5, 9).bold) << "the new cell is formatted like its left neighbour";

    s->merge({14, 20, 15, 20});
    EXPECT_FALSE(s->insertCellsShiftRight(1, 14, 9)) << "a merged area across the band's edge cannot move in part";
    EXPECT_EQ(s->value(8, 10).number, 8);
}

// Several cells inserted at once in a band of rows leave the sheet as inserting them one at a time does:
// the values, formulas (one pass over them for all the columns), merged areas and formats, also where
// the band's cells are pushed beyond the sheet's last column.
TEST(Workbook, CellsInsertedSeveralAtOnceAsOneAtATime)
{
    struct Case {
        const char* name;
        int col;
        int count;
    };
    const Case cases[] = {{"within the sheet", 9, 4}, {"one column", 9, 1}, {"at the sheet's edge", kSheetMaxColumn - 2, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto made = [&](Workbook& book) {
            Worksheet* s = book.activeSheet();
            for (int r = 1; r <= 16; ++r) {
                s->setNumber(r, c.col, r);
                s->setNumber(r, c.col - 1, 100 + r);
                s->setNumber(r, kSheetMaxColumn - 1, 200 + r);
            }
            s->setFormulaLocal(20, 9, QStringLiteral("=R8C%1+R15C%1+R3C%2").arg(c.col).arg(kSheetMaxColumn - 1));
            s->setFormulaLocal(5, 3, QStringLiteral("=СУММ(R2C%1:R6C%1)").arg(c.col));
            s->merge({2, c.col - 1, 3, c.col});
            s->merge({10, c.col + 1, 11, c.col + 2});
            s->setBold(CellRange::cell(5, c.col - 1), true);
            return s;
        };
        Workbook atOnce, oneByOne;
        Worksheet* a = made(atOnce);
        Worksheet* b = made(oneByOne);
        ASSERT_TRUE(a->insertCellsShiftRight(1, 14, c.col, c.count));
        for (int k = 0; k < c.count; ++k)
            ASSERT_TRUE(b->insertCellsShiftRight(1, 14, c.col));
        EXPECT_EQ(a->mergedAreas(), b->mergedAreas());
        for (int r = 1; r <= 20; ++r)
            for (const int col : {1, 3, 9, c.col - 1, c.col, c.col + 1, c.col + c.count - 1, c.col + c.count, c.col + c.count + 1,
                                  kSheetMaxColumn - 1, kSheetMaxColumn}) {
                if (col < 1 || col > kSheetMaxColumn)
                    continue;
                SCOPED_TRACE(QStringLiteral("R%1C%2").arg(r).arg(col).toStdString());
                EXPECT_EQ(a->value(r, col).kind, b->value(r, col).kind);
                EXPECT_EQ(a->value(r, col).number, b->value(r, col).number);
                EXPECT_EQ(a->formulaA1(r, col), b->formulaA1(r, col));
                EXPECT_EQ(a->format(r, col).bold, b->format(r, col).bold);
            }
    }
    Workbook book;
    EXPECT_FALSE(book.activeSheet()->insertCellsShiftRight(1, 2, 3, 0)) << "no columns is nothing to insert";
}

// Cells taken out of a band of rows: those right of them move left, merged areas over the column get
// narrower, references into the band follow; a merged area across the band's edge refuses it.
TEST(Workbook, CellsDeletedInRowsMoveOnlyThoseRows)
{
    Workbook book;
    Worksheet* s = book.activeSheet();
    for (int r = 1; r <= 6; ++r)
        s->setNumber(r, 6, r);
    s->merge({2, 3, 3, 5});
    s->merge({4, 4, 4, 5});
    s->setFormulaLocal(10, 1, QStringLiteral("=R2C6+R6C6"));

    ASSERT_TRUE(s->deleteCellsShiftLeft(1, 4, 4));
    EXPECT_EQ(s->value(2, 5).number, 2);
    EXPECT_EQ(s->value(6, 6).number, 6) << "rows below the band stay";
    EXPECT_EQ(s->formulaA1(10, 1), QStringLiteral("$E$2+$F$6"));
    EXPECT_EQ(s->mergedAreas(), QList<CellRange>{CellRange({2, 3, 3, 4})}) << "an area left one cell is no longer merged";

    s->merge({4, 8, 5, 9});
    EXPECT_FALSE(s->deleteCellsShiftLeft(1, 4, 7)) << "a merged area across the band's edge cannot move in part";
}

// Closing up a band of rows takes only columns its blocks can spare: an empty one no text runs over, or
// one inside a merged area that keeps room for its text, never a merged area's first column; those that
// keep every text on its lines first. A text running on over empty cells becomes a wrapped one over them.
TEST(Workbook, ClosingUpRowsKeepsEveryTextWhole)
{
    struct Case {
        const char* what;
        int count;
        int taken;
        QList<CellRange> merges;
        int longText;  // the column of the text that ran on
    };
    const QList<Case> cases{
        {"the empty column first", 1, 1, {CellRange({1, 1, 1, 3}), CellRange({2, 2, 2, 4}), CellRange({1, 4, 1, 6})}, 4},
        {"as many as the words leave", 9, 4, {CellRange({1, 1, 1, 2}), CellRange({2, 2, 2, 3})}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Workbook book;
        Worksheet* s = book.activeSheet();
        s->setColumnWidth(1, 8, 6);
        // Row 1: a short text over columns 1 to 3, then a long one in column 5 running on over 6 and 7 up to
        // a figure in column 8.
        s->merge({1, 1, 1, 3});
        s->setText(1, 1, QStringLiteral("ab"));
        s->setText(1, 5, QStringLiteral("a text that runs on"));
        s->setNumber(1, 8, 1);
        // Row 2: a wide area with a short text from column 2 to 5; column 4 empty in row 1.
        s->merge({2, 2, 2, 5});
        s->setText(2, 2, QStringLiteral("cd"));
        EXPECT_EQ(s->lastShownColumn(1, 2), 8);
        EXPECT_EQ(s->narrowRows(1, 2, 1, 8, c.count), c.taken);
        EXPECT_EQ(s->mergedAreas(), c.merges);
        EXPECT_EQ(s->text(1, 1), QStringLiteral("ab"));
        EXPECT_EQ(s->text(2, 2), QStringLiteral("cd"));
        EXPECT_EQ(s->text(1, c.longText), QStringLiteral("a text that runs on"));
        EXPECT_TRUE(s->format(1, c.longText).wrap);
        EXPECT_EQ(s->value(1, 8 - c.taken).number, 1);
        EXPECT_EQ(s->lastShownColumn(1, 2), 8 - c.taken);
    }
}

TEST(Workbook, MergingKeepsTheTopLeftAndAbsorbsInnerAreas)
{
    Workbook book;
    Worksheet* s = book.activeSheet();
    s->setText(4, 3, QStringLiteral("Итого"));
    s->setNumber(4, 4, 5);
    s->setNumber(5, 5, 6);
    s->merge({4, 3, 5, 4});
    EXPECT_TRUE(s->merge({4, 3, 5, 6})) << "a larger area swallows the earlier one";
    EXPECT_EQ(s->mergedAreas(), QList<CellRange>{CellRange({4, 3, 5, 6})});
    EXPECT_EQ(s->value(4, 3).text, QStringLiteral("Итого"));
    EXPECT_TRUE(s->value(4, 4).isEmpty());
    EXPECT_TRUE(s->value(5, 5).isEmpty());
    EXPECT_EQ(s->text(4, 3), QStringLiteral("Итого"));

    s->setText(5, 6, QStringLiteral("x"));
    EXPECT_TRUE(s->text(5, 6).isEmpty()) << "the shown text of a merged area's other cells is empty";
    EXPECT_TRUE(s->merge({5, 6, 6, 7})) << "a partly covered area is unmerged first";
    EXPECT_EQ(s->mergedAreas(), QList<CellRange>{CellRange({5, 6, 6, 7})});
    EXPECT_TRUE(s->merge(CellRange::cell(9, 9)));
    EXPECT_EQ(s->mergedAreas().size(), 1) << "a one-cell merge changes nothing";
}

TEST(Workbook, PastingRowsOnAnotherSheetCarriesEverything)
{
    TempDir dir;
    Workbook book;
    ASSERT_TRUE(book.renameSheet(QStringLiteral("Лист1"), QStringLiteral("Лист2")));
    // A second sheet comes from the template in real use; here the book is saved with one made by a copy.
    Worksheet* src = book.activeSheet();
    src->setText(15, 1, QStringLiteral("Шапка"));
    src->setNumber(16, 2, 4);
    src->setFormulaLocal(16, 3, QStringLiteral("=R16C2*2"));
    src->merge({15, 1, 15, 3});
    src->setBold(CellRange::cell(15, 1), true);
    src->setRowHeight(15, 15, 40);
    SetExcelSelectionBorders(book, 0);

    ASSERT_TRUE(src->pasteFrom(*src, CellRange::rows(15, 16), 30, 1));
    EXPECT_EQ(src->value(30, 1).text, QStringLiteral("Шапка"));
    EXPECT_TRUE(src->format(30, 1).bold);
    EXPECT_EQ(src->rowHeight(30), 40);
    EXPECT_TRUE(src->mergedAreas().contains(CellRange({30, 1, 30, 3})));
    EXPECT_EQ(src->formulaA1(31, 3), QStringLiteral("$B$16*2")) << "absolute references keep their cells";
    EXPECT_EQ(src->value(31, 3).number, 8);

    ASSERT_TRUE(src->pasteFrom(*src, {15, 1, 16, 3}, 16, 1)) << "an overlapping paste reads the source first";
    EXPECT_EQ(src->value(16, 1).text, QStringLiteral("Шапка"));
    EXPECT_EQ(src->value(17, 2).number, 4);
    EXPECT_FALSE(src->pasteFrom(*src, {1, 1, 2, 2}, kSheetMaxRow, 1)) << "a paste off the sheet is refused";

    auto back = roundTrip(book, dir);
    EXPECT_EQ(back->sheet(0)->value(30, 1).text, QStringLiteral("Шапка"));
}

TEST(Workbook, FormatsOfRangesReadBack)
{
    TempDir dir;
    Workbook book;
    Worksheet* s = book.activeSheet();
    const CellRange a{1, 1, 2, 2};
    EXPECT_TRUE(s->setFontSize(a, QStringLiteral("8,5")));
    for (const char* refused : {"", "abc", "0", "410", "-3"})
        EXPECT_FALSE(s->setFontSize(a, QString::fromUtf8(refused))) << refused;
    s->setBold(a, true);
    s->setHorizontalAlignment(a, HAlign::Center);
    s->setVerticalAlignment(a, VAlign::Bottom);
    s->setOrientation(CellRange::cell(1, 1), 90);
    s->setWrapText(CellRange::columns(8, 9), true);
    s->setNumberFormat(CellRange::cell(2, 2), QStringLiteral("#0.000"));
    s->setNumber(2, 2, 1.23456);
    s->setNumberFormat(CellRange::cell(3, 3), QStringLiteral("@"));
    s->setFormulaLocal(3, 3, QStringLiteral("0012"));
    s->setNumber(20, 8, 1);
    s->setColumnWidth(10, 12, 10);
    s->setRowHeight(4, 4, 75);
    s->setBold(CellRange::rows(30, 31), true);

    auto back = roundTrip(book, dir);
    Worksheet* r = back->sheet(0);
    const CellFormat f = r->format(2, 1);
    EXPECT_EQ(f.fontSize, 8.5);
    EXPECT_TRUE(f.bold);
    EXPECT_EQ(f.horizontal, HAlign::Center);
    EXPECT_EQ(r->format(1, 1).rotation, 90);
    EXPECT_EQ(r->format(1, 2).rotation, 0);
    EXPECT_TRUE(r->format(20, 8).wrap) << "a whole column's format reaches its cells";
    EXPECT_TRUE(r->format(500, 9).wrap) << "and the column's empty cells";
    EXPECT_EQ(r->text(2, 2), QStringLiteral("1,235"));
    EXPECT_EQ(r->value(3, 3).kind, CellValue::Text) << "a number typed into a text cell stays text";
    EXPECT_EQ(r->columnWidth(11), 10);
    EXPECT_EQ(r->rowHeight(4), 75);
    EXPECT_TRUE(r->format(31, 7).bold) << "a whole row's format reaches its empty cells";
    EXPECT_FALSE(r->format(32, 7).bold);
}

TEST(Workbook, SelectionBordersDrawAMediumOutlineAndThinInsideLines)
{
    Workbook book;
    Worksheet* s = book.activeSheet();
    s->select({2, 2, 4, 4});
    SetExcelSelectionBorders(book, 0);
    struct Case {
        int row, col;
        const char *left, *right, *top, *bottom;
    };
    const Case cases[] = {
        {2, 2, "medium", "thin", "medium", "thin"},
        {3, 3, "thin", "thin", "thin", "thin"},
        {4, 4, "thin", "medium", "thin", "medium"},
        {3, 4, "thin", "medium", "thin", "thin"},
        {5, 5, "", "", "", ""},
    };
    for (const Case& c : cases) {
        const CellFormat f = s->format(c.row, c.col);
        EXPECT_EQ(f.left, QString::fromUtf8(c.left)) << c.row << "," << c.col;
        EXPECT_EQ(f.right, QString::fromUtf8(c.right)) << c.row << "," << c.col;
        EXPECT_EQ(f.top, QString::fromUtf8(c.top)) << c.row << "," << c.col;
        EXPECT_EQ(f.bottom, QString::fromUtf8(c.bottom)) << c.row << "," << c.col;
        EXPECT_FALSE(f.diagonal);
    }
    s->select({3, 3, 3, 6});
    SetExcelSelectionBorders(book, 1);
    EXPECT_EQ(s->format(3, 4).left, QStringLiteral("thin")) << "without inside lines the old ones stay";
    EXPECT_EQ(s->format(3, 4).top, QStringLiteral("medium"));

    s->setBottomLine({10, 1, 10, 3});
    EXPECT_EQ(s->format(10, 2).bottom, QStringLiteral("thin"));
    EXPECT_EQ(s->format(10, 2).top, QString());
}

TEST(Workbook, AutoFitFollowsTheWidestTextAndSkipsMergedAreas)
{
    Workbook book;
    Worksheet* s = book.activeSheet();
    s->setText(1, 1, QStringLiteral("Щи из свежей капусты с картофелем"));
    s->setText(2, 2, QStringLiteral("Щи"));
    s->setText(3, 3, QStringLiteral("Очень длинный заголовок над несколькими столбцами"));
    s->merge({3, 3, 3, 5});
    s->setText(4, 3, QStringLiteral("кг"));
    ASSERT_TRUE(s->autoFitColumns(1, 3));
    EXPECT_GT(s->columnWidth(1), 25);
    EXPECT_LT(s->columnWidth(2), 6);
    EXPECT_LT(s->columnWidth(3), 6) << "the merged heading is left out";
}

TEST(Workbook, SheetsAreSelectedRenamedAndDeletedByName)
{
    TempDir dir;
    Workbook book;
    ASSERT_TRUE(book.renameSheet(QStringLiteral("Лист1"), QStringLiteral("По приходам")));
    for (const char* bad : {"", "a/b", "[x]", "01234567890123456789012345678901"})
        EXPECT_FALSE(book.renameSheet(QStringLiteral("По приходам"), QString::fromUtf8(bad))) << bad;
    EXPECT_FALSE(book.deleteSheet(QStringLiteral("По приходам"))) << "the last sheet stays";
    EXPECT_FALSE(book.selectSheet(QStringLiteral("Нет такого")));
    EXPECT_TRUE(book.selectSheet(QStringLiteral("по ПРИХОДАМ")));
    book.activeSheet()->setActiveCell(3, 17);
    auto back = roundTrip(book, dir);
    EXPECT_EQ(back->sheetNames(), QStringList{QStringLiteral("По приходам")});
    EXPECT_TRUE(entry(dir.file(QStringLiteral("book.xlsx")), QStringLiteral("xl/worksheets/sheet1.xml")).contains("activeCell=\"Q3\""));
}

TEST(Workbook, LastUsedCellCountsFormattedEmptyCells)
{
    Workbook book;
    Worksheet* s = book.activeSheet();
    EXPECT_EQ(s->lastUsedCell(), std::make_pair(0, 0));
    s->setNumber(3, 2, 1);
    s->setBold(CellRange::cell(7, 5), true);
    EXPECT_EQ(s->lastUsedCell(), std::make_pair(7, 5));
}

TEST(Workbook, ASaveThatFailsIsReported)
{
    TempDir dir;
    Workbook book;
    QString error;
    EXPECT_FALSE(book.save(dir.file(QStringLiteral("нет/папки/book.xlsx")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(Workbook::open(dir.file(QStringLiteral("нет.xlsx")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("не найден")));
}

TEST(Workbook, PageSetupIsWrittenInTheElementOrderAndReadBack)
{
    TempDir dir;
    Workbook book;
    Worksheet& sheet = *book.activeSheet();
    sheet.setText(1, 1, QStringLiteral("x"));
    sheet.addPageBreakAfter(3);
    EXPECT_FALSE(sheet.setPageSetup(SheetPageSetup{.scale = 5}));
    SheetPageSetup fit{.landscape = true, .left = 0.4, .right = 0.4, .top = 0.5, .bottom = 0.5, .fitToWidth = true};
    ASSERT_TRUE(sheet.setPageSetup(fit));
    auto back = roundTrip(book, dir);
    ASSERT_EQ(back->activeSheet()->pageSetup(), fit);
    const QByteArray xml = entry(dir.file(QStringLiteral("book.xlsx")), QStringLiteral("xl/worksheets/sheet1.xml"));
    const char* order[] = {"<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>", "<sheetData>", "<pageMargins left=\"0.4\"",
                           "<pageSetup paperSize=\"9\"", "<rowBreaks"};
    qsizetype at = -1;
    for (const char* part : order) {
        const qsizetype next = xml.indexOf(part);
        EXPECT_GT(next, at) << part;
        at = next;
    }
    EXPECT_TRUE(xml.contains("fitToWidth=\"1\" fitToHeight=\"0\" orientation=\"landscape\""));
    EXPECT_EQ(xml.count("<pageMargins"), 1);

    // A fixed scale replaces the fitting; the sheet without a layout describes none.
    SheetPageSetup scaled{.scale = 80};
    ASSERT_TRUE(back->activeSheet()->setPageSetup(scaled));
    EXPECT_EQ(roundTrip(*back, dir, QStringLiteral("scaled.xlsx"))->activeSheet()->pageSetup(), scaled);
    Workbook plain;
    EXPECT_FALSE(roundTrip(plain, dir, QStringLiteral("plain.xlsx"))->activeSheet()->pageSetup());
}

// Every page of a print says which sheet of how many it is; a footer a form sets itself is kept.
TEST(Workbook, FitToPaperNumbersThePagesAndKeepsAFooterOfTheForm)
{
    TempDir dir;
    Workbook book({QStringLiteral("Лист1"), QStringLiteral("Лист2")});
    book.sheet(0)->setText(1, 1, QStringLiteral("x"));
    book.sheet(1)->setText(1, 1, QStringLiteral("y"));
    ASSERT_TRUE(book.sheet(1)->setPageSetup(SheetPageSetup{.footerText = QStringLiteral("&RСтраница &P")}));
    book.fitToPaper();
    auto back = roundTrip(book, dir);
    EXPECT_EQ(back->sheet(0)->pageSetup()->footerText, QStringLiteral("&CЛист &P из &N"));
    EXPECT_EQ(back->sheet(1)->pageSetup()->footerText, QStringLiteral("&RСтраница &P"));
    const QByteArray xml = entry(dir.file(QStringLiteral("book.xlsx")), QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_LT(xml.indexOf("<pageSetup"), xml.indexOf("<headerFooter><oddFooter>&amp;CЛист &amp;P из &amp;N</oddFooter></headerFooter>"));
}

TEST(Workbook, PrintTitleRowsAreKeptPerSheetAndReadBack)
{
    TempDir dir;
    Workbook book({QStringLiteral("Первый"), QStringLiteral("Второй лист")});
    book.sheet(1)->setText(1, 1, QStringLiteral("x"));
    EXPECT_FALSE(book.setPrintTitleRows(2, 1, 3));
    EXPECT_FALSE(book.setPrintTitleRows(0, 3, 1));
    ASSERT_TRUE(book.setPrintTitleRows(1, 1, 4));
    ASSERT_TRUE(book.setPrintTitleRows(1, 2, 3));   // replaces the earlier rows
    auto back = roundTrip(book, dir);
    EXPECT_FALSE(back->printTitleRows(0));
    EXPECT_EQ(back->printTitleRows(1), std::make_pair(2, 3));
    const QByteArray xml = entry(dir.file(QStringLiteral("book.xlsx")), QStringLiteral("xl/workbook.xml"));
    EXPECT_EQ(xml.count("_xlnm.Print_Titles"), 1);
    EXPECT_TRUE(xml.contains("localSheetId=\"1\">'Второй лист'!$2:$3<")) << xml.toStdString();
    EXPECT_LT(xml.indexOf("<sheets>"), xml.indexOf("<definedNames>"));
    EXPECT_LT(xml.indexOf("<definedNames>"), xml.indexOf("<calcPr"));
}

TEST(Workbook, PrintTitleColumnsKeepTheRowsAndBothFollowInsertedRows)
{
    TempDir dir;
    Workbook book;
    book.activeSheet()->setText(5, 5, QStringLiteral("x"));
    ASSERT_TRUE(book.setPrintTitleRows(0, 2, 3));
    ASSERT_TRUE(book.setPrintTitleColumns(0, 2, 3));
    EXPECT_FALSE(book.setPrintTitleColumns(0, 3, 2));
    book.activeSheet()->insertRow(1);
    auto back = roundTrip(book, dir);
    EXPECT_EQ(back->printTitleRows(0), std::make_pair(3, 4));
    EXPECT_EQ(back->printTitleColumns(0), std::make_pair(2, 3));
    const QByteArray xml = entry(dir.file(QStringLiteral("book.xlsx")), QStringLiteral("xl/workbook.xml"));
    EXPECT_TRUE(xml.contains("$B:$C") && xml.contains("$3:$4<")) << xml.toStdString();
}

// A filled form laid out for A4: the layout each table width gets, fonts under 8 pt raised, a figure
// wider than its column given room (a spreadsheet would show "###").
TEST(Workbook, FitToPaperKeepsEveryTextAtLeastEightPointsOnA4)
{
    struct Case {
        int columns;      // of width 10 at the default 11 pt
        bool landscape;   // expected
        bool fitToWidth;
    };
    for (const Case& c : {Case{3, false, true}, Case{12, true, true}, Case{20, true, false}}) {
        SCOPED_TRACE(c.columns);
        Workbook book;
        Worksheet& sheet = *book.activeSheet();
        sheet.setColumnWidth(1, c.columns, 10);
        for (int col = 1; col <= c.columns; ++col)
            sheet.setText(1, col, QStringLiteral("Графа"));
        book.fitToPaper();
        const SheetPageSetup page = sheet.pageSetup().value();
        EXPECT_EQ(page.paperSize, 9);
        EXPECT_EQ(page.landscape, c.landscape);
        EXPECT_EQ(page.fitToWidth, c.fitToWidth);
        // Too wide for one page: a scale at which the text still prints at 8 pt or more.
        if (!c.fitToWidth)
            EXPECT_GE(page.scale * sheet.smallestFontSize() / 100, 8.0) << page.scale;
    }
    Workbook book;
    Worksheet& sheet = *book.activeSheet();
    sheet.setText(1, 1, QStringLiteral("мелко"));
    sheet.setFontSize(CellRange::cell(1, 1), QStringLiteral("6"));
    sheet.setColumnWidth(2, 2, 3);
    sheet.setNumber(2, 2, 1234567.89);
    sheet.setNumberFormat(CellRange::cell(2, 2), QStringLiteral("#,##0.00"));
    sheet.setDate(3, 3, QDate(2026, 9, 1));
    sheet.setColumnWidth(3, 3, 2);
    book.fitToPaper();
    EXPECT_EQ(sheet.format(1, 1).fontSize, 8);
    EXPECT_GT(sheet.columnWidth(2), sheet.text(2, 2).size());
    EXPECT_GE(sheet.columnWidth(3), 9);
    EXPECT_EQ(sheet.smallestFontSize(), 8);
}

TEST(Workbook, FitToPaperMakesRowsTallAndColumnsWideEnoughForWrappedAndUprightTexts)
{
    // A form's heading as templates make it: rows of fixed height, narrow columns, names of dishes upright.
    Workbook book;
    Worksheet& sheet = *book.activeSheet();
    sheet.setRowHeight(1, 4, 12);
    sheet.setColumnWidth(1, 4, 5);
    const QString dish = QStringLiteral("Каша манная молочная жидкая с маслом сливочным");
    sheet.setText(1, 1, QStringLiteral("Количество"));             // one word wider than its column
    sheet.setWrapText(CellRange::cell(1, 1), true);
    sheet.merge({1, 2, 1, 3});                                     // wrapped across two columns
    sheet.setText(1, 2, dish);
    sheet.setWrapText(CellRange::cell(1, 2), true);
    sheet.merge({2, 1, 4, 1});                                     // upright over three rows
    sheet.setText(2, 1, dish);
    sheet.setOrientation(CellRange::cell(2, 1), 90);
    sheet.merge({2, 2, 4, 3});                                     // upright and wrapped
    sheet.setText(2, 2, dish);
    sheet.setOrientation(CellRange::cell(2, 2), 90);
    sheet.setWrapText(CellRange::cell(2, 2), true);
    sheet.setText(6, 1, dish);                                     // a row of the sheet's height
    sheet.setWrapText(CellRange::cell(6, 1), true);
    sheet.setText(8, 1, QStringLiteral("Стоит на довольствии"));   // cut by the text beside it
    sheet.setText(8, 2, QStringLiteral("Да"));
    sheet.setText(9, 1, QStringLiteral("Стоит на довольствии"));   // runs on over empty cells
    TempDir dir;
    ASSERT_TRUE(book.save(dir.file(QStringLiteral("before.xlsx"))));
    EXPECT_EQ(TextsCutByTheirRows(dir.file(QStringLiteral("before.xlsx"))).size(), 5);

    book.fitToPaper();
    ASSERT_TRUE(book.save(dir.file(QStringLiteral("after.xlsx"))));
    EXPECT_EQ(TextsCutByTheirRows(dir.file(QStringLiteral("after.xlsx"))).join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_GT(sheet.columnWidth(1), 5);
    EXPECT_EQ(sheet.columnWidth(4), 5);
    EXPECT_TRUE(sheet.format(8, 1).wrap);
    EXPECT_FALSE(sheet.format(9, 1).wrap);
    // The upright name stands whole in the rows, each of them at least its own height.
    EXPECT_GT(sheet.rowHeight(2) + sheet.rowHeight(3) + sheet.rowHeight(4), 36);
    EXPECT_EQ(sheet.rowHeight(2), 12);
}

// A heading row of dish names over narrow columns keeps the lines it is given: a name too long for them
// widens its area's last column instead of making the row taller; a name that fits leaves its columns.
TEST(Workbook, ATextWidenedForItsLinesTakesNoMoreOfThemOnPaper)
{
    Workbook book;
    Worksheet& sheet = *book.activeSheet();
    sheet.setColumnWidth(1, 8, 4.5);
    const QString dish = QStringLiteral("Щи из свежей капусты с картофелем и сметаной");
    const auto name = [&](const CellRange& area, const QString& text) {
        sheet.merge(area);
        sheet.setText(area.row1, area.col1, text);
        sheet.setWrapText(area, true);
        sheet.setBold(area, true);
        sheet.setFontSize(area, QStringLiteral("8"));
    };
    const CellRange widened{1, 1, 1, 2}, left{3, 4, 3, 5}, fitting{5, 7, 5, 8};
    name(widened, dish);
    name(left, dish);
    name(fitting, QStringLiteral("Кефир"));
    sheet.widenForLines(widened, 4);
    sheet.widenForLines(fitting, 4);
    EXPECT_EQ(sheet.columnWidth(1), 4.5);
    EXPECT_GT(sheet.columnWidth(2), 4.5);
    EXPECT_EQ(sheet.columnWidth(7), 4.5);
    EXPECT_EQ(sheet.columnWidth(8), 4.5);
    book.fitToPaper();
    // Four lines of 8 pt, each 1.15 times the size, and the cell's padding.
    EXPECT_LE(sheet.rowHeight(1), std::ceil(4 * 8 * 1.15 + 1.3));
    EXPECT_GT(sheet.rowHeight(3), sheet.rowHeight(1));
}

TEST(Workbook, FitToPaperWidensAColumnForTheSeparatorsOfItsGroupedFigures)
{
    // A total of a month in a narrow money column, bold, once with its thousands grouped and once without:
    // the grouped one prints two signs more and needs the wider column.
    Workbook book;
    Worksheet& sheet = *book.activeSheet();
    sheet.setColumnWidth(1, 2, 9);
    for (int col = 1; col <= 2; ++col) {
        sheet.setNumber(1, col, 3512345.67);
        sheet.setNumberFormat(CellRange::cell(1, col), col == 1 ? QStringLiteral("#,##0.00") : QStringLiteral("0.00"));
        sheet.setFontSize(CellRange::cell(1, col), QStringLiteral("10"));
        sheet.setBold(CellRange::cell(1, col), true);
    }
    book.fitToPaper();
    EXPECT_GT(sheet.columnWidth(2), 9);
    EXPECT_GT(sheet.columnWidth(1), sheet.columnWidth(2) + 1);
}

// Texts that would be cut where they stand are wrapped when the sheet is fitted to paper; texts with room
// to run on are left on one line.
TEST(Workbook, FitToPaperWrapsEveryTextThatWouldBeCutWhereItStands)
{
    struct Case {
        const char* what;
        std::function<void(Worksheet&)> fill;   // puts the text at R1C1 of columns 6 digits wide
        bool wrapped;
    };
    const QString label = QStringLiteral("Структурное подразделение");
    const Case cases[] = {
        {"runs on up to an empty merged area", [&](Worksheet& s) { s.setText(1, 1, label); s.merge({1, 3, 1, 6}); }, true},
        {"runs on up to a text", [&](Worksheet& s) { s.setText(1, 1, label); s.setText(1, 4, QStringLiteral("Пищеблок")); }, true},
        {"runs on to the end of its page across", [&](Worksheet& s) { s.setText(1, 1, label); s.addColumnBreakAfter(2); }, true},
        {"merged over less than it needs", [&](Worksheet& s) { s.setText(1, 1, QStringLiteral("(расшифровка подписи)")); s.merge({1, 1, 1, 2}); }, true},
        {"runs on over empty cells", [&](Worksheet& s) { s.setText(1, 1, label); s.setText(1, 9, QStringLiteral("Пищеблок")); }, false},
        {"merged over enough", [&](Worksheet& s) { s.setText(1, 1, QStringLiteral("(подпись)")); s.merge({1, 1, 1, 3}); }, false},
        {"centred, its neighbour empty", [&](Worksheet& s) { s.setText(1, 1, label); s.setHorizontalAlignment(CellRange::cell(1, 1), HAlign::Center); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Workbook book;
        Worksheet& sheet = *book.activeSheet();
        sheet.setColumnWidth(1, 12, 6);
        c.fill(sheet);
        book.fitToPaper();
        EXPECT_EQ(sheet.format(1, 1).wrap, c.wrapped);
        if (c.wrapped) {
            // Wrapped, it stands whole in its cell: each word within the width, the row as tall as its lines.
            TempDir dir;
            ASSERT_TRUE(book.save(dir.file(QStringLiteral("form.xlsx"))));
            EXPECT_EQ(TextsCutByTheirRows(dir.file(QStringLiteral("form.xlsx"))).join(QLatin1Char('\n')).toStdString(), "");
        }
    }
}

// The pages down of a sheet that keeps rows together: a table of 120 products under a head printed on
// every page, a second table of 50 dishes with a head of its own, and a signature block of ten rows that
// stays with the last dish, on A4 pages of some 45 rows: the block would begin on the fourth page and
// end on the fifth.
TEST(Workbook, PagesDownEndBeforeRowsKeptTogetherAndOpenWithTheSecondTablesHead)
{
    Workbook book;
    Worksheet& sheet = *book.activeSheet();
    sheet.setColumnWidth(1, 6, 12);
    sheet.setText(1, 1, QStringLiteral("Наименование продукта"));
    int r = 2;
    for (int i = 1; i <= 120; ++i, ++r)
        sheet.setText(r, 1, QStringLiteral("Продукт %1").arg(i));
    const int dishesHead = ++r;
    sheet.setText(dishesHead, 1, QStringLiteral("Прием пищи, блюдо"));
    sheet.setText(dishesHead + 1, 1, QStringLiteral("порц."));
    r = dishesHead + 2;
    for (int i = 1; i <= 50; ++i, ++r)
        sheet.setText(r, 1, QStringLiteral("Блюдо %1").arg(i));
    const int lastDish = r - 1;
    const int block = r + 1;
    for (int i = 0; i < 10; ++i)
        sheet.setText(block + i, 2, i == 0 ? QStringLiteral("Бухгалтер") : QStringLiteral("(подпись)"));
    sheet.setRowHeight(1, block + 9, 15);
    book.setPrintTitleRows(0, 1, 1);
    sheet.setPageSetup(SheetPageSetup{});
    ASSERT_TRUE(sheet.repeatHead(dishesHead, dishesHead + 1, lastDish));
    ASSERT_TRUE(sheet.keepWithRowAbove(block, block + 9));
    book.layOutPagesDown();

    const QList<int> breaks = sheet.pageBreaks();
    ASSERT_FALSE(breaks.isEmpty());
    // Every page that begins inside the dishes opens with their head; none begins inside the head, the
    // block or between the last dish and the block.
    int dishPages = 0;
    for (const int b : breaks) {
        const int first = b + 1;
        const QString text = sheet.text(first, 1);
        if (text.startsWith(QStringLiteral("Блюдо")))
            ADD_FAILURE() << "page from row " << first << " opens on " << text.toStdString() << " without the dishes' head";
        if (text == QStringLiteral("Прием пищи, блюдо"))
            ++dishPages;
        EXPECT_NE(text, QStringLiteral("порц.")) << first;
        EXPECT_NE(sheet.text(first, 2), QStringLiteral("(подпись)")) << first;
        EXPECT_FALSE(text.isEmpty() && sheet.text(first, 2) == QStringLiteral("Бухгалтер")) << "the block on a page without a dish";
    }
    EXPECT_GE(dishPages, 1);
    // The block stands on the page of the last dish, the dish moved over with it.
    const int lastRow = sheet.lastUsedCell().first;
    const int lastPageFirst = breaks.last() + 1;
    EXPECT_EQ(sheet.text(lastRow - 9, 2), QStringLiteral("Бухгалтер"));
    EXPECT_LT(lastPageFirst, lastRow - 10);
    EXPECT_TRUE(sheet.text(lastRow - 11, 1).startsWith(QStringLiteral("Блюдо"))) << sheet.text(lastRow - 11, 1).toStdString();
    // Laying the pages out again changes nothing.
    book.layOutPagesDown();
    EXPECT_EQ(sheet.pageBreaks(), breaks);
    EXPECT_EQ(sheet.lastUsedCell().first, lastRow);
}

// A table whose head falls at the foot of a page goes on to the next page with its first row, whichever
// row of the page the head would end on; its rows that run on to the page after still open with a copy.
TEST(Workbook, ATablesHeadStandsOnThePageOfItsFirstRow)
{
    for (int headFirst = 40; headFirst <= 52; ++headFirst) {
        SCOPED_TRACE(headFirst);
        Workbook book;
        Worksheet& sheet = *book.activeSheet();
        for (int r = 1; r < headFirst; ++r)
            sheet.setText(r, 1, QStringLiteral("Строка %1").arg(r));
        sheet.setText(headFirst, 1, QStringLiteral("Наименование продукта"));
        sheet.setText(headFirst + 1, 1, QStringLiteral("брутто"));
        const int last = headFirst + 70;
        for (int r = headFirst + 2; r <= last; ++r)
            sheet.setText(r, 1, QStringLiteral("Продукт %1").arg(r));
        sheet.setRowHeight(1, last, 15);
        sheet.setPageSetup(SheetPageSetup{});
        ASSERT_TRUE(sheet.repeatHead(headFirst, headFirst + 1, last));
        book.layOutPagesDown();
        const QList<int> breaks = sheet.pageBreaks();
        ASSERT_FALSE(breaks.isEmpty());
        for (const int b : breaks) {
            // The last row of a page is never a row of a head, and the page after one opens with the head.
            EXPECT_NE(sheet.text(b, 1), QStringLiteral("Наименование продукта")) << "page ends at row " << b;
            EXPECT_NE(sheet.text(b, 1), QStringLiteral("брутто")) << "page ends at row " << b;
            if (sheet.text(b + 1, 1).startsWith(QStringLiteral("Продукт")))
                ADD_FAILURE() << "page from row " << b + 1 << " opens without the head";
        }
    }
}

// An indented text (a product of a nested dish, set in by blanks) takes the lines its blanks and words
// need: a row grown for the words alone would show only the last of its lines.
TEST(Workbook, IndentedTextsGetTheLinesTheirBlanksNeed)
{
    Workbook book;
    Worksheet& sheet = *book.activeSheet();
    const QString name = QStringLiteral("Масло сливочное 72,5%");
    sheet.setText(1, 1, name);
    sheet.setWrapText(CellRange::cell(1, 1), true);
    sheet.autoFitColumns(1, 1);
    const double width = sheet.columnWidth(1);
    sheet.setColumnWidth(2, 2, width);
    sheet.setText(1, 2, QStringLiteral("      ") + name);
    sheet.setWrapText(CellRange::cell(1, 2), true);
    sheet.setRowHeight(1, 1, 12.75);
    book.fitToPaper();
    EXPECT_GT(sheet.rowHeight(1), 20);
    TempDir dir;
    ASSERT_TRUE(book.save(dir.file(QStringLiteral("form.xlsx"))));
    EXPECT_EQ(TextsCutByTheirRows(dir.file(QStringLiteral("form.xlsx"))).join(QLatin1Char('\n')).toStdString(), "");
}

// A sheet laid out on A3 and printed on A4 keeps the pages laid out for A3: each shrinks whole onto one
// A4 sheet, at a fixed scale that makes the A3 page's printable width and height fit A4's, and the file
// says A4 paper at that scale. Whether it was fitted to the width or printed at a scale of its own.
TEST(Workbook, PagesLaidOutOnA3ShrinkWholeOntoA4PaperWhenAskedFor)
{
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide);
        const auto laidOut = [wide](int printedOn) {
            auto book = std::make_unique<Workbook>();
            Worksheet& sheet = *book->activeSheet();
            sheet.setColumnWidth(1, wide ? 60 : 8, 10);
            // Pairs of rows kept together, as a form's products are: the sheet lays its pages out.
            for (int r = 1; r <= 300; ++r)
                sheet.setText(r, 1, QStringLiteral("Строка %1").arg(r));
            for (int r = 1; r < 300; r += 2)
                sheet.keepTogether(r, r + 1);
            sheet.setText(1, wide ? 60 : 8, QStringLiteral("край"));
            sheet.setRowHeight(1, 300, 15);
            SheetPageSetup page;
            page.landscape = true;
            page.paperSize = SheetPageSetup::kA3;
            page.printedOn = printedOn;
            sheet.setPageSetup(page);
            book->fitToPaper();
            book->layOutPagesDown();
            return book;
        };
        const auto large = laidOut(0);
        const auto shrunk = laidOut(SheetPageSetup::kA4);
        const SheetPageSetup a3 = large->activeSheet()->pageSetup().value_or(SheetPageSetup{});
        const SheetPageSetup a4 = shrunk->activeSheet()->pageSetup().value_or(SheetPageSetup{});
        EXPECT_EQ(a3.paperSize, SheetPageSetup::kA3);
        EXPECT_EQ(a4.paperSize, SheetPageSetup::kA4);
        EXPECT_EQ(a4.printedOn, 0);
        EXPECT_FALSE(a4.fitToWidth);
        EXPECT_TRUE(a4.landscape);
        ASSERT_FALSE(large->activeSheet()->pageBreaks().isEmpty());
        EXPECT_EQ(shrunk->activeSheet()->pageBreaks(), large->activeSheet()->pageBreaks());
        // A page of A3 at the A3 scale, shrunk by the A4 scale, is within A4's printable area.
        const double a3Scale = a3.fitToWidth ? std::min(1.0, a3.printableWidth() / large->activeSheet()->widthInPoints(wide ? 60 : 8))
                                             : a3.scale / 100.0;
        const double shrink = a4.scale / 100.0 / a3Scale;
        EXPECT_LE(a3.printableWidth() * shrink, a4.printableWidth());
        EXPECT_LE(a3.printableHeight() * shrink, a4.printableHeight());
        EXPECT_GT(a3.printableHeight() * shrink, a4.printableHeight() * 0.97);
        // Saved and read back, the file asks for A4 at that scale.
        TempDir dir;
        ASSERT_TRUE(shrunk->save(dir.file(QStringLiteral("a4.xlsx"))));
        auto back = Workbook::open(dir.file(QStringLiteral("a4.xlsx")));
        ASSERT_TRUE(back);
        const SheetPageSetup read = back->activeSheet()->pageSetup().value_or(SheetPageSetup{});
        EXPECT_EQ(read.paperSize, SheetPageSetup::kA4);
        EXPECT_EQ(read.scale, a4.scale);
    }
}

// What a sheet's smallest type comes to on paper: laid out on A3 at its own size; shrunk onto A4, some
// seven tenths of it (8 pt to under 6, too small to read); a larger type fitted as a wide table keeps the
// least size the fitting allows before the shrink.
TEST(Workbook, TheSmallestPrintedTypeOfASheetShrunkOntoSmallerPaper)
{
    Workbook book;
    Worksheet& sheet = *book.activeSheet();
    sheet.setText(1, 1, QStringLiteral("Крупа"));
    sheet.setFontSize(CellRange::cell(1, 1), QStringLiteral("8"));
    SheetPageSetup page;
    page.landscape = true;
    page.left = page.right = 0.25;
    page.top = 0.3;
    page.bottom = 0.45;
    page.paperSize = SheetPageSetup::kA3;
    EXPECT_NEAR(Workbook::smallestPrintedType(sheet, page), 8, 1e-9);
    page.printedOn = SheetPageSetup::kA4;
    const double shrunk = Workbook::smallestPrintedType(sheet, page);
    EXPECT_LT(shrunk, Workbook::kReadableType);
    EXPECT_GT(shrunk, 5);
    sheet.setFontSize(CellRange::cell(1, 1), QStringLiteral("12"));
    EXPECT_LT(Workbook::smallestPrintedType(sheet, page), Workbook::kReadableType);
}

// A number cell holds the figure it shows, whatever order its value and format are given in: rounded to
// the format's digits on the decimal the value stands for (halves away from zero), no binary noise, and
// the value as given back where a later format shows more of it; dates and exponents held as given.
TEST(Workbook, ANumberCellHoldsTheFigureItsFormatShows)
{
    struct Case {
        const char* name;
        double given;
        const char* format;   // nullptr: none (the general format)
        double held;
        const char* shown;
    } const cases[] = {
        {"binary noise under two decimals", 0.8400000000000001, "0.00", 0.84, "0,84"},
        {"a sum added in binary", 7144.7699999999995, "#,##0.00", 7144.77, "7144,77"},
        {"a half of a kopeck, up", 2.675, "#,##0.00", 2.68, "2,68"},
        {"a half below zero, away from it", -2.675, "0.00", -2.68, "-2,68"},
        {"a dose to the milligram", 0.5625, "0.000", 0.563, "0,563"},
        {"pieces whole", 29.6, "#,##0", 30, "30"},
        {"a marked sum", 48.625, "#,##0.00\"*\"", 48.63, "48,63"},
        {"a price with parts of a kopeck", 0.225251, "#,##0.00####", 0.225251, "0,225251"},
        {"a percentage", 0.123456, "0.0%", 0.123, "12,3%"},
        {"noise without a format", 0.8400000000000001, nullptr, 0.84, "0,84"},
        {"a long whole number without a format", 123456789012.0, nullptr, 123456789012.0, nullptr},
        {"an exponent", 1234.5678, "0.00E+00", 1234.5678, nullptr},
        {"a date and time", 45000.75, "dd.mm.yyyy h:mm", 45000.75, nullptr},
    };
    TempDir dir;
    Workbook book;
    Worksheet& s = *book.activeSheet();
    int row = 1;
    for (const Case& c : cases) {
        // The value first, then its format; and the format first, then the value.
        s.setNumber(row, 1, c.given);
        if (c.format)
            s.setNumberFormat(CellRange{row, 1, row, 2}, QString::fromUtf8(c.format));
        s.setNumber(row, 2, c.given);
        for (int col : {1, 2}) {
            EXPECT_EQ(s.value(row, col).number, c.held) << c.name << ", column " << col;
            if (c.shown)
                EXPECT_EQ(s.text(row, col), QString::fromUtf8(c.shown)) << c.name;
        }
        ++row;
    }
    // A format with more digits shows more of the value given; one with fewer holds less of it.
    s.setNumber(row, 1, 2.456);
    s.setNumberFormat(CellRange::cell(row, 1), QStringLiteral("0"));
    EXPECT_EQ(s.value(row, 1).number, 2);
    s.setNumberFormat(CellRange::cell(row, 1), QStringLiteral("0.00"));
    EXPECT_EQ(s.value(row, 1).number, 2.46);
    // A formula's result is held to its format as a figure is.
    s.setNumber(row + 1, 1, 0.1);
    s.setNumber(row + 1, 2, 0.2);
    s.setFormulaLocal(row + 1, 3, QStringLiteral("=RC[-2]+RC[-1]"));
    s.setNumberFormat(CellRange::cell(row + 1, 3), QStringLiteral("0.00"));
    EXPECT_EQ(s.value(row + 1, 3).number, 0.3);
    // What the file holds is what was shown: read back, every cell holds the same figure.
    const auto back = roundTrip(book, dir);
    ASSERT_TRUE(back);
    const Worksheet& b = *back->activeSheet();
    row = 1;
    for (const Case& c : cases) {
        EXPECT_EQ(b.value(row, 1).number, c.held) << c.name << " read back";
        EXPECT_EQ(b.value(row, 2).number, c.held) << c.name << " read back";
        ++row;
    }
    EXPECT_EQ(b.value(row, 1).number, 2.46);
    EXPECT_EQ(b.value(row + 1, 3).number, 0.3);
    EXPECT_EQ(FiguresOtherThanShown(*back).join(QStringLiteral("; ")).toStdString(), "");
}
