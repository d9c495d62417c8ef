#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ControlNames.h"
#include "platform/controls/ListBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/controls/WorkAreaScroll.h"
#include "platform/controls/WrappingRowLayout.h"
#include "platform/core/Twips.h"
#include "support/TypeKeys.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override { Twips::setDpiOverride(96, 96); }
    void TearDown() override { Twips::setDpiOverride(0, 0); }
};

void fillThreeColumns(ListViewControl& lv)
{
    lv.addColumn(QString(), 0, 0);
    lv.addColumn(QStringLiteral("Наименование"), 0, 2880);
    lv.addColumn(QStringLiteral("Цена"), 1, 1440);
}

TEST_F(ControlsTest, ListViewColumnsInTwipsAndHiddenKeyColumn)
{
    ListViewControl lv;
    fillThreeColumns(lv);
    EXPECT_EQ(lv.columnCount(), 3);
    EXPECT_TRUE(lv.isColumnHidden(0));
    EXPECT_EQ(lv.columnWidth(1), 192);   // 2880 twips at 96 dpi
    EXPECT_EQ(lv.columnWidthTwips(3), 1440);
    EXPECT_EQ(lv.columnCaption(2), QStringLiteral("Наименование"));
    EXPECT_EQ(lv.columnAlignment(3), ListViewControl::AlignRight);
    lv.setColumnWidthTwips(1, 600);
    EXPECT_FALSE(lv.isColumnHidden(0));
    EXPECT_EQ(lv.columnWidth(0), 40);
    // The first column is left-aligned whatever is asked.
    ListViewControl other;
    other.addColumn(QStringLiteral("x"), ListViewControl::AlignRight, 100);
    EXPECT_EQ(other.columnAlignment(1), ListViewControl::AlignLeft);
}

TEST_F(ControlsTest, ListViewRowsCellsKeysAndMarks)
{
    ListViewControl lv;
    fillThreeColumns(lv);
    const int r1 = lv.addRow(QStringLiteral("R10"), QString());
    lv.setText(r1, 2, QStringLiteral("Молоко"));
    lv.setText(r1, 3, QStringLiteral("54,20"));
    const int r2 = lv.addRow(QStringLiteral("R11"));
    lv.setText(r2, 2, QStringLiteral("Кефир"));
    EXPECT_EQ(lv.rowCount(), 2);
    EXPECT_EQ(lv.findRowByKey(QStringLiteral("R11")), 2);
    EXPECT_EQ(lv.findRowByKey(QStringLiteral("R99")), 0);
    EXPECT_EQ(lv.rowKey(1), QStringLiteral("R10"));
    EXPECT_EQ(lv.text(1, 3), QStringLiteral("54,20"));
    // Cells outside the list read empty and ignore writes.
    EXPECT_EQ(lv.text(3, 2), QString());
    EXPECT_EQ(lv.text(1, 4), QString());
    lv.setText(5, 2, QStringLiteral("x"));

    EXPECT_EQ(lv.textColor(1, 2), QColor(Qt::black));
    EXPECT_FALSE(lv.isBold(1, 2));
    lv.setTextColor(1, 2, Qt::red);
    lv.setBold(1, 2, true);
    EXPECT_EQ(lv.textColor(1, 2), QColor(Qt::red));
    EXPECT_TRUE(lv.isBold(1, 2));
    EXPECT_FALSE(lv.isBold(1, 3));
    lv.setBold(1, 2, false);
    EXPECT_FALSE(lv.isBold(1, 2));

    lv.removeRow(1);
    EXPECT_EQ(lv.rowCount(), 1);
    EXPECT_EQ(lv.text(1, 2), QStringLiteral("Кефир"));
}

