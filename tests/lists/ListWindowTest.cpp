#include "support/MenuWindows.h"
#include "ListTestDatabase.h"
#include "support/ScriptedMessages.h"

#include "data/common/AppState.h"
#include "data/common/MainWindowHost.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "logic/lists/ListOperations.h"
#include "logic/lists/ListColumns.h"
#include "logic/lists/DetailRows.h"
#include "lists/ListWindowRegistration.h"
#include "lists/ListWindowWidget.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Folders.h"
#include "platform/core/Settings.h"
#include "shell/MenuTree.h"
#include "shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>
#include <memory>

namespace {

class ListWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterListWindow();
        listOperations() = ListOperations();
        appState().assistantPagePath = QString();
        for (int code : {2, 4, 12, 19, 24})
            DeleteSetting(appExeName(), QStringLiteral("User"), QStringLiteral("DG") + QString::number(code));
        m_db.exec({
            QStringLiteral("INSERT INTO product_group (pname) VALUES ('Бакалея и овощи')"),
            QStringLiteral("INSERT INTO product_group (pname) VALUES ('Молочные')"),
            QStringLiteral("DELETE FROM ed_izmer"),
            QStringLiteral("INSERT INTO ed_izmer (id, ename, koef) VALUES (1, 'кг', 1000)"),
            QStringLiteral("INSERT INTO ed_izmer (id, ename, koef) VALUES (2, 'шт', 50)"),
        });
    }
    void TearDown() override
    {
        if (m_main) {
            m_main->close();
            m_main.reset();
        }
        WindowRouter::unregisterFactory(WindowClass::ListWindow);
        listOperations() = ListOperations();
    }
    MainWindow* openMain()
    {
        m_main = std::make_unique<MainWindow>();
        m_main->show();
        return m_main.get();
    }
    ListWindowWidget* activeList() const
    {
        return ActiveChildWindow<ListWindowWidget>(*m_main);
    }
    ListWindowWidget* openFromMenu(const char* item) { return OpenFromMenu<ListWindowWidget>(m_main, item); }
    ListTestDatabase m_db;
    std::unique_ptr<MainWindow> m_main;
};

TEST_F(ListWindowTest, ProductsOpenFromTheMenuWithTheirGroupChosen)
{
    m_db.exec({QStringLiteral("INSERT INTO products (pname, id_product_group, id_ed_izmer) VALUES ('Морковь', 1, 1)"),
               QStringLiteral("INSERT INTO products (pname, id_product_group, id_ed_izmer) VALUES ('Капуста', 1, 1)"),
               QStringLiteral("INSERT INTO products (pname, id_product_group, id_ed_izmer) VALUES ('Молоко', 2, 1)")});
    openMain();
    ListWindowWidget* list = openFromMenu("mnuProducts1");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Продукты"));
    EXPECT_EQ(list->masterList().columnCount(), 14);
    EXPECT_EQ(list->filter(0)->currentIndex(), 0);
    ASSERT_EQ(list->masterList().rowCount(), 2);
    EXPECT_EQ(list->masterList().text(1, 2), QStringLiteral("Капуста"));
    EXPECT_EQ(list->masterList().text(2, 2), QStringLiteral("Морковь"));
    EXPECT_TRUE(m_main->menu(QStringLiteral("mnuDeySpr"))->menuAction()->isVisible());

    // Another group: its products.
    list->filter(0)->setCurrentIndex(1);
    ASSERT_EQ(list->masterList().rowCount(), 1);
    EXPECT_EQ(list->masterList().text(1, 2), QStringLiteral("Молоко"));
    EXPECT_EQ(GetSetting(QStringLiteral("User"), QStringLiteral("DG12")), QStringLiteral("1"));

    // Closing the window and opening it again restores the group.
    list->parentWidget()->close();
    QApplication::processEvents();
    EXPECT_FALSE(m_main->menu(QStringLiteral("mnuDeySpr"))->menuAction()->isEnabled());
    list = openFromMenu("mnuProducts1");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->filter(0)->currentIndex(), 1);
    EXPECT_EQ(list->masterList().rowCount(), 1);
}

