// A receipt line typed into the real line dialog of the store document editor, key by key, on a database
// made as the first start makes it: every number the dialog shows it reads back, and the stored batch and
// the receipt's total are what the dialog showed.
#include "support/ScriptedMessages.h"
#include "support/ShippedDatabase.h"
#include "support/StoreDocumentPreset.h"
#include "support/TypeKeys.h"
#include "support/WhenModal.h"

#include "data/common/AppState.h"
#include "platform/controls/ListViewControl.h"
#include "platform/db/Database.h"
#include "records/RecordDialogWidget.h"
#include "records/saving/SavingRules.h"
#include "store/StoreDocumentWindow.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

constexpr int Quantity = 2, Price = 3, Sum = 4, SumWithVat = 5, Temperature = 6, Store = 11;

const QString kUseByQuestion = QStringLiteral("Пересчитать дату реализации");
const QString kNotANumber = QStringLiteral("Введите целое или дробное число.");

// What the user types; nullptr leaves a field as the dialog fills it.
struct Typing {
    const char* name;
    const char* quantity;
    const char* price;
    const char* sum;
    // Typed first and refused, then corrected to "4"; the user goes back through the sum afterwards.
    const char* refusedTemperature;
    // What the dialog shows before OK, and what is stored.
    const char* shownPrice;
    const char* shownSum;
    const char* shownSumWithVat;
    double cost;
    double sumWithVat;
    double storedQuantity = 20;   // stored
    double total = 1650;          // the receipt's
};

const Typing kTypings[] = {
    {"quantity x price", "20", "82,5", nullptr, nullptr, "82,5", "1650", "1815", 82.5, 1815},
    {"price with point", "20", "82.5", nullptr, nullptr, "82,5", "1650", "1815", 82.5, 1815},
    {"sum with groups", "20", "0", "1 650", nullptr, "82,5", "1 650", "1815", 82.5, 1815},
    {"refused elsewhere", "20", "82,5", nullptr, "4,5,1", "82,5", "1650", "1815", 82.5, 1815},
    // Half a kopeck: the sum, and the sum with VAT, are the ones the receipt holds and lists.
    {"sum to the kopeck", "0,5", "58,09", nullptr, nullptr, "58,09", "29,05", "31,96", 58.09, 31.96, 0.5, 29.05},
};

class ReceiptLineDialog : public ::testing::Test {
protected:
    ShippedDatabase file;
    long long receipt = 0;
    long long product = 0;

    void SetUp() override
    {
        RegisterSavingRules();
        // VAT of 10 % on the organisation's side and none of the product's own.
        product = file.value(QStringLiteral("select min(id) as id from products"), QStringLiteral("id")).toLongLong();
        file.exec(QStringLiteral("update inf set NDS=-1, NDS_PR=10"));
        file.exec(QStringLiteral("update products set P_NDS=0 where id=%1").arg(product));
    }
    // A new draft receipt of today (the dialog dates a new batch's production today) with a supplier,
    // to be opened in the editor next.
    void openNewReceipt(const QString& number, const QDate& date = QDate::currentDate())
    {
        const long long supplier = file.insert(QStringLiteral("supplier"), {{"sname", QStringLiteral("Молокозавод")}}).toLongLong();
        file.exec(QStringLiteral("insert into receipt ([№docum], rdate, status, id_supplier) values (\"%1\", #%2#, 0, %3)")
                      .arg(number, date.toString(QStringLiteral("MM/dd/yyyy")))
                      .arg(supplier));
        receipt = file.value(QStringLiteral("select max(id) as id from receipt"), QStringLiteral("id")).toLongLong();
        PresetStoreDocument(24, receipt);
    }
    void TearDown() override { RegisterRecordSavingRules(nullptr); }

    // The tables a receipt line changes; the rest of the file stays as it was.
    const QStringList lineTables{QStringLiteral("storage"), QStringLiteral("receipt")};
    long long batchCount() { return file.count(QStringLiteral("select * from storage")); }
    // The store document editor of the receipt, shown.
    std::unique_ptr<StoreDocumentWindow> shownEditor()
    {
        auto window = std::make_unique<StoreDocumentWindow>();
        EXPECT_TRUE(window->loaded());
        window->show();
        return window;
    }

