/*
 * Runs the save sequence for lines of write-offs, receipts and store balances, where a save
 * depends on stock, dates and other documents. lineDialog sets the shared application state and
 * builds the dialog, and fillStock gives most of the cases below the same store: 10 units
 * received, 5 of them written off. A test then fills the fields, queues the expected question and
 * checks both the outcome and the database. An answer of No to a question ends the press as
 * refused.
 */
#include "FakeRecordDialog.h"
#include "SavingDatabase.h"
#include "support/ScriptedMessages.h"

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "platform/db/Database.h"
#include "logic/records/FormRegistry.h"
#include "logic/stock/SettledBooksCheck.h"
#include "logic/stock/StoreReports.h"
#include "records/saving/SaveSequence.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"

#include <gtest/gtest.h>

namespace {

// Works through the shared appState(), where `document` becomes the current document the line
// belongs to; balances pass 0. The modified flag is set for every kind of record, so a press is
// not taken for an unchanged dialog unless the test clears the flag.
FakeRecordDialog lineDialog(int kind, long long recordId, bool copy, long long document)
{
    RegisterBuiltInFieldDescriptors();
    AppState& s = appState();
    s.currentRecordId = recordId;
    s.copyRecord = copy;
    s.windowCode = kind;
    s.currentDocumentId = document;
    FakeRecordDialog dialog(kind, BuildFieldDescriptors(kind).fields);
    dialog.modified(true);
    return dialog;
}

// Store 1 with batch 1: 10 units, a direct balance without a delivery date; write-off 1 of 5 March,
// approved, takes 5 of it with line 1; write-off 2 of 5 March, a draft, is being filled.
void fillStock(SavingDatabase& file)
{
    // The new database's own store 1 holds the batch.
    file.execAll({QStringLiteral("INSERT INTO products (id, pname) VALUES (3, 'Мука')"),
                  QStringLiteral("INSERT INTO storage (id, id_product, id_ed_izmer, quantity, cost, status, IDSS) VALUES (1, 3, 1, 10, 20, -1, 1)"),
                  QStringLiteral("INSERT INTO spisanie (id, wdate, Status) VALUES (1, #03/05/2024#, -1)"),
                  QStringLiteral("INSERT INTO spisanie (id, wdate, Status) VALUES (2, #03/05/2024#, 0)"),
                  QStringLiteral("INSERT INTO spisanie_point (id, id_spisanie, id_storage, quantity) VALUES (1, 1, 1, 5)")});
}

// Key 1 is the id of the batch that fillStock inserts; the caption is only what the list shows.
const QVector<FakeRecordDialog::Item> batches = {{QStringLiteral("Мука, Основной, 10 кг"), 1}};

}  // namespace

TEST(StoreLineRules, WriteOffWithinTheStockOfItsDate)
{
    struct Case {
        long long recordId;
        bool copy;
        long long document;
        const char* quantity;
        bool asks;
    };
    const Case cases[] = {
        {1, false, 1, "6", false},   // the edited line's own 5 are left out: 10 available
        {1, true, 2, "6", true},     // a copy finds 5 available
        {0, false, 2, "5", false},   // equal to what is left: no question
    };
    for (const Case& c : cases) {
        // Each case starts from a new database, because a line saved by one case would change the
        // stock seen by the next.
        SavingDatabase file;
        fillStock(file);
        FakeRecordDialog dialog = lineDialog(KindWriteOffs, c.recordId, c.copy, c.document);
        // Only a real edit has a stored row to write to. A copy carries id 1 as its source but
        // becomes a new line, so its quantity is added to the 5 already taken.
        if (c.recordId && !c.copy)
            dialog.edited = file.database().openRecordset(QStringLiteral("select * from spisanie_point where id=1"));
        // The stock is counted for this day, the date of both write-offs.
        dialog.state().lineDocumentDate = QDate(2024, 3, 5);
        dialog.list(0, batches, 1).text(2, QString::fromUtf8(c.quantity));
        ScriptedMessages messages;
        // A copy asks for 6 while 10 - 5 = 5 are left. The answer No turns the question into a
        // refusal with the focus on the quantity.
        if (c.asks)
            messages.expect(QStringLiteral("На складе не хватает продукта либо вы неправильно заполнили поле Количество! "
                                           "Доступно: 5 единиц продукта. Продолжить?"),
                            MsgAnswer::No);
        EXPECT_EQ(RunSaveSequence(dialog), c.asks ? OkOutcome::Refused : OkOutcome::Saved) << c.quantity;
        if (c.asks) {
            EXPECT_EQ(dialog.focused, 2);
        }
    }
}

