// The menu-requirement window of the sample day of a database made by the first start stays bound to its
// own day menu and document: through the expired write-off offered before it opens from its journal (also
// when the write-off's id is another day's expense id), and through «Отмена» in the expense editor, after
// which the day still has one window and one menu-requirement. An issued day re-issued on a new date, or
// after a receipt's batch is corrected, issues the day's need either way.
#include "support/DiskBytes.h"
#include "support/IssuedSampleDay.h"
#include "support/KeptSetting.h"
#include "support/MenuWindows.h"
#include "support/ScriptedMessages.h"
#include "support/WhenModal.h"

#include "data/common/DbAccess.h"
#include "data/common/Transactions.h"
#include "dialogs/FieldPanel.h"
#include "lists/ListWindowWidget.h"
#include "logic/stock/BatchCorrection.h"
#include "logic/stock/ShortageReport.h"
#include "logic/stock/menureq/MenuRequirementWork.h"
#include "menus/MenuReqWindow.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"
#include "shell/MainWindow.h"
#include "store/StoreDocumentWindow.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>
#include <optional>

namespace {

QString jetDay(const QDate& day)
{
    return day.toString(QStringLiteral("#MM/dd/yyyy#"));
}

const QString kDayMenuChanged = QStringLiteral("Меню на день изменилось");

}  // namespace

class MenuRequirementWindowBound : public OnTheIssuedSampleDay {
protected:
    std::optional<KeptSetting> expiredAsked;

    void SetUp() override
    {
        expiredAsked.emplace(QStringLiteral("User"), QStringLiteral("ExpiredStockAsked"));
        OnTheIssuedSampleDay::SetUp();
    }
    void TearDown() override
    {
        OnTheIssuedSampleDay::TearDown();
        expiredAsked.reset();
    }

    // The stored menu-requirements with their links and lines, and the expenses with theirs.
    QStringList stored() const
    {
        return RowsOf(QStringLiteral("select idm, status, id_ex, nom_m, [date], date_m from menutr order by idm")) +
               RowsOf(QStringLiteral("select idm, id_day_menu from menutm order by idm")) +
               RowsOf(QStringLiteral("select idm, id_product, id_type_eating, id_card, kol, kolv from menutr_point order by idmp")) +
               RowsOf(QStringLiteral("select id, status, ddate, [sum] from expence_docum order by id")) +
               RowsOf(QStringLiteral("select id_expence_docum, id_storage, quantity from expense order by id")) +
               RowsOf(QStringLiteral("select id, status, ddate from day_menu order by id"));
    }

    // A batch of the sample day's store, received twenty days before the day and out of date two days
    // before it, still whole.
    void expiredBatchInStore()
    {
        db::Database& database = *currentDatabase();
        const QDate received = ShippedDatabase::kSampleDay.addDays(-20);
        database.execute(QStringLiteral("insert into receipt ([№docum], rdate, status) values (\"с истекшим сроком\", %1, -1)").arg(jetDay(received)));
        const long long receipt = NumberOf(QStringLiteral("select max(id) as n from receipt"));
        const long long batch = NumberOf(QStringLiteral("select min(id_storage) as n from expense where id_expence_docum=?"), {expense});
        database.execute(QStringLiteral("insert into storage (id_receipt, id_product, quantity, cost, IDSS, status, id_ed_izmer, "
                                        "date_realization, rddate) select %1, id_product, 2, cost, IDSS, 0, id_ed_izmer, %2, %3 from "
                                        "storage where id=%4")
                             .arg(receipt)
                             .arg(jetDay(ShippedDatabase::kSampleDay.addDays(-2)), jetDay(received))
                             .arg(batch));
        database.execute(QStringLiteral("update inf set AvtSpis=0"));
        SaveSetting(QStringLiteral("User"), QStringLiteral("ExpiredStockAsked"), QString());
    }

    // The sample day's menu-requirement opened from «Журнал меню-требований».
    void openFromJournal()
    {
        MainWindow& main = *program->main;
        main.menuItem(QStringLiteral("mnuM"))->trigger();
        SettleEvents();
        auto* journal = qobject_cast<ListWindowWidget*>(main.mdiArea()->activeSubWindow()->widget());
        ASSERT_TRUE(journal);
        journal->picker(0)->setDate(ShippedDatabase::kSampleDay.addDays(-1));
        journal->picker(1)->setDate(ShippedDatabase::kSampleDay.addDays(1));
        SettleEvents();
        ASSERT_TRUE(journal->selectRowById(requirement));
        journal->runToolbarCommand(QStringLiteral("keyEdit"));
        SettleEvents();
    }

