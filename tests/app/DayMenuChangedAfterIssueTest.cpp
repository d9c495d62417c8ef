// The sample day of a database made by the first start, its day menu changed after its menu-requirement
// was issued, through the program's own windows: the day-menu editor, the menu-requirement window and the
// expense editor. The saved menu-requirement opened again says the day menu changed and offers «Обновить
// МТ», and neither saves nor issues its old figures; a re-issue asks the settled inventory's question
// before it shows anything as done, and «Нет» leaves the file byte for byte; «Отмена» in the expense
// editor of a first issue keeps no draft.
#include "support/DiskBytes.h"
#include "support/IssuedSampleDay.h"
#include "support/KilledChild.h"
#include "support/TempDir.h"
#include "support/ScriptedMessages.h"
#include "support/TypeKeys.h"
#include "support/WhenModal.h"

#include "data/common/DbAccess.h"
#include "lists/ListWindowWidget.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/ShortageReport.h"
#include "logic/stock/StoreDocumentKinds.h"
#include "logic/stock/StoreReports.h"
#include "logic/stock/menureq/MenuRequirementWork.h"
#include "menus/MenuReqWindow.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Folders.h"
#include "platform/db/UnfinishedAction.h"
#include "platform/db/Database.h"
#include "platform/db/PlainNumberText.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"
#include "records/RecordDialogWidget.h"
#include "shell/MainWindow.h"
#include "store/StoreDocumentWindow.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>
#include <cmath>
#include <csignal>
#include <iostream>
#include <map>
#include <optional>

namespace {

const QString kDayMenuChanged = QStringLiteral("Меню на день изменилось после того, как было рассчитано это меню-требование");

}  // namespace

class DayMenuChangedAfterIssue : public OnTheIssuedSampleDay {
protected:
    // What the issue showed, in order, with the number of boxes shown before it.
    QStringList reports;
    const ScriptedMessages* boxes = nullptr;

    void SetUp() override
    {
        OnTheIssuedSampleDay::SetUp();
        reportTableWindow() = [this](const ReportTable& table) {
            reports << QStringLiteral("%1: %2").arg(boxes ? boxes->shown().size() : -1).arg(table.title);
        };
        shortageReportViewer() = [this](const ShortageReport& report) {
            reports << QStringLiteral("%1: %2").arg(boxes ? boxes->shown().size() : -1).arg(report.title);
        };
    }
    void TearDown() override
    {
        closeMenuRequirementWindows();
        reportTableWindow() = nullptr;
        shortageReportViewer() = nullptr;
        OnTheIssuedSampleDay::TearDown();
    }

    // The eaters of type `shortName` on the sample day's first line counting them.
    long long eatersOf(const QString& shortName)
    {
        return DbLookupValue(QStringLiteral("select max(q.quantity) as n from quantity_eating as q, day_menu_point as d, type_eating as t "
                                            "where q.id_day_menu_point=d.id and d.id_day_menu=? and q.id_type_eating=t.id and "
                                            "t.shname=?"),
                             QStringLiteral("n"), {dayMenu, shortName})
            .toLongLong();
    }

    // The sample day counting `count` eaters of type `shortName` on every line of that type, while its
    // menu-requirement and expense stay as they were issued: an issued day whose figures its
    // menu-requirement no longer answers, as a file may hold it.
    void countUnderTheIssue(const QString& shortName, long long count)
    {
        db::Database& database = *currentDatabase();
        database.execute(QStringLiteral("update quantity_eating set quantity=? where id_type_eating in (select id from type_eating where "
                                        "shname=?) and id_day_menu_point in (select id from day_menu_point where id_day_menu=?)"),
                         {count, shortName, dayMenu});
        WriteDocumentTotal(database, StoreKindDayMenu, dayMenu);
        ASSERT_EQ(eatersOf(shortName), count);
    }

    MenuReqWindow* menuRequirementWindow()
    {
        QMdiSubWindow* sub = program->main->mdiArea()->activeSubWindow();
        return sub ? qobject_cast<MenuReqWindow*>(sub->widget()) : nullptr;
    }

    // The saved menu-requirement's lines and the expense's header and lines, as stored.
    QStringList issued()
    {
        return RowsOf(QStringLiteral("select idm, status, id_ex, stoim from menutr order by idm")) +
               RowsOf(QStringLiteral("select id_product, id_type_eating, id_card, kol, kolv from menutr_point where idm=? order by idmp"),
                      {requirement}) +
               RowsOf(QStringLiteral("select id, status, [sum] from expence_docum order by id")) +
               RowsOf(QStringLiteral("select id_expence_docum, id_storage, quantity from expense order by id"));
    }

    // An inventory of the sample day's store on that day, taken after its expense and saved as the count
    // window saves it: every product the expense issued counted as the books hold it, so that the count
    // agrees and stands settled.
    void countSampleDay()
    {
        db::Database& database = *currentDatabase();
        std::map<long long, QList<long long>> products;
        for (const QString& row : RowsOf(QStringLiteral("select distinct s.IDSS, s.id_product from expense as e inner join storage as s on "
                                                        "s.id=e.id_storage where e.id_expence_docum=?"),
                                         {expense}))
            products[row.section(QLatin1Char('|'), 0, 0).toLongLong()] << row.section(QLatin1Char('|'), 1, 1).toLongLong();
        ASSERT_FALSE(products.empty());
        for (const auto& [storeId, ids] : products) {
            std::vector<StoreInventoryLine> lines = StoreInventory(database, storeId, ShippedDatabase::kSampleDay);
            for (StoreInventoryLine& line : lines)
                if (ids.contains(line.productId)) {
                    line.counted = true;
                    line.countedQuantity = std::round(line.book.quantity * 1000) / 1000;
                }
            SaveStoreInventory(database, storeId, ShippedDatabase::kSampleDay, lines);
        }
    }
};

// «Ясли» one more on the approved day, kept by «Да» to the day's question (the day and its documents
// drafts): «Нет» to a new document reopens the saved menu-requirement, which says the day menu changed;
// its old figures are neither saved nor issued by «Сохранить и закрыть» or «Сохранить меню-требование»,
// each of which offers «Обновить МТ», and taken the offer computes the copy from the day menu as it now
// stands.
TEST_F(DayMenuChangedAfterIssue, TheSavedMenuRequirementSaysSoAndIssuesNothingStale)
{
    const long long nursery = eatersOf(QStringLiteral("Ясли"));
    ASSERT_GT(nursery, 0);
    ScriptedMessages script;
    boxes = &script;
    script.expect(QStringLiteral("Скопировать введенное Вами количество на весь день"), MsgAnswer::Yes)
        .expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::Yes)
        .expect(QStringLiteral("Меню на день станет черновиком"), MsgAnswer::Yes)
        .expect(QStringLiteral("По этому меню на день уже составлено меню-требование"), MsgAnswer::No)
        .expect(kDayMenuChanged, MsgAnswer::No);
    inDayMenuEditor([&](StoreDocumentWindow& window) { TypeCountOnFirstLineOf(window, QStringLiteral("Ясли"), nursery + 1); });
    SettleEvents();
    ASSERT_EQ(eatersOf(QStringLiteral("Ясли")), nursery + 1);
    const QStringList before = issued();
    MenuReqWindow* w = menuRequirementWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->savedId(), requirement);
    EXPECT_TRUE(script.allUsed()) << script.shown().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(script.shown().size() >= 4);
    EXPECT_TRUE(script.shown().last().contains(QStringLiteral("Обновить МТ"))) << script.shown().last().toStdString();

    // «Сохранить и закрыть» and «Сохранить меню-требование» with the old figures: told, nothing stored.
    script.expect(kDayMenuChanged, MsgAnswer::No);
    w->saveAndCloseButton()->click();
    SettleEvents();
    ASSERT_EQ(menuRequirementWindow(), w);
    script.expect(kDayMenuChanged, MsgAnswer::Yes);
    w->toolbar()->findChild<QAction*>(QStringLiteral("keySav"))->trigger();
    SettleEvents();
    EXPECT_TRUE(script.allUsed()) << script.shown().join(QLatin1Char('\n')).toStdString();
    for (const QString& box : script.shown())
        EXPECT_FALSE(box.contains(QStringLiteral("Выполнить расход?"))) << box.toStdString();
    EXPECT_EQ(issued(), before);
    EXPECT_TRUE(reports.isEmpty()) << reports.join(QLatin1Char('\n')).toStdString();

    // The offer taken: the copy is computed from the day menu as it stands, unsaved.
    ASSERT_EQ(menuRequirementWindow(), w);
    EXPECT_TRUE(w->changeState().marked());
    EXPECT_TRUE(MenuRequirementWork(*currentDatabase()).answersDayMenu(w->workId(), dayMenu));
    EXPECT_FALSE(MenuRequirementWork(*currentDatabase()).savedAnswersDayMenu(requirement, dayMenu));
    EXPECT_NE(RowsOf(QStringLiteral("select id_product, id_type_eating, id_card, kol, kolv from menutr_point1 where idm1=? order by idmp1"),
                     {w->workId()}),
              RowsOf(QStringLiteral("select id_product, id_type_eating, id_card, kol, kolv from menutr_point where idm=? order by idmp"),
                     {requirement}));
    boxes = nullptr;
}

