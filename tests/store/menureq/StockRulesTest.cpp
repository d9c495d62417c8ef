// The store's stock rules on a file as the program makes it (shipped package, sample documents),
// through "OK" of the store document editor (offscreen) and the routines behind it: approved documents of earlier
// days stay as they are, expired batches are never issued, no batch goes below zero and what could
// not be issued is listed.
#include "SampleStore.h"

#include "data/common/AppState.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/StoreDocumentHooks.h"
#include "store/ShortageReportDialog.h"
#include "store/StoreDocumentWindow.h"
#include "logic/stock/menureq/BatchRecalculation.h"
#include "logic/stock/menureq/ExpiredStock.h"
#include "logic/stock/menureq/MenuRequirementRoutines.h"
#include "support/ScriptedMessages.h"
#include "support/StoreDocumentPreset.h"
#include "support/WhenModal.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <memory>
#include <gtest/gtest.h>

namespace {

const QDate kSampleDay(2026, 9, 1);

class StockRulesTest : public ::testing::Test {
protected:
    SampleStore w{kSampleDay};
    StoreDocumentHooks savedHooks = storeDocumentHooks();

    void SetUp() override
    {
        RegisterMenuRequirementRoutines();
        appState().batchRecalcNeeded = false;
        appState().expenseFromMenuReq = false;
    }
    void TearDown() override { storeDocumentHooks() = savedHooks; }

