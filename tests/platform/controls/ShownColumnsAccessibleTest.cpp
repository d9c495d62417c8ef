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

#include <functional>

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

    // The cell made current by the program on the key moves to the row's first shown column, its name.
    focus(&list);
    list.setCurrentIndex(list.model()->index(1, 2));
    EXPECT_EQ(list.currentIndex(), list.model()->index(1, 0));
    ASSERT_NE(view->focusChild(), nullptr);
    EXPECT_EQ(view->focusChild()->text(QAccessible::Name), QStringLiteral("Молоко"));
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

// The cell the keys stand on in a list is one a screen reader reads: never a hidden key, never a column a
// few pixels wide kept out of sight, never a column without a heading where the list has headings (a
// card's blank mark column before its ingredient), however the row became current: the program's call,
// the tree widget's own, a typed letter, the arrows, a click on the blank cell, a column narrowed under it.
TEST_F(ShownColumnsAccessibleTest, TheCurrentCellOfAListIsNeverOnAHiddenOrBlankColumn)
{
    struct Shape {
        const char* what;
        std::function<void(ListViewControl&)> columns;
        int text;   // the column (from 1) the current cell stands on, which holds the row's words
    };
    const Shape shapes[] = {
        {"a key, a blank mark column and captioned ones",
         [](ListViewControl& lv) {
             lv.addColumn(QString(), 0, 0);
             lv.addColumn(QString(), 1, 500);
             lv.addColumn(QStringLiteral("Ингредиент"), 0, 2000);
             lv.addColumn(QStringLiteral("Вес-брутто, г"), 2, 1000);
         },
         3},
        {"a column of 10 twips before the names, no headings",
         [](ListViewControl& lv) {
             lv.setHeaderHidden(true);
             lv.addColumn(QString(), 0, 10);
             lv.addColumn(QString(), 0, 3000);
         },
         2},
    };
    const struct {
        const char* way;
        std::function<void(ListViewControl&, int)> makeCurrent;
    } ways[] = {
        {"setCurrentRow", [](ListViewControl& lv, int row) { lv.setCurrentRow(row); }},
        {"the tree widget's current item", [](ListViewControl& lv, int row) { lv.setCurrentItem(lv.topLevelItem(row - 1)); }},
        {"the tree widget's item at column 0", [](ListViewControl& lv, int row) { lv.setCurrentItem(lv.topLevelItem(row - 1), 0); }},
        {"a typed letter", [](ListViewControl& lv, int row) {
             lv.setCurrentRow(1);
             lv.keyboardSearch(lv.text(row, lv.speakingColumn() + 1));
         }},
        {"the arrows", [](ListViewControl& lv, int row) {
             lv.setCurrentRow(1);
             for (int r = 1; r < row; ++r)
                 QTest::keyClick(&lv, Qt::Key_Down);
         }},
        {"a click on the first shown cell", [](ListViewControl& lv, int row) {
             const int first = lv.isColumnHidden(0) ? 1 : 0;
             const QRect cell = lv.visualItemRect(lv.topLevelItem(row - 1));
             QTest::mouseClick(lv.viewport(), Qt::LeftButton, {}, QPoint(lv.header()->sectionViewportPosition(first) + 2, cell.center().y()));
         }},
    };
    for (const Shape& shape : shapes)
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(shape.what) + ", " + way.way);
            ListViewControl lv;
            shape.columns(lv);
            for (int i = 1; i <= 6; ++i) {
                const int r = lv.addRow(QStringLiteral("R%1").arg(i));
                for (int c = 2; c <= lv.columnCount(); ++c)
                    if (c == shape.text || c == lv.columnCount())
                        lv.setText(r, c, QStringLiteral("Продукт %1 (%2)").arg(i).arg(c));
            }
            lv.resize(400, 200);
            focus(&lv);
            way.makeCurrent(lv, 4);
            ASSERT_EQ(lv.currentRow(), 4);
            EXPECT_EQ(lv.currentIndex().column(), shape.text - 1);
            for (int c = 0; c < lv.columnCount(); ++c)
                if (lv.header()->sectionSize(c) > 0 && lv.header()->sectionSize(c) < 4)
                    EXPECT_TRUE(lv.isColumnHidden(c)) << "a column of " << lv.header()->sectionSize(c) << " px stays shown";
            // The reader is told the row's words.
            QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&lv);
            ASSERT_NE(list, nullptr);
            QAccessibleInterface* focused = list->focusChild();
            ASSERT_NE(focused, nullptr);
            EXPECT_EQ(focused->text(QAccessible::Name), lv.text(4, shape.text));
            EXPECT_FALSE(focused->text(QAccessible::Name).isEmpty());
        }
    // A column narrowed to nothing under the current cell gives it up.
    ListViewControl lv;
    lv.addColumn(QString(), 0, 0);
    lv.addColumn(QStringLiteral("Код"), 0, 800);
    lv.addColumn(QStringLiteral("Наименование"), 0, 2000);
    for (int i = 1; i <= 3; ++i)
        lv.setText(lv.addRow(QStringLiteral("R%1").arg(i)), 3, QStringLiteral("Строка %1").arg(i));
    focus(&lv);
    lv.setCurrentRow(2);
    EXPECT_EQ(lv.currentIndex().column(), 1);
    lv.setColumnWidthTwips(2, 10);
    EXPECT_EQ(lv.currentIndex().column(), 2);
    EXPECT_EQ(lv.currentRow(), 2);
    EXPECT_EQ(lv.selectedRows(), QList<int>{2});
}
