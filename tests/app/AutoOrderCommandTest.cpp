// "Параметры авто&заказа" in the running program: the parameters saved with OK start the due automatic
// order, whose plan-day chooser leads to the new order in the store document editor.
#include "support/AddRow.h"
#include "support/MenuWindows.h"
#include "support/ScriptedMessages.h"
#include "support/WhenModal.h"
#include "RunningProgram.h"

#include "app/ProgramWiring.h"
#include "data/common/AppState.h"
#include "lists/ListWindowWidget.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "shell/StartUp.h"
#include "shell/MainWindow.h"
#include "store/StoreDocumentWindow.h"
#include "store/autoorder/AutoOrderDayDialog.h"
#include "store/autoorder/AutoOrderParametersDialog.h"

#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "dialogs/ReportParameterDialog.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>


namespace {

// The rows of every table but `leftOut`, as text.
QString DumpRows(db::Database& database, const QStringList& leftOut)
{
    QString text;
    QStringList tables = database.tableNames();
    tables.sort();
    for (const QString& t : tables) {
        if (leftOut.contains(t, Qt::CaseInsensitive))
            continue;
        text += QStringLiteral("== %1\n").arg(t);
        for (auto rs = database.openRecordset(QStringLiteral("select * from [%1]").arg(t), db::RecordsetType::Snapshot); !rs->eof();
             rs->moveNext()) {
            QStringList cells;
            for (int i = 0; i < rs->fieldCount(); ++i)
                cells << rs->value(i).toString();
            text += cells.join(QLatin1Char('|')) + QLatin1Char('\n');
        }
    }
    return text;
}

struct AutoOrderData {
    long long groats = 0;
    long long store = 0;
};

// A menu type of its own: porridge of 50 g of groats per 100 g, 200 g a portion, every plan day;
// 10 eaters over 2 days need 2 kg, 1 kg is in stock.
AutoOrderData prepareAutoOrder(db::Database& database)
{
    const long long menu = AddRow(database, QStringLiteral("type_menu"), {{"tname", QStringLiteral("Автозаказ")}, {"status", 1}});
    const long long eaters = AddRow(database, QStringLiteral("type_eating"),
                                 {{"ename", QStringLiteral("Группа")}, {"shname", QStringLiteral("Группа")}, {"status", -1},
                                  {"id_type_menu", menu}});
    long long firstDay = 0;
    for (int d = 1; d <= 4; ++d) {
        const long long day = AddRow(database, QStringLiteral("days"), {{"dname", QStringLiteral("День %1").arg(d)}, {"id_type_menu", menu}});
        firstDay = firstDay ? firstDay : day;
    }
    const long long kg = AddRow(database, QStringLiteral("ed_izmer"), {{"ename", QStringLiteral("кг*")}, {"koef", 1000}});
    const long long groats = AddRow(database, QStringLiteral("products"),
                                 {{"pname", QStringLiteral("Крупа автозаказа")}, {"id_ed_izmer", kg}, {"rule_okr", 2}, {"plpris", 80}});
    const long long porridge = AddRow(database, QStringLiteral("card_recipes"), {{"cname", QStringLiteral("Каша автозаказа")}});
    AddRow(database, QStringLiteral("recipes"), {{"id_card_recipes", porridge}, {"id_product", groats}, {"brutto", 50}, {"netto", 50},
                                              {"isCard", 0}, {"isComment", 0}, {"isVariant", 0}, {"id_MainCard", 0}});
    AddRow(database, QStringLiteral("output"), {{"id_card_recipe", porridge}, {"id_type_eating", eaters}, {"output1", 200}});
    for (int d = 0; d < 4; ++d)
        AddRow(database, QStringLiteral("plan_menu"), {{"id_day", firstDay + d}, {"id_card_recipes", porridge}});
    const long long store = AddRow(database, QStringLiteral("STORAGES"), {{"name", QStringLiteral("Склад автозаказа")}});
    AddRow(database, QStringLiteral("storage"), {{"id_receipt", 0}, {"id_product", groats}, {"quantity", 1}, {"cost", 0}, {"IDSS", store},
                                              {"status", -1}, {"id_ed_izmer", kg}});
    database.execute(QStringLiteral("delete * from AVTZAK"));
    database.execute(QStringLiteral("delete * from AVTZAK_POINT"));
    const long long setting = AddRow(database, QStringLiteral("AVTZAK"), {{"id_storge", store}, {"id_type_menu", menu}, {"day", 2}});
    AddRow(database, QStringLiteral("AVTZAK_POINT"), {{"IDAvt", setting}, {"id_type_eating", eaters}, {"kol", 10}});
    database.execute(QStringLiteral("update inf set VestSkl=-1, AvtSpis=-1"));

    return {groats, store};
}

// "Параметры авто&заказа" saved with OK; the third plan day is chosen for the order, `beforeOrder` runs
// before the order is written and `inEditor` gets the store document editor showing it.
void runAutoOrderFromMenu(MainWindow* main, const std::function<void()>& beforeOrder, const std::function<void(StoreDocumentWindow*)>& inEditor)
{
    whenModal<AutoOrderParametersDialog>([=](AutoOrderParametersDialog* dialog) {
        whenModal<AutoOrderDayDialog>([=](AutoOrderDayDialog* chooser) {
            whenModal<StoreDocumentWindow>(inEditor);
            chooser->dayCombo->setCurrentIndex(2);
            beforeOrder();
            QTest::mouseClick(chooser->Ok, Qt::LeftButton);
        });
        QTest::mouseClick(dialog->Ok, Qt::LeftButton);
    });
    QAction* command = main->menuItem(QStringLiteral("mnuAvtPrich"));
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    QApplication::processEvents();
}

}  // namespace