    // What the expense gives of `product`, in its batches' units.
    double issuedOf(long long product)
    {
        return DbLookupValue(QStringLiteral("select sum(e.quantity) as q from expense as e, storage as s where s.id=e.id_storage and "
                                            "e.id_expence_docum=? and s.id_product=?"),
                             QStringLiteral("q"), {expense, product})
            .toDouble();
    }
    // The expense's lines of `product` cut to half, as an issue on a day the store was short left them.
    void cutToHalf(long long product)
    {
        currentDatabase()->execute(QStringLiteral("update expense set quantity=quantity/2 where id_expence_docum=? and id_storage in "
                                                  "(select id from storage where id_product=?)"),
                                   {expense, product});
    }
};

// An expired batch in store, the approved menu-requirement opened from its journal, the write-off
// offered and kept: the window opens on its own day menu and document, with its number and date, says
// nothing of a changed day menu and stores nothing. Where the write-off's id is the expense id of another
// day's menu-requirement, the window still is the sample day's.
TEST_F(MenuRequirementWindowBound, TheExpiredWriteOffBeforeAJournalsMenuRequirementLeavesItsDay)
{
    const QString number = DbLookupValue(QStringLiteral("select nom from day_menu where id=?"), QStringLiteral("nom"), {dayMenu}).toString();
    ASSERT_FALSE(number.isEmpty());
    for (const bool anotherDaysExpense : {false, true}) {
        SCOPED_TRACE(anotherDaysExpense ? "a write-off whose id is another day's expense id" : "a write-off of its own id");
        expiredBatchInStore();
        long long otherDay = 0;
        if (anotherDaysExpense) {
            db::Database& database = *currentDatabase();
            database.execute(QStringLiteral("insert into day_menu (ddate, nom, status, id_type_menu) select ddate+7, \"другой\", -1, "
                                            "id_type_menu from day_menu where id=?"),
                             {dayMenu});
            otherDay = NumberOf(QStringLiteral("select max(id) as n from day_menu"));
        }
        const long long writeOffsBefore = NumberOf(QStringLiteral("select count(*) as n from spisanie"));
        ScriptedMessages script;
        script.refuseUnexpected()
            .answerBeyondScript(QStringLiteral("вышел срок годности"), MsgAnswer::Yes)
            .answerBeyondScript(QStringLiteral("\"Нет\" - сохранить как черновик"), MsgAnswer::Yes);
        QStringList before;
        bool edited = false;
        whenModal<StoreDocumentWindow>([&](StoreDocumentWindow* editor) {
            edited = true;
            if (anotherDaysExpense) {
                // Another day's menu-requirement whose expense has the id the write-off has.
                db::Database& database = *currentDatabase();
                database.execute(QStringLiteral("insert into menutr ([date], status, id_ex, nom_m, date_m) select ddate, -1, ?, nom, ddate "
                                                "from day_menu where id=?"),
                                 {editor->state().documentId, otherDay});
                database.execute(QStringLiteral("insert into menutm (IDM, ID_day_menu, IDSkl) select max(idm), ?, 0 from menutr"), {otherDay});
            }
            before = stored();
            QTest::mouseClick(editor->okButton(), Qt::LeftButton);
            if (editor->isVisible())
                editor->done(QDialog::Rejected);
        });
        openFromJournal();
        ASSERT_TRUE(edited);
        ASSERT_EQ(NumberOf(QStringLiteral("select count(*) as n from spisanie")), writeOffsBefore + 1);
        const QList<MenuReqWindow*> windows = menuRequirementWindows();
        ASSERT_EQ(windows.size(), 1) << script.shown().join(QLatin1Char('\n')).toStdString();
        MenuReqWindow* w = windows.front();
        EXPECT_EQ(w->dayMenuId(), dayMenu);
        EXPECT_EQ(w->savedId(), requirement);
        EXPECT_TRUE(w->baseCaption().contains(number)) << w->baseCaption().toStdString();
        EXPECT_FALSE(w->windowTitle().endsWith(QLatin1Char('*'))) << w->windowTitle().toStdString();
        EXPECT_FALSE(w->changeState().marked());
        for (const QString& box : script.shown())
            EXPECT_FALSE(box.contains(kDayMenuChanged)) << box.toStdString();
        EXPECT_EQ(stored(), before);
        QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        ASSERT_TRUE(sub);
        sub->close();
        SettleEvents();
        EXPECT_TRUE(menuRequirementWindows().isEmpty());
        EXPECT_EQ(stored(), before);
    }
}