    double stored(const QString& column, long long batch)
    {
        return file.value(QStringLiteral("select %1 from storage where id=%2").arg(column).arg(batch), column).toDouble();
    }
};

void tab() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }

// Types into the field that has the focus, as a keyboard does, after the dialog selected its text.
void type(RecordDialogWidget& dialog, int field, const char* text)
{
    ASSERT_EQ(dialog.focusedField(), field);
    QTest::qWait(1);
    TypeKeys(QApplication::focusWidget(), QString::fromUtf8(text));
}

// Opens the selected line's dialog from the editor's toolbar, types `price` over the whole price and
// closes the dialog with OK (Отмена when OK was refused).
template <class Editor>
void retypePrice(Editor& window, const QString& price)
{
    whenModal<RecordDialogWidget>([price](RecordDialogWidget* dialog) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        dialog->focusField(Price);
        QTest::qWait(1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        TypeKeys(QApplication::focusWidget(), price);
        tab();
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        if (dialog->isVisible())
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    });
    window.toolbarAction(QStringLiteral("keyEdit"))->trigger();
}

}  // namespace

TEST_F(ReceiptLineDialog, EveryNumberTheLineShowsIsReadBackAndStored)
{
    for (const Typing& t : kTypings) {
        SCOPED_TRACE(t.name);
        openNewReceipt(QString::fromUtf8(t.name));
        const QString untouched = file.dump(lineTables);
        const long long batchesBefore = batchCount();
        const std::unique_ptr<StoreDocumentWindow> editor = shownEditor();
        StoreDocumentWindow& window = *editor;
        ScriptedMessages messages;
        if (t.refusedTemperature)
            messages.expect(kNotANumber);
        QString shown;   // price, sum and sum with VAT before OK
        whenModal<RecordDialogWidget>([&](RecordDialogWidget* dialog) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
            ASSERT_TRUE(dialog->selectComboKey(0, product));
            ASSERT_TRUE(dialog->selectComboKey(Store, 1));
            dialog->focusField(0);
            tab();   // the unit
            tab();
            type(*dialog, Quantity, t.quantity);
            tab();
            type(*dialog, Price, t.price);
            tab();
            if (t.sum)
                type(*dialog, Sum, t.sum);
            tab();   // past the sum with VAT, which only shows, to the temperature
            if (t.refusedTemperature) {
                type(*dialog, Temperature, t.refusedTemperature);
                tab();
                QTest::qWait(5);   // the focus goes back to the refused text
                type(*dialog, Temperature, "4");
                // Back to the sum and on: the sum is read again.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
                ASSERT_EQ(dialog->focusedField(), Sum);
                tab();
            }
            shown = QStringList{dialog->fieldText(Price), dialog->fieldText(Sum), dialog->fieldText(SumWithVat)}.join(QStringLiteral(" | "));
            // OK takes the focus from the temperature, whose leaving is checked as well.
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
            if (dialog->isVisible())
                QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        });
        window.toolbarAction(QStringLiteral("keyAdd"))->trigger();
        EXPECT_TRUE(messages.allUsed());
        EXPECT_EQ(shown.toStdString(), std::string(t.shownPrice) + " | " + t.shownSum + " | " + t.shownSumWithVat);

        // One new batch holding what the dialog showed; the receipt's total is its lines'.
        ASSERT_EQ(batchCount(), batchesBefore + 1);
        const long long batch = file.value(QStringLiteral("select max(id) as id from storage"), QStringLiteral("id")).toLongLong();
        EXPECT_EQ(file.value(QStringLiteral("select id_receipt from storage where id=%1").arg(batch), QStringLiteral("id_receipt")).toLongLong(),
                  receipt);
        EXPECT_EQ(stored(QStringLiteral("quantity"), batch), t.storedQuantity);
        EXPECT_EQ(stored(QStringLiteral("cost"), batch), t.cost);
        EXPECT_EQ(stored(QStringLiteral("sum_NDS"), batch), t.sumWithVat);
        EXPECT_EQ(stored(QStringLiteral("tempHr"), batch), t.refusedTemperature ? 4 : 0);
        EXPECT_EQ(file.value(QStringLiteral("select [SUM] from receipt where id=%1").arg(receipt), QStringLiteral("SUM")).toDouble(), t.total);
        EXPECT_EQ(file.dump(lineTables), untouched);
        window.close();
    }
}