TEST(AutoOrderCommand, TheMenuCommandSavesTheParametersAndRunsTheDueOrderToTheEditor)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *appState().currentDatabase;

    const AutoOrderData data = prepareAutoOrder(database);
    const long long groats = data.groats, store = data.store;

    // The orders journal is open while the order is made: it shows the new order afterwards.
    main->menuItem(QStringLiteral("mnuOrder"))->trigger();
    QApplication::processEvents();
    auto* orders = ActiveChildWindow<ListWindowWidget>(*main);
    ASSERT_NE(orders, nullptr);

    ScriptedMessages messages;
    messages.expect(QStringLiteral("Необходимо выполнить заказ продуктов."));
    // The new order opens in the store document editor; leaving it, the user keeps it.
    messages.expect(QStringLiteral("Сохранить изменения?"), MsgAnswer::Yes);
    messages.expect(QStringLiteral("Утвердить заказ?"), MsgAnswer::Yes);
    bool editorShown = false;
    runAutoOrderFromMenu(main, [] {}, [&](StoreDocumentWindow* editor) {
        editorShown = true;
        editor->close();
    });

    EXPECT_TRUE(editorShown);
    const long long shownOrder = appState().currentDocumentId;
    EXPECT_FALSE(appState().documentFromBasis);
    ASSERT_GT(shownOrder, 0);
    EXPECT_EQ(orders->selectedId(ListWindow::Which::Master), shownOrder);
    auto lines = database.openRecordset(
        QStringLiteral("select id_product, quantity, IDSS, cost from order_point where id_orders=%1").arg(shownOrder),
        db::RecordsetType::Snapshot);
    ASSERT_FALSE(lines->eof());
    EXPECT_EQ(lines->value(0).toLongLong(), groats);
    EXPECT_DOUBLE_EQ(lines->value(1).toDouble(), 1);
    EXPECT_EQ(lines->value(2).toLongLong(), store);
    EXPECT_DOUBLE_EQ(lines->value(3).toDouble(), 80);
    lines->moveNext();
    EXPECT_TRUE(lines->eof());
    // The editor totalled the order when it opened it.
    auto order = database.openRecordset(QStringLiteral("select * from orders where id=%1").arg(shownOrder), db::RecordsetType::Snapshot);
    ASSERT_FALSE(order->eof());
    EXPECT_EQ(order->value(QStringLiteral("status")).toInt(), -1);
    if (order->hasField(QStringLiteral("SUM")))
        EXPECT_DOUBLE_EQ(order->value(QStringLiteral("SUM")).toDouble(), 80);
}