TEST_F(ControlsTest, ListViewSelectionSingleAndMultiple)
{
    ListViewControl lv;
    fillThreeColumns(lv);
    for (int i = 0; i < 5; ++i)
        lv.addRow(QStringLiteral("R%1").arg(i));
    lv.setRowSelected(2, true);
    lv.setRowSelected(4, true);
    EXPECT_EQ(lv.selectedRows(), QList<int>({4}));
    EXPECT_EQ(lv.currentRow(), 4);

    lv.setMultiSelect(true);
    lv.setRowSelected(2, true);
    EXPECT_EQ(lv.selectedRows(), QList<int>({2, 4}));
    lv.setRowSelected(4, false);
    EXPECT_EQ(lv.selectedRows(), QList<int>({2}));
}

// A search skips looking for painted rows only while nothing can be painted: every way a colour reaches a
// row counts, and only clearing the rows forgets it; sorting keeps it.
TEST_F(ControlsTest, ListViewKnowsWhetherAnyTextIsColoured)
{
    struct Case {
        const char* what;
        std::function<void(ListViewControl&)> act;
        bool coloured;
    };
    const Case cases[] = {
        {"rows without colours", [](ListViewControl&) {}, false},
        {"a colour set on a cell", [](ListViewControl& lv) { lv.setTextColor(2, 2, QColor(Qt::red)); }, true},
        {"rows added with a colour", [](ListViewControl& lv) { lv.appendRows({{QStringLiteral("k"), {{QStringLiteral("x"), false, QColor(Qt::red)}}, {}}}); }, true},
        {"an item painted directly", [](ListViewControl& lv) { lv.topLevelItem(0)->setForeground(1, QBrush(Qt::red)); }, true},
        {"an item put in directly", [](ListViewControl& lv) { lv.addTopLevelItem(new QTreeWidgetItem); }, true},
        {"a colour, then the rows cleared", [](ListViewControl& lv) {
             lv.setTextColor(1, 2, QColor(Qt::red));
             lv.clearRows();
         }, false},
        {"a colour, then the rows sorted", [](ListViewControl& lv) {
             lv.setTextColor(1, 2, QColor(Qt::red));
             lv.setSortKey(1, 3);
             lv.setSortKey(2, 1);
             lv.setSortKey(3, 2);
             lv.sortRows([](const QVariant& a, const QVariant& b) { return a.toInt() < b.toInt(); }, false);
         }, true},
        {"rows sorted without colours", [](ListViewControl& lv) {
             lv.setSortKey(1, 3);
             lv.sortRows([](const QVariant& a, const QVariant& b) { return a.toInt() < b.toInt(); }, false);
         }, false},
    };
    for (const Case& c : cases) {
        ListViewControl lv;
        fillThreeColumns(lv);
        lv.appendRows({{QStringLiteral("1"), {{}, {QStringLiteral("a")}}, {}},
                       {QStringLiteral("2"), {{}, {QStringLiteral("b")}}, {}},
                       {QStringLiteral("3"), {{}, {QStringLiteral("c")}}, {}}});
        c.act(lv);
        EXPECT_EQ(lv.mayHaveTextColours(), c.coloured) << c.what;
    }
}