TEST_F(ReceiptLineDialog, ANewPriceOfABatchReachesThePricesAndTotalsOfWhatItIssuedAndNoQuantity)
{
    // An approved receipt of 10 at 88, of which an approved expense issued 6 and a write-off 1.
    openNewReceipt(QStringLiteral("5"));
    const QString today = QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"));
    const long long unit = file.value(QStringLiteral("select id_ed_izmer from products where id=%1").arg(product), QStringLiteral("id_ed_izmer")).toLongLong();
    file.exec(QStringLiteral("insert into storage (id_receipt, id_product, quantity, cost, IDSS, status, id_ed_izmer, date_realization) "
                             "values (%1, %2, 10, 88, 1, 0, %3, #%4#)")
                  .arg(receipt).arg(product).arg(unit).arg(QDate::currentDate().addDays(20).toString(QStringLiteral("MM/dd/yyyy"))));
    const long long batch = file.value(QStringLiteral("select max(id) as id from storage"), QStringLiteral("id")).toLongLong();
    file.exec(QStringLiteral("update receipt set status=-1, [SUM]=880 where id=%1").arg(receipt));
    file.exec(QStringLiteral("insert into expence_docum ([№docum], ddate, status, [SUM]) values (\"12\", #%1#, -1, 528)").arg(today));
    const long long expense = file.value(QStringLiteral("select max(id) as id from expence_docum"), QStringLiteral("id")).toLongLong();
    file.exec(QStringLiteral("insert into expense (id_expence_docum, id_storage, quantity, id_type_eating) values (%1, %2, 6, 0)").arg(expense).arg(batch));
    file.exec(QStringLiteral("insert into spisanie ([№docum], wdate, status, [SUM]) values (\"3\", #%1#, -1, 88)").arg(today));
    const long long writeOff = file.value(QStringLiteral("select max(id) as id from spisanie"), QStringLiteral("id")).toLongLong();
    file.exec(QStringLiteral("insert into spisanie_point (id_spisanie, id_storage, quantity) values (%1, %2, 1)").arg(writeOff).arg(batch));
    const auto issuedLines = [&] {
        return QStringLiteral("%1 %2 | %3 %4")
            .arg(file.value(QStringLiteral("select id_storage from expense where id_expence_docum=%1").arg(expense), QStringLiteral("id_storage")).toLongLong())
            .arg(file.value(QStringLiteral("select quantity from expense where id_expence_docum=%1").arg(expense), QStringLiteral("quantity")).toDouble())
            .arg(file.value(QStringLiteral("select id_storage from spisanie_point where id_spisanie=%1").arg(writeOff), QStringLiteral("id_storage")).toLongLong())
            .arg(file.value(QStringLiteral("select quantity from spisanie_point where id_spisanie=%1").arg(writeOff), QStringLiteral("quantity")).toDouble());
    };
    ASSERT_EQ(issuedLines(), QStringLiteral("%1 6 | %1 1").arg(batch));

    StoreDocumentWindow window;
    ASSERT_TRUE(window.loaded());
    window.show();
    window.lines()->setCurrentRow(1);
    window.lines()->setRowSelected(1, true);
    ScriptedMessages messages;
    messages.refuseUnexpected().answerBeyondScript(kUseByQuestion, MsgAnswer::No);
    messages.expect(QStringLiteral("Изменилась цена партии"));
    retypePrice(window, QStringLiteral("86"));
    EXPECT_TRUE(messages.allUsed()) << messages.shown().join(QLatin1Char('\n')).toStdString();

    // The batch's price, the sums of what it issued and their documents' totals changed; no quantity did.
    EXPECT_EQ(stored(QStringLiteral("cost"), batch), 86);
    EXPECT_EQ(stored(QStringLiteral("quantity"), batch), 10);
    EXPECT_EQ(issuedLines(), QStringLiteral("%1 6 | %1 1").arg(batch));
    EXPECT_EQ(file.count(QStringLiteral("select * from expense where id_storage=%1").arg(batch)), 1);
    EXPECT_EQ(file.count(QStringLiteral("select * from spisanie_point where id_storage=%1").arg(batch)), 1);
    EXPECT_EQ(file.value(QStringLiteral("select [SUM] from expence_docum where id=%1").arg(expense), QStringLiteral("SUM")).toDouble(), 516);
    EXPECT_EQ(file.value(QStringLiteral("select [SUM] from spisanie where id=%1").arg(writeOff), QStringLiteral("SUM")).toDouble(), 86);
    EXPECT_EQ(file.value(QStringLiteral("select [SUM] from receipt where id=%1").arg(receipt), QStringLiteral("SUM")).toDouble(), 860);
    const QString day = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    const QString told = messages.shown().filter(QStringLiteral("Изменилась цена партии")).value(0);
    EXPECT_TRUE(told.contains(QStringLiteral("Расход № 12 от %1: 528,00 -> 516,00").arg(day))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Списание № 3 от %1: 88,00 -> 86,00").arg(day))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Количества в документах не изменились."))) << told.toStdString();
    window.close();
}