// The approved day of a settled inventory counting five more «Сад» than it was issued for, the copy
// computed anew and issued again:
// the inventory's question comes after every other one and before anything is shown as done; «Нет»
// leaves the file byte for byte and says what was kept and that the day menu no longer matches it.
TEST_F(DayMenuChangedAfterIssue, AReissueAsksEveryQuestionFirstAndNoLeavesTheFile)
{
    countSampleDay();
    if (HasFatalFailure())
        return;
    const long long garden = eatersOf(QStringLiteral("Сад"));
    ASSERT_GT(garden, 0);
    ScriptedMessages script;
    boxes = &script;
    countUnderTheIssue(QStringLiteral("Сад"), garden + 5);
    script.expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::Yes)
        .expect(QStringLiteral("По этому меню на день уже составлено меню-требование"), MsgAnswer::No)
        .expect(kDayMenuChanged, MsgAnswer::Yes);
    inDayMenuEditor(nullptr);
    SettleEvents();
    MenuReqWindow* w = menuRequirementWindow();
    ASSERT_TRUE(w);
    ASSERT_TRUE(script.allUsed()) << script.shown().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(MenuRequirementWork(*currentDatabase()).answersDayMenu(w->workId(), dayMenu));

    // The file as it lies on the disk once the program is idle: the log of the last commit folded in.
    ASSERT_TRUE(currentDatabase()->foldLogIntoFile());
    const QByteArray bytes = DatabaseBytesOnDisk(currentDatabase()->path());
    const QStringList before = issued();
    const int shownBefore = script.shown().size();
    const QString settledQuestion = QStringLiteral("Это изменение меняет учет на дату утвержденной инвентаризации");
    script.refuseUnexpected()
        .answerBeyondScript(QStringLiteral("Выполнить расход?"), MsgAnswer::Yes)
        .answerBeyondScript(QStringLiteral("которых либо нет на складе"), MsgAnswer::Yes)
        .answerBeyondScript(QStringLiteral("Выполнить расход? \"Да\""), MsgAnswer::Yes)
        .answerBeyondScript(settledQuestion, MsgAnswer::No);
    bool edited = false;
    whenModal<StoreDocumentWindow>([&](StoreDocumentWindow* editor) {
        edited = true;
        QTest::mouseClick(editor->okButton(), Qt::LeftButton);
        if (editor->isVisible())
            editor->done(QDialog::Rejected);
    });
    w->toolbar()->findChild<QAction*>(QStringLiteral("keySav"))->trigger();
    SettleEvents();
    EXPECT_TRUE(edited);
    const QStringList shown = script.shown().mid(shownBefore);
    int asked = -1;
    for (int i = 0; i < shown.size(); ++i)
        if (shown[i].contains(settledQuestion))
            asked = i;
    ASSERT_GE(asked, 0) << shown.join(QLatin1Char('\n')).toStdString();
    // Nothing shown as done, before the question or after «Нет»; the last word says what was kept.
    EXPECT_TRUE(reports.isEmpty()) << reports.join(QLatin1Char('\n')).toStdString();
    for (const QString& box : shown)
        EXPECT_FALSE(box.contains(QStringLiteral("выдан заново по меню-требованию"))) << box.toStdString();
    ASSERT_EQ(asked, shown.size() - 2) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(shown.last().startsWith(QStringLiteral("Расход не выполнен заново: меню-требование и его расход остались такими")))
        << shown.last().toStdString();
    EXPECT_TRUE(shown.last().contains(QStringLiteral("Меню на день изменено после их расчета"))) << shown.last().toStdString();
    EXPECT_EQ(issued(), before);
    EXPECT_TRUE(DatabaseBytesOnDisk(currentDatabase()->path()) == bytes);
    EXPECT_EQ(menuRequirementWindow(), w);
    boxes = nullptr;
}

// The day made a draft, its menu-requirement computed anew and «Выполнить расход?» answered «Да»:
// «Отмена» in the expense editor keeps neither the expense's new lines nor the menu-requirement's, and
// says so.
TEST_F(DayMenuChangedAfterIssue, CancelInTheExpenseEditorKeepsNoDraft)
{
    {
        ScriptedMessages script;
        script.expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::No)
            .expect(QStringLiteral("Меню на день станет черновиком"), MsgAnswer::Yes);
        inDayMenuEditor(nullptr);
        SettleEvents();
        EXPECT_TRUE(script.allUsed()) << script.shown().join(QLatin1Char('\n')).toStdString();
    }
    ASSERT_EQ(DbLookupValue(QStringLiteral("select status from expence_docum where id=?"), QStringLiteral("status"), {expense}).toInt(), 0);
    ScriptedMessages script;
    boxes = &script;
    script.expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::Yes)
        .expect(QStringLiteral("По этому меню на день уже составлено меню-требование"), MsgAnswer::Yes);
    inDayMenuEditor(nullptr);
    SettleEvents();
    ASSERT_TRUE(script.allUsed()) << script.shown().join(QLatin1Char('\n')).toStdString();
    MenuReqWindow* w = menuRequirementWindow();
    ASSERT_TRUE(w);
    // The copy computed anew stands for the day's own menu-requirement, never a second one.
    ASSERT_EQ(w->savedId(), requirement);

    // The file as it lies on the disk once the program is idle: the log of the last commit folded in.
    ASSERT_TRUE(currentDatabase()->foldLogIntoFile());
    const QByteArray bytes = DatabaseBytesOnDisk(currentDatabase()->path());
    const QStringList before = issued();
    const long long expensesBefore = DbRecordCount(QStringLiteral("select id from expence_docum"));
    const int shownBefore = script.shown().size();
    script.refuseUnexpected()
        .answerBeyondScript(QStringLiteral("Выполнить расход?"), MsgAnswer::Yes)
        .answerBeyondScript(QStringLiteral("которых либо нет на складе"), MsgAnswer::Yes);
    long long opened = 0;
    whenModal<StoreDocumentWindow>([&](StoreDocumentWindow* editor) {
        opened = DbRecordCount(QStringLiteral("select id from expence_docum"));
        QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
        if (editor->isVisible())
            editor->done(QDialog::Rejected);
    });
    w->toolbar()->findChild<QAction*>(QStringLiteral("keySav"))->trigger();
    // The editor showed the day's own expense issued anew; «Отмена» took it back with the menu-requirement
    // saved for it.
    EXPECT_EQ(opened, expensesBefore);
    EXPECT_EQ(issued(), before);
    EXPECT_TRUE(DatabaseBytesOnDisk(currentDatabase()->path()) == bytes);
    SettleEvents();
    const QStringList shown = script.shown().mid(shownBefore);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.last().startsWith(QStringLiteral("Расход не выполнен: меню-требование и расход за этот день остались такими")))
        << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reports.isEmpty()) << reports.join(QLatin1Char('\n')).toStdString();
    boxes = nullptr;
}