// Opening a list reads its rows once: the filter the opening chooses again and the window system's
// activation that follows do not read them a second time, and the store's balances are those of today.
TEST_F(ListWindowTest, ListsFillTheirRowsOnceWhenTheyOpen)
{
    m_db.exec({QStringLiteral("INSERT INTO products (pname, id_product_group, id_ed_izmer) VALUES ('Морковь', 1, 1)"),
               QStringLiteral("INSERT INTO storage (id_product, quantity, cost, IDSS, status, id_ed_izmer, rddate) VALUES "
                              "(1, 5, 40, 1, -1, 1, Date())")});
    const struct {
        const char* item;
        int rows;
    } cases[] = {{"mnuProducts1", 1}, {"mnuOstatok", 1}, {"mnuPGroup", -1}, {"mnuStorage1", -1}, {"mnuReceip", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        ListWindowWidget* list = openFromMenu(c.item);
        ASSERT_NE(list, nullptr);
        QApplication::processEvents();
        EXPECT_EQ(list->fillCount(), 1);
        if (c.rows >= 0) {
            EXPECT_EQ(list->masterList().rowCount(), c.rows);
        }
        // Another filter choice reads them again, once.
        if (list->filter(0)->isVisible() && list->filter(0)->count() > 1) {
            list->filter(0)->setCurrentIndex(list->filter(0)->currentIndex() == 0 ? 1 : 0);
            EXPECT_EQ(list->fillCount(), 2);
        }
        list->parentWidget()->close();
        QApplication::processEvents();
    }
}

// Every list window the menu opens reads its rows once when it opens, whatever the list.
TEST_F(ListWindowTest, EveryListOfTheMenuFillsItsRowsOnceWhenItOpens)
{
    openMain();
    QStringList opened;
    for (const MenuItemDef& item : MenuTree::items()) {
        const QString name = QString::fromUtf16(item.name);
        if (item.command != MenuCommand::WindowCode || !WindowRouter::canOpen(item.windowCode) || !m_main->menuItem(name)
            || !m_main->menuItem(name)->isEnabled())
            continue;
        SCOPED_TRACE(name.toStdString());
        ListWindowWidget* list = OpenFromMenu<ListWindowWidget>(m_main, name.toLatin1().constData());
        if (!list)
            continue;
        QApplication::processEvents();
        EXPECT_EQ(list->fillCount(), 1);
        opened << name;
        list->parentWidget()->close();
        QApplication::processEvents();
    }
    // The lists of the store, the reference books and the journals are among them.
    for (const char* name : {"mnuOstatok", "mnuProducts1", "mnuReceip", "mnuDayMenu", "mnuTEating"})
        EXPECT_TRUE(opened.contains(QLatin1String(name))) << name;
}

// Money in the lists stands to the kopeck with grouped thousands, whatever the stored value holds
// beyond, and sorts as the number it is: every money column of the lists and journals.
TEST_F(ListWindowTest, MoneyColumnsShowKopecksWithGroupedThousandsAndSortAsNumbers)
{
    QStringList rows;
    for (const char* amount : {"8039.355", "950.5"}) {
        const QString a = QString::fromLatin1(amount);
        rows << QStringLiteral("INSERT INTO products (pname, id_product_group, id_ed_izmer, plpris) VALUES ('П%1', 1, 1, %1)").arg(a)
             << QStringLiteral("INSERT INTO day_menu (ddate, [sum], id_type_menu, nom, status) VALUES (Date(), %1, 1, 1, -1)").arg(a)
             << QStringLiteral("INSERT INTO menutr ([date], stoim, status, id_ex) VALUES (Date(), %1, 0, 0)").arg(a)
             << QStringLiteral("INSERT INTO receipt ([№docum], rdate, status, [SUM]) VALUES ('1', Date(), 0, %1)").arg(a)
             << QStringLiteral("INSERT INTO expence_docum ([№docum], ddate, status, [SUM]) VALUES ('1', Date(), 0, %1)").arg(a)
             << QStringLiteral("INSERT INTO spisanie ([№docum], wdate, status, [SUM]) VALUES ('1', Date(), 0, %1)").arg(a)
             << QStringLiteral("INSERT INTO orders ([№docum], odate, status, status1, [SUM]) VALUES ('1', Date(), 0, 0, %1)").arg(a);
    }
    rows << QStringLiteral("INSERT INTO type_menu (id, tname, status) VALUES (1, 'Основное', 2)");
    m_db.exec(rows);
    const QString big = QStringLiteral("8") + QChar(0x00A0) + QStringLiteral("039,36");
    const struct {
        const char* item;
        const char* caption;
    } cases[] = {{"mnuProducts1", "Плановая цена"}, {"mnuDayMenu", "Сумма"}, {"mnuM", "Стоимость"}, {"mnuReceip", "Сумма"},
                 {"mnuExpense", "Сумма"},        {"mnuSpisanie", "Сумма"}, {"mnuOrder", "Сумма"}};
    openMain();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        ListWindowWidget* list = openFromMenu(c.item);
        ASSERT_NE(list, nullptr);
        ListViewControl& lv = list->masterList();
        int column = 0;
        for (int k = 1; k <= lv.columnCount() && column == 0; ++k)
            if (lv.columnCaption(k).startsWith(QString::fromUtf8(c.caption)))
                column = k;
        ASSERT_GT(column, 0);
        ASSERT_EQ(lv.rowCount(), 2);
        const auto shown = [&] { return QStringList{lv.text(1, column), lv.text(2, column)}; };
        emit lv.columnClicked(column);
        EXPECT_EQ(shown(), (QStringList{QStringLiteral("950,50"), big}));
        emit lv.columnClicked(column);
        EXPECT_EQ(shown(), (QStringList{big, QStringLiteral("950,50")}));
        list->parentWidget()->close();
        QApplication::processEvents();
    }
}

