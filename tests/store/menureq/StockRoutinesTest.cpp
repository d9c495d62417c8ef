#include "store/StoreDatabase.h"

#include "platform/core/LongWork.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/ExpiredWriteOff.h"
#include "logic/stock/menureq/AutoOrderReminder.h"
#include "logic/stock/menureq/BatchRecalculation.h"
#include "logic/stock/menureq/ExpiredStock.h"
#include "logic/stock/menureq/MenuRequirementWork.h"
#include "logic/stock/menureq/MenuRequirementRoutines.h"
#include "logic/stock/StoreDocumentHooks.h"
#include "data/common/AppState.h"
#include "logic/stock/ShortageReport.h"
#include "support/FullDisk.h"
#include "support/ScriptedMessages.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <memory>
#include <gtest/gtest.h>

namespace {

const QDate kToday(2026, 5, 20);

} // namespace

TEST(ExpiredStock, WritesOffWhatIsLeftOfExpiredBatchesWhenTheUserAgrees)
{
    StoreDatabase w;
    const long long milk = w.product(QStringLiteral("Молоко"));
    const long long otherStore = w.store(QStringLiteral("Второй склад"));
    const long long receipt = w.receipt(QStringLiteral("1"), kToday.addDays(-30), true);
    const long long expired = w.batch(receipt, milk, 10, 50, kToday.addDays(-1));
    const long long expiredElsewhere = w.batch(receipt, milk, 4, 50, kToday.addDays(-3), otherStore);
    const long long usedUp = w.batch(receipt, milk, 5, 50, kToday.addDays(-2));
    const long long today = w.batch(receipt, milk, 7, 50, kToday);
    const long long fresh = w.batch(receipt, milk, 7, 50, kToday.addDays(3));
    const long long expense = w.expenseDocument(QStringLiteral("1"), kToday.addDays(-10), true);
    w.expenseLine(expense, expired, 2.5);
    w.expenseLine(expense, usedUp, 5);

    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("вышел срок годности"), MsgAnswer::No);
        EXPECT_EQ(WriteOffExpiredStock(w.db(), kToday, kToday), 0);
        EXPECT_EQ(w.count(QStringLiteral("select * from spisanie")), 0);
    }
    {
        // "Нет" holds for the day: no second question for the same stores.
        ScriptedMessages none;
        none.refuseUnexpected();
        EXPECT_EQ(WriteOffExpiredStock(w.db(), kToday, kToday), 0);
    }
    // The next day it is asked again, and the batch used by the day before has expired too.
    ScriptedMessages messages;
    messages.expect(QStringLiteral("вышел срок годности"), MsgAnswer::Yes);
    const long long id = WriteOffExpiredStock(w.db(), kToday.addDays(1), kToday.addDays(1));
    ASSERT_GT(id, 0);
    EXPECT_EQ(w.value(QStringLiteral("select status from spisanie where id=%1").arg(id)).toInt(), -1);
    auto written = [&](long long batch) {
        return w.value(QStringLiteral("select quantity from spisanie_point where id_spisanie=%1 and id_storage=%2").arg(id).arg(batch));
    };
    EXPECT_DOUBLE_EQ(written(expired).toDouble(), 7.5);
    EXPECT_DOUBLE_EQ(written(expiredElsewhere).toDouble(), 4);
    EXPECT_FALSE(written(usedUp).isValid());
    EXPECT_DOUBLE_EQ(written(today).toDouble(), 7);   // expired means a use-by date before the day
    EXPECT_FALSE(written(fresh).isValid());
    EXPECT_EQ(w.value(QStringLiteral("select why from spisanie_point where id_spisanie=%1").arg(id)).toString(),
              QStringLiteral("Истек срок реализации"));
    EXPECT_DOUBLE_EQ(w.value(QStringLiteral("select [SUM] from spisanie where id=%1").arg(id)).toDouble(), 18.5 * 50);
    // Nothing is left to write off: no question the next time.
    EXPECT_EQ(WriteOffExpiredStock(w.db(), kToday.addDays(1), kToday.addDays(1)), 0);
    EXPECT_TRUE(messages.allUsed());
}

