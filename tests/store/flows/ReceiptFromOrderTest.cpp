#include "FlowTest.h"

#include "data/common/DocumentNumbering.h"
#include "data/common/WindowCodes.h"
#include "store/flows/NewListRecord.h"
#include "logic/flows/ReceiptFromOrder.h"
#include "logic/lists/editing/ListEditing.h"
#include "logic/lists/ListColumns.h"
#include "logic/lists/ListQueryBuilder.h"
#include "logic/lists/MasterRows.h"
#include "logic/stock/OrderDelivery.h"
#include "support/StoreDocumentPreset.h"
#include "store/StoreDocumentWindow.h"

#include <QPushButton>

namespace {

class ReceiptFromOrder : public FlowTest {
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        supplier = db.insert(QStringLiteral("supplier"), {{"sname", "Молокозавод"}}).toLongLong();
        milk = db.product(QStringLiteral("Молоко"));
        db.exec(QStringLiteral("update products set time_period=3, time_storage=2 where id=%1").arg(milk));
        flour = db.product(QStringLiteral("Мука"));
        db.exec(QStringLiteral("update products set time_period=0, time_storage=5 where id=%1").arg(flour));
        second = db.store(QStringLiteral("Второй"));
        order = db.order(QStringLiteral("17"), QDate(2024, 3, 1));
        db.exec(QStringLiteral("update orders set status=-1, id_supplier=%1, [SUM]=999 where id=%2").arg(supplier).arg(order));
        db.orderLine(order, milk, 10, 80);
        db.orderLine(order, flour, 2.5, 40);
        db.orderLine(order, 9999, 1, 5);   // a product that is gone
        db.exec(QStringLiteral("update order_point set IDSS=%1 where id_product=%2").arg(second).arg(flour));
    }
    QString batches(long long receipt)
    {
        QStringList out;
        auto rs = db.db().openRecordset(QStringLiteral("select * from storage where id_receipt=%1 order by id").arg(receipt));
        for (; !rs->eof(); rs->moveNext())
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                       .arg(rs->value("id_product").toLongLong())
                       .arg(rs->value("quantity").toDouble())
                       .arg(rs->value("cost").toDouble())
                       .arg(rs->value("IDSS").toLongLong())
                       .arg(rs->value("id_ed_izmer").toLongLong())
                       .arg(rs->value("status").toInt())
                       .arg(rs->value("date_realization").toDateTime().date().toString(Qt::ISODate));
        return out.join(QStringLiteral(" | "));
    }
    // What the orders journal shows under "Поставлено" for the order, as the window fills its rows.
    QString delivered()
    {
        ListQueryInputs in;
        in.periodStart = QDate(2024, 1, 1);
        in.periodEnd = QDate(2024, 12, 31);
        const ListCodeSetup setup = ListColumnSetup(KindOrders, ReadListSetupInputs());
        const MasterFill fill = FillMasterRows(KindOrders, setup.master, *MasterListQuery(KindOrders, in));
        EXPECT_TRUE(fill.error.isEmpty()) << fill.error.toStdString();
        int column = -1;
        for (size_t c = 0; c < setup.master.size(); ++c)
            if (setup.master[c].field == QLatin1String("stat1"))
                column = static_cast<int>(c);
        int idColumn = -1;
        for (size_t c = 0; c < setup.master.size(); ++c)
            if (setup.master[c].field == QLatin1String("o.id"))
                idColumn = static_cast<int>(c);
        for (const ListRow& row : fill.rows)
            if (row.text(idColumn).toLongLong() == order)
                return row.text(column);
        ADD_FAILURE() << "the order is not in the journal";
        return QString();
    }
    QVariant orderField(const char* field) { return db.value(QStringLiteral("select * from orders where id=%1").arg(order), field); }
    QVariant receiptField(long long id, const char* field) { return db.value(QStringLiteral("select * from receipt where id=%1").arg(id), field); }
    void listOrder(FakeListWindow& window)
    {
        FakeListWindow::choose(window.masterList(), {FakeListWindow::addRow(window.masterList(), {"17"}, order)});
    }
    long long supplier = 0, milk = 0, flour = 0, second = 0, order = 0;
};