TEST_F(ControlsTest, ListViewShiftClickSelectsARangeInMultiSelect)
{
    ListViewControl lv;
    fillThreeColumns(lv);
    for (int i = 0; i < 5; ++i) {
        const int r = lv.addRow(QStringLiteral("R%1").arg(i));
        lv.setText(r, 2, QStringLiteral("строка %1").arg(i));
    }
    lv.setMultiSelect(true);
    lv.resize(400, 300);
    lv.show();
    const QRect first = lv.visualItemRect(lv.topLevelItem(1));
    const QRect last = lv.visualItemRect(lv.topLevelItem(3));
    QTest::mouseClick(lv.viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
    QTest::mouseClick(lv.viewport(), Qt::LeftButton, Qt::ShiftModifier, last.center());
    EXPECT_EQ(lv.selectedRows(), QList<int>({2, 3, 4}));
}

// However a row became current (the program's own call, the tree widget's, a typed letter), it is the one
// highlighted row, and the arrows go on from it with highlight and focus mark together, in a single- and
// a multi-selection list, with the key column hidden and the list scrolled away from its top.
TEST_F(ControlsTest, ListViewArrowsGoOnFromTheCurrentRowWithItsHighlight)
{
    const struct {
        const char* way;
        std::function<void(ListViewControl&, int)> makeCurrent;
    } ways[] = {
        {"setCurrentRow", [](ListViewControl& lv, int row) { lv.setCurrentRow(row); }},
        {"the tree widget's current item", [](ListViewControl& lv, int row) { lv.setCurrentItem(lv.topLevelItem(row - 1)); }},
        {"a typed letter", [](ListViewControl& lv, int row) { lv.keyboardSearch(lv.text(row, 2)); }},
    };
    for (const bool multi : {false, true}) {
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(way.way) + (multi ? ", multi" : ", single"));
            ListViewControl lv;
            fillThreeColumns(lv);
            for (int i = 1; i <= 200; ++i) {
                const int r = lv.addRow(QStringLiteral("R%1").arg(i));
                lv.setText(r, 2, QStringLiteral("строка %1").arg(i, 3, 10, QLatin1Char('0')));
            }
            lv.setMultiSelect(multi);
            lv.resize(300, 150);
            lv.show();
            lv.setFocus();
            // An earlier row of the user's, then the row the program puts him on, far below the top.
            lv.setCurrentRow(2);
            way.makeCurrent(lv, 120);
            ASSERT_EQ(lv.currentRow(), 120);
            EXPECT_EQ(lv.selectedRows(), QList<int>{120});
            QTest::keyClick(&lv, Qt::Key_Down);
            EXPECT_EQ(lv.currentRow(), 121);
            EXPECT_EQ(lv.selectedRows(), QList<int>{121});
            QTest::keyClick(&lv, Qt::Key_Up);
            QTest::keyClick(&lv, Qt::Key_Up);
            EXPECT_EQ(lv.currentRow(), 119);
            EXPECT_EQ(lv.selectedRows(), QList<int>{119});
            if (multi) {
                // Shift and an arrow make a range from that row.
                QTest::keyClick(&lv, Qt::Key_Down, Qt::ShiftModifier);
                EXPECT_EQ(lv.selectedRows(), (QList<int>{119, 120}));
            }
        }
    }
    // The program's call puts the user on the row alone, whatever was selected, and scrolls it into view.
    ListViewControl lv;
    fillThreeColumns(lv);
    for (int i = 0; i < 200; ++i)
        lv.addRow(QStringLiteral("R%1").arg(i));
    lv.setMultiSelect(true);
    lv.resize(300, 150);
    lv.show();
    lv.setRowSelected(2, true);
    lv.setRowSelected(4, true);
    lv.setCurrentRow(150);
    EXPECT_EQ(lv.selectedRows(), QList<int>{150});
    const QRect place = lv.visualItemRect(lv.topLevelItem(149));
    EXPECT_TRUE(place.isValid() && place.top() >= 0 && place.bottom() <= lv.viewport()->height());
}

TEST_F(ControlsTest, ListViewScrollsARowIntoView)
{
    ListViewControl lv;
    fillThreeColumns(lv);
    for (int i = 0; i < 200; ++i) {
        const int r = lv.addRow(QStringLiteral("R%1").arg(i));
        lv.setText(r, 2, QStringLiteral("строка %1").arg(i));
    }
    lv.resize(300, 150);
    lv.show();
    const auto visible = [&](int row) {
        const QRect rect = lv.visualItemRect(lv.topLevelItem(row - 1));
        return rect.isValid() && rect.top() >= 0 && rect.bottom() <= lv.viewport()->height();
    };
    EXPECT_FALSE(visible(150));
    lv.ensureRowVisible(150);
    EXPECT_TRUE(visible(150));
}

TEST_F(ControlsTest, ListViewHeaderClickReportsTheColumn)
{
    ListViewControl lv;
    fillThreeColumns(lv);
    lv.resize(500, 200);
    lv.show();
    QSignalSpy spy(&lv, &ListViewControl::columnClicked);
    QHeaderView* h = lv.header();
    const int x = h->sectionViewportPosition(2) + h->sectionSize(2) / 2;
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, h->height() / 2));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 3);
}

