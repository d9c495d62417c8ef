#include "FakeHeaderForm.h"
#include "StoreDatabase.h"

#include "data/common/AppState.h"
#include "platform/db/Database.h"
#include "logic/stock/OkCommand.h"
#include "logic/stock/ShortageReport.h"
#include "logic/stock/StoreDocumentHooks.h"
#include "logic/stock/StoreDocumentState.h"
#include "support/MarkedActions.h"
#include "support/ScriptedMessages.h"
#include "platform/core/Folders.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

const QDate kDay(2026, 3, 10);

class OkCommandTest : public ::testing::Test {
protected:
    StoreDatabase w;
    long long milk = w.product(QStringLiteral("Молоко"));
    long long receiptId = w.receipt(QStringLiteral("П-1"), kDay.addDays(-3), true);
    long long batchId = w.batch(receiptId, milk, 10, 80);
    QList<QDate> recalculated;

    void SetUp() override
    {
        // The later documents are issued anew with the approval, once: what that changed is asked before it is kept.
        storeDocumentHooks().reissueLaterDocuments = [this](int, long long, const QDate& date) {
            recalculated << date;
            return ReissueReport{};
        };
        appState().expenseFromMenuReq = false;
        appState().batchRecalcNeeded = false;
    }
    void TearDown() override { storeDocumentHooks() = StoreDocumentHooks(); }

    StoreDocumentState opened(int code, long long id)
    {
        StoreDocumentState s;
        s.code = code;
        s.documentId = id;
        return s;
    }
    // Header fields of a document with number, date and time (expense, receipt, write-off).
    FakeHeaderForm form(const QString& number, const QDate& date, int count = 3)
    {
        FakeHeaderForm f(count);
        f.fields[0].text = number;
        f.setDate(1, date);
        f.fields[2].date = QDateTime(QDate(1899, 12, 30), QTime(10, 0), Qt::UTC);
        return f;
    }
    int status(const QString& table, long long id, const QString& key = QStringLiteral("id"))
    {
        return w.value(QStringLiteral("select status from %1 where %2=%3").arg(table, key).arg(id)).toInt();
    }
    long long menuRequirement(long long dayMenu, long long expense, bool approved)
    {
        w.exec(QStringLiteral("insert into MENUTR ([date], status, id_ex, nom_m) values (%1, %2, %3, \"1\")")
                   .arg(StoreDatabase::d(kDay))
                   .arg(approved ? -1 : 0)
                   .arg(expense));
        const long long idm = w.value(QStringLiteral("select max(IDM) from MENUTR")).toLongLong();
        w.exec(QStringLiteral("insert into MENUTM (IDM, ID_day_menu) values (%1, %2)").arg(idm).arg(dayMenu));
        return idm;
    }
    long long dayMenu(bool approved)
    {
        w.exec(QStringLiteral("insert into day_menu (ddate, status, nom, id_type_menu) values (%1, %2, \"1\", 1)")
                   .arg(StoreDatabase::d(kDay))
                   .arg(approved ? -1 : 0));
        return w.value(QStringLiteral("select max(id) from day_menu")).toLongLong();
    }
};

TEST_F(OkCommandTest, ExecutingTheSecondExpenseOfADayMenuMovesTheApprovalToIt)
{
    const long long dm = dayMenu(true);
    const long long e1 = w.expenseDocument(QStringLiteral("1"), kDay, true);
    const long long e2 = w.expenseDocument(QStringLiteral("2"), kDay, false);
    w.expenseLine(e1, batchId, 3);
    w.expenseLine(e2, batchId, 4);
    const long long m1 = menuRequirement(dm, e1, true);
    const long long m2 = menuRequirement(dm, e2, false);

    StoreDocumentState s = opened(22, e2);
    FakeHeaderForm f = form(QStringLiteral("2"), kDay);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Выполнить расход? \"Да\" - выполнить, \"Нет\" - сохранить как черновик, \"Отмена\" - "
                               "вернуться."),
                MsgAnswer::Yes);
    const OkResult r = OkCommand::run(w.db(), s, f);
    ASSERT_EQ(r.kind, OkResult::Close);
    r.afterClose();
    w.reopen();
    EXPECT_EQ(status(QStringLiteral("expence_docum"), e1), 0);
    EXPECT_EQ(status(QStringLiteral("expence_docum"), e2), -1);
    EXPECT_EQ(status(QStringLiteral("MENUTR"), m1, QStringLiteral("IDM")), 0);
    EXPECT_EQ(status(QStringLiteral("MENUTR"), m2, QStringLiteral("IDM")), -1);
    EXPECT_EQ(status(QStringLiteral("day_menu"), dm), -1);
    EXPECT_EQ(appState().currentDayMenuId, dm);
    EXPECT_EQ(recalculated, (QList<QDate>{kDay}));
}

