/*
 * Drives the list windows through a real main window: menu items, clicks, keys, filters and dates
 * go in, and the shown texts, selections and recorded operation calls are checked. The fixture
 * replaces global operations with recorders that append to calls, so a test sees which slot was
 * reached, for which list and from which window code. The list control's own calls count rows and
 * columns from 1, while Qt's topLevelItem counts from 0. Operations, application state and the
 * window factory are global, so SetUp and TearDown put back the parts that would leak into the
 * next test.
 */
#include "support/MenuWindows.h"
#include "support/LogLines.h"
#include "ListFixture.h"
#include "support/ScriptedMessages.h"

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "data/views/ReferenceSearch.h"
#include "data/views/SearchState.h"
#include "logic/lists/DetailRows.h"
#include "logic/lists/ListOperations.h"
#include "lists/ListWindowRegistration.h"
#include "lists/ListWindowWidget.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Folders.h"
#include "platform/core/Settings.h"
#include "platform/core/StatusReporter.h"
#include "shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The list windows of a running main window over the fixture database, with recording slots.
class ListWindowCommands : public ::testing::Test {
protected:
    // Runs after db is constructed and before any window is opened, so the windows find both the
    // registration and the recording slots in place.
    void SetUp() override
    {
        RegisterListWindow();
        appState().assistantPagePath = QString();
        // Settings outlive the process, so values stored by an earlier run are removed first. The
        // keys are built from prefix and code: "DG" with 4 gives "DG4".
        for (int code : {2, 4, 5, 12, 19, 32})
            for (const char* key : {"DG", "DG_TIP"})
                DeleteSetting(appExeName(), QStringLiteral("User"), QString::fromLatin1(key) + QString::number(code));
        // Starting from a default table means that just the slots assigned below record anything;
        // the check for a disabled button relies on the others being left alone.
        listOperations() = ListOperations();
        ListOperations& op = listOperations();
        // Builds one recorder per operation name. "EditRecord" called for the detail list of the
        // window with code 4 appends "EditRecord detail 4". The lambdas hold the fixture's
        // address, so they must not stay in the global table after the test.
        auto record = [this](const char* name) {
            return [this, name](ListWindow& w, ListWindow::Which which) {
                calls << QString::fromLatin1(name) + (which == ListWindow::Which::Master ? QStringLiteral(" master")
                                                                                          : QStringLiteral(" detail"))
                             + QStringLiteral(" ") + QString::number(w.ownWindowCode());
            };
        };
        op.EditRecord = record("EditRecord");
        op.CopySelectedRecord = record("CopySelectedRecord");
        op.DeleteSelectedRows = record("DeleteSelectedRows");
        op.OpenRecordDialog = record("OpenRecordDialog");
        // This slot takes no master or detail argument, so its entry is the name and the code
        // alone, such as "AddRecord 4".
        op.AddRecord = [this](ListWindow& w) { calls << QStringLiteral("AddRecord ") + QString::number(w.ownWindowCode()); };
    }
    // The main window is closed and destroyed first, while the factory, the slots and the database
    // it may still use are in place. m_main is null if a test stopped before creating it.
    void TearDown() override
    {
        if (m_main) {
            m_main->close();
            m_main.reset();
        }
        WindowRouter::unregisterFactory(WindowClass::ListWindow);
        // Drops the recorders, which point into this fixture and would dangle once it is
        // destroyed.
        listOperations() = ListOperations();
        appState().gotoProductMode = false;
    }
    // Most tests never create m_main themselves and yet use it after this call, so the helper
    // fills it when it is empty. Call open before touching m_main.
    ListWindowWidget* open(const char* item) { return OpenFromMenu<ListWindowWidget>(m_main, item); }
    // Clicks a row given by its number from 1; the row must exist. Scrolling comes first because
    // the rectangle is in viewport coordinates and an item out of view could not be hit. With a
    // viewport 400 wide and a row 1000 wide, the row's centre at 500 would miss, so the click goes
    // to 200.
    static void click(ListViewControl& lv, int row)
    {
        QTreeWidgetItem* item = lv.topLevelItem(row - 1);
        lv.scrollToItem(item);
        // On the row where the list shows it: a wide row reaches beyond the list's right edge.
        const QRect shown = lv.visualItemRect(item);
        QTest::mouseClick(lv.viewport(), Qt::LeftButton, {}, QPoint(std::min(shown.center().x(), lv.viewport()->width() / 2), shown.center().y()));
    }
    // Reads one column from top to bottom. Entry 0 of the result is row 1, and an empty list gives
    // an empty result.
    static QStringList column(ListViewControl& lv, int column)
    {
        QStringList texts;
        for (int row = 1; row <= lv.rowCount(); ++row)
            texts << lv.text(row, column);
        return texts;
    }
    // Declared before m_main and therefore destroyed after it, so the windows never outlive their
    // database.
    ListFixture db;
    std::unique_ptr<MainWindow> m_main;
    QStringList calls;
};