TEST_F(ControlsTest, ListViewSortRowsIsStableAndKeepsSelection)
{
    ListViewControl lv;
    fillThreeColumns(lv);
    const int keys[] = {3, 1, 2, 1};
    for (int i = 0; i < 4; ++i) {
        const int r = lv.addRow(QStringLiteral("R%1").arg(i));
        lv.setSortKey(r, keys[i]);
    }
    lv.setRowSelected(3, true);   // R2
    const auto less = [](const QVariant& a, const QVariant& b) { return a.toInt() < b.toInt(); };
    lv.sortRows(less, false);
    QStringList order;
    for (int r = 1; r <= 4; ++r)
        order << lv.rowKey(r);
    EXPECT_EQ(order, QStringList({"R1", "R3", "R2", "R0"}));
    EXPECT_EQ(lv.selectedRows(), QList<int>({3}));
    lv.sortRows(less, true);
    order.clear();
    for (int r = 1; r <= 4; ++r)
        order << lv.rowKey(r);
    EXPECT_EQ(order, QStringList({"R0", "R2", "R1", "R3"}));
}

// Rows added at once carry their key, texts, bold flags and colours, and their cells are aligned as
// their columns are.
TEST_F(ControlsTest, ListViewRowsAddedAtOnce)
{
    ListViewControl lv;
    fillThreeColumns(lv);
    lv.addColumn(QStringLiteral("Вес"), ListViewControl::AlignCenter, 1440);
    lv.appendRows({{QStringLiteral("R1"), {{}, {QStringLiteral("Молоко"), true, QColor(Qt::red)}, {QStringLiteral("12,5")}, {QStringLiteral("1")}}},
                   {QStringLiteral("R2"), {{}, {QStringLiteral("Хлеб")}}}});
    ASSERT_EQ(lv.rowCount(), 2);
    EXPECT_EQ(lv.rowKey(2), QStringLiteral("R2"));
    EXPECT_EQ(lv.text(1, 2), QStringLiteral("Молоко"));
    EXPECT_TRUE(lv.isBold(1, 2));
    EXPECT_EQ(lv.textColor(1, 2), QColor(Qt::red));
    EXPECT_FALSE(lv.isBold(2, 2));
    const auto alignment = [&](int row, int column) {
        return lv.model()->index(row - 1, column - 1).data(Qt::TextAlignmentRole).toInt();
    };
    EXPECT_EQ(alignment(1, 3), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(alignment(2, 4), int(Qt::AlignHCenter | Qt::AlignVCenter));
    EXPECT_EQ(alignment(1, 2) & int(Qt::AlignHorizontal_Mask & ~Qt::AlignLeft), 0);
}

// Sort keys given at once reach the rows named, with the text of their key column, leave the other
// rows as they were, and are announced to the view once for the rows they span.
TEST_F(ControlsTest, ListViewSortKeysGivenAtOnce)
{
    ListViewControl lv;
    fillThreeColumns(lv);
    for (int i = 0; i < 4; ++i) {
        const int r = lv.addRow(QStringLiteral("R%1").arg(i), QStringLiteral("старый"));
        lv.setSortKey(r, 10 + i);
    }
    QSignalSpy changed(lv.model(), &QAbstractItemModel::dataChanged);
    lv.setSortKeys(1, {{2, QStringLiteral("в"), 3}, {4, QStringLiteral("а"), 1}, {9, QStringLiteral("нет"), 0}});
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 1);
    EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>().row(), 3);
    EXPECT_EQ(lv.text(1, 1), QStringLiteral("старый"));
    EXPECT_EQ(lv.text(2, 1), QStringLiteral("в"));
    EXPECT_EQ(lv.text(4, 1), QStringLiteral("а"));
    lv.sortRows([](const QVariant& a, const QVariant& b) { return a.toInt() < b.toInt(); }, false);
    QStringList order;
    for (int r = 1; r <= 4; ++r)
        order << lv.rowKey(r);
    EXPECT_EQ(order, QStringList({"R3", "R1", "R0", "R2"}));
}