// The issued day opened from its day menu with «Да» to a new document: the copy is computed anew for the
// day's own menu-requirement, never a second one. «Отмена» in the expense editor leaves the file byte for
// byte, and the window then shows the day's menu-requirement as stored, without the mark of a change;
// opening the day's menu-requirement again brings that one window forward, with nothing asked, and
// closing it asks nothing and stores no second menu-requirement.
TEST_F(MenuRequirementWindowBound, CancelInTheExpenseEditorLeavesOneWindowOfTheDay)
{
    {
        ScriptedMessages script;
        script.refuseUnexpected()
            .expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::Yes)
            .expect(QStringLiteral("По этому меню на день уже составлено меню-требование"), MsgAnswer::Yes);
        inDayMenuEditor(nullptr);
        ASSERT_TRUE(script.allUsed()) << script.shown().join(QLatin1Char('\n')).toStdString();
    }
    ASSERT_EQ(menuRequirementWindows().size(), 1);
    MenuReqWindow* w = menuRequirementWindows().front();
    EXPECT_EQ(w->savedId(), requirement);
    EXPECT_EQ(w->dayMenuId(), dayMenu);
    EXPECT_TRUE(w->changeState().marked());

    ASSERT_TRUE(currentDatabase()->foldLogIntoFile());
    const QByteArray bytes = DatabaseBytesOnDisk(currentDatabase()->path());
    const QStringList before = stored();
    {
        ScriptedMessages script;
        script.refuseUnexpected()
            .answerBeyondScript(QStringLiteral("Выполнить расход?"), MsgAnswer::Yes)
            .answerBeyondScript(QStringLiteral("которых либо нет на складе"), MsgAnswer::Yes);
        bool edited = false;
        whenModal<StoreDocumentWindow>([&](StoreDocumentWindow* editor) {
            edited = true;
            QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
            if (editor->isVisible())
                editor->done(QDialog::Rejected);
        });
        w->toolbar()->findChild<QAction*>(QStringLiteral("keySav"))->trigger();
        ASSERT_TRUE(edited) << script.shown().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(DatabaseBytesOnDisk(currentDatabase()->path()) == bytes);
        EXPECT_EQ(stored(), before);
        SettleEvents();
        EXPECT_EQ(stored(), before);
    }
    ASSERT_EQ(menuRequirementWindows(), QList<MenuReqWindow*>{w});
    EXPECT_EQ(w->savedId(), requirement);
    EXPECT_FALSE(w->changeState().marked());
    EXPECT_FALSE(w->windowTitle().endsWith(QStringLiteral("*"))) << w->windowTitle().toStdString();

    // Opened again: the one window comes forward, no new document is offered.
    {
        ScriptedMessages script;
        script.refuseUnexpected().expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::Yes);
        inDayMenuEditor(nullptr);
        EXPECT_TRUE(script.allUsed());
        EXPECT_EQ(script.shown().size(), 1) << script.shown().join(QLatin1Char('\n')).toStdString();
    }
    ASSERT_EQ(menuRequirementWindows(), QList<MenuReqWindow*>{w});
    {
        ScriptedMessages script;
        script.refuseUnexpected();
        qobject_cast<QMdiSubWindow*>(w->parentWidget())->close();
        SettleEvents();
        EXPECT_TRUE(script.shown().isEmpty()) << script.shown().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_TRUE(menuRequirementWindows().isEmpty());
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(NumberOf(QStringLiteral("select count(*) as n from menutm where id_day_menu=?"), {dayMenu}), 1);
}

// A day issued short of one product (its lines cut to half), moved to the next day with its documents:
// the move issues the day's need from what the store holds then, not the old lines. Cut short again and a
// batch of the product corrected in its receipt: the correction issues the same need.
class ReissuedDayNeed : public MenuRequirementWindowBound {};