// «Отмена» in the expense editor, the day's menu-requirement issued for the first time (the day made a
// draft and its menu-requirement computed anew) or issued anew (the issued day's own opened): the
// window then shows what the file holds, closed or read again without the mark of a change, and leaving
// it asks nothing and keeps nothing beside the day's own documents, which stay as they were.
TEST_F(DayMenuChangedAfterIssue, AfterCancelInTheExpenseEditorTheWindowShowsWhatIsStored)
{
    struct Way {
        const char* name;
        bool draftFirst;   // the day made a draft, then its menu-requirement computed anew
    };
    const Way ways[] = {{"the issued day's own issued anew", false}, {"a first issue of the day made a draft", true}};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        if (way.draftFirst) {
            ScriptedMessages script;
            script.expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::No)
                .expect(QStringLiteral("Меню на день станет черновиком"), MsgAnswer::Yes);
            inDayMenuEditor(nullptr);
            SettleEvents();
            ASSERT_TRUE(script.allUsed()) << script.shown().join(QLatin1Char('\n')).toStdString();
        }
        {
            ScriptedMessages script;
            script.expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::Yes)
                .expect(QStringLiteral("По этому меню на день уже составлено меню-требование"), way.draftFirst ? MsgAnswer::Yes : MsgAnswer::No);
            inDayMenuEditor(nullptr);
            SettleEvents();
            ASSERT_TRUE(script.allUsed()) << script.shown().join(QLatin1Char('\n')).toStdString();
        }
        MenuReqWindow* w = menuRequirementWindow();
        ASSERT_TRUE(w);
        ASSERT_EQ(w->savedId(), requirement);
        const QStringList before = issued();
        const QStringList days = RowsOf(QStringLiteral("select * from menutm order by idm"));
        const QString stored = QStringLiteral("select id_product, id_type_eating, id_card, kol, kolv from menutr_point where idm=? order by idmp");
        const QString shown = QStringLiteral("select id_product, id_type_eating, id_card, kol, kolv from menutr_point1 where idm1=? order by idmp1");
        ScriptedMessages script;
        script.refuseUnexpected()
            .answerBeyondScript(QStringLiteral("Выполнить расход?"), MsgAnswer::Yes)
            .answerBeyondScript(QStringLiteral("которых либо нет на складе"), MsgAnswer::Yes)
            .answerBeyondScript(QStringLiteral("Расход не выполнен"), MsgAnswer::Ok);
        bool opened = false;
        whenModal<StoreDocumentWindow>([&](StoreDocumentWindow* editor) {
            opened = true;
            QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
            if (editor->isVisible())
                editor->done(QDialog::Rejected);
        });
        w->toolbar()->findChild<QAction*>(QStringLiteral("keySav"))->trigger();
        SettleEvents();
        ASSERT_TRUE(opened);
        EXPECT_EQ(issued(), before);
        // The day's menu-requirement window, wherever it stands among the windows (the journal the
        // expense editor opened may stand before it).
        QMdiSubWindow* sub = nullptr;
        for (QMdiSubWindow* each : program->main->mdiArea()->subWindowList())
            if (qobject_cast<MenuReqWindow*>(each->widget()))
                sub = each;
        if (sub) {
            EXPECT_EQ(sub->widget(), w);
            EXPECT_FALSE(w->windowTitle().endsWith(QStringLiteral("*"))) << w->windowTitle().toStdString();
            EXPECT_FALSE(w->changeState().marked());
            EXPECT_EQ(w->savedId(), requirement);
            EXPECT_EQ(RowsOf(shown, {w->workId()}), RowsOf(stored, {requirement}));
            // Closed, it asks nothing: there is nothing to keep.
            sub->close();
            SettleEvents();
        }
        for (QMdiSubWindow* each : program->main->mdiArea()->subWindowList())
            EXPECT_FALSE(qobject_cast<MenuReqWindow*>(each->widget()));
        EXPECT_EQ(issued(), before);
        EXPECT_EQ(RowsOf(QStringLiteral("select * from menutm order by idm")), days);
    }
}

// The sample day made a draft, and its dishes' recipes changed since (the day's stored total is then
// what its tech cards gave before): deleting its draft expense from the expenses' journal, and then its
// menu-requirement from theirs, writes the day's stored total again each time, so that the journal and
// the day's window show one sum, the one the day is priced at. While its menu-requirement stands, the
// day costs the planned cost of what that menu-requirement holds, as its papers print it, whatever the
// recipes became; once it is gone, the day menu prices its dishes by their recipes as they now stand.
TEST_F(DayMenuChangedAfterIssue, DeletingTheDaysDocumentsRewritesItsStoredTotal)
{
    {
        ScriptedMessages script;
        script.expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::No)
            .expect(QStringLiteral("Меню на день станет черновиком"), MsgAnswer::Yes);
        inDayMenuEditor(nullptr);
        SettleEvents();
        ASSERT_TRUE(script.allUsed()) << script.shown().join(QLatin1Char('\n')).toStdString();
    }
    db::Database& database = *currentDatabase();
    const QString sumSql = QStringLiteral("select [sum] as s from day_menu where id=?");
    const auto stored = [&] { return DbLookupValue(sumSql, QStringLiteral("s"), {dayMenu}).toDouble(); };
    // What the day is priced at now, worked out and not kept.
    const auto priced = [&] {
        database.beginTrans();
        const std::optional<double> total = WriteDocumentTotal(database, StoreKindDayMenu, dayMenu);
        database.rollback();
        return total.value_or(-1);
    };
    const auto recipesGrow = [&] {
        database.execute(QStringLiteral("update recipes set brutto=brutto*2, netto=netto*2 where id_card_recipes in (select o.id_card_recipe "
                                        "from output as o, day_menu_point as d where d.id_day_menu=? and o.id_card_recipe=d.id_card_recipe)"),
                         {dayMenu});
    };
    struct Deletion {
        const char* item;
        long long id;
        QStringList answers;   // the deletion's questions, each answered as it offers
        bool followsRecipes;   // the day is priced by its recipes once the document is gone
    };
    const Deletion deletions[] = {
        {"mnuExpense", expense, {QStringLiteral("Удалить выделенн"), QStringLiteral("вместе со строками")}, false},
        {"mnuM", requirement, {QStringLiteral("Удалить выделенн")}, true},
    };
    MainWindow& main = *program->main;
    for (const Deletion& d : deletions) {
        SCOPED_TRACE(d.item);
        recipesGrow();
        const double before = stored();
        // The menu-requirement still stands: the recipes change nothing yet.
        ASSERT_EQ(priced(), before);
        main.menuItem(QString::fromLatin1(d.item))->trigger();
        SettleEvents();
        auto* journal = qobject_cast<ListWindowWidget*>(main.mdiArea()->activeSubWindow()->widget());
        ASSERT_TRUE(journal);
        journal->findChild<QDateEdit*>(QStringLiteral("DTPicker2"))->setDate(ShippedDatabase::kSampleDay.addDays(-1));
        journal->findChild<QDateEdit*>(QStringLiteral("DTPicker3"))->setDate(ShippedDatabase::kSampleDay.addDays(1));
        SettleEvents();
        ASSERT_TRUE(journal->selectRowById(d.id));
        {
            ScriptedMessages script;
            script.refuseUnexpected()
                .expect(d.answers.front(), MsgAnswer::Yes);
            if (d.answers.size() > 1)
                script.expect(d.answers.back(), MsgAnswer::Ok);
            journal->runToolbarCommand(QStringLiteral("keyDel"));
            SettleEvents();
            EXPECT_TRUE(script.allUsed()) << script.shown().join(QLatin1Char('\n')).toStdString();
        }
        journal->parentWidget()->close();
        SettleEvents();
        EXPECT_EQ(stored(), priced());
        if (d.followsRecipes)
            EXPECT_GT(stored(), before);
        else
            EXPECT_EQ(stored(), before);
    }
    EXPECT_EQ(DbRecordCount(QStringLiteral("select id from expence_docum where id=?"), {expense}), 0);
    EXPECT_EQ(DbRecordCount(QStringLiteral("select idm from menutr where idm=?"), {requirement}), 0);
    // The day's window shows the sum stored.
    QString shown;
    inDayMenuEditor(nullptr, [&](StoreDocumentWindow& window) {
        shown = window.totalLabel()->text().section(QStringLiteral(": "), -1);
        window.close();
    });
    EXPECT_TRUE(shown.startsWith(db::moneyText(stored()) + QStringLiteral(" "))) << shown.toStdString() << " " << stored();
}