TEST_F(ReceiptFromOrder, TheReceiptIsApprovedWithABatchPerLine)
{
    const QString number = NextDocumentNumber(KindReceipts, QDate(2024, 1, 31));
    const long long id = CreateReceiptFromOrder(db.db(), order, QDate(2024, 1, 31), QTime(9, 15));
    ASSERT_GT(id, 0);
    EXPECT_EQ(receiptField(id, "status").toInt(), -1);
    EXPECT_EQ(receiptField(id, "rdate").toDateTime(), QDateTime(QDate(2024, 1, 31), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(receiptField(id, "rtime").toDateTime().time(), QTime(9, 15));
    EXPECT_EQ(receiptField(id, "id_supplier").toLongLong(), supplier);
    EXPECT_EQ(receiptField(id, "№docum").toString(), number);
    EXPECT_EQ(receiptField(id, "SUM").toDouble(), 10 * 80 + 2.5 * 40 + 5);   // its lines' total
    EXPECT_EQ(batches(id), QStringLiteral("%1 10 80 1 1 0 2024-02-14 | %2 2.5 40 %3 1 0  | 9999 1 5 1 1 0 ").arg(milk).arg(flour).arg(second));
    EXPECT_EQ(orderField("status1").toInt(), 0);
    // An order that is gone makes nothing.
    EXPECT_EQ(CreateReceiptFromOrder(db.db(), 4242), 0);
    EXPECT_EQ(db.rows("receipt"), 1);
}

TEST_F(ReceiptFromOrder, OrdersJournalRefusesDraftsAndDeliveredOrders)
{
    FakeListWindow window(KindOrders);
    listOrder(window);
    appState().windowCode = KindOrders;
    db.exec(QStringLiteral("update orders set status=0 where id=%1").arg(order));
    msgs.expect(QStringLiteral("Выбранный документ заказа не утвержден. Сначала утвердите документ."));
    EnterOnBasis(window);
    db.exec(QStringLiteral("update orders set status=-1, status1=-1 where id=%1").arg(order));
    msgs.expect(QStringLiteral("По выбранному заказу уже был введен документ прихода."));
    EnterOnBasis(window);
    EXPECT_EQ(db.rows("receipt"), 0);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(appState().windowCode, KindOrders);
}

TEST_F(ReceiptFromOrder, OrdersJournalMarksTheOrderDeliveredWhenTheReceiptStaysApproved)
{
    FakeListWindow window(KindOrders);
    listOrder(window);
    bool basis = false;
    onDocument = [&basis] { basis = appState().documentFromBasis; };
    EnterOnBasis(window);
    const long long id = db.value(QStringLiteral("select max(id) as m from receipt"), "m").toLongLong();
    EXPECT_EQ(log, QStringList{QStringLiteral("document 24 %1").arg(id)});
    EXPECT_TRUE(basis);
    EXPECT_FALSE(appState().documentFromBasis);
    EXPECT_EQ(appState().windowCode, KindOrders);
    EXPECT_EQ(orderField("status1").toInt(), -1);
    EXPECT_EQ(window.log, QStringList{"ref"});

    // A receipt made a draft in the editor leaves the order open; while it holds the whole order no
    // second receipt is made from it.
    db.exec(QStringLiteral("delete from storage"));
    db.exec(QStringLiteral("delete from receipt"));
    db.exec(QStringLiteral("delete from ORDER_RECEIPT"));
    db.exec(QStringLiteral("update orders set status1=0 where id=%1").arg(order));
    onDocument = [this] { db.exec(QStringLiteral("update receipt set status=0")); };
    EnterOnBasis(window);
    EXPECT_EQ(orderField("status1").toInt(), 0);
    EXPECT_EQ(db.rows("receipt"), 1);
    const QString drafted = db.dump();
    msgs.expect(QStringLiteral("Все заказанное уже введено документами прихода по этому заказу."));
    EnterOnBasis(window);
    EXPECT_EQ(db.dump(), drafted);
}

// In the file of a new period, whose store starts from the balances carried at the end of a day, a
// receipt made from an order is dated within the period: never before the day after the carried
// balances, today once today lies in the period.
TEST_F(ReceiptFromOrder, AReceiptOfANewPeriodsFileIsDatedWithinThePeriod)
{
    FakeListWindow window(KindOrders);
    listOrder(window);
    const QDate today = QDate::currentDate();
    const struct {
        const char* name;
        QDate carried;   // the day whose balances the file starts from
        QDate dated;     // the receipt's date
    } cases[] = {
        {"balances carried after today", today.addDays(30), today.addDays(31)},
        {"balances carried before today", today.addDays(-3), today},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db.exec(QStringLiteral("insert into receipt ([№docum], rdate, status) values (\"Ввод остатков\", #%1#, -1)")
                    .arg(c.carried.toString(QStringLiteral("MM/dd/yyyy"))));
        EnterOnBasis(window);
        const long long id = db.value(QStringLiteral("select max(id) as m from receipt"), "m").toLongLong();
        ASSERT_NE(receiptField(id, "№docum").toString(), QStringLiteral("Ввод остатков"));
        EXPECT_EQ(receiptField(id, "rdate").toDateTime().date(), c.dated);
        // The order open again for the next file.
        db.exec(QStringLiteral("delete from storage"));
        db.exec(QStringLiteral("delete from receipt"));
        db.exec(QStringLiteral("delete from ORDER_RECEIPT"));
        db.exec(QStringLiteral("update orders set status1=0 where id=%1").arg(order));
    }
}

// A part delivery leaves the order open with what is still due; the next receipt made from it takes
// only the rest, and then the order is delivered.
TEST_F(ReceiptFromOrder, APartDeliveryLeavesTheRestDueAndTheNextReceiptTakesOnlyIt)
{
    FakeListWindow window(KindOrders);
    listOrder(window);
    // The supplier brought 6 of the 10 of milk: the storekeeper corrects the receipt in the editor.
    onDocument = [this] { db.exec(QStringLiteral("update storage set quantity=6 where id_product=%1").arg(milk)); };
    EnterOnBasis(window);
    const long long first = db.value(QStringLiteral("select max(id) as m from receipt"), "m").toLongLong();
    EXPECT_EQ(batches(first), QStringLiteral("%1 6 80 1 1 0 2024-02-14 | %2 2.5 40 %3 1 0  | 9999 1 5 1 1 0 ").arg(milk).arg(flour).arg(second)
                                  .replace(QStringLiteral("2024-02-14"), QDate::currentDate().addDays(14).toString(Qt::ISODate)));
    EXPECT_EQ(orderField("status1").toInt(), 0);
    EXPECT_EQ(delivered(), QStringLiteral("Частично"));
    EXPECT_EQ(OrderDueText(OrderDues(db.db(), order)), QStringLiteral("Молоко 4 кг"));
    const QString before = db.dump({QStringLiteral("receipt"), QStringLiteral("storage"), QStringLiteral("ORDER_RECEIPT"),
                                    QStringLiteral("orders")});

    onDocument = {};
    msgs.expect(QStringLiteral("Заказ поставлен не полностью. Еще не поставлено: Молоко 4 кг. Приход будет введен на остаток."));
    EnterOnBasis(window);
    const long long rest = db.value(QStringLiteral("select max(id) as m from receipt"), "m").toLongLong();
    ASSERT_NE(rest, first);
    EXPECT_EQ(batches(rest), QStringLiteral("%1 4 80 1 1 0 %2").arg(milk).arg(QDate::currentDate().addDays(14).toString(Qt::ISODate)));
    EXPECT_EQ(receiptField(rest, "SUM").toDouble(), 4 * 80);
    EXPECT_EQ(receiptField(rest, "status").toInt(), -1);
    EXPECT_EQ(orderField("status1").toInt(), -1);
    EXPECT_EQ(delivered(), QStringLiteral("Да"));
    // The first receipt and everything else stay as they were.
    EXPECT_EQ(batches(first).section(QLatin1Char(' '), 1, 1), QStringLiteral("6"));
    EXPECT_EQ(db.dump({QStringLiteral("receipt"), QStringLiteral("storage"), QStringLiteral("ORDER_RECEIPT"), QStringLiteral("orders")}),
              before);
    EXPECT_EQ(db.rows("receipt"), 2);
}

// The journal's "Поставлено" is what the order's delivery routine decides, the order's stored mark
// too: by its own mark while no receipt was made from it, then by what its approved receipts hold, also
// when the order is changed after its receipt.
TEST_F(ReceiptFromOrder, TheJournalShowsWhatTheDeliveryRoutineDecides)
{
    EXPECT_EQ(delivered(), QStringLiteral("Нет"));
    db.exec(QStringLiteral("update orders set status1=-1 where id=%1").arg(order));
    EXPECT_EQ(delivered(), QStringLiteral("Да"));   // marked by hand in its editor
    db.exec(QStringLiteral("update orders set status1=0 where id=%1").arg(order));

    const long long receipt = CreateReceiptFromOrder(db.db(), order, QDate(2024, 3, 2));
    ASSERT_GT(receipt, 0);
    struct Step {
        const char* what;
        QString sql;
        OrderDeliveryState state;
        const char* shown;
    };
    const Step steps[] = {
        {"a draft receipt brings nothing yet", QStringLiteral("update receipt set status=0"), OrderDeliveryState::NotDelivered, "Нет"},
        {"the receipt approved holds every line", QStringLiteral("update receipt set status=-1"), OrderDeliveryState::Delivered, "Да"},
        {"less milk received", QStringLiteral("update storage set quantity=6 where id_product=%1").arg(milk), OrderDeliveryState::Partly,
         "Частично"},
        {"the milk received in full again", QStringLiteral("update storage set quantity=10 where id_product=%1").arg(milk),
         OrderDeliveryState::Delivered, "Да"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        db.exec(step.sql);
        UpdateOrderDelivery(db.db(), receipt);
        EXPECT_EQ(OrderDeliveryStateOf(db.db(), order), step.state);
        EXPECT_EQ(delivered(), QString::fromUtf8(step.shown));
        EXPECT_EQ(orderField("status1").toInt(), step.state == OrderDeliveryState::Delivered ? -1 : 0);
    }
    // More milk ordered after the delivery: the order is delivered in part, whatever its mark says.
    db.exec(QStringLiteral("update order_point set quantity=12 where id_product=%1").arg(milk));
    EXPECT_EQ(OrderDeliveryStateOf(db.db(), order), OrderDeliveryState::Partly);
    EXPECT_EQ(delivered(), QStringLiteral("Частично"));
    // The receipt deleted: the order is open again.
    db.exec(QStringLiteral("delete from storage"));
    db.exec(QStringLiteral("delete from receipt"));
    UpdateOrderDelivery(db.db(), receipt);
    EXPECT_EQ(orderField("status1").toInt(), 0);
    EXPECT_EQ(delivered(), QStringLiteral("Нет"));
}

TEST_F(ReceiptFromOrder, ReceiptsJournalOffersOpenOrders)
{
    FakeListWindow window(KindReceipts);
    // Answer No: a plain new receipt.
    msgs.expect(QStringLiteral("Выполнить приход по заказу?"), MsgAnswer::No);
    NewListRecord(window);
    EXPECT_EQ(log, QStringList{"document 24 0"});

    // Cancelled chooser: nothing.
    log.clear();
    msgs.expect(QStringLiteral("Выполнить приход по заказу?"), MsgAnswer::Yes);
    NewListRecord(window);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("choose \"Выберите невыполненный заказ:\" from ")));
    EXPECT_TRUE(log[0].endsWith(QStringLiteral("Молокозавод  №17"))) << log[0].toStdString();

    // Confirmed without a choice.
    log.clear();
    choices = {-1};
    msgs.expect(QStringLiteral("Выполнить приход по заказу?"), MsgAnswer::Yes)
        .expect(QStringLiteral("Не был выбран невыполненный заказ. Приход по заказу не выполнен."));
    NewListRecord(window);
    EXPECT_EQ(db.rows("receipt"), 0);

    // The order received: the total is that of the batches; delivered after the editor.
    log.clear();
    choices = {order};
    long long deliveredInEditor = -2;
    onDocument = [&] { deliveredInEditor = orderField("status1").toLongLong(); };
    msgs.expect(QStringLiteral("Выполнить приход по заказу?"), MsgAnswer::Yes);
    NewListRecord(window);
    const long long id = db.value(QStringLiteral("select max(id) as m from receipt"), "m").toLongLong();
    EXPECT_EQ(log.last(), QStringLiteral("document 24 %1").arg(id));
    EXPECT_EQ(receiptField(id, "SUM").toDouble(), 10 * 80 + 2.5 * 40 + 5);
    EXPECT_EQ(deliveredInEditor, 0);
    EXPECT_EQ(orderField("status1").toInt(), -1);

    // No open order left: no question, a plain new receipt.
    log.clear();
    NewListRecord(window);
    EXPECT_EQ(log, QStringList{"document 24 0"});
}

// The order follows its receipt through the real editor, whenever the receipt changes: made a draft
// at first, approved later from its journal, made a draft again, approved, deleted.
TEST_F(ReceiptFromOrder, TheOrderIsDeliveredWhileItsReceiptStandsApproved)
{
    // OK in the store document editor, answering the execution question with `answer`.
    const auto okInEditor = [this](MsgAnswer answer) {
        StoreDocumentWindow editor;
        ASSERT_TRUE(editor.loaded());
        editor.show();
        msgs.expect(QStringLiteral("Выполнить приход?"), answer);
        editor.okButton()->click();
        EXPECT_FALSE(editor.isVisible());
    };
    FakeListWindow orders(KindOrders);
    listOrder(orders);
    onDocument = [&] { okInEditor(MsgAnswer::No); };
    EnterOnBasis(orders);
    const long long receipt = db.value(QStringLiteral("select max(id) as m from receipt"), "m").toLongLong();
    EXPECT_EQ(receiptField(receipt, "status").toInt(), 0);
    EXPECT_EQ(orderField("status1").toInt(), 0);

    // The receipt opened again from its journal.
    const auto reopen = [&](MsgAnswer answer) {
        PresetStoreDocument(KindReceipts, receipt);
        okInEditor(answer);
    };
    struct Step {
        MsgAnswer answer;
        int receiptStatus;
        int delivered;
    };
    for (const Step& step : {Step{MsgAnswer::Yes, -1, -1}, Step{MsgAnswer::No, 0, 0}, Step{MsgAnswer::Yes, -1, -1}}) {
        reopen(step.answer);
        EXPECT_EQ(receiptField(receipt, "status").toInt(), step.receiptStatus);
        EXPECT_EQ(orderField("status1").toInt(), step.delivered);
    }
    EXPECT_EQ(db.value(QStringLiteral("select count(*) as n from ORDER_RECEIPT where id_orders=%1 and id_receipt=%2").arg(order).arg(receipt), "n")
                  .toInt(),
              1);

    // Deleted from the receipts journal, the receipt leaves its order open again, to be received anew.
    FakeListWindow receipts(KindReceipts);
    FakeListWindow::choose(receipts.masterList(), {FakeListWindow::addRow(receipts.masterList(), {"", "", "", "1"}, receipt)});
    msgs.expect(QStringLiteral("Удалить выделенную строку"), MsgAnswer::Yes).expect(QStringLiteral("вместе со строками?"), MsgAnswer::Ok);
    DeleteSelectedRows(receipts, ListWindow::Which::Master);
    EXPECT_EQ(db.rows("receipt"), 0);
    EXPECT_EQ(orderField("status1").toInt(), 0);
    EXPECT_EQ(db.value(QStringLiteral("select count(*) as n from ORDER_RECEIPT"), "n").toInt(), 0);
}

}  // namespace