TEST(StoreLineRules, BatchNotYetReceived)
{
    SavingDatabase file;
    fillStock(file);
    // The batch now arrives on 10 March, five days after the write-off is dated.
    file.exec(QStringLiteral("UPDATE storage SET rddate=#03/10/2024#"));
    FakeRecordDialog dialog = lineDialog(KindWriteOffs, 0, false, 2);
    dialog.state().lineDocumentDate = QDate(2024, 3, 5);
    // A quantity of 1 is far below the stock, so the delivery date is the only reason left to
    // refuse.
    dialog.list(0, batches, 1).text(2, QStringLiteral("1"));
    const QString before = file.dump();
    ScriptedMessages messages;
    // Unlike a shortage, this message has no answer to give: the line is refused outright.
    messages.expect(QStringLiteral("На складе на 05 марта 2024г. нет данного продукта!"));
    EXPECT_EQ(RunSaveSequence(dialog), OkOutcome::Refused);
    EXPECT_EQ(file.dump(), before);
}

TEST(StoreLineRules, ReceiptLineOncePerProductUnitPriceAndStore)
{
    SavingDatabase file;
    fillStock(file);
    file.execAll({QStringLiteral("INSERT INTO receipt (id, rdate, status) VALUES (7, #03/01/2024#, 0)"),
                  QStringLiteral("INSERT INTO storage (id, id_product, id_ed_izmer, quantity, cost, IDSS, id_receipt) VALUES (2, 3, 1, 4, 10.5, 1, 7)")});
    // The stored price is 10.5. Both spellings of it must be found as the same number, while 11
    // makes a different line and is saved.
    for (const char* price : {"10,5", "10.5", "11"}) {
        FakeRecordDialog dialog = lineDialog(KindReceipts, 0, false, 7);
        dialog.list(0, {{QStringLiteral("Мука"), 3}}, 3).list(1, {{QStringLiteral("кг"), 1}}, 1)
            .text(2, QStringLiteral("2")).text(3, QString::fromUtf8(price))
            .list(dialog.FieldIndexByCaption(QStringLiteral("Склад")), {{QStringLiteral("Основной"), 1}}, 1);
        // Fills the remaining checked text fields so that the press gets as far as the duplicate
        // check. The fields set above are not empty and keep their values.
        for (int i = 0; i < dialog.fieldCount(); ++i)
            if (dialog.descriptor(i).check > 0 && dialog.descriptor(i).controlType == FieldText && dialog.fieldText(i).isEmpty())
                dialog.text(i, QStringLiteral("21"));
        ScriptedMessages messages;
        const bool duplicate = QString::fromUtf8(price) != QStringLiteral("11");
        // The message repeats the price as it was typed, so the expected text is built from the
        // same string.
        if (duplicate)
            messages.expect(QStringLiteral("Продукт \"Мука\" в единицах измерения \"кг\" с ценой за единицу измерения ") +
                            QString::fromUtf8(price));
        EXPECT_EQ(RunSaveSequence(dialog), duplicate ? OkOutcome::Refused : OkOutcome::Saved) << price;
    }
    // The line inserted above and the one at price 11. Batch 1 belongs to no receipt and is not
    // counted.
    EXPECT_EQ(file.rows(QStringLiteral("select count(*) from storage where id_receipt=7")), QStringList{QStringLiteral("2")});
}