// A product received for years has a batch for each delivery: the balances pane reads the first page of
// them as it opens, the next as it is scrolled to its end, and all of them when sorted or read by a
// command; the rows it shows are those of the whole list, in its order.
TEST_F(ListWindowTest, TheBalancesPaneReadsALongListOfBatchesPageByPage)
{
    QStringList rows{QStringLiteral("INSERT INTO products (id, pname, id_product_group, id_ed_izmer) VALUES (1, 'Морковь', 1, 1)"),
                     QStringLiteral("INSERT INTO receipt (id, [№docum], rdate, status) VALUES (1, '1', Date()-10, -1)"),
                     QStringLiteral("INSERT INTO expence_docum (id, [№docum], ddate, status) VALUES (1, '1', Date()-5, -1)")};
    for (int i = 1; i <= 250; ++i) {
        rows << QStringLiteral("INSERT INTO storage (id, id_product, id_ed_izmer, quantity, id_receipt, IDSS, status, cost) "
                               "VALUES (%1, 1, 1, 5, 1, 1, 0, %2)")
                    .arg(i)
                    .arg(40 + i % 9);
        if (i % 2 == 0)
            rows << QStringLiteral("INSERT INTO expense (id_storage, quantity, id_expence_docum) VALUES (%1, 5, 1)").arg(i);
    }
    m_db.exec(rows);
    openMain();
    ListWindowWidget* list = openFromMenu("mnuOstatok");
    ASSERT_NE(list, nullptr);
    QApplication::processEvents();
    ASSERT_EQ(list->masterList().rowCount(), 1);
    ListViewControl& pane = *list->findChild<ListViewControl*>(QStringLiteral("Спр2"));
    EXPECT_EQ(pane.rowCount(), 100);
    const int idColumn = pane.columnCount();
    EXPECT_EQ(pane.text(1, idColumn), QStringLiteral("1"));
    EXPECT_EQ(pane.text(100, idColumn), QStringLiteral("100"));
    // The status line counts the whole list.
    {
        QTreeWidgetItem* item = pane.topLevelItem(1);
        const QRect shown = pane.visualItemRect(item);
        QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, QPoint(std::min(shown.center().x(), pane.viewport()->width() / 2), shown.center().y()));
        EXPECT_EQ(m_main->panelText(1), QStringLiteral("Строка: 2. Всего строк: 250. "));
    }
    // Scrolled to its end: the next page.
    pane.verticalScrollBar()->setValue(pane.verticalScrollBar()->maximum());
    EXPECT_EQ(pane.rowCount(), 200);
    // Read by a command: every batch, as the whole list gives them.
    DetailInputs in;
    in.code = KindStoreBalances;
    in.recordId = 1;
    in.unitId = 1;
    in.filter1 = 1;
    in.balanceDate = QDate::currentDate();
    const DetailFill whole = FillDetailRows(in, ListColumnSetup(KindStoreBalances, {}).detail);
    ASSERT_EQ(whole.rows.size(), 250u);
    ListViewControl& all = list->detailList();
    ASSERT_EQ(all.rowCount(), 250);
    for (int r = 1; r <= 250; ++r)
        for (int c = 2; c <= idColumn; ++c)
            ASSERT_EQ(all.text(r, c), whole.rows[size_t(r - 1)].text(c - 1)) << r << " " << c;
    // (the remainders: every other batch emptied)
    EXPECT_EQ(all.text(2, 5), QStringLiteral("0"));
    EXPECT_EQ(all.text(3, 5), QStringLiteral("5"));

    // Opened anew and sorted by a column: every batch sorted, not the first page's.
    list->parentWidget()->close();
    QApplication::processEvents();
    list = openFromMenu("mnuOstatok");
    ASSERT_NE(list, nullptr);
    QApplication::processEvents();
    ListViewControl& sorted = *list->findChild<ListViewControl*>(QStringLiteral("Спр2"));
    ASSERT_EQ(sorted.rowCount(), 100);
    emit sorted.columnClicked(6);   // the price
    ASSERT_EQ(sorted.rowCount(), 250);
    EXPECT_EQ(sorted.text(1, 6).left(2), QStringLiteral("40"));
    EXPECT_EQ(sorted.text(250, 6).left(2), QStringLiteral("48"));
    list->parentWidget()->close();
    QApplication::processEvents();
}

}  // namespace

// Every button the store journals show has a picture on the toolbar, "Изменить" among them.
TEST_F(ListWindowTest, TheJournalButtonsShowTheirPictures)
{
    openMain();
    for (const char* item : {"mnuReceip", "mnuExpense", "mnuSpisanie", "mnuOrder", "mnuDayMenu"}) {
        SCOPED_TRACE(item);
        ListWindowWidget* list = openFromMenu(item);
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->button(QStringLiteral("keyEdit")), nullptr);
        EXPECT_TRUE(list->button(QStringLiteral("keyEdit"))->isVisible());
        for (QAction* action : list->toolbar()->actions()) {
            if (action->isSeparator() || !action->isVisible() || action->toolTip().isEmpty())
                continue;
            EXPECT_FALSE(action->icon().pixmap(16, 16).isNull()) << action->objectName().toStdString() << " "
                                                                 << action->toolTip().toStdString();
        }
        list->parentWidget()->close();
        QApplication::processEvents();
    }
}