// The day's expense killed right after its commit: issued anew after the day's count changed, issued for
// the first time and executed by the editor's OK, or kept a draft by it; killed the instant the commit
// returned, or right before it. The file holds what was issued, and the next start of the file tells
// the expense as the file holds it, saying what is stored, never a stored one as an action that did not
// happen.
TEST_F(DayMenuChangedAfterIssue, AnExpenseKilledRightAfterItsCommitIsToldAsDone)
{
    struct Case {
        QString name;
        QString doneAs;   // empty: killed before the commit, told as not done
        int status;   // the stored expense's
        const char* step = "menu-expense-stored";
    };
    const QString reissued = QStringLiteral("расход выдан заново по меню-требованию, остатки на складе — с его новыми строками");
    const QString executed = QStringLiteral("меню-требование сохранено, расход за этот день выполнен, остатки на складе — с ним");
    const Case cases[] = {
        {QStringLiteral("reissue"), reissued, -1},
        {QStringLiteral("executed"), executed, -1},
        {QStringLiteral("draft"), QStringLiteral("меню-требование и черновик расхода за этот день сохранены"), 0},
        {QStringLiteral("reissue@action-committed"), reissued, -1, ""},
        {QStringLiteral("executed@action-committed"), executed, -1, ""},
        {QStringLiteral("reissue@action-commit-due"), QString(), -1, ""},
    };
    const ChildCase split = SplitChildCase(qEnvironmentVariable("KORVEL_CHILD_CASE"));
    const QString& childCase = split.name;
    if (!childCase.isEmpty()) {
        // The child: the program a kill ends right after the commit, its markers in the data folder of the
        // test that started it.
        qputenv("KORVEL_HOME", qgetenv("KORVEL_CHILD_HOME"));
        std::cout << "[file] " << currentDatabase()->path().toStdString() << std::endl;
        ScriptedMessages script;
        script.refuseUnexpected().echoShown();
        if (childCase == QLatin1String("reissue")) {
            countUnderTheIssue(QStringLiteral("Сад"), eatersOf(QStringLiteral("Сад")) + 5);
            script.expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::Yes)
                .expect(QStringLiteral("По этому меню на день уже составлено меню-требование"), MsgAnswer::No)
                .expect(kDayMenuChanged, MsgAnswer::Yes);
            inDayMenuEditor(nullptr);
        } else {
            script.expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::No)
                .expect(QStringLiteral("Меню на день станет черновиком"), MsgAnswer::Yes);
            inDayMenuEditor(nullptr);
            SettleEvents();
            script.expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::Yes)
                .expect(QStringLiteral("По этому меню на день уже составлено меню-требование"), MsgAnswer::Yes);
            inDayMenuEditor(nullptr);
        }
        SettleEvents();
        MenuReqWindow* w = menuRequirementWindow();
        ASSERT_TRUE(w);
        // (the last standing answer whose text a box holds is given)
        script.answerBeyondScript(QStringLiteral("Выполнить расход?"), MsgAnswer::Yes)
            .answerBeyondScript(QStringLiteral("Выполнить расход? \"Да\""), childCase == QLatin1String("draft") ? MsgAnswer::No : MsgAnswer::Yes)
            .answerBeyondScript(QStringLiteral("которых либо нет на складе"), MsgAnswer::Yes);
        whenModal<StoreDocumentWindow>([&](StoreDocumentWindow* editor) {
            QTest::mouseClick(editor->okButton(), Qt::LeftButton);
            if (editor->isVisible())
                editor->done(QDialog::Rejected);
        });
        KillAtStepFromNowOn(split.step);
        w->toolbar()->findChild<QAction*>(QStringLiteral("keySav"))->trigger();
        ADD_FAILURE() << "the expense was not stored";
        return;
    }
    const double issuedBefore = DbLookupValue(QStringLiteral("select sum(quantity) as q from expense where id_expence_docum=?"),
                                              QStringLiteral("q"), {expense})
                                    .toDouble();
    const QString action = QStringLiteral("выполнение расхода по меню-требованию на %1")
                               .arg(ShippedDatabase::kSampleDay.toString(QStringLiteral("dd.MM.yyyy")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const KilledChild child =
            RunKilledAt(QStringLiteral("DayMenuChangedAfterIssue.AnExpenseKilledRightAfterItsCommitIsToldAsDone"), c.step, c.name, 180000);
        const QString& output = child.output;
        const QString& childFile = child.file;
        ASSERT_TRUE(child.killed) << output.toStdString();
        ASSERT_FALSE(childFile.isEmpty()) << output.toStdString();
        {
            // The day's newest menu-requirement and its expense, as the commit stored them.
            auto database = db::Database::open(childFile, true);
            const long long stored =
                DbLookupValue(database.get(), QStringLiteral("select id_ex from menutr where idm=(select max(idm) from menutr)"), QStringLiteral("id_ex"))
                    .toLongLong();
            ASSERT_GT(stored, 0) << output.toStdString();
            EXPECT_EQ(DbLookupValue(database.get(), QStringLiteral("select status from expence_docum where id=?"), QStringLiteral("status"), {stored})
                          .toInt(),
                      c.status)
                << output.toStdString();
            const double issuedNow = DbLookupValue(database.get(), QStringLiteral("select sum(quantity) as q from expense where id_expence_docum=?"),
                                                   QStringLiteral("q"), {stored})
                                         .toDouble();
            if (c.doneAs.isEmpty())
                EXPECT_NEAR(issuedNow, issuedBefore, 1e-6);
            else if (c.name.startsWith(QLatin1String("reissue")))
                EXPECT_GT(issuedNow, issuedBefore + 1e-6);
            else
                EXPECT_EQ(stored, expense);   // the day's own expense, issued again
            database->close();
        }
        const QStringList told = UnfinishedAction::takeInterrupted(childFile);
        ASSERT_EQ(told.size(), 1) << output.toStdString();
        if (c.doneAs.isEmpty())
            EXPECT_EQ(told.front().toStdString(),
                      UnfinishedAction::interruptedLine(action, QStringLiteral("меню-требование и его расход остались такими, какими были до "
                                                                               "сохранения: расход выполнен со своими прежними строками, "
                                                                               "остатки на складе — прежними"))
                          .toStdString());
        else
            EXPECT_EQ(told.front().toStdString(), UnfinishedAction::doneLine(action, c.doneAs).toStdString());
        EXPECT_TRUE(UnfinishedAction::takeInterrupted(childFile).isEmpty());
    }
}