// A line added to a receipt entered late is made and used by from the receipt's own day: the
// production date is the receipt's date, and the use-by date reckoned from it with the product's
// shelf life.
TEST_F(ReceiptLineDialog, ALateReceiptsLineIsDatedByTheReceipt)
{
    constexpr int Made = 7, UseBy = 8;
    const QDate received(2026, 11, 2);
    file.exec(QStringLiteral("update products set time_storage=5, time_period=2 where id=%1").arg(product));   // five days
    openNewReceipt(QStringLiteral("late"), received);
    StoreDocumentWindow window;
    ASSERT_TRUE(window.loaded());
    window.show();
    // The use-by date nobody typed follows the product as it is picked, without a question.
    ScriptedMessages messages;
    QString shownBefore;
    whenModal<RecordDialogWidget>([&](RecordDialogWidget* dialog) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        shownBefore = dialog->fieldText(Made) + QLatin1Char('|') + dialog->fieldText(UseBy);
        ASSERT_TRUE(dialog->selectComboKey(0, product));
        ASSERT_TRUE(dialog->selectComboKey(Store, 1));
        dialog->focusField(0);
        tab();
        tab();
        type(*dialog, Quantity, "3");
        tab();
        type(*dialog, Price, "10");
        tab();
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        if (dialog->isVisible())
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    });
    window.toolbarAction(QStringLiteral("keyAdd"))->trigger();
    EXPECT_TRUE(messages.allUsed());
    EXPECT_EQ(shownBefore, QStringLiteral("02.11.2026|02.11.2026"));
    const long long batch = file.value(QStringLiteral("select max(id) as id from storage"), QStringLiteral("id")).toLongLong();
    EXPECT_EQ(file.value(QStringLiteral("select date_izg from storage where id=%1").arg(batch), QStringLiteral("date_izg")).toDateTime().date(),
              received);
    EXPECT_EQ(file.value(QStringLiteral("select date_realization from storage where id=%1").arg(batch), QStringLiteral("date_realization"))
                  .toDateTime()
                  .date(),
              received.addDays(5));
    window.close();
}

