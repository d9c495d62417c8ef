// The products list and the sample menu-requirement's grid as a screen reader reads them in the running
// program: the columns the eye sees, their headings and cells, and none of the keys kept out of sight;
// the current cell told is one of a shown column.
#include "OnAShippedDatabase.h"
#include "RunningProgram.h"
#include "SampleMenuRequirement.h"

#include "lists/ListWindowWidget.h"
#include "menus/MenuReqWindow.h"
#include "platform/controls/ListViewControl.h"
#include "platform/db/Database.h"
#include "shell/MainWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

class AccessibleColumns : public OnAShippedDatabase {};

// The shown and the hidden columns of `view` by their heading, in the order the eye reads them.
void columnsOf(const QAbstractItemView* view, const QHeaderView* header, QStringList& shown, QStringList& hidden)
{
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        const QString heading = view->model()->headerData(logical, Qt::Horizontal).toString();
        (header->isSectionHidden(logical) ? hidden : shown) << heading;
    }
}

}  // namespace

TEST_F(AccessibleColumns, TheProductsListAndTheMenuRequirementGridOfferOnlyTheirShownColumns)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);

    main->menuItem(QStringLiteral("mnuProducts1"))->trigger();
    QApplication::processEvents();
    QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
    auto* products = sub ? qobject_cast<ListWindowWidget*>(sub->widget()) : nullptr;
    ASSERT_NE(products, nullptr);
    ListViewControl& list = products->masterList();
    ASSERT_GE(list.topLevelItemCount(), 2);
    QStringList shown, hidden;
    columnsOf(&list, list.header(), shown, hidden);
    ASSERT_FALSE(hidden.isEmpty()) << "the list keeps no column out of sight";

    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&list);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->tableInterface(), nullptr);
    EXPECT_EQ(view->tableInterface()->columnCount(), shown.size());
    QStringList headings;
    for (int c = 0; c < view->tableInterface()->columnCount(); ++c)
        headings << view->tableInterface()->columnDescription(c);
    EXPECT_EQ(headings, shown);
    // The first row's cells are the texts the eye reads in it.
    QStringList seen;
    for (int visual = 0; visual < list.header()->count(); ++visual)
        if (const int logical = list.header()->logicalIndex(visual); !list.isColumnHidden(logical))
            seen << list.topLevelItem(0)->text(logical);
    QStringList told;
    for (int c = 0; c < view->tableInterface()->columnCount(); ++c)
        told << view->tableInterface()->cellAt(0, c)->text(QAccessible::Name);
    EXPECT_EQ(told, seen);
    list.setCurrentIndex(list.model()->index(1, list.header()->logicalIndex(list.header()->count() - 1)));
    ASSERT_NE(view->focusChild(), nullptr);
    ASSERT_NE(view->focusChild()->tableCellInterface(), nullptr);
    EXPECT_EQ(view->focusChild()->tableCellInterface()->rowIndex(), 1);
    EXPECT_GE(view->focusChild()->tableCellInterface()->columnIndex(), 0);

    MenuReqWindow* window = OpenTheSampleMenuRequirement(*main);
    ASSERT_NE(window, nullptr);
    QTableWidget* grid = window->grid();
    QStringList gridShown;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            gridShown << QString::number(c);
    ASSERT_LT(gridShown.size(), grid->columnCount()) << "the grid keeps no column out of sight";
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->tableInterface(), nullptr);
    EXPECT_EQ(table->tableInterface()->columnCount(), gridShown.size());
    ASSERT_EQ(table->tableInterface()->rowCount(), grid->rowCount());
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < gridShown.size(); ++c) {
            const QTableWidgetItem* item = grid->item(r, gridShown[c].toInt());
            QAccessibleInterface* cell = table->tableInterface()->cellAt(r, c);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->text(QAccessible::Name), item ? item->text() : QString()) << r << "," << c;
        }
    // The grid's current cell, whichever column the program put it on, is a shown one.
    if (QAccessibleInterface* current = table->focusChild()) {
        ASSERT_NE(current->tableCellInterface(), nullptr);
        EXPECT_GE(current->tableCellInterface()->columnIndex(), 0);
    }
    CloseWindow(window);
}