TEST_F(ListWindowCommands, CodesOpenFromTheMenuWithTheirColumns)
{
    // Each case holds the menu item, the window title and the exact number of master columns;
    // adding a column to one of these lists means changing its number here.
    const std::tuple<const char*, const char*, int> cases[] = {
        {"mnuCards1", "Блюда", 8},   {"mnuRecipes", "Рецептуры", 6},  {"mnuOutput", "Выходы блюд", 6},
        {"mnuOstatok", "Остатки на складе", 6}, {"mnuReceip", "Приход", 9}, {"mnuTEating", "Типы довольствующихся", 9},
        {"mnuDayMenu", "Журнал меню на день", 9}, {"mnuSSezon", "Сезонные проценты потерь", 5},
    };
    for (const auto& [item, title, columns] : cases) {
        ListWindowWidget* list = open(item);
        ASSERT_NE(list, nullptr) << item;
        EXPECT_EQ(list->windowTitle(), QString::fromUtf8(title)) << item;
        EXPECT_EQ(list->masterList().columnCount(), columns) << item;
        // The frame around the list is closed, not the list widget itself, and the events are
        // processed so that the next case starts without this window.
        list->parentWidget()->close();
        QApplication::processEvents();
    }
}

TEST_F(ListWindowCommands, SortingBothWaysAndSelectionKeptOnReactivation)
{
    ListWindowWidget* list = open("mnuProducts1");
    ASSERT_NE(list, nullptr);
    list->chooseFilterKey(0, 1);   // vegetables
    ListViewControl& lv = list->masterList();
    EXPECT_EQ(column(lv, 2), (QStringList{QStringLiteral("Картофель"), QStringLiteral("Морковь")}));
    // The signal is emitted directly, without a header click. The list opens in ascending order,
    // so the first signal on column 2 reverses it and the second restores it.
    emit lv.columnClicked(2);
    EXPECT_EQ(column(lv, 2), (QStringList{QStringLiteral("Морковь"), QStringLiteral("Картофель")}));
    emit lv.columnClicked(2);
    EXPECT_EQ(column(lv, 2), (QStringList{QStringLiteral("Картофель"), QStringLiteral("Морковь")}));

    // Row 2 is picked because a refresh that fell back to the first row would then be noticed.
    click(lv, 2);
    EXPECT_EQ(m_main->panelText(1), QStringLiteral("Строка: 2. Всего строк: 2. Выделено строк: 1."));
    list->refreshOnActivation();
    EXPECT_EQ(lv.selectedRows(), QList<int>{2});
}