TEST_F(ReissuedDayNeed, ARedateAndAReceiptCorrectionIssueTheDaysNeedAlike)
{
    const long long product = NumberOf(QStringLiteral("select s.id_product as n from expense as e, storage as s where "
                                                      "s.id=e.id_storage and e.id_expence_docum=? group by s.id_product order by "
                                                      "sum(e.quantity) desc, s.id_product"),
                                       {expense});
    ASSERT_GT(product, 0);
    const double need = issuedOf(product);
    ASSERT_GT(need, 0.01);
    cutToHalf(product);
    ASSERT_LT(issuedOf(product), need - 0.001);

    const QDate day = ShippedDatabase::kSampleDay.addDays(1);
    {
        ScriptedMessages script;
        script.refuseUnexpected()
            .answerBeyondScript(QStringLiteral("Открыть меню-требование?"), MsgAnswer::Yes)
            .answerBeyondScript(QStringLiteral("Дата утвержденного документа меню на день должна соответствовать дате"), MsgAnswer::Yes)
            .answerBeyondScript(QStringLiteral("партионный учет продуктов на складе"), MsgAnswer::Yes)
            .answerBeyondScript(QStringLiteral("Сохранить изменения?"), MsgAnswer::No);
        inDayMenuEditor([&](StoreDocumentWindow& window) {
            window.headerPanel()->dateField(1)->setValue(QDateTime(day, QTime(0, 0), Qt::UTC));
        });
        ASSERT_EQ(db::stored::dayOf(DbLookupValue(QStringLiteral("select ddate from expence_docum where id=?"), QStringLiteral("ddate"), {expense})),
                  day)
            << script.shown().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_NEAR(issuedOf(product), need, 0.0005);
    for (MenuReqWindow* w : menuRequirementWindows()) {
        ScriptedMessages closing;
        closing.refuseUnexpected().answerBeyondScript(QStringLiteral("Были внесены изменения"), MsgAnswer::No);
        qobject_cast<QMdiSubWindow*>(w->parentWidget())->close();
        SettleEvents();
    }

    cutToHalf(product);
    db::Database& database = *currentDatabase();
    const long long batch = NumberOf(QStringLiteral("select min(e.id_storage) as n from expense as e, storage as s where s.id=e.id_storage "
                                                    "and e.id_expence_docum=? and s.id_product=? and s.id_receipt>0"),
                                     {expense, product});
    ASSERT_GT(batch, 0);
    const QString facts = BatchStockFacts(database, batch);
    ScriptedMessages script;
    script.refuseUnexpected().answerBeyondScript(QStringLiteral("партионный учет продуктов на складе"), MsgAnswer::Yes);
    RunInTransaction(database, [&] {
        database.execute(QStringLiteral("update storage set quantity=quantity+1 where id=?"), {batch});
        const BatchCorrection corrected = SettleCorrectedBatch(database, batch, facts);
        ASSERT_FALSE(corrected.refused);
    });
    EXPECT_NEAR(issuedOf(product), need, 0.0005) << script.shown().join(QLatin1Char('\n')).toStdString();
}

// The journal of menu-requirements open on a month without the sample day, the day's menu-requirement
// issued anew from its window: the journal the issue brings forward widens its period to the document's
// day and shows it chosen.
TEST_F(MenuRequirementWindowBound, TheJournalShowsTheMenuRequirementJustIssued)
{
    MainWindow& main = *program->main;
    main.menuItem(QStringLiteral("mnuM"))->trigger();
    SettleEvents();
    auto* journal = qobject_cast<ListWindowWidget*>(main.mdiArea()->activeSubWindow()->widget());
    ASSERT_TRUE(journal);
    const QDate far = ShippedDatabase::kSampleDay.addMonths(-6);
    journal->picker(0)->setDate(far);
    journal->picker(1)->setDate(far.addDays(20));
    SettleEvents();
    ASSERT_FALSE(journal->selectRowById(requirement));
    {
        ScriptedMessages script;
        script.refuseUnexpected()
            .expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::Yes)
            .expect(QStringLiteral("По этому меню на день уже составлено меню-требование"), MsgAnswer::Yes);
        inDayMenuEditor(nullptr);
        ASSERT_TRUE(script.allUsed()) << script.shown().join(QLatin1Char('\n')).toStdString();
    }
    ASSERT_EQ(menuRequirementWindows().size(), 1);
    MenuReqWindow* w = menuRequirementWindows().front();
    {
        ScriptedMessages script;
        script.refuseUnexpected()
            .answerBeyondScript(QStringLiteral("Выполнить расход?"), MsgAnswer::Yes)
            .answerBeyondScript(QStringLiteral("которых либо нет на складе"), MsgAnswer::Yes)
            .answerBeyondScript(QStringLiteral("Выполнить расход? \"Да\""), MsgAnswer::Yes);
        bool edited = false;
        whenModal<StoreDocumentWindow>([&](StoreDocumentWindow* editor) {
            edited = true;
            QTest::mouseClick(editor->okButton(), Qt::LeftButton);
            if (editor->isVisible())
                editor->done(QDialog::Rejected);
        });
        w->toolbar()->findChild<QAction*>(QStringLiteral("keySav"))->trigger();
        SettleEvents();
        ASSERT_TRUE(edited) << script.shown().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_TRUE(menuRequirementWindows().isEmpty());
    ASSERT_EQ(ActiveChildWindow<ListWindowWidget>(main), journal);
    EXPECT_LE(journal->picker(0)->date(), ShippedDatabase::kSampleDay);
    EXPECT_GE(journal->picker(1)->date(), ShippedDatabase::kSampleDay);
    EXPECT_EQ(journal->selectedId(ListWindow::Which::Master), requirement);
    EXPECT_TRUE(main.panelText(1).startsWith(QStringLiteral("Период журнала расширен"))) << main.panelText(1).toStdString();
}