TEST_F(OkCommandTest, ShortageIsAskedAndNoKeepsADraft)
{
    for (MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
        const long long e = w.expenseDocument(QStringLiteral("7"), kDay, false);
        w.expenseLine(e, batchId, 12.5);
        StoreDocumentState s = opened(22, e);
        FakeHeaderForm f = form(QStringLiteral("7"), kDay);
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Выполнить расход?"), MsgAnswer::Yes);
        msgs.expect(QStringLiteral("На складе не хватает продукта \"Молоко\" (приход № П-1 от 07.03.2026): остаток 10,000 кг, "
                                   "а документ выдает 12,500 кг."),
                    answer);
        ASSERT_EQ(OkCommand::run(w.db(), s, f).kind, OkResult::Close);
        EXPECT_EQ(status(QStringLiteral("expence_docum"), e), answer == MsgAnswer::Yes ? -1 : 0);
        w.exec(QStringLiteral("delete from expense"));
    }
}

TEST_F(OkCommandTest, AReceiptWithIssuesCannotBecomeADraftNorMovePastThem)
{
    const long long e = w.expenseDocument(QStringLiteral("3"), kDay, true);
    w.expenseLine(e, batchId, 2);
    StoreDocumentState s = opened(24, receiptId);
    {
        FakeHeaderForm f = form(QStringLiteral("П-1"), kDay.addDays(-3), 5);
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Выполнить приход?"), MsgAnswer::No);
        msgs.expect(QStringLiteral("Приход нельзя сохранить как черновик: продукты этого прихода уже выданы документами: "
                                   "Расход № 3 от 10.03.2026."));
        EXPECT_EQ(OkCommand::run(w.db(), s, f).kind, OkResult::StayOpen);
        EXPECT_EQ(status(QStringLiteral("receipt"), receiptId), -1);
    }
    {
        const QString before = w.dump();
        s.documentChanged = true;
        FakeHeaderForm f = form(QStringLiteral("П-1"), kDay.addDays(1), 5);
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Дату прихода нельзя перенести на 11.03.2026"));
        EXPECT_EQ(OkCommand::run(w.db(), s, f).kind, OkResult::StayOpen);
        EXPECT_EQ(w.dump(), before);
    }
}

TEST_F(OkCommandTest, ReceiptBatchesTakeTheNewDateOnlyWithTheHeader)
{
    const long long draft = w.receipt(QStringLiteral("П-2"), kDay, false);
    const long long b = w.batch(draft, milk, 5, 70);
    StoreDocumentState s = opened(24, draft);
    s.documentChanged = true;
    {
        FakeHeaderForm f = form(QString(), kDay.addDays(2), 5);
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Необходимо обязательно заполнить поле \"Номер\"."));
        EXPECT_EQ(OkCommand::run(w.db(), s, f).kind, OkResult::StayOpen);
        EXPECT_FALSE(w.value(QStringLiteral("select rddate from storage where id=%1").arg(b)).isValid());
    }
    FakeHeaderForm f = form(QStringLiteral("П-2"), kDay.addDays(2), 5);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Пересчитать даты реализации продуктов?"), MsgAnswer::No);
    msgs.expect(QStringLiteral("Выполнить приход?"), MsgAnswer::Yes);
    msgs.expect(QStringLiteral("Не выбран поставщик. Выполнить приход без поставщика?"), MsgAnswer::Yes);
    const OkResult r = OkCommand::run(w.db(), s, f);
    ASSERT_EQ(r.kind, OkResult::Close);
    r.afterClose();
    w.reopen();
    EXPECT_EQ(w.value(QStringLiteral("select rddate from storage where id=%1").arg(b)).toDateTime().date(), kDay.addDays(2));
    EXPECT_EQ(status(QStringLiteral("receipt"), draft), -1);
    EXPECT_EQ(recalculated, (QList<QDate>{kDay.addDays(2)}));
}