TEST_F(ControlsTest, ComboItemKeysThroughTheListInterface)
{
    ComboBoxControl cbo;
    ListTarget& target = cbo;
    target.addListItem(QStringLiteral("Кладовая"));
    target.addListItem(QStringLiteral("Склад"));
    target.setListItemData(0, 7);
    target.setListItemData(1, 12);
    target.setListItemData(5, 99);   // out of range: ignored
    EXPECT_EQ(target.listItemCount(), 2);
    EXPECT_EQ(target.listItemData(1), 12);
    EXPECT_EQ(target.listItemData(5), 0);
    EXPECT_EQ(cbo.findKey(12), 1);
    EXPECT_TRUE(cbo.selectKey(12));
    EXPECT_EQ(cbo.currentText(), QStringLiteral("Склад"));
    EXPECT_EQ(cbo.selectedKey(), 12);
    EXPECT_FALSE(cbo.selectKey(5));
    EXPECT_EQ(cbo.selectedKey(), 12);
    target.clearListItems();
    EXPECT_EQ(cbo.count(), 0);
    EXPECT_EQ(cbo.selectedKey(-1), -1);
}

// Items added with their keys in one step follow the items already there, each with its own key
// (0 for a text without one), announced as one insertion, and never beyond the box's item limit.
TEST_F(ControlsTest, ComboItemsWithKeysAddedAtOnce)
{
    ComboBoxControl cbo;
    cbo.addItem(QStringLiteral("Все склады"));
    QSignalSpy inserted(cbo.model(), &QAbstractItemModel::rowsInserted);
    cbo.addItems({QStringLiteral("Кладовая"), QStringLiteral("Склад"), QStringLiteral("Подвал")}, {7, 0});
    EXPECT_EQ(inserted.size(), 1);
    ASSERT_EQ(cbo.count(), 4);
    EXPECT_EQ(cbo.itemText(1), QStringLiteral("Кладовая"));
    EXPECT_EQ(cbo.itemKey(1), 7);
    EXPECT_EQ(cbo.itemKey(2), 0);
    EXPECT_EQ(cbo.itemKey(3), 0);
    EXPECT_EQ(cbo.findKey(7), 1);
    cbo.setMaxCount(5);
    cbo.addItems({QStringLiteral("а"), QStringLiteral("б")}, {1, 2});
    EXPECT_EQ(cbo.count(), 5);
    EXPECT_EQ(cbo.itemKey(4), 1);
}

TEST_F(ControlsTest, TypedComboHasNoQtCompleter)
{
    ComboBoxControl cbo(nullptr, true);
    EXPECT_TRUE(cbo.isTyped());
    EXPECT_EQ(cbo.completer(), nullptr);
    EXPECT_EQ(cbo.insertPolicy(), QComboBox::NoInsert);
}

TEST_F(ControlsTest, TypedComboCompletesTheTypedPrefix)
{
    ComboBoxControl cbo(nullptr, true);
    cbo.addItems({QStringLiteral("Молоко"), QStringLiteral("Морковь")});
    QObject::connect(&cbo, &ComboBoxControl::textTyped, &cbo, [&cbo] { cbo.completeTypedText(); });
    cbo.show();
    cbo.setFocus();
    cbo.setEditText(QString());
    TypeKeys(&cbo, QStringLiteral("мор"));
    EXPECT_EQ(cbo.currentText(), QStringLiteral("Морковь"));
    EXPECT_EQ(cbo.currentIndex(), 1);
    EXPECT_EQ(cbo.selectedText(), QStringLiteral("ковь"));
    EXPECT_EQ(cbo.textSelectionStart(), 3);
}