TEST_F(ListWindowCommands, KeysDoubleClicksAndActionsReachTheirSlots)
{
    ListWindowWidget* list = open("mnuRecipes");
    ASSERT_NE(list, nullptr);
    list->chooseFilterKey(0, 1);
    list->chooseFilterKey(1, 0);
    ASSERT_EQ(list->masterList().rowCount(), 1);
    // Seven inputs follow, but six entries are expected, so one of them must reach no recording
    // slot. The entries are compared in order, which ties each one to its input.
    QTest::keyClick(&list->masterList(), Qt::Key_Insert);
    QTest::keyClick(&list->masterList(), Qt::Key_Delete);
    QTest::keyClick(&list->masterList(), Qt::Key_F9);
    QTest::keyClick(&list->masterList(), Qt::Key_Delete, Qt::ShiftModifier);
    QTest::keyClick(&list->detailList(), Qt::Key_Return);
    m_main->menuItem(QStringLiteral("mnuDS2"))->trigger();
    list->button(QStringLiteral("keyCopy"))->trigger();
    // The list named in an entry is the one the operation is asked to work on, not always the one
    // that got the key: Delete is sent to the master list and recorded for the detail list.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("AddRecord 4"), QStringLiteral("DeleteSelectedRows detail 4"),
                                  QStringLiteral("CopySelectedRecord master 4"), QStringLiteral("EditRecord detail 4"),
                                  QStringLiteral("EditRecord detail 4"), QStringLiteral("CopySelectedRecord detail 4")}));
    // Takes the text after the first "): " of the log line, so that the varying part before it is
    // not compared.
    EXPECT_EQ(LastLogLine().section(QStringLiteral("): "), 1), QStringLiteral("Кнопка тулбара  (Рецептуры)"));
    EXPECT_EQ(appState().parentRecordId, 1);

    // A button whose operation nobody offers yet stays disabled.
    EXPECT_FALSE(list->button(QStringLiteral("keyper"))->isEnabled());
    EXPECT_TRUE(list->button(QStringLiteral("keyAdd"))->isEnabled());

    // The recipes' entries are dropped so that the comparison below sees the products window's
    // calls alone.
    calls.clear();
    ListWindowWidget* products = open("mnuProducts1");
    ASSERT_NE(products, nullptr);
    products->chooseFilterKey(0, 1);
    // Emits the double-click signal for the first item, then presses Return. Both ways must end in
    // the same slot, so the same entry is expected twice.
    emit products->masterList().itemDoubleClicked(products->masterList().topLevelItem(0), 1);
    QTest::keyClick(&products->masterList(), Qt::Key_Return);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("EditRecord master 12"), QStringLiteral("EditRecord master 12")}));
}

TEST_F(ListWindowCommands, DetailRowsOpenTheirProductAndJumpToNestedDishes)
{
    ListWindowWidget* recipes = open("mnuRecipes");
    ASSERT_NE(recipes, nullptr);
    recipes->chooseFilterKey(0, 1);
    recipes->chooseFilterKey(1, 0);
    ListViewControl& detail = recipes->detailList();
    ASSERT_EQ(detail.rowCount(), 6);
    EXPECT_EQ(recipes->masterList().textColor(1, 4), QColor(255, 0, 0));

    // The comment row opens nothing.
    click(detail, 3);
    EXPECT_FALSE(recipes->button(QStringLiteral("keyFind"))->isEnabled());
    // The drag state tells the kinds of row apart: 1 after the comment row, 0 after a nested dish
    // and 2 after a product. It is static, so it belongs to the last click in whichever list
    // window.
    EXPECT_EQ(ListWindowWidget::listDragState(), 1);
    // The nested dish inside the nested dish is a dish, not a product.
    click(detail, 6);
    EXPECT_EQ(ListWindowWidget::listDragState(), 0);
    EXPECT_EQ(recipes->button(QStringLiteral("keyFind"))->toolTip(), QStringLiteral("Открыть блюдо"));
    // The nested dish row jumps to that dish in its own category.
    click(detail, 4);
    ASSERT_TRUE(recipes->button(QStringLiteral("keyFind"))->isEnabled());
    recipes->button(QStringLiteral("keyFind"))->trigger();
    // The jump stays in the same window: the first filter moves from 1 to 2, dish 2 is selected
    // and the detail list is refilled with that dish's rows. The detail reference therefore stays
    // valid.
    EXPECT_EQ(recipes->filterKey(0), 2);
    EXPECT_EQ(recipes->selectedId(ListWindow::Which::Master), 2);
    EXPECT_EQ(detail.text(1, 3), QStringLiteral("Масло сливочное"));

    // A product row opens the products window on that product in its group.
    click(detail, 1);
    EXPECT_EQ(ListWindowWidget::listDragState(), 2);
    recipes->button(QStringLiteral("keyFind"))->trigger();
    // Lets the new window become active before the active child is asked for.
    QApplication::processEvents();
    auto* products = ActiveChildWindow<ListWindowWidget>(*m_main);
    ASSERT_NE(products, nullptr);
    EXPECT_EQ(products->windowTitle(), QStringLiteral("Продукты"));
    EXPECT_EQ(products->filterKey(0), 2);
    EXPECT_EQ(products->selectedIds(ListWindow::Which::Master), (QList<long long>{4}));
    // The mode must be off again once the jump is done, or it would still be set for later
    // openings. The window code is expected to name the recipes although the products window is in
    // front.
    EXPECT_FALSE(appState().gotoProductMode);
    EXPECT_EQ(appState().windowCode, KindRecipes);
}