// Expired on a day means a use-by date before it, for the write-off a user opens, for the automatic one
// and for the issue: a batch whose use-by date is the day is issued that day, never written off.
// The question is asked once on the day of asking, however many documents of other days the user opens
// that day (each a menu-requirement of another day menu); the next day it is asked again.
TEST(ExpiredStock, TheQuestionComesOnceADayWhateverTheDayOfTheDocument)
{
    StoreDatabase w;
    const long long milk = w.product(QStringLiteral("Молоко"));
    const long long receipt = w.receipt(QStringLiteral("1"), kToday.addDays(-30), true);
    w.batch(receipt, milk, 10, 50, kToday.addDays(-5));
    {
        ScriptedMessages messages;
        messages.refuseUnexpected().expect(QStringLiteral("вышел срок годности"), MsgAnswer::No);
        for (int day : {0, 1, -1, 2})
            EXPECT_EQ(WriteOffExpiredStock(w.db(), kToday.addDays(day), kToday), 0) << day;
        EXPECT_TRUE(messages.allUsed());
    }
    ScriptedMessages messages;
    messages.refuseUnexpected().expect(QStringLiteral("вышел срок годности"), MsgAnswer::No);
    EXPECT_EQ(WriteOffExpiredStock(w.db(), kToday.addDays(2), kToday.addDays(1)), 0);
    EXPECT_TRUE(messages.allUsed());
    EXPECT_EQ(w.count(QStringLiteral("select * from spisanie")), 0);
}

TEST(ExpiredStock, BothWriteOffsTakeWhatTheIssueMayNoLongerTake)
{
    StoreDatabase w;
    const long long milk = w.product(QStringLiteral("Молоко"));
    const long long receipt = w.receipt(QStringLiteral("1"), kToday.addDays(-30), true);
    const long long yesterday = w.batch(receipt, milk, 10, 50, kToday.addDays(-1));
    const long long today = w.batch(receipt, milk, 7, 50, kToday);
    const long long tomorrow = w.batch(receipt, milk, 4, 50, kToday.addDays(1));
    // Issued before it expired, and by an expense dated after the write-off: neither part is written off.
    w.expenseLine(w.expenseDocument(QStringLiteral("1"), kToday.addDays(-10), true), yesterday, 2.5);
    w.expenseLine(w.expenseDocument(QStringLiteral("2"), kToday.addDays(2), true), yesterday, 0.25);

    QStringList offered;
    for (const ExpiredWriteOff::Line& line : ExpiredWriteOff::lines(w.db(), kToday))
        offered << QStringLiteral("%1=%2").arg(line.batchId).arg(line.quantity);
    EXPECT_EQ(offered, QStringList{QStringLiteral("%1=7.25").arg(yesterday)});
    QList<long long> issuable;
    IssueScope scope;
    scope.date = kToday;
    for (const IssuableBatch& b : BatchBalance::issuable(w.db(), scope))
        issuable << b.stock.batchId;
    std::sort(issuable.begin(), issuable.end());
    EXPECT_EQ(issuable, (QList<long long>{today, tomorrow}));

    ScriptedMessages messages;
    messages.expect(QStringLiteral("вышел срок годности"), MsgAnswer::Yes);
    const long long id = WriteOffExpiredStock(w.db(), kToday);
    ASSERT_GT(id, 0);
    QStringList written;
    auto rs = w.db().openRecordset(QStringLiteral("select id_storage, quantity from spisanie_point where id_spisanie=%1 order by id").arg(id),
                                   db::RecordsetType::Snapshot);
    for (; !rs->eof(); rs->moveNext())
        written << QStringLiteral("%1=%2").arg(rs->value(0).toLongLong()).arg(rs->value(1).toDouble());
    EXPECT_EQ(written, offered);
    EXPECT_EQ(w.count(QStringLiteral("select * from spisanie_point")), 1);
    // The next day the batch of today has expired too, and both write-offs find it whole.
    EXPECT_EQ(ExpiredWriteOff::lines(w.db(), kToday.addDays(1)).size(), 1u);
    EXPECT_EQ(ExpiredWriteOff::lines(w.db(), kToday.addDays(1)).front().batchId, today);
}