// The approved day moved to the next day in its editor: the OK asks whether its expense and
// menu-requirement move with it before it stores anything. Killed while that is asked, the file holds
// every date as it was and the next start says so; killed right after «Да» is stored, it tells all of
// them moved.
TEST_F(DayMenuChangedAfterIssue, ADayMenuRedatedAndKilledIsToldWithTheDateEachDocumentHas)
{
    const QDate was = ShippedDatabase::kSampleDay, now = was.addDays(1);
    const QString wasText = was.toString(QStringLiteral("dd.MM.yyyy")), nowText = now.toString(QStringLiteral("dd.MM.yyyy"));
    const QString asked = QStringLiteral("Дата утвержденного документа меню на день должна соответствовать дате");
    struct Case {
        QString name;
        QString told;
        QDate date;   // of every document, as stored
    };
    const QString action = QStringLiteral("изменение даты меню на день с %1 на %2").arg(wasText, nowText);
    const Case cases[] = {
        {QStringLiteral("asked"),
         UnfinishedAction::interruptedLine(action, QStringLiteral("даты меню на день, его меню-требований и расходов остались прежними")),
         was},
        {QStringLiteral("stored"),
         UnfinishedAction::doneLine(action, QStringLiteral("меню на день, его меню-требования и расходы — с датой %1").arg(nowText)), now},
        // The instant the commit returned, and right before it.
        {QStringLiteral("stored@action-committed"),
         UnfinishedAction::doneLine(action, QStringLiteral("меню на день, его меню-требования и расходы — с датой %1").arg(nowText)), now},
        {QStringLiteral("stored@action-commit-due"),
         UnfinishedAction::interruptedLine(action, QStringLiteral("даты меню на день, его меню-требований и расходов остались прежними")),
         was},
    };
    const ChildCase split = SplitChildCase(qEnvironmentVariable("KORVEL_CHILD_CASE"));
    const QString& childCase = split.name;
    if (!childCase.isEmpty()) {
        qputenv("KORVEL_HOME", qgetenv("KORVEL_CHILD_HOME"));
        std::cout << "[file] " << currentDatabase()->path().toStdString() << std::endl;
        ScriptedMessages script;
        script.refuseUnexpected().echoShown().answerBeyondScript(QStringLiteral("Открыть меню-требование?"), MsgAnswer::Yes);
        script.answerBeyondScript(asked, MsgAnswer::Yes);
        if (childCase == QLatin1String("asked"))
            script.whileShown([&](const QString& text) {
                if (text.contains(asked))
                    std::raise(SIGKILL);
            });
        inDayMenuEditor([&](StoreDocumentWindow& window) {
            KillAtStepFromNowOn(split.step);
            window.headerPanel()->dateField(1)->setValue(QDateTime(now, QTime(0, 0), Qt::UTC));
        });
        ADD_FAILURE() << "not killed";
        return;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const KilledChild child = RunKilledAt(
            QStringLiteral("DayMenuChangedAfterIssue.ADayMenuRedatedAndKilledIsToldWithTheDateEachDocumentHas"),
            c.name.contains(QLatin1Char('@')) ? "" : "day-menu-dates-stored", c.name, 180000);
        const QString& output = child.output;
        const QString& childFile = child.file;
        ASSERT_TRUE(child.killed) << output.toStdString();
        ASSERT_FALSE(childFile.isEmpty()) << output.toStdString();
        {
            auto database = db::Database::open(childFile, true);
            const auto dayOf = [&](const QString& sql, const QString& field) {
                return db::stored::dayOf(DbLookupValue(database.get(), sql, field));
            };
            EXPECT_EQ(dayOf(QStringLiteral("select ddate from day_menu where id=%1").arg(dayMenu), QStringLiteral("ddate")), c.date)
                << output.toStdString();
            EXPECT_EQ(dayOf(QStringLiteral("select ddate from expence_docum where id=%1").arg(expense), QStringLiteral("ddate")), c.date);
            EXPECT_EQ(dayOf(QStringLiteral("select [date] from menutr where idm=%1").arg(requirement), QStringLiteral("date")), c.date);
            database->close();
        }
        const QStringList told = UnfinishedAction::takeInterrupted(childFile);
        ASSERT_EQ(told.size(), 1) << output.toStdString();
        EXPECT_EQ(told.front().toStdString(), c.told.toStdString());
    }
}

// The approved day moved in its editor and «Да» given to moving its documents: the expense's move is
// checked as its own editor's OK checks a new date. Moved to the day before the receipt its batches came
// from, with nothing else in store (the question of what the day needs answered «Нет»), or across the day's settled
// inventory (its question answered «Нет»): every question comes before anything is stored, the date's
// first, and the file stays byte for byte as it was, with the editor open.
TEST_F(DayMenuChangedAfterIssue, ARedateTheExpensesCheckRefusesLeavesTheFile)
{
    const QString asked = QStringLiteral("Дата утвержденного документа меню на день должна соответствовать дате");
    const auto refusedRedate = [&](int days, const QString& refusal) {
        QByteArray bytes;
        const QStringList before = issued();
        ScriptedMessages script;
        script.refuseUnexpected()
            .answerBeyondScript(QStringLiteral("Открыть меню-требование?"), MsgAnswer::Yes)
            .answerBeyondScript(asked, MsgAnswer::Yes)
            .answerBeyondScript(refusal, MsgAnswer::No)
            .answerBeyondScript(QStringLiteral("Сохранить изменения?"), MsgAnswer::No);
        QString title;
        QDate shownDate;
        inDayMenuEditor(
            [&](StoreDocumentWindow& window) {
                // The file as it lies on the disk with the editor open, the log of the last commit folded in.
                ASSERT_TRUE(currentDatabase()->foldLogIntoFile());
                bytes = DatabaseBytesOnDisk(currentDatabase()->path());
                window.headerPanel()->dateField(1)->setValue(QDateTime(ShippedDatabase::kSampleDay.addDays(days), QTime(0, 0), Qt::UTC));
            },
            [&](StoreDocumentWindow& window) {
                window.okButton()->click();
                title = window.windowTitle();
                shownDate = window.headerPanel()->dateField(1)->value().date();
            });
        // The refused window shows the day as stored: its date, and a title without the mark of a change.
        const QString day = ShippedDatabase::kSampleDay.toString(QStringLiteral("dd.MM.yyyy"));
        EXPECT_EQ(shownDate, ShippedDatabase::kSampleDay);
        EXPECT_TRUE(title.endsWith(QStringLiteral(" от ") + day)) << title.toStdString();
        SettleEvents();
        const QStringList shown = script.shown();
        const auto first = [&](const QString& part) {
            for (qsizetype i = 0; i < shown.size(); ++i)
                if (shown[i].contains(part))
                    return i;
            return qsizetype(-1);
        };
        const qsizetype date = first(asked), refused = first(refusal);
        ASSERT_GE(date, 0) << shown.join(QLatin1Char('\n')).toStdString();
        ASSERT_GT(refused, date) << shown.join(QLatin1Char('\n')).toStdString();
        // Nothing went on after the refusal: no menu-requirement was offered, nothing shown as done.
        for (const QString& box : shown)
            EXPECT_FALSE(box.contains(QStringLiteral("По этому меню на день уже составлено меню-требование"))) << box.toStdString();
        EXPECT_TRUE(reports.isEmpty()) << reports.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(menuRequirementWindow(), nullptr);
        EXPECT_EQ(issued(), before);
        EXPECT_TRUE(DatabaseBytesOnDisk(currentDatabase()->path()) == bytes);
    };
    {
        SCOPED_TRACE("before the receipt");
        refusedRedate(-1, QStringLiteral("На новую дату на складе не хватает того, что требуется на день"));
    }
    countSampleDay();
    if (HasFatalFailure())
        return;
    {
        SCOPED_TRACE("across the settled inventory");
        refusedRedate(1, QStringLiteral("Это изменение меняет учет на дату утвержденной инвентаризации"));
    }
}