TEST_F(ListWindowCommands, BalancesByStoreAndDate)
{
    ListWindowWidget* list = open("mnuOstatok");
    ASSERT_NE(list, nullptr);
    // This list works with a single date, so just the first picker is shown.
    EXPECT_FALSE(list->picker(0)->isHidden());
    EXPECT_TRUE(list->picker(1)->isHidden());
    list->picker(0)->setDate(ListFixture::balanceDate());
    // Choosing a store must also publish it in the application state, besides filtering the rows.
    list->chooseFilterKey(0, 1);
    EXPECT_EQ(appState().currentStoreId, 1);
    ListViewControl& lv = list->masterList();
    // Each line is name, unit and balance. A product kept in two units has a row for each, as the
    // carrots do with 4,5 kg and 3 pieces; the balances are never added across units.
    QStringList lines;
    for (int row = 1; row <= lv.rowCount(); ++row)
        lines << lv.text(row, 2) + QLatin1Char('|') + lv.text(row, 3) + QLatin1Char('|') + lv.text(row, 4);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Молоко|кг|0,3"), QStringLiteral("Морковь|кг|4,5"),
                                  QStringLiteral("Морковь|шт|3")}));
    EXPECT_EQ(list->detailList().rowCount(), 2);   // the milk batches of the selected first row
    // Setting the date alone must reload the list, as no store is chosen again.
    list->picker(0)->setDate(QDate(2026, 1, 5));
    ASSERT_EQ(lv.rowCount(), 1);   // only the milk entered directly counts before the first receipt
    EXPECT_EQ(lv.text(1, 4), QStringLiteral("0,3"));
}

TEST_F(ListWindowCommands, ClosingAListUnloadsTheRecordDialog)
{
    ListWindowWidget* list = open("mnuProducts1");
    ASSERT_NE(list, nullptr);
    // The dialog has no parent, so closing the list's frame does not delete it through ownership;
    // it has to be found by its object name. The QPointer turns null when it is deleted.
    auto* dialog = new QWidget;
    dialog->setObjectName(QStringLiteral("frmSD1"));
    QPointer<QWidget> guard = dialog;
    list->parentWidget()->close();
    QApplication::processEvents();
    // A deleteLater() call just posts a DeferredDelete event, and processEvents() does not deliver
    // it when no event loop is running. It is sent explicitly so that the check below sees the
    // result.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_FALSE(m_main->menu(QStringLiteral("mnuDeySpr"))->menuAction()->isEnabled());
}

