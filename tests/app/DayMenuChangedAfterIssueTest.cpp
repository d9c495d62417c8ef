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
#include "logic/stock/ShortageReport.h"
#include "logic/stock/StoreReports.h"
#include "logic/stock/menureq/MenuRequirementWork.h"
#include "menus/MenuReqWindow.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Folders.h"
#include "platform/db/UnfinishedAction.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"
#include "records/RecordDialogWidget.h"
#include "shell/MainWindow.h"
#include "store/StoreDocumentWindow.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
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

// «Ясли» one more on the approved day: «Нет» to a new document reopens the saved menu-requirement, which
// says the day menu changed; its old figures are neither saved nor issued by «Сохранить и закрыть» or
// «Сохранить меню-требование», each of which offers «Обновить МТ», and taken the offer computes the copy
// from the day menu as it now stands.
TEST_F(DayMenuChangedAfterIssue, TheSavedMenuRequirementSaysSoAndIssuesNothingStale)
{
    const long long nursery = eatersOf(QStringLiteral("Ясли"));
    ASSERT_GT(nursery, 0);
    const QStringList before = issued();
    ScriptedMessages script;
    boxes = &script;
    script.expect(QStringLiteral("Скопировать введенное Вами количество на весь день"), MsgAnswer::Yes)
        .expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::Yes)
        .expect(QStringLiteral("Уже есть составленные меню-требования"), MsgAnswer::No)
        .expect(kDayMenuChanged, MsgAnswer::No);
    inDayMenuEditor([&](StoreDocumentWindow& window) { TypeCountOnFirstLineOf(window, QStringLiteral("Ясли"), nursery + 1); });
    SettleEvents();
    ASSERT_EQ(eatersOf(QStringLiteral("Ясли")), nursery + 1);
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

// «Сад» five more on the approved day of a settled inventory, the copy computed anew and issued again:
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
    script.expect(QStringLiteral("Скопировать введенное Вами количество на весь день"), MsgAnswer::Yes)
        .expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::Yes)
        .expect(QStringLiteral("Уже есть составленные меню-требования"), MsgAnswer::No)
        .expect(kDayMenuChanged, MsgAnswer::Yes);
    inDayMenuEditor([&](StoreDocumentWindow& window) { TypeCountOnFirstLineOf(window, QStringLiteral("Сад"), garden + 5); });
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
        .expect(QStringLiteral("Уже есть составленные меню-требования"), MsgAnswer::Yes);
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
            script.expect(QStringLiteral("Скопировать введенное Вами количество на весь день"), MsgAnswer::Yes)
                .expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::Yes)
                .expect(QStringLiteral("Уже есть составленные меню-требования"), MsgAnswer::No)
                .expect(kDayMenuChanged, MsgAnswer::Yes);
            inDayMenuEditor([&](StoreDocumentWindow& window) { TypeCountOnFirstLineOf(window, QStringLiteral("Сад"), eatersOf(QStringLiteral("Сад")) + 5); });
        } else {
            script.expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::No)
                .expect(QStringLiteral("Меню на день станет черновиком"), MsgAnswer::Yes);
            inDayMenuEditor(nullptr);
            SettleEvents();
            script.expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::Yes)
                .expect(QStringLiteral("Уже есть составленные меню-требования"), MsgAnswer::Yes);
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
// from, with nothing else in store (each batch's question answered «Нет»), or across the day's settled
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
            EXPECT_FALSE(box.contains(QStringLiteral("Уже есть составленные меню-требования"))) << box.toStdString();
        EXPECT_TRUE(reports.isEmpty()) << reports.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(menuRequirementWindow(), nullptr);
        EXPECT_EQ(issued(), before);
        EXPECT_TRUE(DatabaseBytesOnDisk(currentDatabase()->path()) == bytes);
    };
    {
        SCOPED_TRACE("before the receipt");
        refusedRedate(-1, QStringLiteral("не поступила на склад к дате документа"));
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
// same products in store: «Да» to each batch's question issues the expense on its new day from the
// batches of that day, the same quantities, nothing missing; every document of the day takes the date.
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
        .answerBeyondScript(QStringLiteral("не поступила на склад к дате документа"), MsgAnswer::Yes)
        .answerBeyondScript(QStringLiteral("Сохранить изменения?"), MsgAnswer::No);
    inDayMenuEditor([&](StoreDocumentWindow& window) {
        window.headerPanel()->dateField(1)->setValue(QDateTime(day, QTime(0, 0), Qt::UTC));
    });
    SettleEvents();
    const QString shown = script.shown().join(QLatin1Char('\n'));
    // One question names every batch not received by the new day, whatever their number.
    const QStringList asked = script.shown().filter(QStringLiteral("не поступила на склад к дате документа"));
    ASSERT_EQ(asked.size(), 1) << shown.toStdString();
    EXPECT_GT(asked.front().count(QStringLiteral("не поступила на склад к дате документа")), 1) << shown.toStdString();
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

// «Сад» five more on the issued day in its line dialog, copied to the whole day, and the day menu left
// with every answer «Нет»: after its OK («Открыть меню-требование?» «Нет», the day's own question «Нет»)
// by «Отмена», or at once by Escape or by closing the window. Nothing of the change reaches the file
// before the window asks «Сохранить изменения?», and «Нет» leaves the file byte for byte as it was with
// the editor open: the eater counts, the day's stored sum, the day still issued with its expense.
TEST_F(DayMenuChangedAfterIssue, AChangedCountOfTheIssuedDayIsKeptOnlyThroughItsQuestion)
{
    struct Way {
        const char* name;
        bool okFirst;   // the day menu's OK is pressed and refused first
        std::function<void(StoreDocumentWindow&)> leave;
    };
    const Way ways[] = {
        {"OK refused, then «Отмена»", true, [](StoreDocumentWindow& w) { QTest::mouseClick(w.cancelButton(), Qt::LeftButton); }},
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
            script.expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::No).expect(QStringLiteral("Меню на день станет черновиком"), MsgAnswer::No);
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