TEST(StoreLineRules, DirectBalanceWithoutDeliveryDateIsStoredUnchanged)
{
    SavingDatabase file;
    fillStock(file);
    // Raised only while lineDialog builds the fields and lowered straight after, since the state
    // is shared with the save and with later tests.
    appState().stockRowFromList = true;
    FakeRecordDialog dialog = lineDialog(KindStoreBalances, 1, false, 0);
    appState().stockRowFromList = false;
    // Takes back the mark set by lineDialog, so that the dialog begins like one just opened on a
    // stored balance.
    dialog.modified(false);
    dialog.edited = file.database().openRecordset(QStringLiteral("select * from storage where id=1"));
    // Loads the dialog as if opened on the row: text fields with a column take its stored value,
    // and checked ones without a column get 10 * 20 = 200.
    for (int i = 0; i < dialog.fieldCount(); ++i) {
        const FieldDescriptor& f = dialog.descriptor(i);
        if (f.controlType == FieldText && !f.name.isEmpty() && dialog.edited->hasField(f.name))
            dialog.text(i, db::JetValue::toText(dialog.edited->value(f.name)));
        else if (f.controlType == FieldText && f.check > 0)
            dialog.text(i, QStringLiteral("200"));   // shown computed from quantity and price
    }
    dialog.list(0, {{QStringLiteral("Мука"), 3}}, 3).list(1, {{QStringLiteral("кг"), 1}}, 1)
        .list(dialog.FieldIndexByCaption(QStringLiteral("Склад")), {{QStringLiteral("Основной"), 1}}, 1);
    const int delivery = dialog.FieldIndexByCaption(QStringLiteral("Дата поставки"));
    ASSERT_GE(delivery, 0);
    dialog.date(delivery, QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    // The row had no delivery date, so the date shown in the field has to be written and the press
    // must not end as ClosedUnsaved.
    EXPECT_EQ(RunSaveSequence(dialog), OkOutcome::Saved);
    EXPECT_EQ(file.rows(QStringLiteral("select rddate from storage where id=1")), QStringList{QStringLiteral("01.02.2024")});
}

// A batch of the balances moved in its dialog from after a settled inventory to before it asks first:
// the books at the count are read from the earlier of the two days.
TEST(StoreLineRules, ABalanceMovedBeforeASettledCountAsksFirst)
{
    SavingDatabase file;
    fillStock(file);
    // Batch 1 arrives on 1 March and batch 2 on 7 March, one day after the count, so only the
    // first is in the books on 6 March.
    file.execAll({QStringLiteral("UPDATE storage SET rddate=#03/01/2024# WHERE id=1"),
                  QStringLiteral("INSERT INTO storage (id, id_product, id_ed_izmer, quantity, cost, status, IDSS, rddate) VALUES (2, 3, 1, 4, 20, -1, 1, #03/07/2024#)")});
    // Counted on 6 March as the books stand: 10 less the 5 written off.
    SaveStoreInventory(file.database(), 1, QDate(2024, 3, 6), {});
    // The counted quantity of 5 matches the books, 10 - 5, so the inventory starts without a
    // difference.
    file.exec(QStringLiteral("INSERT INTO INVENT (IDSS, idate, id_product, id_ed_izmer, kolf) VALUES (1, #03/06/2024#, 3, 1, 5)"));
    // The question below depends on a settled inventory, so the test stops here if none is
    // recognised.
    ASSERT_EQ(SettledInventories(file.database()).size(), 1u);
    appState().stockRowFromList = true;
    FakeRecordDialog dialog = lineDialog(KindStoreBalances, 2, false, 0);
    appState().stockRowFromList = false;
    dialog.edited = file.database().openRecordset(QStringLiteral("select * from storage where id=2"));
    // Loads the stored row into the text fields; checked ones without a column get 4 * 20 = 80.
    for (int i = 0; i < dialog.fieldCount(); ++i) {
        const FieldDescriptor& f = dialog.descriptor(i);
        if (f.controlType == FieldText && !f.name.isEmpty() && dialog.edited->hasField(f.name))
            dialog.text(i, db::JetValue::toText(dialog.edited->value(f.name)));
        else if (f.controlType == FieldText && f.check > 0)
            dialog.text(i, QStringLiteral("80"));   // shown computed from quantity and price
    }
    dialog.list(0, {{QStringLiteral("Мука"), 3}}, 3).list(1, {{QStringLiteral("кг"), 1}}, 1)
        .list(dialog.FieldIndexByCaption(QStringLiteral("Склад")), {{QStringLiteral("Основной"), 1}}, 1);
    const int delivery = dialog.FieldIndexByCaption(QStringLiteral("Дата поставки"));
    ASSERT_GE(delivery, 0);
    // Moves the batch from 7 to 2 March, across the count of 6 March.
    dialog.date(delivery, QDateTime(QDate(2024, 3, 2), QTime(0, 0)));
    const QString before = file.dump();
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Это изменение меняет учет на дату утвержденной инвентаризации"), MsgAnswer::No);
    EXPECT_EQ(RunSaveSequence(dialog), OkOutcome::Refused);
    // A refusal for some other reason would leave the scripted question unused.
    EXPECT_TRUE(messages.allUsed());
    // The 4 units of batch 2 would now be in the books on the day of the count: 5 + 4 = 9, against
    // 5 actually counted.
    EXPECT_TRUE(messages.shown().value(0).contains(QStringLiteral("фактически 5,000, по учету 5,000 -> 9,000"))) << messages.shown().value(0).toStdString();
    EXPECT_EQ(file.dump(), before);
}