// A receipt moved to an earlier day with its use-by dates reckoned again may make a batch spoil before an
// expense already took from it: the recalculation is refused, naming the batch and the expense, and nothing
// is written; without the recalculation, or when the new date keeps the issue in date, the receipt moves.
TEST_F(OkCommandTest, AnEarlierReceiptDayMayNotMakeAnIssueLateForItsBatch)
{
    w.exec(QStringLiteral("update products set time_storage=5, time_period=2 where id=%1").arg(milk));   // five days
    const long long e = w.expenseDocument(QStringLiteral("3"), kDay, true);
    w.expenseLine(e, batchId, 2);
    const auto useBy = [&] { return w.value(QStringLiteral("select date_realization from storage where id=%1").arg(batchId)).toDateTime().date(); };
    const auto received = [&] { return w.value(QStringLiteral("select rdate from receipt where id=%1").arg(receiptId)).toDateTime().date(); };
    const QDate before = useBy();
    const struct {
        const char* name;
        QDate day;
        MsgAnswer recalc;
        bool refused;
        QDate useBy;   // after the OK
    } cases[] = {
        // 28.02 + five days = 05.03, before the expense of 10.03.
        {"spoiled before the issue", kDay.addDays(-10), MsgAnswer::Yes, true, before},
        {"use-by dates kept", kDay.addDays(-10), MsgAnswer::No, false, before},
        // 05.03 + five days = 10.03, the expense's day: still in date.
        {"in date on the issue's day", kDay.addDays(-5), MsgAnswer::Yes, false, kDay},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString stored = w.dump();
        const QDate from = received();
        StoreDocumentState s = opened(24, receiptId);
        s.documentChanged = true;
        FakeHeaderForm f = form(QStringLiteral("П-1"), c.day, 5);
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Пересчитать даты реализации продуктов?"), c.recalc);
        if (c.refused)
            msgs.expect(QStringLiteral("Даты реализации нельзя пересчитать от %1: продукты оказались бы выданы после срока реализации:\n"
                                       "\"Молоко\" (годен до %2): Расход № 3 от 10.03.2026\n")
                            .arg(c.day.toString(QStringLiteral("dd.MM.yyyy")), c.day.addDays(5).toString(QStringLiteral("dd.MM.yyyy"))));
        else
            msgs.refuseUnexpected().answerBeyondScript(QString(), MsgAnswer::Yes);
        const OkResult r = OkCommand::run(w.db(), s, f);
        EXPECT_TRUE(msgs.allUsed()) << msgs.shown().join(QLatin1Char('\n')).toStdString();
        if (c.refused) {
            EXPECT_EQ(r.kind, OkResult::StayOpen);
            EXPECT_EQ(w.dump(), stored);   // neither the receipt's day nor any batch changed
            EXPECT_EQ(received(), from);
            continue;
        }
        ASSERT_EQ(r.kind, OkResult::Close) << msgs.shown().join(QLatin1Char('\n')).toStdString();
        if (r.afterClose)
            r.afterClose();
        EXPECT_EQ(received(), c.day);
        EXPECT_EQ(w.value(QStringLiteral("select rddate from storage where id=%1").arg(batchId)).toDateTime().date(), c.day);
        EXPECT_EQ(useBy(), c.useBy);
        EXPECT_EQ(w.value(QStringLiteral("select quantity from expense where id_expence_docum=%1").arg(e)).toDouble(), 2);
        // Back to the first day with the dates as they were, for the next case.
        w.exec(QStringLiteral("update receipt set rdate=%1 where id=%2").arg(StoreDatabase::d(kDay.addDays(-3))).arg(receiptId));
        w.exec(QStringLiteral("update storage set rddate=Null, date_realization=%1 where id=%2").arg(StoreDatabase::d(before)).arg(batchId));
    }
}

TEST_F(OkCommandTest, CancelKeepsTheWindowAndAnOrderIsApprovedWithoutRecalculation)
{
    const long long o = w.order(QStringLiteral("1"), kDay);
    StoreDocumentState s = opened(28, o);
    FakeHeaderForm f(4);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Утвердить заказ? \"Да\" - утвердить, \"Нет\" - сохранить как черновик"), MsgAnswer::Cancel);
    msgs.expect(QStringLiteral("Утвердить заказ?"), MsgAnswer::Yes);
    EXPECT_EQ(OkCommand::run(w.db(), s, f).kind, OkResult::StayOpen);
    const OkResult r = OkCommand::run(w.db(), s, f);
    ASSERT_EQ(r.kind, OkResult::Close);
    r.afterClose();
    EXPECT_EQ(status(QStringLiteral("orders"), o), -1);
    EXPECT_TRUE(recalculated.isEmpty());
}