    // The store document editor opened on the document.
    std::unique_ptr<StoreDocumentWindow> editorOf(int code, long long id)
    {
        PresetStoreDocument(code, id);
        auto editor = std::make_unique<StoreDocumentWindow>();
        EXPECT_TRUE(editor->loaded());
        editor->show();
        return editor;
    }
    // "OK" in the editor; true when it closed.
    static bool ok(StoreDocumentWindow& editor)
    {
        editor.okButton()->click();
        return !editor.isVisible();
    }
    bool ok(int code, long long id) { return ok(*editorOf(code, id)); }
    long long unitOf(long long batch) { return w.value(QStringLiteral("select id_ed_izmer from storage where id=%1").arg(batch)).toLongLong(); }
    // A batch of `product` in the unit of the sample's batch of it.
    long long batch(long long receipt, double quantity, const QDate& useBy)
    {
        const long long id = w.batch(receipt, w.issuedProduct(), quantity, 50, useBy);
        w.exec(QStringLiteral("update storage set id_ed_izmer=%1 where id=%2").arg(unitOf(w.issuedBatch())).arg(id));
        return id;
    }
    // Every batch at the end of time: nothing below zero.
    void expectNoBatchBelowZero()
    {
        BalanceScope all;
        all.date = QDate(2100, 1, 1);
        all.issuesOfAnyDate = true;
        for (const BatchStock& stock : BatchBalance::compute(w.db(), all))
            EXPECT_GE(stock.remainder(), 0) << "batch " << stock.batchId;
    }
    // The sample keeps the next day's part of its batches in the store: an approved write-off of the
    // sample day takes what is left of the sample batch, so that it holds nothing.
    void useUpSampleBatch()
    {
        BalanceScope scope;
        scope.date = kSampleDay;
        const std::optional<BatchStock> stock = BatchBalance::ofBatch(w.db(), w.issuedBatch(), scope);
        ASSERT_TRUE(stock && stock->remainder() > 0);
        w.writeOffLine(w.writeOff(QStringLiteral("90"), kSampleDay, true), w.issuedBatch(), stock->remainder());
    }
    double linesOn(long long expense, long long batchId)
    {
        return w.value(QStringLiteral("select sum(quantity) from expense where id_expence_docum=%1 and id_storage=%2").arg(expense).arg(batchId))
            .toDouble();
    }
    // What an expense stores: its status and total, then each line's batch, quantity and eater type.
    QString issued(long long expense)
    {
        QString text = QStringLiteral("%1 %2:").arg(w.value(QStringLiteral("select status from expence_docum where id=%1").arg(expense)).toInt())
                           .arg(w.value(QStringLiteral("select [SUM] from expence_docum where id=%1").arg(expense)).toDouble());
        auto rs = w.db().openRecordset(QStringLiteral("select id_storage, quantity, id_type_eating from expense where id_expence_docum=%1 "
                                                      "order by id").arg(expense),
                                       db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            text += QStringLiteral(" %1/%2/%3").arg(rs->value(0).toLongLong()).arg(rs->value(1).toDouble()).arg(rs->value(2).toLongLong());
        return text;
    }
    void expectTotalOfLines(long long expense)
    {
        EXPECT_NEAR(w.value(QStringLiteral("select [SUM] from expence_docum where id=%1").arg(expense)).toDouble(),
                    w.value(QStringLiteral("select sum(e.quantity*s.cost) from expense as e, storage as s where s.id=e.id_storage and "
                                           "e.id_expence_docum=%1").arg(expense)).toDouble(),
                    0.01);
    }
};

} // namespace

TEST_F(StockRulesTest, AReceiptOfALaterDaySavedAsADraftThenExecutedLeavesTheEarlierExpenseAsItWas)
{
    const QString sampleExpense = w.documentRows(22, w.expenseId);
    const QString file = w.dump();
    const long long receipt = w.receipt(QStringLiteral("2"), kSampleDay.addDays(3), false, w.insert(QStringLiteral("supplier"), {{"sname", QStringLiteral("Молокозавод")}}).toLongLong());
    batch(receipt, 5, kSampleDay.addDays(30));

    // A draft re-issues nothing and asks nothing more.
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Выполнить приход?"), MsgAnswer::No);
    EXPECT_TRUE(ok(24, receipt));
    EXPECT_TRUE(messages.allUsed());
    EXPECT_EQ(w.documentRows(22, w.expenseId), sampleExpense);

    // Executed: the expenses dated on or after the receipt are issued anew; the sample day is earlier.
    messages.expect(QStringLiteral("Выполнить приход?"), MsgAnswer::Yes);
    EXPECT_TRUE(ok(24, receipt));
    EXPECT_TRUE(messages.allUsed());
    EXPECT_EQ(w.documentRows(22, w.expenseId), sampleExpense);
    EXPECT_NE(w.dump(), file);
    expectNoBatchBelowZero();
}

TEST_F(StockRulesTest, AReceiptOfTheSameDayReissuesItsExpenseInUseByOrderToTheLastGram)
{
    // Received the same day with an earlier use-by date: the day's expense takes it first.
    const double sampleTaken = linesOn(w.expenseId, w.issuedBatch());
    ASSERT_GT(sampleTaken, 3.001);
    const long long receipt = w.receipt(QStringLiteral("2"), kSampleDay, false, w.insert(QStringLiteral("supplier"), {{"sname", QStringLiteral("Молокозавод")}}).toLongLong());
    const long long earlier = batch(receipt, 3.001, kSampleDay);
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Выполнить приход?"), MsgAnswer::Yes)
        .expect(QStringLiteral("затрагивают партионный учет"), MsgAnswer::Yes)
        .expect(QStringLiteral("Выданы заново документы:"));
    EXPECT_TRUE(ok(24, receipt));
    EXPECT_TRUE(messages.allUsed());
    EXPECT_TRUE(messages.shown().value(1).contains(QStringLiteral("Расход № Пример от 01.09.2026"))) << messages.shown().value(1).toStdString();
    // The earlier batch is taken whole, to its last thousandth; the rest from the sample batch.
    EXPECT_NEAR(linesOn(w.expenseId, earlier), 3.001, 1e-9);
    EXPECT_NEAR(linesOn(w.expenseId, w.issuedBatch()), sampleTaken - 3.001, 0.005);
    EXPECT_EQ(w.value(QStringLiteral("select status from expence_docum where id=%1").arg(w.expenseId)).toInt(), -1);
    expectTotalOfLines(w.expenseId);
    expectNoBatchBelowZero();
}

TEST_F(StockRulesTest, ReceivingAnExpiredBatchAsksFirstAndNoLeavesTheFileAsItWas)
{
    const long long receipt = w.receipt(QStringLiteral("2"), kSampleDay.addDays(2), false, w.insert(QStringLiteral("supplier"), {{"sname", QStringLiteral("Молокозавод")}}).toLongLong());
    batch(receipt, 2, kSampleDay.addDays(1));
    const std::unique_ptr<StoreDocumentWindow> editor = editorOf(24, receipt);
    const QString file = w.dump();
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Выполнить приход?"), MsgAnswer::Yes)
        .expect(QStringLiteral("Срок реализации партии продукта"), MsgAnswer::No);
    EXPECT_FALSE(ok(*editor));
    EXPECT_TRUE(messages.allUsed());
    EXPECT_TRUE(messages.shown().last().contains(QStringLiteral("истек 02.09.2026, раньше даты прихода 03.09.2026")))
        << messages.shown().last().toStdString();
    EXPECT_EQ(w.dump(), file);
}

TEST_F(StockRulesTest, AnExpiredBatchIsNeverIssuedAndTheExpiredWriteOffFindsItWhole)
{
    // Curd already past its use-by date, received on the sample day and executed with the
    // recalculation: the sample expense keeps to the good batch.
    const QString sampleExpense = w.documentRows(22, w.expenseId);
    const long long receipt = w.receipt(QStringLiteral("2"), kSampleDay, false, w.insert(QStringLiteral("supplier"), {{"sname", QStringLiteral("Молокозавод")}}).toLongLong());
    const long long expired = batch(receipt, 2, kSampleDay.addDays(-1));
    ScriptedMessages messages;
    // Issued anew, the expense would be the same: nothing is asked.
    messages.expect(QStringLiteral("Выполнить приход?"), MsgAnswer::Yes)
        .expect(QStringLiteral("Срок реализации партии продукта"), MsgAnswer::Yes);
    EXPECT_TRUE(ok(24, receipt));
    EXPECT_EQ(linesOn(w.expenseId, expired), 0);
    // Issued anew from the same batches, the expense is the same to the last line.
    EXPECT_EQ(w.documentRows(22, w.expenseId), sampleExpense);

    // A hand-made expense on the expired batch: going on takes the product from a batch in date.
    const long long fresh = batch(w.receipt(QStringLiteral("3"), kSampleDay, true), 3, kSampleDay.addDays(10));
    const long long expense = w.expenseDocument(QStringLiteral("2"), kSampleDay.addDays(1), false);
    w.expenseLine(expense, expired, 0.5, 1);
    messages.expect(QStringLiteral("Выполнить расход?"), MsgAnswer::Yes)
        .expect(QStringLiteral("Срок реализации партии продукта"), MsgAnswer::Yes);
    EXPECT_TRUE(ok(22, expense));
    EXPECT_TRUE(messages.allUsed());
    EXPECT_EQ(linesOn(expense, expired), 0);
    EXPECT_DOUBLE_EQ(linesOn(expense, fresh), 0.5);
    expectTotalOfLines(expense);

    // The write-off of expired stock finds the whole batch.
    messages.expect(QStringLiteral("вышел срок годности"), MsgAnswer::Yes);
    const long long writeOff = WriteOffExpiredStock(w.db(), kSampleDay.addDays(1));
    ASSERT_GT(writeOff, 0);
    EXPECT_DOUBLE_EQ(w.value(QStringLiteral("select quantity from spisanie_point where id_spisanie=%1 and id_storage=%2")
                                 .arg(writeOff).arg(expired)).toDouble(),
                     2);
    EXPECT_TRUE(messages.allUsed());
}

TEST_F(StockRulesTest, GoingOnDespiteAShortageIssuesWhatThereIsAndListsTheRest)
{
    // The sample batch is used up; a new one holds 1 of the 1.7 the expense wants.
    useUpSampleBatch();
    const long long fresh = batch(w.receipt(QStringLiteral("2"), kSampleDay, true), 1, kSampleDay.addDays(10));
    const long long expense = w.expenseDocument(QStringLiteral("2"), kSampleDay.addDays(1), false);
    w.expenseLine(expense, fresh, 1.5, 1);
    w.expenseLine(expense, w.issuedBatch(), 0.2, 1);
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Выполнить расход?"), MsgAnswer::Yes)
        .expect(QStringLiteral("На складе не хватает продукта"), MsgAnswer::Yes)
        .expect(QStringLiteral("На складе не хватает продукта"), MsgAnswer::Yes)
        .expect(QStringLiteral("выполнен не полностью"));
    EXPECT_TRUE(ok(22, expense));
    EXPECT_TRUE(messages.allUsed());
    const QString report = messages.shown().last();
    const QString product = w.value(QStringLiteral("select pname from products where id=%1").arg(w.issuedProduct())).toString();
    EXPECT_TRUE(report.contains(QStringLiteral("Продукт\tЕд. изм.\tТребуется\tВыдано\tНе хватает")));
    EXPECT_TRUE(report.contains(product + QStringLiteral("\t"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("\t1,700\t1,000\t0,700"))) << report.toStdString();
    EXPECT_DOUBLE_EQ(linesOn(expense, fresh), 1);
    EXPECT_EQ(w.count(QStringLiteral("select * from expense where id_expence_docum=%1").arg(expense)), 1);
    EXPECT_EQ(w.value(QStringLiteral("select status from expence_docum where id=%1").arg(expense)).toInt(), -1);
    expectTotalOfLines(expense);
    expectNoBatchBelowZero();
}

TEST_F(StockRulesTest, AShortageAnsweredNoKeepsADraftAndIssuesNothing)
{
    useUpSampleBatch();
    const long long expense = w.expenseDocument(QStringLiteral("2"), kSampleDay.addDays(1), false);
    w.expenseLine(expense, w.issuedBatch(), 0.2, 1);
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Выполнить расход?"), MsgAnswer::Yes).expect(QStringLiteral("На складе не хватает продукта"), MsgAnswer::No);
    EXPECT_TRUE(ok(22, expense));
    EXPECT_TRUE(messages.allUsed());
    EXPECT_EQ(w.value(QStringLiteral("select status from expence_docum where id=%1").arg(expense)).toInt(), 0);
    EXPECT_DOUBLE_EQ(linesOn(expense, w.issuedBatch()), 0.2);
    expectNoBatchBelowZero();
}

TEST_F(StockRulesTest, ARecalculationThatFailsLeavesEveryExpenseAsItWas)
{
    const long long receipt = w.receipt(QStringLiteral("2"), kSampleDay, true);
    batch(receipt, 3.001, kSampleDay);
    // The scratch table the issue writes is gone: the re-issue fails half-way.
    w.exec(QStringLiteral("drop table VREM_TAB_KOL"));
    const QString file = w.dump();
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Не удалось выполнить перерасчет остатков партий продуктов"));
    const BatchRecalculationResult result = RecalcBatchesAfterChange(w.db(), kSampleDay);
    EXPECT_EQ(result.failed, 1);
    EXPECT_EQ(result.reissued, 0);
    EXPECT_TRUE(messages.allUsed());
    EXPECT_EQ(w.dump(), file);
}

TEST_F(StockRulesTest, ARecalculationThatRunsShortIssuesWhatThereIsAndNamesTheExpenses)
{
    // Only half of what the sample expense took from a sample batch turns out to have arrived (its
    // quantity corrected).
    const double received = linesOn(w.expenseId, w.issuedBatch());
    w.exec(QStringLiteral("update storage set quantity=%1 where id=%2").arg(received / 2).arg(w.issuedBatch()));
    ScriptedMessages messages;
    messages.expect(QStringLiteral("затрагивают партионный учет"), MsgAnswer::Yes)
        .expect(QStringLiteral("успешно выполнена"));
    const BatchRecalculationResult result = RecalcBatchesAfterChange(w.db(), kSampleDay);
    EXPECT_EQ(result.reissued, 1);
    EXPECT_EQ(result.overdrawn, 1);
    EXPECT_TRUE(messages.allUsed());
    const QString name = w.value(QStringLiteral("select pname from products where id=%1").arg(w.issuedProduct())).toString();
    EXPECT_TRUE(messages.shown().first().contains(QStringLiteral("изменятся документы: Расход № Пример от 01.09.2026.")))
        << messages.shown().first().toStdString();
    EXPECT_TRUE(messages.shown().last().contains(QStringLiteral("Расход № Пример от 01.09.2026\t") + name + QLatin1Char('\t')))
        << messages.shown().last().toStdString();
    EXPECT_NEAR(linesOn(w.expenseId, w.issuedBatch()), received / 2, 0.0006);
    expectTotalOfLines(w.expenseId);
    expectNoBatchBelowZero();
}

TEST_F(StockRulesTest, ABackDatedExpenseTakesWhatTheStoreHeldOnItsDayAndTheLaterOneIsIssuedAnewAsTold)
{
    // 10 l of milk received on 03.09. An expense of 07.09 is approved first and takes 6; then one of
    // 05.09 that needs 7 is approved: the store held 10 on 05.09, so it takes 7, and the 07.09 expense
    // is issued anew from what is left (3), the user told beforehand and shown what changed.
    const long long milk = w.product(QStringLiteral("Молоко пастеризованное"));
    const long long receipt = w.receipt(QStringLiteral("5"), kSampleDay.addDays(2), true);
    const long long b = w.batch(receipt, milk, 10, 88, kSampleDay.addDays(30));
    const long long later = w.expenseDocument(QStringLiteral("12"), kSampleDay.addDays(6), false);
    w.expenseLine(later, b, 6, 1);
    // (the total stored with its lines, as their dialog stores it)
    WriteDocumentTotal(w.db(), 22, later);
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Выполнить расход?"), MsgAnswer::Yes);
    EXPECT_TRUE(ok(22, later));
    EXPECT_TRUE(messages.allUsed());
    EXPECT_EQ(issued(later), QStringLiteral("-1 528: %1/6/1").arg(b));

    const long long earlier = w.expenseDocument(QStringLiteral("11"), kSampleDay.addDays(4), false);
    w.expenseLine(earlier, b, 7, 1);
    WriteDocumentTotal(w.db(), 22, earlier);
    const std::unique_ptr<StoreDocumentWindow> editor = editorOf(22, earlier);
    const QString file = w.dump();
    // "Нет" to the question naming the later document leaves everything as it was and the window open.
    messages.expect(QStringLiteral("Выполнить расход?"), MsgAnswer::Yes)
        .expect(QStringLiteral("затрагивают партионный учет"), MsgAnswer::No);
    EXPECT_FALSE(ok(*editor));
    EXPECT_TRUE(messages.allUsed());
    EXPECT_TRUE(messages.shown().last().contains(QStringLiteral("начиная с даты 05.09.2026")));
    EXPECT_TRUE(messages.shown().last().contains(QStringLiteral("изменятся документы: Расход № 12 от 07.09.2026.")))
        << messages.shown().last().toStdString();
    EXPECT_EQ(w.dump(), file);

    messages.expect(QStringLiteral("Выполнить расход?"), MsgAnswer::Yes)
        .expect(QStringLiteral("затрагивают партионный учет"), MsgAnswer::Yes)
        .expect(QStringLiteral("Выданы заново документы:"));
    EXPECT_TRUE(ok(*editor));
    EXPECT_TRUE(messages.allUsed());
    // Stored: the 05.09 expense issues its 7 from the batch at 88, the 07.09 one keeps 3 of its 6.
    EXPECT_EQ(issued(earlier), QStringLiteral("-1 616: %1/7/1").arg(b));
    EXPECT_EQ(issued(later), QStringLiteral("-1 264: %1/3/1").arg(b));
    const QString table = messages.shown().last();
    EXPECT_TRUE(table.contains(QStringLiteral("Документ\tПродукт\tЕд. изм.\tБыло\tСтало\tНе хватает\tПартии")));
    EXPECT_TRUE(table.contains(QStringLiteral("Расход № 12 от 07.09.2026\tМолоко пастеризованное\tкг\t6,000\t3,000\t3,000\t"
                                              "приход № 5 от 03.09.2026: 3,000")))
        << table.toStdString();
    EXPECT_FALSE(table.contains(QStringLiteral("Расход № 11")));
    expectNoBatchBelowZero();
}

// A need of thousandths and less: every row of the table adds up, need = issued + shortage, at the
// product's rounding (citric acid in kilograms to the thousandth).
TEST_F(StockRulesTest, TheShortageTableAddsUpAtTheProductsRounding)
{
    RegisterShortageReportDialog();
    const long long acid = w.product(QStringLiteral("Кислота лимонная"), 4);
    const long long b = w.batch(w.receipt(QStringLiteral("5"), kSampleDay, true), acid, 0.0004, 300, kSampleDay.addDays(30));
    const long long expense = w.expenseDocument(QStringLiteral("2"), kSampleDay.addDays(1), false);
    w.expenseLine(expense, b, 0.001, 1);
    w.expenseLine(expense, b, 0.0005, 2);
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Выполнить расход?"), MsgAnswer::Yes).expect(QStringLiteral("На складе не хватает продукта"), MsgAnswer::Yes);
    QList<QStringList> rows;
    whenModal<ShortageReportDialog>([&](ShortageReportDialog* dialog) {
        for (int r = 0; r < dialog->table()->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < dialog->table()->columnCount(); ++c)
                cells << dialog->table()->item(r, c)->text();
            rows << cells;
        }
        dialog->closeButton()->click();
    });
    EXPECT_TRUE(ok(22, expense));
    shortageReportViewer() = {};
    reportTableWindow() = {};
    EXPECT_TRUE(messages.allUsed());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].mid(1), (QStringList{QStringLiteral("Кислота лимонная"), QStringLiteral("кг"), QStringLiteral("0,002"),
                                           QStringLiteral("0,000"), QStringLiteral("0,002")}));
    const auto number = [](const QString& text) { return QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(); };
    EXPECT_NEAR(number(rows[0][3]), number(rows[0][4]) + number(rows[0][5]), 1e-9);
    expectNoBatchBelowZero();
}