// The menu bar keeps one "Действия" in its place whichever window is active and in whatever order the
// windows took turns or closed; it is enabled while a list window is active.
TEST_F(ListWindowCommands, TheMenuBarKeepsOneActionsMenuWhateverWindowIsActive)
{
    // Created by hand here, because the menu bar has to be read before the first list window
    // opens.
    m_main = std::make_unique<MainWindow>();
    m_main->show();
    QApplication::processEvents();
    // Collects the titles of the visible top menus in their order, so comparing two results
    // catches a menu that was added, lost or moved.
    const auto shownTitles = [this] {
        QStringList titles;
        for (QAction* a : m_main->topMenus())
            if (a->isVisible())
                titles << a->text();
        return titles;
    };
    // The same action is checked throughout the test, so a menu replaced by a new one with the
    // same title would not pass unnoticed.
    QAction* actions = m_main->menu(QStringLiteral("mnuDeySpr"))->menuAction();
    const QStringList bar = shownTitles();
    EXPECT_EQ(bar.count(QStringLiteral("&Действия")), 1);
    EXPECT_FALSE(actions->isEnabled());

    ListWindowWidget* products = open("mnuProducts1");
    ListWindowWidget* units = open("mnuEdIzmer");
    ASSERT_NE(products, nullptr);
    ASSERT_NE(units, nullptr);
    QMdiArea* area = m_main->mdiArea();
    auto* productsFrame = qobject_cast<QMdiSubWindow*>(products->parentWidget());
    auto* unitsFrame = qobject_cast<QMdiSubWindow*>(units->parentWidget());
    // Two full rounds, since a menu that is added or moved on each switch may show up just when a
    // window becomes active again.
    for (QMdiSubWindow* frame : {productsFrame, unitsFrame, productsFrame, unitsFrame}) {
        area->setActiveSubWindow(frame);
        QApplication::processEvents();
        EXPECT_EQ(shownTitles(), bar) << frame->windowTitle().toStdString();
        EXPECT_TRUE(actions->isEnabled()) << frame->windowTitle().toStdString();
    }
    // The active window closes: the other one, now active, keeps the menu.
    unitsFrame->close();
    QApplication::processEvents();
    EXPECT_EQ(area->activeSubWindow(), productsFrame);
    EXPECT_EQ(shownTitles(), bar);
    EXPECT_TRUE(actions->isEnabled());
    // With the last list gone the menu is disabled but keeps its place in the bar.
    productsFrame->close();
    QApplication::processEvents();
    EXPECT_EQ(shownTitles(), bar);
    EXPECT_FALSE(actions->isEnabled());
}

// A selection moved with the keyboard refreshes the detail list as a click does.
TEST_F(ListWindowCommands, AKeyboardMoveRefreshesTheDetailList)
{
    ListWindowWidget* list = open("mnuOstatok");
    ASSERT_NE(list, nullptr);
    list->picker(0)->setDate(ListFixture::balanceDate());
    list->chooseFilterKey(0, 1);
    ListViewControl& lv = list->masterList();
    ListViewControl& detail = list->detailList();
    // The moves below need a second row to go to.
    ASSERT_GE(lv.rowCount(), 3);
    // Describes the detail list as one "name|unit" text per row, enough to tell the batches of one
    // product from those of another.
    const auto detailRows = [&detail] {
        QStringList rows;
        for (int r = 1; r <= detail.rowCount(); ++r)
            rows << column(detail, 2).at(r - 1) + QLatin1Char('|') + column(detail, 3).at(r - 1);
        return rows;
    };
    // Row 2 is clicked before row 1, so that the reference texts for both are known and the
    // keyboard part starts from row 1.
    click(lv, 2);
    const QStringList second = detailRows();
    click(lv, 1);
    const QStringList first = detailRows();
    // If both rows had the same details, the checks after the key presses would pass even without
    // a refresh.
    ASSERT_NE(first, second);
    lv.setFocus();
    QTest::keyClick(&lv, Qt::Key_Down);
    EXPECT_EQ(lv.currentRow(), 2);
    EXPECT_EQ(detailRows(), second);
    QTest::keyClick(&lv, Qt::Key_Home);
    EXPECT_EQ(lv.currentRow(), 1);
    EXPECT_EQ(detailRows(), first);
}