TEST(BatchRecalculation, ABackDatedReceiptReissuesLaterMenuRequirementsInDateOrder)
{
    StoreDatabase w;
    const long long milk = w.product(QStringLiteral("Молоко"), 4);
    w.exec(QStringLiteral("insert into ed_izmer (ename, koef) values (\"г\", 1)"));
    const long long gram = w.value(QStringLiteral("select max(id) from ed_izmer")).toLongLong();
    w.exec(QStringLiteral("update products set id_ed_izmer=%1").arg(gram));
    w.exec(QStringLiteral("insert into type_menu (status) values (1)"));
    const long long menuType = w.value(QStringLiteral("select max(id) from type_menu")).toLongLong();
    w.exec(QStringLiteral("insert into type_eating (ename, shname, status) values (\"Дети\", \"Дети\", -1)"));
    const long long eater = w.value(QStringLiteral("select max(id) from type_eating")).toLongLong();
    w.exec(QStringLiteral("insert into card_recipes (cname) values (\"Какао\")"));
    const long long drink = w.value(QStringLiteral("select max(id) from card_recipes")).toLongLong();
    w.exec(QStringLiteral("insert into recipes (id_card_recipes, id_product, brutto, netto, isCard, isComment, isVariant, "
                          "id_MainCard) values (%1, %2, 50, 50, 0, 0, 0, 0)").arg(drink).arg(milk));
    w.exec(QStringLiteral("insert into output (id_card_recipe, id_type_eating, output1) values (%1, %2, 200)").arg(drink).arg(eater));
    const long long oldReceipt = w.receipt(QStringLiteral("1"), QDate(2026, 3, 1), true);
    const long long oldBatch = w.batch(oldReceipt, milk, 1500, 1, QDate(2026, 12, 1));
    w.exec(QStringLiteral("update storage set id_ed_izmer=%1").arg(gram));

    // Two day menus, each for 10 children drinking 100 g of milk: 1000 g a day. The 12th is issued and
    // approved first; the 10th then takes what the store held on the 10th, and its approval issues the
    // 12th anew from what is left: half of its milk is missing.
    MenuRequirementWork work(w.db());
    QList<long long> saved, expenses;
    ReissueReport approvedTenth;
    for (const QDate& day : {QDate(2026, 3, 12), QDate(2026, 3, 10)}) {
        w.exec(QStringLiteral("insert into day_menu (ddate, nom, status) values (%1, \"1\", 0)").arg(StoreDatabase::d(day)));
        w.exec(QStringLiteral("update day_menu set id_type_menu=%1").arg(menuType));
        const long long menu = w.value(QStringLiteral("select max(id) from day_menu")).toLongLong();
        w.exec(QStringLiteral("insert into day_menu_point (id_day_menu, id_card_recipe) values (%1, %2)").arg(menu).arg(drink));
        const long long point = w.value(QStringLiteral("select max(id) from day_menu_point")).toLongLong();
        w.exec(QStringLiteral("insert into quantity_eating (id_day_menu_point, id_type_eating, quantity) values (%1, %2, 10)")
                   .arg(point).arg(eater));
        const long long workId = work.compute(menu);
        EXPECT_EQ(w.count(QStringLiteral("select * from menutr_point1 where idm1=%1").arg(workId)), 1);
        const MenuRequirementWork::IssueResult issued = work.issue(workId, menu, 0, {});
        EXPECT_FALSE(issued.overdrawn);
        // Approved as "OK" of the expense approves it: the later documents issued anew with it.
        w.db().beginTrans();
        w.exec(QStringLiteral("update expence_docum set status=-1 where id=%1").arg(issued.expenseId));
        w.exec(QStringLiteral("update menutr set status=-1 where idm=%1").arg(issued.savedId));
        approvedTenth = ReissueLaterDocuments(w.db(), ReissueAfterApproval(w.db(), 22, issued.expenseId, day));
        w.db().commitTrans();
        work.clear(workId);
        saved << issued.savedId;
        expenses << issued.expenseId;
    }
    auto taken = [&](long long expense, long long batch) {
        return w.value(QStringLiteral("select sum(quantity) from expense where id_expence_docum=%1 and id_storage=%2")
                           .arg(expense).arg(batch)).toDouble();
    };
    EXPECT_DOUBLE_EQ(taken(expenses[1], oldBatch), 1000);
    EXPECT_DOUBLE_EQ(taken(expenses[0], oldBatch), 500);
    ASSERT_EQ(approvedTenth.changes.size(), 1u);
    EXPECT_EQ(approvedTenth.changes[0].document, QStringLiteral("Расход № %1 от 12.03.2026")
                                                     .arg(w.value(QStringLiteral("select [№docum] from expence_docum where id=%1").arg(expenses[0])).toString()));
    EXPECT_DOUBLE_EQ(approvedTenth.changes[0].before, 1000);
    EXPECT_DOUBLE_EQ(approvedTenth.changes[0].after, 500);
    EXPECT_DOUBLE_EQ(approvedTenth.changes[0].missing, 500);

    const long long backDated = w.receipt(QStringLiteral("2"), QDate(2026, 3, 5), true);
    const long long newBatch = w.batch(backDated, milk, 1000, 1, QDate(2026, 12, 5));
    w.exec(QStringLiteral("update storage set id_ed_izmer=%1").arg(gram));
    ScriptedMessages messages;
    messages.expect(QStringLiteral("затрагивают партионный учет"), MsgAnswer::Yes).expect(QStringLiteral("успешно выполнена"));
    const QString unchanged = QStringLiteral("Расход № %1 от 10.03.2026")
                                  .arg(w.value(QStringLiteral("select [№docum] from expence_docum where id=%1").arg(expenses[1])).toString());
    const BatchRecalculationResult result = RecalcBatchesAfterChange(w.db(), QDate(2026, 3, 5));
    // Only the 12th changes, and only it is named.
    EXPECT_EQ(result.reissued, 1);
    EXPECT_EQ(result.failed, 0);
    EXPECT_FALSE(messages.shown().value(0).contains(unchanged)) << messages.shown().value(0).toStdString();
    // Date order: the 10th takes the old batch, the 12th what is left of it and then the new one.
    EXPECT_DOUBLE_EQ(taken(expenses[1], oldBatch), 1000);
    EXPECT_DOUBLE_EQ(taken(expenses[0], oldBatch), 500);
    EXPECT_DOUBLE_EQ(taken(expenses[0], newBatch), 500);
    // Statuses stay; no work copy is left behind.
    EXPECT_EQ(w.value(QStringLiteral("select status from expence_docum where id=%1").arg(expenses[0])).toInt(), -1);
    EXPECT_EQ(w.value(QStringLiteral("select status from menutr where idm=%1").arg(saved[0])).toInt(), -1);
    EXPECT_EQ(w.count(QStringLiteral("select * from menutr1")), 0);
    EXPECT_TRUE(messages.allUsed());
}

