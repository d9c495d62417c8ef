// What a screen reader is told of a list with its key kept out of sight and of a grid with a hidden key and
// a hidden column between shown ones: the shown columns only, their headings and cells, the current cell
// on a hidden column told as its shown neighbour, and the focus the views report told by the same count
// (the desktop's bridge is handed it so; without a reader on the desktop the views report nothing, so the
// renumbering is asked here directly).
#include "platform/controls/ListViewControl.h"
#include "platform/controls/ShownColumnsAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The cell a view reports as focused, numbered as the view numbers it: over all its columns, the
// headings' row first (and a grid's row heading first in each row); told to a reader by the shown columns.
QString reportedFocus(QAbstractItemView* view, int numbered)
{
    QAccessibleInterface* own = QAccessible::queryAccessibleInterface(view);
    const int child = ShownColumnsAccessible::shownChildOf(view, numbered);
    QAccessibleInterface* cell = own && child >= 0 ? own->child(child) : nullptr;
    return cell ? cell->text(QAccessible::Name) : QStringLiteral("(nothing told for %1)").arg(numbered);
}

// Every text the view's interface offers, headings and cells.
QStringList everyText(QAccessibleInterface* view)
{
    QStringList texts;
    for (int i = 0; i < view->childCount(); ++i)
        if (QAccessibleInterface* child = view->child(i))
            texts << child->text(QAccessible::Name);
    return texts;
}

class ShownColumnsAccessibleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ShownColumnsAccessible::install(); }

    // Shows `view` with the keyboard in it.
    static void focus(QWidget* view)
    {
        view->show();
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view));
        view->setFocus();
        QApplication::processEvents();
    }
};

}  // namespace

TEST_F(ShownColumnsAccessibleTest, AListTellsItsShownColumnsNotItsKey)
{
    ListViewControl list;
    list.addColumn(QStringLiteral("Наименование"));
    list.addColumn(QStringLiteral("Шифр"));
    list.addColumn(QStringLiteral("id"));
    list.setColumnWidthTwips(1, 2000);
    list.setColumnWidthTwips(2, 1000);
    list.setColumnWidthTwips(3, 0);
    const char* rows[][3] = {{"Хлеб", "0175", "20261215"}, {"Молоко", "0176", "20261216"}};
    for (const auto& row : rows) {
        const int r = list.addRow(QString::fromUtf8(row[2]), QString::fromUtf8(row[0]));
        list.setText(r, 2, QString::fromUtf8(row[1]));
        list.setText(r, 3, QString::fromUtf8(row[2]));
    }
    ASSERT_TRUE(list.isColumnHidden(2));

    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&list);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->tableInterface(), nullptr);
    EXPECT_EQ(view->tableInterface()->columnCount(), 2);
    EXPECT_EQ(view->tableInterface()->rowCount(), 2);
    EXPECT_EQ(everyText(view), (QStringList{QStringLiteral("Наименование"), QStringLiteral("Шифр"), QStringLiteral("Хлеб"),
                                            QStringLiteral("0175"), QStringLiteral("Молоко"), QStringLiteral("0176")}));
    for (int i = 0; i < view->childCount(); ++i)
        EXPECT_EQ(view->indexOfChild(view->child(i)), i);
    ASSERT_NE(view->tableInterface()->cellAt(1, 1), nullptr);
    EXPECT_EQ(view->tableInterface()->cellAt(1, 1)->text(QAccessible::Name), QStringLiteral("0176"));
    EXPECT_EQ(view->tableInterface()->cellAt(1, 2), nullptr);

    // The cell made current by the program on the key is told as the shown cell beside it.
    focus(&list);
    list.setCurrentIndex(list.model()->index(1, 2));
    ASSERT_NE(view->focusChild(), nullptr);
    EXPECT_EQ(view->focusChild()->text(QAccessible::Name), QStringLiteral("0176"));
    EXPECT_TRUE(view->focusChild()->state().focused);
    // (row 1 under the headings, column 2 of 3)
    EXPECT_EQ(reportedFocus(&list, (1 + 1) * 3 + 2), QStringLiteral("0176"));
    EXPECT_EQ(reportedFocus(&list, (0 + 1) * 3 + 0), QStringLiteral("Хлеб"));
    // The heading of the key is nothing to tell.
    EXPECT_EQ(ShownColumnsAccessible::shownChildOf(&list, 2), -1);
}

TEST_F(ShownColumnsAccessibleTest, AGridTellsItsShownColumnsAroundTheHiddenOnes)
{
    QTableWidget grid(2, 4);
    grid.setHorizontalHeaderLabels({QStringLiteral("id"), QStringLiteral("Продукт"), QStringLiteral("Блюдо скрыто"), QStringLiteral("Итого")});
    const char* cells[][4] = {{"7", "Крупа манная", "Каша", "0,030"}, {"8", "Молоко", "Каша", "0,150"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            grid.setItem(r, c, new QTableWidgetItem(QString::fromUtf8(cells[r][c])));
    grid.setColumnHidden(0, true);
    grid.setColumnHidden(2, true);

    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&grid);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->role(), QAccessible::Table);
    ASSERT_NE(view->tableInterface(), nullptr);
    EXPECT_EQ(view->tableInterface()->columnCount(), 2);
    EXPECT_EQ(view->tableInterface()->columnDescription(1), QStringLiteral("Итого"));
    EXPECT_EQ(everyText(view), (QStringList{QStringLiteral("Продукт"), QStringLiteral("Итого"), QStringLiteral("Крупа манная"),
                                            QStringLiteral("0,030"), QStringLiteral("Молоко"), QStringLiteral("0,150")}));
    QAccessibleInterface* cell = view->tableInterface()->cellAt(1, 1);
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(cell->tableCellInterface(), nullptr);
    EXPECT_EQ(cell->tableCellInterface()->columnIndex(), 1);
    EXPECT_EQ(cell->tableCellInterface()->rowIndex(), 1);
    ASSERT_EQ(cell->tableCellInterface()->columnHeaderCells().size(), 1);
    EXPECT_EQ(cell->tableCellInterface()->columnHeaderCells().first()->text(QAccessible::Name), QStringLiteral("Итого"));

    focus(&grid);
    // (row 1 under the headings, column 3 of 4 after the row's heading)
    EXPECT_EQ(reportedFocus(&grid, (1 + 1) * (4 + 1) + 3 + 1), QStringLiteral("0,150"));
    // A current cell on a hidden column: its shown neighbour to the right.
    grid.setCurrentCell(0, 2);
    ASSERT_NE(view->focusChild(), nullptr);
    EXPECT_EQ(view->focusChild()->text(QAccessible::Name), QStringLiteral("0,030"));
    EXPECT_EQ(reportedFocus(&grid, (0 + 1) * (4 + 1) + 2 + 1), QStringLiteral("0,030"));
}
