/*
 * Saves two workbooks through Workbook, has an office program turn their sheets into CSV and
 * compares the cells, so the files are judged by a program other than their writer. One book is
 * built from nothing by fillForm; the other starts from a HandMadeWorkbook template whose row is
 * copied to a second sheet before the first is deleted. The order of the edits matters, since an
 * insertion or deletion moves cells written earlier.
 */
#include "HandMadeWorkbook.h"

#include "platform/sheet/SelectionBorders.h"
#include "platform/sheet/Workbook.h"
#include "support/OfficeCheck.h"
#include "support/RequiredProgram.h"
#include "support/TempDir.h"

#include <QDate>
#include <QDir>
#include <gtest/gtest.h>

namespace {

// Rows and columns count from 1. A place outside the CSV gives an empty string, so a short row
// fails its comparison instead of being read past its end.
QString cell(const QList<QStringList>& rows, int row, int col)
{
    if (row < 1 || row > rows.size() || col < 1 || col > rows.at(row - 1).size())
        return {};
    return rows.at(row - 1).at(col - 1);
}

// A form filled the way the print forms fill theirs: values, sums written before rows are inserted
// and deleted, merges, borders, a page break.
void fillForm(Workbook& book)
{
    Worksheet* s = book.activeSheet();
    s->setText(1, 1, QStringLiteral("Меню-требование"));
    s->merge({1, 1, 1, 4});
    s->setDate(2, 1, QDate(2024, 3, 1));
    for (int r = 7; r <= 9; ++r) {
        s->setNumber(r, 2, r);
        s->setNumber(r, 3, 0.5 * r);
    }
    // Typed in the local form: сумм for SUM, a comma in 0,5. insertRow(8) below moves these
    // formulas to row 11 and stretches the sum to rows 7 to 10, so the 100 written afterwards
    // counts. R10C2 +R10C3 then adds 136 and 49 to 185.
    s->setFormulaLocal(10, 2, QStringLiteral("=сумм(R7C2:R9C3)"));
    s->setFormulaLocal(10, 3, QStringLiteral("=R7C2*R7C3/0,5"));
    s->setFormulaLocal(10, 4, QStringLiteral("=R10C2 +R10C3 "));
    s->insertRow(8);
    s->setNumber(8, 2, 100);
    s->setNumber(20, 1, 1);
    s->deleteRows(15, 16);
    s->insertCellsShiftRight(1, 11, 1);
    // Written after the shift to the right, so it stays in column 1. The apostrophe marks text and
    // is not part of the value, which keeps the zeros of 0012.
    s->setText(5, 1, QStringLiteral("'0012"));
    s->select({6, 2, 11, 5});
    SetExcelSelectionBorders(book, 0);
    s->addPageBreakAfter(11);
    s->setActiveCell(3, 2);
}

} // namespace

TEST(OfficeOpensWorkbooks, LibreOfficeReadsAndRecomputesWhatTheLayerWrites)
{
    SKIP_WITHOUT_OFFICE();
    TempDir dir;
    Workbook form;
    fillForm(form);
    ASSERT_TRUE(form.save(dir.file(QStringLiteral("form.xlsx"))));

    HandMadeWorkbook t;
    // C15 has a saved 0 where ROUND(2*3.3,0) gives 7, so a 7 in the CSV is a fresh result.
    t.sheets.append({QStringLiteral("Лист1"), "<row r=\"15\"><c r=\"A15\"><v>2</v></c><c r=\"B15\"><f>A15*3</f><v>6</v></c>"
                                            "<c r=\"C15\"><f>ROUND(A15*3.3,0)</f><v>0</v></c></row>", {}});
    t.sheets.append({QStringLiteral("Лист2"), {}, {}});
    ASSERT_TRUE(t.write(dir.file(QStringLiteral("template.xlsx"))));
    auto cook = Workbook::open(dir.file(QStringLiteral("template.xlsx")));
    ASSERT_TRUE(cook);
    // The paste must come before the deletion, which takes the source away. Row 15 lands in row 3,
    // so A15*3 has to become A3*3 = 6.
    cook->sheet(1)->pasteFrom(*cook->sheet(0), CellRange::rows(15, 15), 3, 1);
    cook->selectSheet(QStringLiteral("Лист2"));
    cook->deleteSheet(QStringLiteral("Лист1"));
    ASSERT_TRUE(cook->save(dir.file(QStringLiteral("cook.xlsx"))));

    const QString out = dir.file(QStringLiteral("csv"));
    QDir().mkpath(out);
    QString log;
    ASSERT_TRUE(OfficeCheck::convert({dir.file(QStringLiteral("form.xlsx")), dir.file(QStringLiteral("cook.xlsx"))},
                                     OfficeCheck::csvEverySheet(), out, &log))
        << log.toStdString();

    const QList<QStringList> f = OfficeCheck::readCsv(out + QStringLiteral("/form-Лист1.csv"));
    ASSERT_FALSE(f.isEmpty()) << log.toStdString() << QDir(out).entryList().join(QLatin1Char(' ')).toStdString();
    struct Case {
        int row, col;
        const char* value;
    };
    // Columns moved one right in rows 1-11 (the cells inserted at column 1).
    const Case cases[] = {
        {1, 2, "Меню-требование"},
        {5, 1, "0012"},
        {7, 3, "7"},
        {8, 3, "100"},
        {11, 3, "136"},   // 7+8+9 + 3.5+4+4.5 + 100: the sum grew with the inserted row
        {11, 4, "49"},    // 7 * 3.5 / 0.5
        {11, 5, "185"},
        {18, 1, "1"},     // row 20 after two rows deleted, outside the moved band
    };
    for (const Case& c : cases)
        EXPECT_EQ(cell(f, c.row, c.col), QString::fromUtf8(c.value)) << c.row << "," << c.col;

    const QList<QStringList> k = OfficeCheck::readCsv(out + QStringLiteral("/cook-Лист2.csv"));
    ASSERT_FALSE(k.isEmpty()) << QDir(out).entryList().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(cell(k, 3, 1), QStringLiteral("2"));
    EXPECT_EQ(cell(k, 3, 2), QStringLiteral("6")) << "the copied formula follows its row";
    EXPECT_EQ(cell(k, 3, 3), QStringLiteral("7")) << "the office suite computes what the layer leaves to it";
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("/cook-Лист1.csv")));
}