TEST(BatchRecalculation, DecliningChangesNothingAndNothingToChangeAsksNothing)
{
    StoreDatabase w;
    const long long milk = w.product(QStringLiteral("Молоко"));
    const long long batch = w.batch(w.receipt(QStringLiteral("1"), QDate(2026, 3, 1), true), milk, 2, 50);
    const long long expense = w.expenseDocument(QStringLiteral("1"), QDate(2026, 3, 10), true);
    w.expenseLine(expense, batch, 1.5);
    const QString before = w.dump();
    // Nothing on or after the date: no question at all; nor when every later document holds.
    ScriptedMessages messages;
    EXPECT_EQ(RecalcBatchesAfterChange(w.db(), QDate(2026, 4, 1)).candidates, 0);
    EXPECT_EQ(RecalcBatchesAfterChange(w.db(), QDate(2026, 3, 1)).candidates, 0);
    EXPECT_EQ(w.dump(), before);
    // The batch corrected to 1: the expense would keep only that; declined, nothing changes.
    w.exec(QStringLiteral("update storage set quantity=1 where id=%1").arg(batch));
    const QString corrected = w.dump();
    messages.expect(QStringLiteral("затрагивают партионный учет"), MsgAnswer::No).expect(QStringLiteral("не был выполнен"));
    EXPECT_TRUE(RecalcBatchesAfterChange(w.db(), QDate(2026, 3, 1)).declined);
    EXPECT_TRUE(messages.allUsed());
    EXPECT_TRUE(messages.shown().value(0).contains(QStringLiteral("Расход № 1 от 10.03.2026"))) << messages.shown().value(0).toStdString();
    EXPECT_EQ(w.dump(), corrected);
}