// A storekeeper picks a line's product and types its quantity and price straight on: no question stands
// in the way of those keys. A use-by date nobody typed follows the product's shelf life as it is picked;
// one the storekeeper typed stays unless they agree, asked once at OK, to reckon it anew for a product
// changed under it.
TEST_F(ReceiptLineDialog, QuantityAndPriceTypedRightAfterThePickAreStoredAndTheUseByQuestionWaitsForOk)
{
    constexpr int UseBy = 8;
    const QDate received(2026, 11, 2);
    const long long unit =
        file.value(QStringLiteral("select id_ed_izmer from products where id=%1").arg(product), QStringLiteral("id_ed_izmer")).toLongLong();
    const auto newProduct = [&](const QString& name, int days) {
        return file.insert(QStringLiteral("products"), {{"pname", name}, {"id_ed_izmer", unit}, {"time_storage", days}, {"time_period", 2}})
            .toLongLong();
    };
    const long long artichokes = newProduct(QStringLiteral("Топинамбур"), 10);
    const long long parsnips = newProduct(QStringLiteral("Пастернак"), 20);
    struct Case {
        const char* what;
        const char* typedUseBy;     // typed by the storekeeper after the first pick; nullptr: left as the dialog gives it
        bool changedAfterwards;     // the product changed to parsnips after that, before the quantity and price
        std::optional<MsgAnswer> atOk;   // the answer to the question at OK; none: no question
        QDate storedUseBy;
    };
    const Case cases[] = {
        {"nothing typed into the use-by date", nullptr, false, std::nullopt, QDate(2026, 11, 12)},
        {"the product changed, nothing typed", nullptr, true, std::nullopt, QDate(2026, 11, 22)},
        {"a typed date, the product kept", "30112026", false, std::nullopt, QDate(2026, 11, 30)},
        {"a typed date, the product changed, Нет", "30112026", true, MsgAnswer::No, QDate(2026, 11, 30)},
        {"a typed date, the product changed, Да", "30112026", true, MsgAnswer::Yes, QDate(2026, 11, 22)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openNewReceipt(QString::fromUtf8(c.what).left(20), received);
        const QString untouched = file.dump(lineTables);
        const long long batchesBefore = batchCount();
        const std::unique_ptr<StoreDocumentWindow> editor = shownEditor();
        StoreDocumentWindow& window = *editor;
        ScriptedMessages messages;
        if (c.atOk)
            messages.expect(kUseByQuestion, *c.atOk);
        // Any other box is a fault, counted below; a refused OK leaves the dialog to be cancelled unsaved.
        messages.refuseUnexpected().answerBeyondScript(QStringLiteral("Сохранить изменения"), MsgAnswer::No);
        QStringList askedBeforeOk;
        whenModal<RecordDialogWidget>([&](RecordDialogWidget* dialog) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
            ASSERT_TRUE(dialog->selectComboKey(Store, 1));
            dialog->focusField(0);
            ASSERT_TRUE(dialog->selectComboKey(0, artichokes));
            if (c.typedUseBy || c.changedAfterwards)
                tab();
            if (c.typedUseBy) {
                dialog->focusField(UseBy);
                type(*dialog, UseBy, c.typedUseBy);
                tab();
            }
            if (c.typedUseBy || c.changedAfterwards)
                dialog->focusField(0);
            if (c.changedAfterwards)
                ASSERT_TRUE(dialog->selectComboKey(0, parsnips));
            // Straight on from the pick: past the unit to the quantity, then the price.
            tab();
            tab();
            type(*dialog, Quantity, "10");
            tab();
            type(*dialog, Price, "55");
            tab();
            askedBeforeOk = messages.shown();
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
            if (dialog->isVisible())
                QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        });
        window.toolbarAction(QStringLiteral("keyAdd"))->trigger();
        EXPECT_TRUE(askedBeforeOk.isEmpty()) << askedBeforeOk.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(messages.allUsed()) << messages.shown().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(messages.shown().size(), c.atOk ? 1 : 0) << messages.shown().join(QLatin1Char('\n')).toStdString();

        // One new batch of the receipt, with the quantity and price typed and the use-by date expected.
        ASSERT_EQ(batchCount(), batchesBefore + 1);
        const long long batch = file.value(QStringLiteral("select max(id) as id from storage"), QStringLiteral("id")).toLongLong();
        EXPECT_EQ(file.value(QStringLiteral("select id_receipt from storage where id=%1").arg(batch), QStringLiteral("id_receipt")).toLongLong(),
                  receipt);
        EXPECT_EQ(file.value(QStringLiteral("select id_product from storage where id=%1").arg(batch), QStringLiteral("id_product")).toLongLong(),
                  c.changedAfterwards ? parsnips : artichokes);
        EXPECT_EQ(stored(QStringLiteral("quantity"), batch), 10);
        EXPECT_EQ(stored(QStringLiteral("cost"), batch), 55);
        EXPECT_EQ(file.value(QStringLiteral("select date_izg from storage where id=%1").arg(batch), QStringLiteral("date_izg")).toDateTime().date(),
                  received);
        EXPECT_EQ(file.value(QStringLiteral("select date_realization from storage where id=%1").arg(batch), QStringLiteral("date_realization"))
                      .toDateTime()
                      .date(),
                  c.storedUseBy);
        EXPECT_EQ(file.value(QStringLiteral("select [SUM] from receipt where id=%1").arg(receipt), QStringLiteral("SUM")).toDouble(), 550);
        EXPECT_EQ(file.dump(lineTables), untouched);
        window.close();
    }
}