// Left without saving, the order made for the editor goes with its lines and its plan days: the rows are
// as they were before the order was written (the run's work tables go back too).
TEST(AutoOrderCommand, AnOrderLeftWithoutSavingLeavesNothing)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *appState().currentDatabase;
    prepareAutoOrder(database);
    // No automatic order made yet (an earlier test's would make this one not due today).
    database.execute(QStringLiteral("delete * from ZAKAZ"));
    const long long orders = database.openRecordset(QStringLiteral("select count(*) from orders"))->value(0).toLongLong();
    const QStringList workTables{QStringLiteral("VREM_OS"), QStringLiteral("VREMAUTOZ"), QStringLiteral("VREM_TAB_KOL"),
                                 QStringLiteral("VREM_TAB")};
    QString before;
    long long shown = 0;
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Необходимо выполнить заказ продуктов."));
    messages.expect(QStringLiteral("Сохранить изменения?"), MsgAnswer::No);
    runAutoOrderFromMenu(main, [&] { before = DumpRows(database, workTables); }, [&](StoreDocumentWindow* editor) {
        shown = editor->state().documentId;
        QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(messages.allUsed());
    EXPECT_GT(shown, 0);
    EXPECT_EQ(database.openRecordset(QStringLiteral("select count(*) from orders"))->value(0).toLongLong(), orders);
    EXPECT_FALSE(before.isEmpty());
    EXPECT_EQ(DumpRows(database, workTables).toStdString(), before.toStdString());
}

// With «Все склады» in «Параметры автозаказа» each product is ordered for the store it is kept in: the
// groats held in the menu type's store, the milk received twice in «Овощехранилище», whatever store
// holds more batches; salt, which no store has received, goes to the store the user names when asked
// once. With the menu type's own store named there, every line goes to it, salt too, and nothing is
// asked.
TEST(AutoOrderCommand, WithEveryStoreEachProductIsOrderedForTheStoreItIsKeptIn)
{
    RunningProgram program;
    ASSERT_TRUE(program.main);
    db::Database& database = *appState().currentDatabase;
    const auto [groats, store] = prepareAutoOrder(database);
    const long long menu = database.openRecordset(QStringLiteral("select id_type_menu from AVTZAK"))->value(0).toLongLong();
    const long long kg = database.openRecordset(QStringLiteral("select id_ed_izmer from products where id=%1").arg(groats))->value(0).toLongLong();
    const long long porridge = database.openRecordset(QStringLiteral("select max(id) from card_recipes"))->value(0).toLongLong();
    const long long vegetables = AddRow(database, QStringLiteral("STORAGES"), {{"name", QStringLiteral("Овощехранилище автозаказа")}});
    const long long litre = AddRow(database, QStringLiteral("ed_izmer"), {{"ename", QStringLiteral("л*")}, {"koef", 1000}});
    const long long milk = AddRow(database, QStringLiteral("products"),
                                  {{"pname", QStringLiteral("Молоко автозаказа")}, {"id_ed_izmer", litre}, {"rule_okr", 2}, {"plpris", 60}});
    const long long salt = AddRow(database, QStringLiteral("products"),
                                  {{"pname", QStringLiteral("Соль автозаказа")}, {"id_ed_izmer", kg}, {"rule_okr", 4}, {"plpris", 20}});
    for (const auto& [product, grams] : {std::pair{milk, 100}, std::pair{salt, 1}})
        AddRow(database, QStringLiteral("recipes"), {{"id_card_recipes", porridge}, {"id_product", product}, {"brutto", grams}, {"netto", grams},
                                                  {"isCard", 0}, {"isComment", 0}, {"isVariant", 0}, {"id_MainCard", 0}});
    for (int delivery = 0; delivery < 2; ++delivery)
        AddRow(database, QStringLiteral("storage"), {{"id_receipt", 0}, {"id_product", milk}, {"quantity", 0.5}, {"cost", 60}, {"IDSS", vegetables},
                                                  {"status", -1}, {"id_ed_izmer", litre}});

    const struct {
        const char* name;
        long long chosenStore;    // in «Параметры автозаказа»: 0 «Все склады»
        long long namedForSalt;   // in the question about products no store has received; 0: not asked
        long long groatsStore, milkStore, saltStore;
    } cases[] = {
        {"every store", 0, store, store, vegetables, store},
        {"the menu type's store", store, 0, store, store, store},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No automatic order made yet: the order is due.
        database.execute(QStringLiteral("delete * from ZAKAZ"));
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Необходимо выполнить заказ продуктов."));
        messages.expect(QStringLiteral("Сохранить изменения?"), MsgAnswer::Yes);
        messages.expect(QStringLiteral("Утвердить заказ?"), MsgAnswer::Yes);
        QString storeShown;
        bool asked = false;
        long long order = 0;
        whenModal<AutoOrderParametersDialog>([&](AutoOrderParametersDialog* dialog) {
            // The tab of the menu type the order is for.
            for (int tab = 0; tab < dialog->menuTypeTabs->count(); ++tab)
                if (dialog->menuTypeTabs->tabData(tab).toLongLong() == menu)
                    dialog->menuTypeTabs->setCurrentIndex(tab);
            ASSERT_EQ(dialog->menuTypeTabs->tabData(dialog->menuTypeTabs->currentIndex()).toLongLong(), menu);
            const int index = dialog->storeCombo->findKey(static_cast<int>(c.chosenStore));
            ASSERT_GE(index, 0);
            dialog->storeCombo->setCurrentIndex(index);
            emit dialog->storeCombo->activated(index);
            storeShown = dialog->storeCombo->currentText();
            whenModal<AutoOrderDayDialog>([&](AutoOrderDayDialog* chooser) {
                if (c.namedForSalt != 0)
                    whenModal<ReportParameterDialog>([&](ReportParameterDialog* question) {
                        asked = true;
                        question->listCombo->setCurrentIndex(question->listCombo->findKey(static_cast<int>(c.namedForSalt)));
                        QTest::mouseClick(question->printButton, Qt::LeftButton);
                    });
                whenModal<StoreDocumentWindow>([&](StoreDocumentWindow* editor) {
                    order = editor->state().documentId;
                    editor->close();
                });
                chooser->dayCombo->setCurrentIndex(0);
                QTest::mouseClick(chooser->Ok, Qt::LeftButton);
            });
            QTest::mouseClick(dialog->Ok, Qt::LeftButton);
        });
        program.main->menuItem(QStringLiteral("mnuAvtPrich"))->trigger();
        QApplication::processEvents();
        dropPendingModalHandlers();

        EXPECT_EQ(storeShown.toStdString(), c.chosenStore == 0 ? "Все склады" : "Склад автозаказа");
        EXPECT_EQ(asked, c.namedForSalt != 0);
        EXPECT_TRUE(messages.allUsed()) << messages.shown().join(QLatin1Char('\n')).toStdString();
        ASSERT_GT(order, 0);
        EXPECT_EQ(database.openRecordset(QStringLiteral("select id_storge from AVTZAK"))->value(0).toLongLong(), c.chosenStore);
        // The order's lines, each in its store, as stored.
        QStringList lines;
        for (auto rs = database.openRecordset(
                 QStringLiteral("select id_product, IDSS from order_point where id_orders=%1 order by id_product").arg(order),
                 db::RecordsetType::Snapshot);
             !rs->eof(); rs->moveNext())
            lines << QStringLiteral("%1|%2").arg(rs->value(0).toLongLong()).arg(rs->value(1).toLongLong());
        EXPECT_EQ(lines.join(QLatin1Char(' ')).toStdString(),
                  QStringLiteral("%1|%2 %3|%4 %5|%6").arg(groats).arg(c.groatsStore).arg(milk).arg(c.milkStore).arg(salt).arg(c.saltStore).toStdString());
        EXPECT_EQ(database.openRecordset(QStringLiteral("select status from orders where id=%1").arg(order))->value(0).toInt(), -1);
    }
}

// In the file of a new period, whose store starts from the balances carried at the end of a day after
// today, the automatic order is dated the period's first day and ordered against the balances it starts
// from: half a kilogram of groats carried beside the kilogram in store leaves half a kilogram to order.
TEST(AutoOrderCommand, ANewPeriodsFileOrdersAgainstItsCarriedBalances)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *appState().currentDatabase;
    const auto [groats, store] = prepareAutoOrder(database);
    const QDate carried = QDate::currentDate().addDays(10);
    const long long kg = database.openRecordset(QStringLiteral("select id_ed_izmer from products where id=%1").arg(groats))->value(0).toLongLong();
    const long long receipt = AddRow(database, QStringLiteral("receipt"), {{"№docum", QStringLiteral("Ввод остатков")}, {"status", -1}});
    database.execute(QStringLiteral("update receipt set rdate=? where id=?"), {QDateTime(carried, QTime(0, 0), Qt::UTC), receipt});
    const long long batch = AddRow(database, QStringLiteral("storage"), {{"id_receipt", receipt}, {"id_product", groats}, {"quantity", 0.5},
                                                                       {"cost", 80}, {"IDSS", store}, {"status", 0}, {"id_ed_izmer", kg}});
    database.execute(QStringLiteral("update storage set rddate=? where id=?"), {QDateTime(carried, QTime(0, 0), Qt::UTC), batch});
    database.execute(QStringLiteral("delete * from ZAKAZ"));

    ScriptedMessages messages;
    messages.expect(QStringLiteral("Необходимо выполнить заказ продуктов."));
    messages.expect(QStringLiteral("Сохранить изменения?"), MsgAnswer::Yes);
    messages.expect(QStringLiteral("Утвердить заказ?"), MsgAnswer::Yes);
    runAutoOrderFromMenu(main, [] {}, [](StoreDocumentWindow* editor) { editor->close(); });
    const long long order = appState().currentDocumentId;
    ASSERT_GT(order, 0);
    auto header = database.openRecordset(QStringLiteral("select odate from orders where id=%1").arg(order), db::RecordsetType::Snapshot);
    ASSERT_FALSE(header->eof());
    EXPECT_EQ(header->value(0).toDateTime().date(), carried.addDays(1));
    auto lines = database.openRecordset(QStringLiteral("select id_product, quantity from order_point where id_orders=%1").arg(order),
                                        db::RecordsetType::Snapshot);
    ASSERT_FALSE(lines->eof());
    EXPECT_EQ(lines->value(0).toLongLong(), groats);
    EXPECT_DOUBLE_EQ(lines->value(1).toDouble(), 0.5);
    lines->moveNext();
    EXPECT_TRUE(lines->eof());
}