TEST_F(OkCommandTest, AFailedWriteHalfWayLeavesTheFileUnchanged)
{
    const long long dm = dayMenu(true);
    const long long e1 = w.expenseDocument(QStringLiteral("1"), kDay, true);
    const long long e2 = w.expenseDocument(QStringLiteral("2"), kDay, false);
    menuRequirement(dm, e1, true);
    menuRequirement(dm, e2, false);
    // The day menu's table is gone: the last write of the approval fails after the others ran.
    w.db().dropTable(QStringLiteral("day_menu"));
    const QString before = w.dump();
    StoreDocumentState s = opened(22, e2);
    FakeHeaderForm f = form(QStringLiteral("2"), kDay);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Выполнить расход?"), MsgAnswer::Yes);
    msgs.expect(QStringLiteral("Возникла ошибка при сохранении данных."));
    EXPECT_EQ(OkCommand::run(w.db(), s, f).kind, OkResult::StayOpen);
    EXPECT_EQ(w.dump(), before);
}

TEST_F(OkCommandTest, DayMenuDraftResetsItsMenuRequirementsAndExpenses)
{
    const long long dm = dayMenu(true);
    const long long e1 = w.expenseDocument(QStringLiteral("1"), kDay, true);
    const long long m1 = menuRequirement(dm, e1, true);
    StoreDocumentState s;
    s.code = 11;
    s.dayMenuId = dm;
    FakeHeaderForm f(4);
    f.setDate(1, kDay);
    ScriptedMessages msgs;
    // "Нет" takes back what the day issued: asked first, naming the documents; "Нет" again changes nothing.
    const QString before = w.dump();
    const QString draft = QStringLiteral("Меню на день станет черновиком, и будет отменено выполнение документов: Меню-требование № 1 от %1, "
                                         "Расход № 1 от %1.").arg(kDay.toString(QStringLiteral("dd.MM.yyyy")));
    msgs.expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::No).expect(draft, MsgAnswer::No);
    EXPECT_EQ(OkCommand::run(w.db(), s, f).kind, OkResult::StayOpen);
    EXPECT_EQ(w.dump(), before);
    msgs.expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::No).expect(draft, MsgAnswer::Yes);
    ASSERT_EQ(OkCommand::run(w.db(), s, f).kind, OkResult::Close);
    EXPECT_EQ(status(QStringLiteral("day_menu"), dm), 0);
    EXPECT_EQ(status(QStringLiteral("MENUTR"), m1, QStringLiteral("IDM")), 0);
    EXPECT_EQ(status(QStringLiteral("expence_docum"), e1), 0);

    // Yes without eater counts keeps the window.
    msgs.expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::Yes);
    msgs.expect(QStringLiteral("Сначала введите количество питающихся."));
    EXPECT_EQ(OkCommand::run(w.db(), s, f).kind, OkResult::StayOpen);
}

}  // namespace

// While a press approves a document its action is marked in the data folder, naming the document and
// what stays if the program is killed before the press is stored; the mark goes with the press.
TEST_F(OkCommandTest, AnApprovalUnderWayIsMarkedUntilItIsStored)
{
    const long long draft = w.receipt(QStringLiteral("П-5"), kDay, false);
    w.batch(draft, milk, 5, 70);
    QStringList during;
    storeDocumentHooks().reissueLaterDocuments = [&](int, long long, const QDate&) {
        during = MarkedActions();
        return ReissueReport{};
    };
    StoreDocumentState s = opened(24, draft);
    FakeHeaderForm f = form(QStringLiteral("П-5"), kDay, 5);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Выполнить приход?"), MsgAnswer::Yes);
    msgs.expect(QStringLiteral("Не выбран поставщик. Выполнить приход без поставщика?"), MsgAnswer::Yes);
    ASSERT_EQ(OkCommand::run(w.db(), s, f).kind, OkResult::Close);
    EXPECT_EQ(status(QStringLiteral("receipt"), draft), -1);
    EXPECT_EQ(during, QStringList{QStringLiteral("выполнение документа «Приход № П-5 от 10.03.2026»\n"
                                                 "документ остался черновиком, остатки на складе — прежними\n")
                                  + QFileInfo(w.db().path()).canonicalFilePath()});
    EXPECT_TRUE(MarkedActions().isEmpty());
}
