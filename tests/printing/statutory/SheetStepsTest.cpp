#include "logic/forms/statutory/SheetSteps.h"
#include "platform/sheet/Workbook.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace statutory;

// A table of 36 figure columns right of two repeated ones, meals of 12 columns (row 2) over dishes of
// one to three columns (row 3) on a landscape page: each page across ends where a dish ends, as far
// right as the page holds, and a meal a page ends inside is named again on the next page.
TEST(SheetSteps, PagesAcrossEndWhereADishEndsAndNameAgainTheMealTheyCross)
{
    struct Case {
        int dishColumns;
        QList<int> breaks;
    };
    const QStringList meals{QStringLiteral("Завтрак"), QStringLiteral("Обед"), QStringLiteral("Ужин")};
    for (const Case& c : {Case{1, {15, 28}}, Case{2, {14, 26}}, Case{3, {14, 26}}}) {
        SCOPED_TRACE(c.dishColumns);
        Workbook book;
        Worksheet& sheet = *book.activeSheet();
        ASSERT_TRUE(sheet.setPageSetup({.landscape = true, .left = 0.15, .right = 0.15, .top = 0.2, .bottom = 0.4}));
        sheet.setColumnWidth(1, 2, 10);
        sheet.setColumnWidth(3, 38, 9.5);
        for (int m = 0; m < 3; ++m) {
            sheet.merge({2, 3 + 12 * m, 2, 14 + 12 * m});
            sheet.setText(2, 3 + 12 * m, meals[m]);
        }
        for (int d = 3; d <= 38; d += c.dishColumns) {
            if (c.dishColumns > 1)
                sheet.merge({3, d, 3, d + c.dishColumns - 1});
            sheet.setText(3, d, QStringLiteral("Блюдо %1").arg(d));
        }
        BreakAcrossBetweenHeadings(sheet, 2, 38, 2, 2, 3);
        EXPECT_EQ(sheet.columnBreaks(), c.breaks);
        for (const int b : sheet.columnBreaks()) {
            const std::optional<CellRange> dish = sheet.mergedAreaAt(3, b);
            EXPECT_TRUE(!dish || dish->col2 == b) << "a dish crosses the page end after column " << b;
            const CellRange meal = sheet.mergedAreaAt(2, b + 1).value_or(CellRange::cell(2, b + 1));
            EXPECT_EQ(meal.col1, b + 1);
            EXPECT_EQ(sheet.text(2, b + 1), meals[(b + 1 - 3) / 12]) << b;
        }
    }
}

// The key to the codes goes in a row of its own before the table head: each page across holds it once,
// over its columns right of the repeated ones, the last page up to the table's last column; the print
// title rows become that row with the head moved down, or the row alone where the head is not repeated.
// An empty key leaves the sheet and its title rows as they are.
TEST(SheetSteps, TheCodesKeyStandsOverEveryPageAcrossAboveTheTableHead)
{
    const QString key = QStringLiteral("Коды категорий довольствующихся: 01 — Ясли; 02 — Сад");
    for (const bool headRepeated : {true, false}) {
        SCOPED_TRACE(headRepeated);
        Workbook book;
        Worksheet& sheet = *book.activeSheet();
        sheet.setText(5, 3, QStringLiteral("Наименование"));
        sheet.setText(12, 3, QStringLiteral("Крупа"));
        sheet.addColumnBreakAfter(20);
        sheet.addColumnBreakAfter(35);
        book.setPrintTitleRows(0, 5, 10);
        EXPECT_EQ(KeyOverEveryPage(book, sheet, QString(), 5, 10, 8, 40, QStringLiteral("8")), 0);
        EXPECT_EQ(sheet.text(5, 3), QStringLiteral("Наименование"));
        EXPECT_EQ(book.printTitleRows(0), (std::pair{5, 10}));

        EXPECT_EQ(KeyOverEveryPage(book, sheet, key, 5, headRepeated ? 10 : 4, 8, 40, QStringLiteral("8")), 1);
        EXPECT_EQ(sheet.text(6, 3), QStringLiteral("Наименование"));
        EXPECT_EQ(sheet.text(13, 3), QStringLiteral("Крупа"));
        EXPECT_EQ(book.printTitleRows(0), (std::pair{5, headRepeated ? 11 : 5}));
        for (int c = 1; c <= 8; ++c)
            EXPECT_TRUE(sheet.value(5, c).isEmpty()) << c;
        for (const CellRange& page : {CellRange{5, 9, 5, 20}, CellRange{5, 21, 5, 35}, CellRange{5, 36, 5, 40}}) {
            EXPECT_EQ(sheet.mergedAreaAt(5, page.col1), page);
            EXPECT_EQ(sheet.text(5, page.col1), key);
            EXPECT_TRUE(sheet.format(5, page.col1).wrap);
            EXPECT_EQ(sheet.format(5, page.col1).fontSize, 8);
        }
    }
}