// Every store document editor lists its lines' prices and sums as money, to the kopeck with grouped
// thousands, and its total so; a price typed with grouped thousands into the line's dialog is stored as
// the number it is, and the list and the total show it again as money.
TEST_F(ReceiptLineDialog, TheEditorsListMoneyAndAGroupedPriceTypedIsStored)
{
    constexpr int Receipt = 24, Expense = 22, WriteOff = 25, Order = 28;
    const QString nbsp(QChar(0x00A0));
    const QString day = QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"));
    const long long unit = file.value(QStringLiteral("select id_ed_izmer from products where id=%1").arg(product), QStringLiteral("id_ed_izmer")).toLongLong();
    const auto lastId = [&](const char* table) {
        return file.value(QStringLiteral("select max(id) as id from %1").arg(QLatin1String(table)), QStringLiteral("id")).toLongLong();
    };
    // A batch of 100 at 1 234,567, delivered by an approved receipt; each editor's document holds one line
    // of 12,5 at that price (15 432,0875).
    const auto batchAt = [&](bool approved) {
        file.exec(QStringLiteral("insert into receipt ([№docum], rdate, status) values (\"77\", #%1#, %2)").arg(day).arg(approved ? -1 : 0));
        const long long r = lastId("receipt");
        file.exec(QStringLiteral("insert into storage (id_receipt, id_product, quantity, cost, IDSS, status, id_ed_izmer, date_realization) "
                                 "values (%1, %2, %3, 1234.567, 1, 0, %4, #%5#)")
                      .arg(r).arg(product).arg(approved ? 100 : 12.5).arg(unit).arg(QDate::currentDate().addDays(20).toString(QStringLiteral("MM/dd/yyyy"))));
        return std::pair{r, lastId("storage")};
    };
    const struct {
        int code;
        const char* table;     // the header
        const char* lines;     // its lines, and the column the dialog's price goes to (none: the batch's)
        const char* priceTable;
    } cases[] = {{Receipt, "receipt", "storage", "storage"},
                 {Expense, "expence_docum", "expense", nullptr},
                 {WriteOff, "spisanie", "spisanie_point", nullptr},
                 {Order, "orders", "order_point", "order_point"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        long long document = 0;
        switch (c.code) {
        case Receipt:
            document = batchAt(false).first;
            break;
        case Expense: {
            const long long batch = batchAt(true).second;
            file.exec(QStringLiteral("insert into expence_docum ([№docum], ddate, status) values (\"12\", #%1#, 0)").arg(day));
            document = lastId("expence_docum");
            const long long eaters = file.value(QStringLiteral("select min(id) as id from type_eating"), QStringLiteral("id")).toLongLong();
            file.exec(QStringLiteral("insert into expense (id_expence_docum, id_storage, quantity, id_type_eating) values (%1, %2, 12.5, %3)")
                          .arg(document).arg(batch).arg(eaters));
            break;
        }
        case WriteOff: {
            const long long batch = batchAt(true).second;
            file.exec(QStringLiteral("insert into spisanie ([№docum], wdate, status) values (\"3\", #%1#, 0)").arg(day));
            document = lastId("spisanie");
            file.exec(QStringLiteral("insert into spisanie_point (id_spisanie, id_storage, quantity) values (%1, %2, 12.5)").arg(document).arg(batch));
            break;
        }
        case Order:
            file.exec(QStringLiteral("insert into orders ([№docum], odate, status, status1) values (\"9\", #%1#, 0, 0)").arg(day));
            document = lastId("orders");
            file.exec(QStringLiteral("insert into order_point (id_orders, id_product, id_ed_izmer, quantity, cost, IDSS) values (%1, %2, %3, 12.5, 1234.567, 1)")
                          .arg(document).arg(product).arg(unit));
            break;
        }
        PresetStoreDocument(c.code, document);
        StoreDocumentWindow window;
        ASSERT_TRUE(window.loaded());
        window.show();
        ListViewControl& lines = *window.lines();
        int price = 0, sum = 0;
        for (int k = 1; k <= lines.columnCount(); ++k) {
            if (lines.columnCaption(k).startsWith(QStringLiteral("Цена,")))
                price = k;
            if (lines.columnCaption(k).startsWith(QStringLiteral("Сумма,")))
                sum = k;
        }
        ASSERT_GT(price, 0);
        ASSERT_GT(sum, 0);
        ASSERT_EQ(lines.rowCount(), 1);
        // The price as its batch stands at it, the parts of a kopeck with it (12,5 × 1 234,567 is the sum
        // shown); the sum and the total to the kopeck.
        EXPECT_EQ(lines.text(1, price), QStringLiteral("1") + nbsp + QStringLiteral("234,567"));
        EXPECT_EQ(lines.text(1, sum), QStringLiteral("15") + nbsp + QStringLiteral("432,09"));
        EXPECT_EQ(window.totalLabel()->text(), QStringLiteral("Итого: 15") + nbsp + QStringLiteral("432,09 руб."));
        if (!c.priceTable) {
            window.close();
            continue;
        }

        // The price typed anew as "1 650" (Ctrl+A over the old one).
        const QString line = c.code == Receipt ? QStringLiteral("id_receipt") : QStringLiteral("id_orders");
        const long long lineId = file.value(QStringLiteral("select id from %1 where %2=%3").arg(QLatin1String(c.lines), line).arg(document), QStringLiteral("id")).toLongLong();
        const QStringList documentTables{QString::fromLatin1(c.table), QString::fromLatin1(c.lines)};
        const QString otherTables = file.dump(documentTables);
        lines.setCurrentRow(1);
        lines.setRowSelected(1, true);
        ScriptedMessages messages;
        messages.answerBeyondScript(kUseByQuestion, MsgAnswer::No);
        retypePrice(window, QStringLiteral("1 650"));
        EXPECT_TRUE(messages.allUsed()) << messages.shown().join(QLatin1Char('\n')).toStdString();
        // One line still, at 1 650 for the same 12,5; the document's total is its line's 20 625.
        EXPECT_EQ(file.count(QStringLiteral("select * from %1 where %2=%3").arg(QLatin1String(c.lines), line).arg(document)), 1);
        EXPECT_EQ(file.value(QStringLiteral("select cost from %1 where id=%2").arg(QLatin1String(c.priceTable)).arg(lineId), QStringLiteral("cost")).toDouble(), 1650);
        EXPECT_EQ(file.value(QStringLiteral("select quantity from %1 where id=%2").arg(QLatin1String(c.lines)).arg(lineId), QStringLiteral("quantity")).toDouble(), 12.5);
        EXPECT_EQ(file.value(QStringLiteral("select [SUM] from %1 where id=%2").arg(QLatin1String(c.table)).arg(document), QStringLiteral("SUM")).toDouble(), 20625);
        EXPECT_EQ(file.dump(documentTables), otherTables);   // nothing else changed
        EXPECT_EQ(lines.text(1, price), QStringLiteral("1") + nbsp + QStringLiteral("650,00"));
        EXPECT_EQ(lines.text(1, sum), QStringLiteral("20") + nbsp + QStringLiteral("625,00"));
        EXPECT_EQ(window.totalLabel()->text(), QStringLiteral("Итого: 20") + nbsp + QStringLiteral("625,00 руб."));
        window.close();
    }
}

// An organisation with one store has its every new line in that store, without asking «Склад» at OK;
// with a second store the user chooses.
TEST_F(ReceiptLineDialog, ANewLineOfTheOnlyStoreIsInThatStore)
{
    ASSERT_EQ(file.count(QStringLiteral("select * from STORAGES")), 1) << "the first start makes one store";
    const long long only = file.value(QStringLiteral("select IDSS from STORAGES"), QStringLiteral("IDSS")).toLongLong();
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second ? "two stores" : "one store");
        if (second)
            file.exec(QStringLiteral("insert into STORAGES (name) values (\"Овощехранилище\")"));
        openNewReceipt(second ? QStringLiteral("2") : QStringLiteral("1"));
        const std::unique_ptr<StoreDocumentWindow> editor = shownEditor();
        long long chosen = -1;
        whenModal<RecordDialogWidget>([&](RecordDialogWidget* dialog) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
            chosen = dialog->comboKey(Store, 0);
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        });
        editor->toolbarAction(QStringLiteral("keyAdd"))->trigger();
        EXPECT_EQ(chosen, second ? 0 : only);
        editor->close();
    }
}