// The approved day moved to the day before the receipt its batches came from, an earlier receipt of the
// same products in store: the new day's batches hold what the day needs, so no shortage is asked; the
// expense is issued on its new day from the batches of that day, the same quantities, nothing missing;
// every document of the day takes the date.
TEST_F(DayMenuChangedAfterIssue, ARedateBeforeItsReceiptIssuesFromTheBatchesOfTheNewDay)
{
    db::Database& database = *currentDatabase();
    const QDate day = ShippedDatabase::kSampleDay.addDays(-1), earlier = ShippedDatabase::kSampleDay.addDays(-3);
    const long long receipt = DbLookupValue(QStringLiteral("select min(s.id_receipt) as r from expense as e, storage as s where s.id=e.id_storage and "
                                                           "e.id_expence_docum=?"),
                                            QStringLiteral("r"), {expense})
                                  .toLongLong();
    ASSERT_GT(receipt, 0);
    database.execute(QStringLiteral("insert into receipt ([№docum], rdate, status) values (\"77\", #%1#, -1)")
                         .arg(earlier.toString(QStringLiteral("MM/dd/yyyy"))));
    const long long early = DbLookupValue(QStringLiteral("select max(id) as r from receipt"), QStringLiteral("r")).toLongLong();
    database.execute(QStringLiteral("insert into storage (id_receipt, id_product, quantity, cost, IDSS, status, id_ed_izmer, date_realization, "
                                    "rddate) select %1, id_product, quantity, cost, IDSS, 0, id_ed_izmer, date_realization, #%2# from storage "
                                    "where id_receipt=%3")
                         .arg(early)
                         .arg(earlier.toString(QStringLiteral("MM/dd/yyyy")))
                         .arg(receipt));
    const QString perProduct = QStringLiteral("select s.id_product, sum(e.quantity) as q from expense as e, storage as s where s.id=e.id_storage and "
                                              "e.id_expence_docum=? group by s.id_product order by s.id_product");
    const QStringList issuedBefore = RowsOf(perProduct, {expense});
    ASSERT_FALSE(issuedBefore.isEmpty());

    ScriptedMessages script;
    boxes = &script;
    script.refuseUnexpected()
        .answerBeyondScript(QStringLiteral("Открыть меню-требование?"), MsgAnswer::Yes)
        .answerBeyondScript(QStringLiteral("Дата утвержденного документа меню на день должна соответствовать дате"), MsgAnswer::Yes)
        .answerBeyondScript(QStringLiteral("По этому меню на день уже составлено меню-требование"), MsgAnswer::No)
        .answerBeyondScript(QStringLiteral("Сохранить изменения?"), MsgAnswer::No);
    inDayMenuEditor([&](StoreDocumentWindow& window) {
        window.headerPanel()->dateField(1)->setValue(QDateTime(day, QTime(0, 0), Qt::UTC));
    });
    SettleEvents();
    const QString shown = script.shown().join(QLatin1Char('\n'));
    // Nothing the day needs is missing on the new day: no shortage is asked, of the day or of a batch.
    EXPECT_TRUE(script.shown().filter(QStringLiteral("На новую дату на складе")).isEmpty()) << shown.toStdString();
    const auto dayOf = [](const QString& sql, const QString& field, long long id) {
        return db::stored::dayOf(DbLookupValue(sql, field, {id}));
    };
    EXPECT_EQ(dayOf(QStringLiteral("select ddate from day_menu where id=?"), QStringLiteral("ddate"), dayMenu), day) << shown.toStdString();
    EXPECT_EQ(dayOf(QStringLiteral("select ddate from expence_docum where id=?"), QStringLiteral("ddate"), expense), day);
    EXPECT_EQ(dayOf(QStringLiteral("select [date] from menutr where idm=?"), QStringLiteral("date"), requirement), day);
    EXPECT_EQ(DbLookupValue(QStringLiteral("select status from expence_docum where id=?"), QStringLiteral("status"), {expense}).toInt(), -1);
    // The same quantities, every one from the earlier receipt; nothing reported missing.
    EXPECT_EQ(RowsOf(perProduct, {expense}), issuedBefore);
    EXPECT_EQ(RowsOf(QStringLiteral("select e.id from expense as e, storage as s where s.id=e.id_storage and e.id_expence_docum=? and "
                                    "s.id_receipt<>?"),
                     {expense, early}),
              QStringList());
    EXPECT_TRUE(reports.isEmpty()) << reports.join(QLatin1Char('\n')).toStdString();
    boxes = nullptr;
}