TEST_F(ControlsTest, ListBoxItemKeys)
{
    ListBoxControl box;
    ListTarget& target = box;
    target.addListItem(QStringLiteral("Завтрак"));
    target.addListItem(QStringLiteral("Обед"));
    target.setListItemData(1, 4);
    EXPECT_EQ(box.itemKey(1), 4);
    EXPECT_EQ(box.itemKey(0), 0);
    EXPECT_TRUE(box.selectKey(4));
    EXPECT_EQ(box.selectedKey(), 4);
    EXPECT_EQ(box.itemTextAt(1), QStringLiteral("Обед"));
    target.clearListItems();
    EXPECT_EQ(target.listItemCount(), 0);
    EXPECT_EQ(box.selectedKey(-1), -1);
}

} // namespace

// A wrapping row keeps each control at its own width: side by side, the growing spacer taking the room
// left over, where the row fits; on a further line from the left edge, the spacer dropped, where it does
// not; never narrower than its widest control.
TEST(WrappingRowLayoutTest, ControlsGoOnToAFurtherLineWholeWhereTheRowDoesNotFit)
{
    QWidget row;
    auto* layout = new WrappingRowLayout(&row);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    QWidget* controls[3];
    const int widths[3] = {100, 60, 80};
    for (int i = 0; i < 3; ++i) {
        controls[i] = new QWidget(&row);
        controls[i]->setFixedSize(widths[i], 20);
        layout->addWidget(controls[i]);
        if (i == 1)
            layout->addItem(new QSpacerItem(10, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    }
    EXPECT_EQ(layout->sizeHint(), QSize(2 + 100 + 4 + 60 + 4 + 10 + 80 + 2, 24));
    EXPECT_EQ(layout->minimumSize().width(), 104);
    struct Case {
        int width;
        int height;
        QPoint places[3];
    };
    const Case cases[] = {
        {400, 24, {{2, 2}, {106, 2}, {318, 2}}},            // one line, the last control at the end
        {262, 24, {{2, 2}, {106, 2}, {180, 2}}},            // just fits
        {200, 2 + 20 + 4 + 20 + 2, {{2, 2}, {106, 2}, {2, 26}}},   // the spacer dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const int lines = layout->heightForWidth(c.width);
        row.resize(c.width, lines);
        layout->setGeometry(QRect(0, 0, c.width, lines));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(controls[i]->geometry(), QRect(c.places[i], QSize(widths[i], 20))) << i;
        EXPECT_EQ(lines, c.height);
    }
}


// A tool button pressed through the accessibility interface (a screen reader, the desktop's automation) is
// answered at once and clicked after, so that a modal dialog its command opens never holds the answer back;
// while a modal dialog is up, a button of the window it blocks offers no press and a press asked there does
// nothing, while the dialog's own buttons take theirs.
TEST_F(ControlsTest, AToolButtonIsPressedAfterTheAnswerAndNotUnderAModalDialog)
{
    ControlNames::watch();
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* command = new QToolButton(&window);
    command->setText(QStringLiteral("Организация"));
    auto* other = new QToolButton(&window);
    other->setText(QStringLiteral("&Склады"));
    other->setCheckable(true);
    layout->addWidget(command);
    layout->addWidget(other);
    window.show();
    int otherClicks = 0;
    QObject::connect(other, &QToolButton::clicked, [&] { ++otherClicks; });
    bool answered = false;
    bool dialogBeforeAnswer = false;
    QStringList offeredUnderDialog;
    int dialogButtonClicks = 0;
    QObject::connect(command, &QToolButton::clicked, [&] {
        dialogBeforeAnswer = !answered;
        QDialog dialog(&window);
        auto* own = new QToolButton(&dialog);
        own->setText(QStringLiteral("Свой"));
        QObject::connect(own, &QToolButton::clicked, [&] { ++dialogButtonClicks; });
        QTimer::singleShot(0, &dialog, [&] {
            // Under the dialog: the window's buttons offer nothing, and a press asked all the same does nothing.
            for (QToolButton* b : {command, other}) {
                const QStringList names = QAccessible::queryAccessibleInterface(b)->actionInterface()->actionNames();
                for (const QString& name : names)
                    if (name != QAccessibleActionInterface::setFocusAction())
                        offeredUnderDialog << b->text() + QLatin1Char(':') + name;
            }
            QAccessible::queryAccessibleInterface(other)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            QAccessible::queryAccessibleInterface(own)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QTimer::singleShot(50, &dialog, &QDialog::reject);
        });
        dialog.exec();
    });
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(command);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->role(), QAccessible::PushButton);
    EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("Организация"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(other)->role(), QAccessible::CheckBox);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(other)->text(QAccessible::Name), QStringLiteral("Склады"));
    ASSERT_NE(button->actionInterface(), nullptr);
    ASSERT_TRUE(button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    answered = true;
    QTRY_VERIFY_WITH_TIMEOUT(dialogBeforeAnswer || QApplication::activeModalWidget() == nullptr, 2000);
    QApplication::processEvents();
    QTest::qWait(200);
    EXPECT_FALSE(dialogBeforeAnswer) << "the press was answered only after its dialog";
    EXPECT_TRUE(offeredUnderDialog.isEmpty()) << offeredUnderDialog.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(otherClicks, 0) << "a press on the blocked window went through";
    EXPECT_EQ(dialogButtonClicks, 1) << "the dialog's own button took no press";
    // With the dialog gone the window's buttons take presses again.
    QAccessible::queryAccessibleInterface(other)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QTest::qWait(50);
    EXPECT_EQ(otherClicks, 1);
    EXPECT_TRUE(other->isChecked());
}

// A form that scrolls in its window (a dialog fitted to a small screen) brings the control the keys move to
// into view, however they move there: its label's Alt key, Tab, the program giving it the keyboard; a list
// comes in with its current row.
TEST_F(ControlsTest, AFormThatScrollsBringsTheControlTheKeysReachIntoView)
{
    WorkAreaScroll::followKeyboardInForms();
    QWidget window;
    auto* area = new QScrollArea(&window);
    area->setGeometry(0, 0, 300, 120);
    auto* form = new QWidget;
    form->resize(280, 1200);
    auto* first = new QLineEdit(form);
    first->setGeometry(10, 10, 200, 24);
    auto* caption = new QLabel(QStringLiteral("&Ингредиенты:"), form);
    caption->setGeometry(10, 700, 200, 20);
    auto* list = new ListViewControl(form);
    list->setGeometry(10, 720, 260, 300);
    list->addColumn(QStringLiteral("Ингредиент"), 0, 2000);
    for (int i = 1; i <= 40; ++i)
        list->setText(list->addRow(QStringLiteral("R%1").arg(i)), 1, QStringLiteral("Продукт %1").arg(i));
    caption->setBuddy(list);
    auto* last = new QLineEdit(form);
    last->setGeometry(10, 1150, 200, 24);
    area->setWidget(form);
    window.resize(300, 120);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    first->setFocus();
    QApplication::processEvents();
    const auto inView = [&](QWidget* control, QRect part) {
        const QRect seen(control->mapTo(area->viewport(), part.topLeft()), part.size());
        return area->viewport()->rect().contains(seen);
    };
    // Alt+И: the label hands the keyboard to its list (as a label's mnemonic does).
    list->setFocus(Qt::ShortcutFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), list);
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_TRUE(inView(list->viewport(), list->visualItemRect(list->currentItem()))) << "the list is not scrolled into view";
    // The arrows down the list keep its current row in view.
    list->setCurrentRow(1);
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    QApplication::processEvents();
    const QRect row = list->visualItemRect(list->currentItem());
    EXPECT_TRUE(inView(list->viewport(), row)) << "the current row is out of view";
    // Tab on to the last field, and back up by the program's own choice.
    QTest::keyClick(list, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), last);
    EXPECT_TRUE(inView(last, last->rect()));
    first->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(inView(first, first->rect()));
}