// OK on a line left as its dialog showed it writes nothing, not even the receipt's total again (stored
// stale here, as another program may leave it), so a full disk never refuses it; nor does leaving the
// editor with «Отмена». A draft receipt and an approved one alike.
TEST_F(ReceiptLineDialog, OkOnAnUnchangedLineAndCancelInTheEditorWriteNothing)
{
    for (const bool approved : {false, true}) {
        SCOPED_TRACE(approved ? "approved" : "draft");
        openNewReceipt(approved ? QStringLiteral("7") : QStringLiteral("6"));
        const long long unit =
            file.value(QStringLiteral("select id_ed_izmer from products where id=%1").arg(product), QStringLiteral("id_ed_izmer")).toLongLong();
        file.exec(QStringLiteral("insert into storage (id_receipt, id_product, quantity, cost, IDSS, status, id_ed_izmer, date_realization) "
                                 "values (%1, %2, 10, 88, 1, 0, %3, #%4#)")
                      .arg(receipt)
                      .arg(product)
                      .arg(unit)
                      .arg(QDate::currentDate().addDays(20).toString(QStringLiteral("MM/dd/yyyy"))));
        file.exec(QStringLiteral("update receipt set status=%1, [SUM]=1 where id=%2").arg(approved ? -1 : 0).arg(receipt));
        const QString before = file.dump();
        const unsigned writes = db::Database::fileWritesSoFar();

        StoreDocumentWindow window;
        ASSERT_TRUE(window.loaded());
        window.show();
        window.lines()->setCurrentRow(1);
        window.lines()->setRowSelected(1, true);
        ScriptedMessages messages;
        messages.refuseUnexpected();
        bool closedByOk = false;
        whenModal<RecordDialogWidget>([&closedByOk](RecordDialogWidget* dialog) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
            closedByOk = !dialog->isVisible();
            if (dialog->isVisible())
                QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        });
        window.toolbarAction(QStringLiteral("keyEdit"))->trigger();
        EXPECT_TRUE(closedByOk);
        EXPECT_EQ(db::Database::fileWritesSoFar(), writes);
        QTest::mouseClick(window.cancelButton(), Qt::LeftButton);
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(messages.allUsed()) << messages.shown().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(db::Database::fileWritesSoFar(), writes);
        EXPECT_EQ(file.dump(), before);
    }
}