// Each product's balance is the sum of the remainders its batches show, at any date and in each store.
TEST_F(ListWindowCommands, TheBatchesOfAProductAddUpToItsBalance)
{
    ListWindowWidget* list = open("mnuOstatok");
    ASSERT_NE(list, nullptr);
    ListViewControl& lv = list->masterList();
    ListViewControl& detail = list->detailList();
    // Turns a shown number into a double: "4,5" becomes "4.5" and then 4.5. Text that is not a
    // number counts as 0.
    const auto number = [](QString text) { return text.replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(); };
    // Counts the compared rows, because the loops would pass silently if the lists were empty.
    int checked = 0;
    // Three dates and two store keys make six views; in each one every master row is clicked so
    // that its batches are loaded.
    for (const QDate& date : {ListFixture::balanceDate(), QDate(2026, 1, 5), QDate(2026, 12, 31)})
        for (int store : {0, 1}) {
            list->picker(0)->setDate(date);
            list->chooseFilterKey(0, store);
            for (int row = 1; row <= lv.rowCount(); ++row) {
                click(lv, row);
                double sum = 0;
                for (int r = 1; r <= detail.rowCount(); ++r) {
                    // Each batch must carry the name and unit of the selected row, and its
                    // remainder in column 5 may not exceed the amount in column 4.
                    EXPECT_EQ(detail.text(r, 2), lv.text(row, 2));
                    EXPECT_EQ(detail.text(r, 3), lv.text(row, 3));
                    EXPECT_LE(number(detail.text(r, 5)), number(detail.text(r, 4)));
                    sum += number(detail.text(r, 5));
                }
                // The tolerance absorbs the binary rounding of summed decimal fractions.
                EXPECT_NEAR(sum, number(lv.text(row, 4)), 1e-9) << lv.text(row, 2).toStdString() << " " << store << " "
                                                                 << date.toString().toStdString();
                ++checked;
            }
        }
    // Store 1 alone gives three rows on the balance date and one on 5 January, as
    // BalancesByStoreAndDate checks, so the other views must add at least one more.
    EXPECT_GT(checked, 4);
}

TEST_F(ListWindowCommands, ASearchFindsARowOfTheMasterList)
{
    ListWindowWidget* list = open("mnuProducts1");
    ASSERT_NE(list, nullptr);
    list->chooseFilterKey(0, 1);
    ReferenceSearch search(searchState(), [](int) { return std::optional<int>(1); });
    // The search state is global, so both positions are set here and do not depend on an earlier
    // search.
    searchState().searchPosition = 1;
    searchState().searchStartPosition = 1;
    // The fragment is in lower case and must still match "Морковь", which is row 2 of this group
    // after "Картофель".
    const ReferenceSearch::Result result = search.step(list->searchRows(), nullptr, {QStringLiteral("морк"), 1, 0, 0, 0});
    EXPECT_EQ(result, ReferenceSearch::Result::Found);
    EXPECT_EQ(list->masterList().selectedRows(), QList<int>{2});
}

TEST_F(ListWindowCommands, TypedFilterTextMatchingNothingIsClearedOnLeaving)
{
    ListWindowWidget* list = open("mnuProducts1");
    ASSERT_NE(list, nullptr);
    ComboBoxControl* filter = list->filter(0);
    filter->setFocus();
    filter->setEditText(QStringLiteral("Нет такой группы"));
    // Moving the focus to the list is what makes the filter check its typed text.
    list->masterList().setFocus();
    QApplication::processEvents();
    // Either outcome is accepted: an empty field or a text that is one of the filter's entries.
    // The typed text is neither.
    EXPECT_TRUE(filter->currentText().isEmpty() || filter->findText(filter->currentText()) >= 0);
}

// After a new tech card is saved, the recipes window opens on the card's category and then selects it.
TEST_F(ListWindowCommands, ANewTechCardIsFollowedUpInTheRecipes)
{
    AppState& s = appState();
    // Both values must be set before the window opens, since opening reads them: card 2 leads to
    // category 2 in the first filter and 0 in the second.
    s.skipListRefresh = true;
    s.changedCardId = 2;
    ListWindowWidget* recipes = open("mnuRecipes");
    ASSERT_NE(recipes, nullptr);
    // Cleared before the second half, which depends on the refresh doing its work.
    s.skipListRefresh = false;
    EXPECT_EQ(recipes->filterKey(0), 2);
    EXPECT_EQ(recipes->filterKey(1), 0);
    // The card is written straight to the database, so the open window can learn of it just
    // through the refresh. The brackets are needed because NUMBER is a reserved word in Jet SQL.
    db.exec({QStringLiteral("INSERT INTO card_recipes (id, cname, [number], id_type_meal, id_type_culinary, id_receptur) "
                            "VALUES (4, 'Соус томатный', '40', 2, 1, 1)")});
    s.changedCardId = 4;
    s.cardChanged = true;
    recipes->refreshOnActivation();
    // The flag serves for one refresh: handling the new card takes it back, so later activations
    // do not select the card again.
    EXPECT_FALSE(s.cardChanged);
    EXPECT_EQ(recipes->selectedId(ListWindow::Which::Master), 4);
}