// The issued day, short of one product at its own date (its expense gave a quarter of what the day
// needs), moved to the day before its receipt, where an earlier receipt holds every product of the day
// and half of what the day needs of that one: the one shortage question names that product alone, with
// what the day needs and what the store holds, never the old lines' batches; «Да» issues the day's need
// from the new day's batches, and the table of what is missing says what the day needs.
TEST_F(DayMenuChangedAfterIssue, ARedatesShortageQuestionIsAboutTheDaysNeed)
{
    db::Database& database = *currentDatabase();
    const QDate day = ShippedDatabase::kSampleDay.addDays(-1), earlier = ShippedDatabase::kSampleDay.addDays(-3);
    const long long receipt = DbLookupValue(QStringLiteral("select min(s.id_receipt) as r from expense as e, storage as s where s.id=e.id_storage and "
                                                           "e.id_expence_docum=?"),
                                            QStringLiteral("r"), {expense})
                                  .toLongLong();
    ASSERT_GT(receipt, 0);
    const QString perProduct = QStringLiteral("select s.id_product, sum(e.quantity) as q from expense as e, storage as s where s.id=e.id_storage and "
                                              "e.id_expence_docum=? group by s.id_product order by s.id_product");
    const QStringList need = RowsOf(perProduct, {expense});
    ASSERT_GT(need.size(), 1);
    // The product the day needs most of, in its own unit.
    qsizetype most = 0;
    for (qsizetype i = 1; i < need.size(); ++i)
        if (need[i].section(QLatin1Char('|'), 1, 1).toDouble() > need[most].section(QLatin1Char('|'), 1, 1).toDouble())
            most = i;
    const long long shortProduct = need[most].section(QLatin1Char('|'), 0, 0).toLongLong();
    const QString name = DbLookupValue(QStringLiteral("select pname from products where id=?"), QStringLiteral("pname"), {shortProduct}).toString();
    const QString covered = DbLookupValue(QStringLiteral("select pname from products where id=?"), QStringLiteral("pname"),
                                          {need[most == 0 ? 1 : 0].section(QLatin1Char('|'), 0, 0).toLongLong()})
                                .toString();
    ASSERT_EQ(DbRecordCount(QStringLiteral("select s.id from storage as s, products as p where s.id_receipt=? and s.id_product=? and "
                                           "p.id=s.id_product and s.id_ed_izmer<>p.id_ed_izmer"),
                            {receipt, shortProduct}),
              0);
    const double dayNeeds = need[most].section(QLatin1Char('|'), 1, 1).toDouble();
    ASSERT_GT(dayNeeds, 0);
    database.execute(QStringLiteral("insert into receipt ([№docum], rdate, status) values (\"77\", #%1#, -1)")
                         .arg(earlier.toString(QStringLiteral("MM/dd/yyyy"))));
    const long long early = DbLookupValue(QStringLiteral("select max(id) as r from receipt"), QStringLiteral("r")).toLongLong();
    database.execute(QStringLiteral("insert into storage (id_receipt, id_product, quantity, cost, IDSS, status, id_ed_izmer, date_realization, "
                                    "rddate) select %1, id_product, quantity, cost, IDSS, 0, id_ed_izmer, date_realization, #%2# from storage "
                                    "where id_receipt=%3")
                         .arg(early)
                         .arg(earlier.toString(QStringLiteral("MM/dd/yyyy")))
                         .arg(receipt));
    // Half of what the day needs of the product, whatever the number of its batches.
    const long long batches = DbRecordCount(QStringLiteral("select id from storage where id_receipt=? and id_product=?"), {early, shortProduct});
    ASSERT_GT(batches, 0);
    database.execute(QStringLiteral("update storage set quantity=? where id_receipt=? and id_product=?"),
                     {std::round(dayNeeds / 2 / double(batches) * 100) / 100, early, shortProduct});
    const double inStore = DbLookupValue(QStringLiteral("select sum(quantity) as q from storage where id_receipt=? and id_product=?"),
                                         QStringLiteral("q"), {early, shortProduct})
                               .toDouble();
    ASSERT_LT(inStore, dayNeeds);
    // The day's issue at its own date gave a quarter of what it needs of the product.
    database.execute(QStringLiteral("update expense set quantity=quantity/4 where id_expence_docum=? and id_storage in (select id from storage "
                                    "where id_product=?)"),
                     {expense, shortProduct});
    WriteDocumentTotal(database, StoreKindExpense, expense);

    std::vector<ProductShortage> missing;
    shortageReportViewer() = [&](const ShortageReport& report) { missing.insert(missing.end(), report.rows.begin(), report.rows.end()); };
    ScriptedMessages script;
    boxes = &script;
    script.refuseUnexpected()
        .answerBeyondScript(QStringLiteral("Открыть меню-требование?"), MsgAnswer::Yes)
        .answerBeyondScript(QStringLiteral("Дата утвержденного документа меню на день должна соответствовать дате"), MsgAnswer::Yes)
        .answerBeyondScript(QStringLiteral("На новую дату на складе"), MsgAnswer::Yes)
        .answerBeyondScript(QStringLiteral("Сохранить изменения?"), MsgAnswer::No);
    inDayMenuEditor([&](StoreDocumentWindow& window) {
        window.headerPanel()->dateField(1)->setValue(QDateTime(day, QTime(0, 0), Qt::UTC));
    });
    SettleEvents();
    const QString shown = script.shown().join(QLatin1Char('\n'));
    const QStringList asked = script.shown().filter(QStringLiteral("На новую дату на складе"));
    ASSERT_EQ(asked.size(), 1) << shown.toStdString();
    const QString& question = asked.front();
    EXPECT_TRUE(question.contains(QStringLiteral("\"%1\"").arg(name))) << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("требуется ") + ReportQuantity(dayNeeds))) << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("на складе ") + ReportQuantity(inStore))) << question.toStdString();
    EXPECT_FALSE(question.contains(QStringLiteral("\"%1\"").arg(covered))) << question.toStdString();
    EXPECT_FALSE(question.contains(QStringLiteral("не поступила"))) << question.toStdString();
    // Issued on the new day: what the store holds of the short product, the day's need of every other.
    EXPECT_EQ(db::stored::dayOf(DbLookupValue(QStringLiteral("select ddate from expence_docum where id=?"), QStringLiteral("ddate"), {expense})), day);
    QStringList expected = need;
    expected[most] = QStringLiteral("%1|%2").arg(shortProduct).arg(inStore);
    EXPECT_EQ(RowsOf(perProduct, {expense}), expected);
    ASSERT_EQ(missing.size(), 1u) << shown.toStdString();
    EXPECT_EQ(missing.front().productId, shortProduct);
    EXPECT_DOUBLE_EQ(missing.front().need, dayNeeds);
    EXPECT_DOUBLE_EQ(missing.front().issued, inStore);
    boxes = nullptr;
}

// «Сад» five more on the issued day in its line dialog, copied to the whole day, and the day menu left
// with every answer «Нет»: after its OK («Открыть меню-требование?» «Нет» or «Да», the day's own question
// «Нет») by «Отмена», or at once by Escape or by closing the window. Nothing of the change reaches the
// file before the window asks «Сохранить изменения?», and «Нет» leaves the file byte for byte as it was
// with the editor open: the eater counts, the day's stored sum, the day still issued with its expense.
TEST_F(DayMenuChangedAfterIssue, AChangedCountOfTheIssuedDayIsKeptOnlyThroughItsQuestion)
{
    struct Way {
        const char* name;
        bool okFirst;   // the day menu's OK is pressed and refused first
        std::function<void(StoreDocumentWindow&)> leave;
        MsgAnswer open = MsgAnswer::No;   // the answer to «Открыть меню-требование?» at that OK
    };
    const Way ways[] = {
        {"OK refused, then «Отмена»", true, [](StoreDocumentWindow& w) { QTest::mouseClick(w.cancelButton(), Qt::LeftButton); }},
        {"the menu-requirement asked for, the day's question refused, then «Отмена»", true,
         [](StoreDocumentWindow& w) { QTest::mouseClick(w.cancelButton(), Qt::LeftButton); }, MsgAnswer::Yes},
        {"Escape", false, [](StoreDocumentWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"the window closed", false, [](StoreDocumentWindow& w) { w.close(); }},
    };
    const long long garden = eatersOf(QStringLiteral("Сад"));
    ASSERT_GT(garden, 0);
    const QStringList before = issued();
    const QString counts = QStringLiteral("select q.id, q.quantity from quantity_eating as q, day_menu_point as d where "
                                          "q.id_day_menu_point=d.id and d.id_day_menu=? order by q.id");
    const QStringList countsBefore = RowsOf(counts, {dayMenu});
    const QString statuses = QStringLiteral("select d.status, d.[sum], r.status, e.status from day_menu as d, menutm as m, menutr as r, "
                                            "expence_docum as e where d.id=? and m.id_day_menu=d.id and r.idm=m.idm and e.id=r.id_ex");
    const QStringList statusesBefore = RowsOf(statuses, {dayMenu});
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        QByteArray bytes;
        bool held = false, left = false;
        ScriptedMessages script;
        script.expect(QStringLiteral("Скопировать введенное Вами количество на весь день"), MsgAnswer::Yes);
        if (way.okFirst)
            script.expect(QStringLiteral("Открыть меню-требование?"), way.open).expect(QStringLiteral("Меню на день станет черновиком"), MsgAnswer::No);
        script.expect(QStringLiteral("Сохранить изменения?"), MsgAnswer::No);
        inDayMenuEditor(
            [&](StoreDocumentWindow& window) {
                // The file as it lies on the disk with the editor open, the log of the last commit folded in.
                ASSERT_TRUE(currentDatabase()->foldLogIntoFile());
                bytes = DatabaseBytesOnDisk(currentDatabase()->path());
                TypeCountOnFirstLineOf(window, QStringLiteral("Сад"), garden + 5);
                // The window shows the change as its own, and marks itself changed.
                held = eatersOf(QStringLiteral("Сад")) == garden + 5 && window.windowTitle().endsWith(QStringLiteral(" *"));
            },
            [&](StoreDocumentWindow& window) {
                if (way.okFirst) {
                    window.okButton()->click();
                    EXPECT_TRUE(window.isVisible());
                    EXPECT_TRUE(window.windowTitle().endsWith(QStringLiteral(" *"))) << window.windowTitle().toStdString();
                }
                way.leave(window);
                left = !window.isVisible();
            });
        SettleEvents();
        EXPECT_TRUE(held);
        EXPECT_TRUE(left);
        EXPECT_TRUE(script.allUsed()) << script.shown().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(eatersOf(QStringLiteral("Сад")), garden);
        EXPECT_EQ(RowsOf(counts, {dayMenu}), countsBefore);
        EXPECT_EQ(RowsOf(statuses, {dayMenu}), statusesBefore);
        EXPECT_EQ(issued(), before);
        EXPECT_EQ(menuRequirementWindow(), nullptr);
        EXPECT_TRUE(DatabaseBytesOnDisk(currentDatabase()->path()) == bytes);
    }

    // «Да» to the day's question keeps the change with it: the day and its documents are drafts, the
    // counts are the new ones, and the day's stored sum is the one its tech cards give now.
    ScriptedMessages script;
    script.expect(QStringLiteral("Скопировать введенное Вами количество на весь день"), MsgAnswer::Yes)
        .expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::No)
        .expect(QStringLiteral("Меню на день станет черновиком"), MsgAnswer::Yes);
    inDayMenuEditor([&](StoreDocumentWindow& window) { TypeCountOnFirstLineOf(window, QStringLiteral("Сад"), garden + 5); });
    SettleEvents();
    EXPECT_TRUE(script.allUsed()) << script.shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(eatersOf(QStringLiteral("Сад")), garden + 5);
    const QStringList now = RowsOf(statuses, {dayMenu});
    ASSERT_EQ(now.size(), 1);
    EXPECT_EQ(now.front().section(QLatin1Char('|'), 0, 0), QStringLiteral("0"));
    EXPECT_EQ(now.front().section(QLatin1Char('|'), 2, 3), QStringLiteral("0|0"));
    EXPECT_GT(now.front().section(QLatin1Char('|'), 1, 1).toDouble(), statusesBefore.front().section(QLatin1Char('|'), 1, 1).toDouble());
}