TEST_F(StockRulesTest, TheShortageTableHasOneRowPerDocumentAndProductWithTheWholeNeed)
{
    // Two eater types' lines of one product, 0.6 each, on a batch holding 1: the table the editor shows
    // is one row of the document, 1.2 needed, 1 issued, 0.2 missing.
    RegisterShortageReportDialog();
    const long long milk = w.product(QStringLiteral("Молоко пастеризованное"));
    const long long b = w.batch(w.receipt(QStringLiteral("5"), kSampleDay, true), milk, 1, 50, kSampleDay.addDays(30));
    const long long expense = w.expenseDocument(QStringLiteral("2"), kSampleDay.addDays(1), false);
    w.expenseLine(expense, b, 0.6, 1);
    w.expenseLine(expense, b, 0.6, 2);
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Выполнить расход?"), MsgAnswer::Yes).expect(QStringLiteral("На складе не хватает продукта"), MsgAnswer::Yes);
    QStringList heading;
    QList<QStringList> rows;
    whenModal<ShortageReportDialog>([&](ShortageReportDialog* dialog) {
        for (int c = 0; c < dialog->table()->columnCount(); ++c)
            heading << dialog->table()->horizontalHeaderItem(c)->text();
        for (int r = 0; r < dialog->table()->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < dialog->table()->columnCount(); ++c)
                cells << dialog->table()->item(r, c)->text();
            rows << cells;
        }
        dialog->closeButton()->click();
    });
    EXPECT_TRUE(ok(22, expense));
    shortageReportViewer() = {};
    reportTableWindow() = {};
    EXPECT_TRUE(messages.allUsed());
    EXPECT_EQ(heading, (QStringList{QStringLiteral("Документ"), QStringLiteral("Продукт"), QStringLiteral("Ед. изм."),
                                    QStringLiteral("Требуется"), QStringLiteral("Выдано"), QStringLiteral("Не хватает")}));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0], (QStringList{QStringLiteral("Расход № 2 от 02.09.2026"), QStringLiteral("Молоко пастеризованное"), QStringLiteral("кг"),
                                    QStringLiteral("1,200"), QStringLiteral("1,000"), QStringLiteral("0,200")}));
    // Stored: the first type's 0.6 and the 0.4 the batch had left for the second.
    EXPECT_EQ(issued(expense), QStringLiteral("-1 50: %1/0.6/1 %1/0.4/2").arg(b));
}