// The re-issue after a change of the batches runs once, in one transaction, and the question shows what
// that run changed: "Да" keeps it, "Нет" rolls it back whole.
TEST(BatchRecalculation, TheReissueRunsOnceAndTheAnswerKeepsOrUndoesIt)
{
    struct Case {
        const char* name;
        MsgAnswer answer;
        double kept;            // what the expense takes from the batch afterwards
        const char* told;       // the message after the answer
    };
    const Case cases[] = {
        {"kept", MsgAnswer::Yes, 1, "успешно выполнена"},
        {"declined", MsgAnswer::No, 1.5, "не был выполнен"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreDatabase w;
        const long long milk = w.product(QStringLiteral("Молоко"));
        const long long batch = w.batch(w.receipt(QStringLiteral("1"), QDate(2026, 3, 1), true), milk, 2, 50);
        const long long expense = w.expenseDocument(QStringLiteral("1"), QDate(2026, 3, 10), true);
        w.expenseLine(expense, batch, 1.5);
        w.exec(QStringLiteral("update storage set quantity=1 where id=%1").arg(batch));
        // (a kept re-issue also sets the expense's total anew)
        const QStringList issue = {QStringLiteral("expense"), QStringLiteral("expence_docum")};
        const QString others = w.dump(issue);
        // Each run of the re-issue shows its own progress window.
        int runs = 0;
        struct Counting : LongWork::Window {
            void progress(int, int) override {}
            bool stopRequested() override { return false; }
        };
        LongWork::setDelay(0);
        LongWork::installWindow([&](const QString&) {
            ++runs;
            return std::make_unique<Counting>();
        });
        ScriptedMessages messages;
        messages.expect(QStringLiteral("затрагивают партионный учет"), c.answer).expect(QString::fromUtf8(c.told));
        const BatchRecalculationResult result = RecalcBatchesAfterChange(w.db(), QDate(2026, 3, 1));
        LongWork::installWindow({});
        LongWork::setDelay(1000);
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(messages.allUsed());
        EXPECT_TRUE(messages.shown().value(0).contains(QStringLiteral("Расход № 1 от 10.03.2026"))) << messages.shown().value(0).toStdString();
        EXPECT_EQ(result.declined, c.answer == MsgAnswer::No);
        EXPECT_EQ(result.reissued, c.answer == MsgAnswer::Yes ? 1 : 0);
        // The expense stays approved, its one line taking what the answer leaves it from the batch;
        // nothing else changed.
        EXPECT_EQ(w.count(QStringLiteral("select * from expence_docum where status=-1")), 1);
        EXPECT_EQ(w.count(QStringLiteral("select * from expense")), 1);
        EXPECT_EQ(w.count(QStringLiteral("select * from expense where id_expence_docum=%1 and id_storage=%2").arg(expense).arg(batch)), 1);
        EXPECT_DOUBLE_EQ(w.value(QStringLiteral("select quantity from expense where id_expence_docum=%1").arg(expense)).toDouble(), c.kept);
        EXPECT_EQ(w.dump(issue).toStdString(), others.toStdString());
    }
}

TEST(BatchRecalculation, AStoppedReissueChangesNothingAndSaysSo)
{
    StoreDatabase w;
    const long long milk = w.product(QStringLiteral("Молоко"));
    const long long batch = w.batch(w.receipt(QStringLiteral("1"), QDate(2026, 3, 1), true), milk, 2, 50);
    for (int day = 10; day <= 12; ++day)
        w.expenseLine(w.expenseDocument(QString::number(day), QDate(2026, 3, day), true), batch, 0.5);
    w.exec(QStringLiteral("update storage set quantity=1 where id=%1").arg(batch));
    const QString corrected = w.dump();
    // The user stops the re-issue at its second document, in the trial and in the run asked for.
    struct Stopping : LongWork::Window {
        int* steps;
        explicit Stopping(int* s) : steps(s) {}
        void progress(int done, int) override { *steps = done; }
        bool stopRequested() override { return *steps >= 1; }
    };
    int steps = 0;
    LongWork::setDelay(0);
    LongWork::installWindow([&](const QString&) { return std::make_unique<Stopping>(&steps); });
    ScriptedMessages messages;
    messages.expect(QStringLiteral("прерван"));
    const BatchRecalculationResult result = RecalcBatchesAfterChange(w.db(), QDate(2026, 3, 1));
    LongWork::installWindow({});
    LongWork::setDelay(1000);
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(messages.allUsed());
    EXPECT_EQ(w.dump(), corrected);
    // Not stopped, the same re-issue runs to its end.
    messages.expect(QStringLiteral("затрагивают партионный учет"), MsgAnswer::Yes).expect(QStringLiteral("успешно выполнена"));
    EXPECT_EQ(RecalcBatchesAfterChange(w.db(), QDate(2026, 3, 1)).reissued, 1);
    EXPECT_TRUE(messages.allUsed());
}

TEST(AutoOrderReminder, DueOrderIsAnnouncedAfterTheOfferedWriteOff)
{
    struct Case {
        const char* name;
        bool storeAccounting;
        int days;
        QDate latestOrder;     // invalid: none yet
        bool planMenu;
        bool due;
    };
    const Case cases[] = {
        {"no automatic order yet", true, 5, QDate(), true, true},
        {"due 5 days after the latest order", true, 5, QDate(2026, 5, 15), true, true},
        {"not yet due", true, 5, QDate(2026, 5, 16), true, false},
        {"days beyond 5 count as 5", true, 7, QDate(2026, 5, 15), true, true},
        {"store accounting off", false, 5, QDate(), true, false},
        {"empty plan-menu", true, 5, QDate(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreDatabase w;
        w.exec(QStringLiteral("update inf set VestSkl=%1, AvtSpis=0").arg(c.storeAccounting ? -1 : 0));
        w.exec(QStringLiteral("insert into AvtZak ([day]) values (%1)").arg(c.days));
        const long long params = w.value(QStringLiteral("select max(IDAvt) from AvtZak")).toLongLong();
        w.exec(QStringLiteral("insert into AvtZak_Point (IDAvt, kol) values (%1, 20)").arg(params));
        if (c.latestOrder.isValid()) {
            const long long order = w.order(QStringLiteral("1"), c.latestOrder);
            w.exec(QStringLiteral("update orders set status=-1 where id=%1").arg(order));
            w.exec(QStringLiteral("insert into zakaz (id_orders) values (%1)").arg(order));
        }
        if (c.planMenu)
            w.exec(QStringLiteral("insert into plan_menu (id_day) values (1)"));
        ScriptedMessages messages;
        if (c.storeAccounting && !c.planMenu)
            messages.expect(QStringLiteral("не заполнен справочник"));
        if (c.due)
            messages.expect(QStringLiteral("Необходимо выполнить заказ продуктов."));
        int composed = 0;
        AutoOrderHooks hooks;
        hooks.composeAutoOrder = [&] { ++composed; };
        EXPECT_EQ(CheckAutoOrderDue(w.db(), hooks, kToday), c.due);
        EXPECT_EQ(composed, c.due ? 1 : 0);
        if (c.storeAccounting) {
            EXPECT_EQ(w.value(QStringLiteral("select [day] from AvtZak")).toInt(), std::min(c.days, 5));
        }
        EXPECT_TRUE(messages.allUsed());
    }
}

TEST(MenuRequirementRoutines, TheStoreEditorHooksRunTheRoutinesOnTheWorkingDatabase)
{
    StoreDatabase w;
    RegisterMenuRequirementRoutines();
    const StoreDocumentHooks& hooks = storeDocumentHooks();
    ASSERT_TRUE(hooks.computeMenuRequirement && hooks.fillMenuRequirementFromStock && hooks.writeOffExpiredStock
                && hooks.recalcBatchesAfterChange && hooks.dishCostsByLastReceipt && hooks.dishCostByPlannedPrice);
    w.exec(QStringLiteral("insert into day_menu (ddate, nom, status) values (%1, \"3\", 0)").arg(StoreDatabase::d(kToday)));
    appState().currentDayMenuId = w.value(QStringLiteral("select max(id) from day_menu")).toLongLong();
    hooks.computeMenuRequirement();
    EXPECT_GT(currentMenuReqId(), 0);
    EXPECT_EQ(w.value(QStringLiteral("select nom_m from menutr1 where idm1=%1").arg(currentMenuReqId())).toString(),
              QStringLiteral("3"));
    // Nothing expired: no question, no write-off.
    EXPECT_FALSE(hooks.writeOffExpiredStock(kToday));
    appState().batchRecalcNeeded = true;
    hooks.recalcBatchesAfterChange(kToday);
    EXPECT_FALSE(appState().batchRecalcNeeded);
    // A dish of no products costs nothing either way.
    w.exec(QStringLiteral("insert into card_recipes (cname) values (\"Вода\")"));
    const long long water = w.value(QStringLiteral("select max(id) from card_recipes")).toLongLong();
    EXPECT_EQ(hooks.dishCostsByLastReceipt({{water, 200}}, kToday), std::vector<double>{0.0});
    EXPECT_EQ(hooks.dishCostByPlannedPrice(water, 200, kToday), 0.0);
}

// The disk fills while a day's menu-requirement is computed: the user is told the disk is full and
// where to free space, the hook says it made nothing (so no window offers to issue from it), and the
// file keeps what it held.
TEST(MenuRequirementRoutines, AFullDiskIsNamedAsTheCauseAndNothingIsOfferedAfter)
{
    StoreDatabase w;
    RegisterMenuRequirementRoutines();
    w.exec(QStringLiteral("insert into day_menu (ddate, nom, status) values (%1, \"4\", 0)").arg(StoreDatabase::d(kToday)));
    appState().currentDayMenuId = w.value(QStringLiteral("select max(id) from day_menu")).toLongLong();
    const long long workCopies = w.value(QStringLiteral("select count(*) from menutr1")).toLongLong();
    // The disk is full: the file and its log may grow by a few bytes only (the system's limit on the size
    // of a file cuts the next page written short, as a full disk does).
    const QString log = w.db().path() + QStringLiteral("-wal");
    ScriptedMessages messages;
    messages.refuseUnexpected();
    bool made = true;
    {
        const FullDisk full(rlim_t(QFileInfo(log).size() + 100));
        made = storeDocumentHooks().computeMenuRequirement();
    }
    EXPECT_FALSE(made);
    ASSERT_EQ(messages.shown().size(), 1) << messages.shown().join('\n').toStdString();
    EXPECT_TRUE(messages.shown().front().startsWith(QStringLiteral("Не удалось рассчитать меню-требование. На диске недостаточно места: "
                                                                   "освободите место на диске с базой данных (папка %1)")
                                                        .arg(QDir::toNativeSeparators(QFileInfo(w.db().path()).absolutePath()))))
        << messages.shown().front().toStdString();
    EXPECT_EQ(w.value(QStringLiteral("select count(*) from menutr1")).toLongLong(), workCopies);
}