// «Сад» five more on the issued day and «Да» to «Открыть меню-требование?»: the day's own question is
// the next thing asked, before any other question or write. «Нет» to it keeps the window open with the
// change held and the file byte for byte as it was; «Да» keeps the change with the issue taken back (the
// day and its documents drafts, the day's stored sum the one its tech cards give now), and the day's
// menu-requirement, computed anew, answers the day as it now stands.
TEST_F(DayMenuChangedAfterIssue, OpeningTheMenuRequirementOfAChangedIssuedDayAsksTheDaysQuestionFirst)
{
    const long long garden = eatersOf(QStringLiteral("Сад"));
    ASSERT_GT(garden, 0);
    const QString statuses = QStringLiteral("select d.status, d.[sum], r.status, e.status from day_menu as d, menutm as m, menutr as r, "
                                            "expence_docum as e where d.id=? and m.id_day_menu=d.id and r.idm=m.idm and e.id=r.id_ex");
    const QStringList statusesBefore = RowsOf(statuses, {dayMenu});
    ASSERT_EQ(statusesBefore.size(), 1);
    const QString day = QStringLiteral("Меню на день станет черновиком");
    QByteArray bytes;
    bool stayed = false, heldAfterNo = false, fileAfterNo = false;
    ScriptedMessages script;
    script.refuseUnexpected()
        .expect(QStringLiteral("Скопировать введенное Вами количество на весь день"), MsgAnswer::Yes)
        .expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::Yes)
        .expect(day, MsgAnswer::No)
        .expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::Yes)
        .expect(day, MsgAnswer::Yes)
        .expect(QStringLiteral("По этому меню на день уже составлено меню-требование"), MsgAnswer::Yes);
    inDayMenuEditor(
        [&](StoreDocumentWindow& window) {
            ASSERT_TRUE(currentDatabase()->foldLogIntoFile());
            bytes = DatabaseBytesOnDisk(currentDatabase()->path());
            TypeCountOnFirstLineOf(window, QStringLiteral("Сад"), garden + 5);
        },
        [&](StoreDocumentWindow& window) {
            window.okButton()->click();
            stayed = window.isVisible() && window.windowTitle().endsWith(QStringLiteral(" *"));
            heldAfterNo = eatersOf(QStringLiteral("Сад")) == garden + 5;
            fileAfterNo = DatabaseBytesOnDisk(currentDatabase()->path()) == bytes;
            window.okButton()->click();
        });
    SettleEvents();
    EXPECT_TRUE(script.allUsed()) << script.shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(heldAfterNo);
    EXPECT_TRUE(fileAfterNo);
    // Kept with its question: the counts are the new ones, the day and its documents drafts.
    EXPECT_EQ(eatersOf(QStringLiteral("Сад")), garden + 5);
    const QStringList now = RowsOf(statuses, {dayMenu});
    ASSERT_EQ(now.size(), 1);
    EXPECT_EQ(now.front().section(QLatin1Char('|'), 0, 0), QStringLiteral("0"));
    EXPECT_EQ(now.front().section(QLatin1Char('|'), 2, 3), QStringLiteral("0|0"));
    EXPECT_GT(now.front().section(QLatin1Char('|'), 1, 1).toDouble(), statusesBefore.front().section(QLatin1Char('|'), 1, 1).toDouble());
    MenuReqWindow* w = menuRequirementWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->savedId(), requirement);
    EXPECT_TRUE(MenuRequirementWork(*currentDatabase()).answersDayMenu(w->workId(), dayMenu));
}

// The issued day's count changed in its editor and the program killed while «Сохранить изменения?» is
// asked: the file holds the day as it was, and the next start of the file says that the change was not
// made and the day menu is as it was written.
TEST_F(DayMenuChangedAfterIssue, AKillWhileTheDaysChangeIsHeldIsToldAtTheNextStart)
{
    const ChildCase split = SplitChildCase(qEnvironmentVariable("KORVEL_CHILD_CASE"));
    if (!split.name.isEmpty()) {
        qputenv("KORVEL_HOME", qgetenv("KORVEL_CHILD_HOME"));
        std::cout << "[file] " << currentDatabase()->path().toStdString() << std::endl;
        ScriptedMessages script;
        script.refuseUnexpected().echoShown().answerBeyondScript(QStringLiteral("Скопировать введенное Вами количество на весь день"),
                                                                 MsgAnswer::Yes);
        script.whileShown([](const QString& text) {
            if (text.contains(QStringLiteral("Сохранить изменения?")))
                std::raise(SIGKILL);
        });
        inDayMenuEditor([&](StoreDocumentWindow& window) { TypeCountOnFirstLineOf(window, QStringLiteral("Сад"), eatersOf(QStringLiteral("Сад")) + 5); },
                        [](StoreDocumentWindow& window) { QTest::mouseClick(window.cancelButton(), Qt::LeftButton); });
        ADD_FAILURE() << "not killed";
        return;
    }
    const long long garden = eatersOf(QStringLiteral("Сад"));
    const KilledChild child =
        RunKilledAt(QStringLiteral("DayMenuChangedAfterIssue.AKillWhileTheDaysChangeIsHeldIsToldAtTheNextStart"), "", QStringLiteral("held"), 180000);
    ASSERT_TRUE(child.killed) << child.output.toStdString();
    ASSERT_FALSE(child.file.isEmpty()) << child.output.toStdString();
    {
        auto database = db::Database::open(child.file, true);
        EXPECT_EQ(DbLookupValue(database.get(),
                                QStringLiteral("select max(q.quantity) as n from quantity_eating as q, day_menu_point as d, type_eating as t "
                                               "where q.id_day_menu_point=d.id and d.id_day_menu=? and q.id_type_eating=t.id and t.shname=?"),
                                QStringLiteral("n"), {dayMenu, QStringLiteral("Сад")})
                      .toLongLong(),
                  garden)
            << child.output.toStdString();
        database->close();
    }
    const QStringList told = UnfinishedAction::takeInterrupted(child.file);
    ASSERT_EQ(told.size(), 1) << child.output.toStdString();
    EXPECT_TRUE(told.front().startsWith(QStringLiteral("Прошлая работа программы прервалась во время действия «изменение документа «Меню на день")))
        << told.front().toStdString();
    EXPECT_TRUE(told.front().contains(QStringLiteral("оно не выполнено, меню на день осталось таким, каким было записано")))
        << told.front().toStdString();
}