// The dish's composition shows its costs as money, as every list does: to the kopeck with grouped
// thousands, the product's cost at its latest delivery, a nested dish's and the output's actual cost, and
// the output's planned cost.
TEST_F(ListWindowCommands, TheDishCompositionShowsItsCostsAsMoney)
{
    // Carrots of the latest counted delivery at 16 504 a kilogram, the dish planned at 1 234,567 per 100 g.
    db.exec({QStringLiteral("UPDATE storage SET cost=16504 WHERE id=3"), QStringLiteral("UPDATE card_recipes SET cost=1234.567 WHERE id=1")});
    // A fixed cost for whatever dish is asked makes the expected texts certain: 12345.678 rounds
    // to 12 345,68 for the nested sauce and for the output alike.
    detailCostServices().dishCostByLastReceipt = [](long long, double, const QDate&) { return 12345.678; };
    ListWindowWidget* list = open("mnuCards1");
    ASSERT_NE(list, nullptr);
    ListViewControl& lv = list->masterList();
    // Looks for the dish in each column, so the test does not depend on the column order. indexOf
    // gives -1 when nothing is found, which becomes 0 and keeps the loop going; index 2 would
    // become row 3.
    int dish = 0;
    for (int k = 1; k <= lv.columnCount() && dish == 0; ++k)
        dish = static_cast<int>(column(lv, k).indexOf(QStringLiteral("Рагу овощное"))) + 1;
    ASSERT_GT(dish, 0);
    click(lv, dish);
    ListViewControl& detail = list->detailList();
    int actual = 0, planned = 0;
    // The cost columns are found by the start of their captions, so neither their position nor the
    // rest of the caption matters here.
    for (int k = 1; k <= detail.columnCount(); ++k) {
        if (detail.columnCaption(k).startsWith(QStringLiteral("Факт. стоимость")))
            actual = k;
        if (detail.columnCaption(k).startsWith(QStringLiteral("Плановая стоимость")))
            planned = k;
    }
    ASSERT_GT(actual, 0);
    ASSERT_GT(planned, 0);
    const QStringList products = column(detail, 2);
    // Gives the row number from 1, or 0 for a missing name, which is why the ASSERT_GT checks come
    // before the row is used.
    const auto row = [&](const QString& name) { return static_cast<int>(products.indexOf(name)) + 1; };
    // Thousands are grouped with a no-break space; an ordinary space in the expected texts would
    // not compare equal.
    const QString nbsp(QChar(0x00A0));
    // 200 g of carrots of the 200 g nursery portion at 16,504 a gram; the nested sauce; the output.
    ASSERT_GT(row(QStringLiteral("Морковь")), 0) << products.join(QLatin1Char('|')).toStdString();
    // 16504 per kilogram is 16.504 per gram, and 200 g of it make 3300.80.
    EXPECT_EQ(detail.text(row(QStringLiteral("Морковь")), actual), QStringLiteral("3") + nbsp + QStringLiteral("300,80"));
    ASSERT_GT(row(QStringLiteral("Соус №20 (12):")), 0);
    EXPECT_EQ(detail.text(row(QStringLiteral("Соус №20 (12):")), actual), QStringLiteral("12") + nbsp + QStringLiteral("345,68"));
    const int output = row(QStringLiteral("Выход блюда, г"));
    ASSERT_GT(output, 0);
    EXPECT_EQ(detail.text(output, actual), QStringLiteral("12") + nbsp + QStringLiteral("345,68"));
    EXPECT_EQ(detail.text(output, planned), QStringLiteral("2") + nbsp + QStringLiteral("469,13"));   // 200 g at 1 234,567 per 100 g
    // The cost services are global and TearDown does not reset them, so the fixed cost is taken
    // out here.
    detailCostServices() = DetailCostServices();
}

}  // namespace
