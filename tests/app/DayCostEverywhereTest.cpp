// The sample day of a database made by the first start, changed after its issue through the program's
// own windows (five more «Сад», «Да» to the day's question, its menu-requirement recounted): whatever is
// answered after that, the day has one cost. Not issued, it is the planned cost of its menu-requirement's
// lines as its papers print it, rounded once to the kopeck, in the file (MENUTR.STOIM and day_menu.SUM),
// in the menu-requirement window (saved, and opened again from its journal) and in the journals of
// menu-requirements, expenses and day menus; a draft expense's old lines and sum never stand for it, and
// the draft expense holds the day's need as saved. Executed, every one of them states what the expense
// issued.
#include "support/IssuedSampleDay.h"
#include "support/StoredRows.h"

#include "dialogs/ReportParameterDialog.h"

#include "data/common/AppState.h"
#include "logic/forms/menureq/MenuReqPrintData.h"
#include "logic/forms/menureq/MenuReqPrintFrame.h"
#include "logic/forms/menureq/PlannedDayPaper.h"
#include "logic/stock/DayCost.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/ShortageReport.h"
#include "logic/stock/StoreReports.h"
#include "logic/stock/menureq/MenuRequirementWork.h"
#include "platform/db/JetValue.h"
#include "platform/db/PlainNumberText.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolBar>

#include <cmath>
#include <map>

namespace {

// The first field of the first row `sql` gives, as a number.
double FigureOf(const QString& sql, const db::SqlParams& params)
{
    auto rs = currentDatabase()->openRecordset(sql, db::RecordsetType::Snapshot, params);
    return rs->eof() ? std::nan("") : db::JetValue::toNumber(rs->value(0)).value_or(std::nan(""));
}

// A money figure as a window or a journal shows it ("10 462,81"), read back.
double shownMoney(const QString& text)
{
    return db::JetValue::textToNumber(text.trimmed()).value_or(std::nan(""));
}

}  // namespace

class DayCostEverywhere : public OnTheIssuedSampleDay {
protected:
    void SetUp() override
    {
        OnTheIssuedSampleDay::SetUp();
        // What an issue changed and could not issue is shown in tables of its own: not here.
        reportTableWindow() = [](const ReportTable&) {};
        shortageReportViewer() = [](const ShortageReport&) {};
    }
    void TearDown() override
    {
        closeMenuRequirementWindows();
        reportTableWindow() = nullptr;
        shortageReportViewer() = nullptr;
        OnTheIssuedSampleDay::TearDown();
    }

    long long gardenEaters()
    {
        return NumberOf(QStringLiteral("select max(q.quantity) as n from quantity_eating as q, day_menu_point as d, type_eating as t "
                                       "where q.id_day_menu_point=d.id and d.id_day_menu=? and q.id_type_eating=t.id and t.shname=?"),
                        {dayMenu, QStringLiteral("Сад")});
    }

    MenuReqWindow* menuRequirementWindow()
    {
        const QList<MenuReqWindow*> open = menuRequirementWindows();
        return open.isEmpty() ? nullptr : open.front();
    }

    // The issued day changed (five more «Сад», «Да» to the day's question) and its menu-requirement
    // recounted in its window, not yet saved.
    MenuReqWindow* changeTheIssuedDayAndRecount()
    {
        const long long garden = gardenEaters();
        ScriptedMessages script;
        script.refuseUnexpected()
            .expect(QStringLiteral("Скопировать введенное Вами количество на весь день"), MsgAnswer::Yes)
            .expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::Yes)
            .expect(QStringLiteral("Меню на день станет черновиком"), MsgAnswer::Yes)
            .expect(kRecountQuestion, MsgAnswer::Yes);
        inDayMenuEditor([&](StoreDocumentWindow& window) { TypeCountOnFirstLineOf(window, QStringLiteral("Сад"), garden + 5); });
        SettleEvents();
        EXPECT_TRUE(script.allUsed()) << script.shown().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(gardenEaters(), garden + 5);
        MenuReqWindow* w = menuRequirementWindow();
        if (w) {
            EXPECT_EQ(w->savedId(), requirement);
            EXPECT_TRUE(MenuRequirementWork(*currentDatabase()).answersDayMenu(w->workId(), dayMenu));
        }
        return w;
    }

    // «Сохранить меню-требование» with «Выполнить расход?» answered `answer` (the editor's OK executes
    // the expense where it opens).
    void saveFromWindow(MenuReqWindow& w, MsgAnswer answer)
    {
        ScriptedMessages script;
        script.refuseUnexpected()
            .answerBeyondScript(QStringLiteral("Выполнить расход?"), answer)
            .answerBeyondScript(QStringLiteral("которых либо нет на складе"), MsgAnswer::Yes)
            .answerBeyondScript(QStringLiteral("Выполнить документ"), MsgAnswer::Yes)
            .answerBeyondScript(QStringLiteral("Провести"), MsgAnswer::Yes);
        bool edited = false;
        if (answer == MsgAnswer::Yes)
            whenModal<StoreDocumentWindow>([&](StoreDocumentWindow* editor) {
                edited = true;
                editor->okButton()->click();
                if (editor->isVisible())
                    editor->done(QDialog::Accepted);
            });
        w.toolbar()->findChild<QAction*>(QStringLiteral("keySav"))->trigger();
        SettleEvents();
        EXPECT_EQ(edited, answer == MsgAnswer::Yes) << script.shown().join(QLatin1Char('\n')).toStdString();
    }

    // The journal opened by menu item `item` for the sample day: the figure of the row of `id` in its
    // column whose caption starts with `caption`; none where the row is not listed.
    std::optional<double> journalFigure(const char* item, long long id, const QString& caption)
    {
        MainWindow& main = *program->main;
        main.menuItem(QString::fromLatin1(item))->trigger();
        SettleEvents();
        auto* journal = qobject_cast<ListWindowWidget*>(main.mdiArea()->activeSubWindow()->widget());
        if (!journal)
            return std::nullopt;
        journal->picker(0)->setDate(ShippedDatabase::kSampleDay.addDays(-1));
        journal->picker(1)->setDate(ShippedDatabase::kSampleDay.addDays(1));
        SettleEvents();
        std::optional<double> figure;
        if (journal->selectRowById(id)) {
            ListViewControl& rows = journal->masterList();
            for (int c = 1; c <= rows.columnCount(); ++c)
                if (rows.columnCaption(c).startsWith(caption))
                    figure = shownMoney(rows.text(rows.currentRow(), c));
        }
        journal->parentWidget()->close();
        SettleEvents();
        return figure;
    }

    // The day's figure on its papers: the planned cost they print before the issue.
    double papersPlannedCost()
    {
        const menureqprint::MenuReqPrintData data(*currentDatabase(),
                                                  menureqprint::PrintDocumentOf(dayMenu, requirement, StoreOfMenuRequirement(*currentDatabase(), requirement)));
        return menureqprint::PlannedDayCostOf(data).total;
    }

    // Every figure of the day: the file's, the window's and the journals', each equal to `cost`.
    void expectEverywhere(double cost, MenuReqWindow* w, bool issued)
    {
        EXPECT_DOUBLE_EQ(FigureOf(QStringLiteral("select stoim from menutr where idm=?"), {requirement}), cost);
        EXPECT_DOUBLE_EQ(FigureOf(QStringLiteral("select [sum] from day_menu where id=?"), {dayMenu}), cost);
        if (w) {
            EXPECT_EQ(w->totalText()->text(), db::moneyText(cost));
            EXPECT_EQ(w->totalCaption()->text() == QStringLiteral("Сумма (расход):"), issued) << w->totalCaption()->text().toStdString();
        }
        // The day menu's editor, opened from its journal and left as it was, totals its lines to it.
        QString total;
        ScriptedMessages leaving;
        leaving.refuseUnexpected();
        inDayMenuEditor(nullptr, [&](StoreDocumentWindow& editor) {
            total = editor.totalLabel()->text();
            QTest::mouseClick(editor.cancelButton(), Qt::LeftButton);
        });
        EXPECT_TRUE(total.contains(QStringLiteral(": ") + db::moneyText(cost) + QLatin1Char(' '))) << total.toStdString();
        EXPECT_TRUE(leaving.shown().isEmpty()) << leaving.shown().join(QLatin1Char('\n')).toStdString();
        expectInJournals(cost);
    }

    void expectInJournals(double cost)
    {
        EXPECT_EQ(journalFigure("mnuM", requirement, QStringLiteral("Стоимость")), std::optional<double>(cost));
        EXPECT_EQ(journalFigure("mnuExpense", expense, QStringLiteral("Сумма")), std::optional<double>(cost));
        EXPECT_EQ(journalFigure("mnuDayMenu", dayMenu, QStringLiteral("Сумма")), std::optional<double>(cost));
    }

    // The expense's lines: per product and eater type, the quantity it issues in the product's unit.
    std::map<std::pair<long long, long long>, double> expenseNeed()
    {
        std::map<std::pair<long long, long long>, double> need;
        for (auto rs = currentDatabase()->openRecordset(QStringLiteral("select s.id_product, x.id_type_eating, x.quantity*u.koef/p_u.koef "
                                                                       "from expense as x, storage as s, ed_izmer as u, products as p, "
                                                                       "ed_izmer as p_u where x.id_expence_docum=? and s.id=x.id_storage "
                                                                       "and u.id=s.id_ed_izmer and p.id=s.id_product and p_u.id=p.id_ed_izmer"),
                                                        db::RecordsetType::Snapshot, {expense});
             !rs->eof(); rs->moveNext())
            need[{rs->value(0).toLongLong(), rs->value(1).toLongLong()}] += rs->value(2).toDouble();
        return need;
    }
    std::map<std::pair<long long, long long>, double> savedNeed()
    {
        std::map<std::pair<long long, long long>, double> need;
        for (auto rs = currentDatabase()->openRecordset(QStringLiteral("select id_product, id_type_eating, sum(kolv) from menutr_point where idm=? "
                                                                       "group by id_product, id_type_eating"),
                                                        db::RecordsetType::Snapshot, {requirement});
             !rs->eof(); rs->moveNext())
            need[{rs->value(0).toLongLong(), rs->value(1).toLongLong()}] = rs->value(2).toDouble();
        return need;
    }

    static inline const QString kRecountQuestion = QStringLiteral("По этому меню на день уже составлено меню-требование");
};

// «Выполнить расход?» «Нет» after the recount: the saved menu-requirement, the day menu, the window right
// after saving and opened again from its journal, and the three journals all state the papers' planned
// cost; the draft expense holds the recounted need, not its old lines, and its journal row the day's cost.
// «Да» then, the editor's OK executing the expense: every one of them states what the expense issued.
TEST_F(DayCostEverywhere, ANotIssuedDayShowsItsPlannedCostEverywhereAndAnIssuedOneWhatItsExpenseIssued)
{
    const QStringList oldLines = RowsOf(QStringLiteral("select id_storage, id_type_eating, quantity from expense where id_expence_docum=? order by id"),
                                        {expense});
    const double oldIssued = FigureOf(QStringLiteral("select [sum] from expence_docum where id=?"), {expense});
    MenuReqWindow* w = changeTheIssuedDayAndRecount();
    ASSERT_TRUE(w);
    // Taken back, the day costs its planned cost at once, never the sum its expense issued before.
    {
        const std::optional<MenuRequirementCost> cost = MenuRequirementCostOf(*currentDatabase(), requirement);
        ASSERT_TRUE(cost);
        EXPECT_FALSE(cost->issued);
        EXPECT_DOUBLE_EQ(FigureOf(QStringLiteral("select stoim from menutr where idm=?"), {requirement}), cost->total);
    }

    saveFromWindow(*w, MsgAnswer::No);
    ASSERT_EQ(menuRequirementWindow(), w);
    EXPECT_FALSE(w->changeState().marked());
    // The stored rows: the menu-requirement, its expense a draft, the day menu a draft.
    EXPECT_EQ(RowsOf(QStringLiteral("select status, id_ex from menutr where idm=?"), {requirement}),
              QStringList{QStringLiteral("0|%1").arg(expense)});
    EXPECT_EQ(RowsOf(QStringLiteral("select status from expence_docum where id=?"), {expense}), QStringList{QStringLiteral("0")});
    EXPECT_EQ(RowsOf(QStringLiteral("select status from day_menu where id=?"), {dayMenu}), QStringList{QStringLiteral("0")});
    EXPECT_EQ(NumberOf(QStringLiteral("select count(*) as n from menutr")), 1);
    EXPECT_EQ(NumberOf(QStringLiteral("select count(*) as n from expence_docum")), 1);
    const double planned = papersPlannedCost();
    EXPECT_GT(planned, 0);
    EXPECT_NE(planned, oldIssued);
    EXPECT_DOUBLE_EQ(planned, std::round(planned * 100) / 100);
    expectEverywhere(planned, w, false);
    // The draft expense holds the recounted need as far as the store holds it, not its old lines.
    EXPECT_NE(RowsOf(QStringLiteral("select id_storage, id_type_eating, quantity from expense where id_expence_docum=? order by id"), {expense}),
              oldLines);
    const auto need = savedNeed();
    for (const auto& [key, quantity] : expenseNeed()) {
        ASSERT_TRUE(need.count(key)) << key.first << "/" << key.second;
        EXPECT_LE(quantity, need.at(key) + 1e-6) << key.first << "/" << key.second;
    }

    // Opened again from its journal: the same figure, never the old issue's.
    closeMenuRequirementWindows();
    ASSERT_EQ(menuRequirementWindow(), nullptr);
    expectEverywhere(planned, nullptr, false);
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
        ScriptedMessages script;
        script.refuseUnexpected();
        journal->runToolbarCommand(QStringLiteral("keyEdit"));
        SettleEvents();
        EXPECT_TRUE(script.shown().isEmpty()) << script.shown().join(QLatin1Char('\n')).toStdString();
    }
    w = menuRequirementWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->savedId(), requirement);
    EXPECT_FALSE(w->changeState().marked());
    EXPECT_EQ(w->totalText()->text(), db::moneyText(planned));
    EXPECT_NE(w->totalCaption()->text(), QStringLiteral("Сумма (расход):"));

    // «Да»: executed, the day costs what its expense issued, everywhere.
    saveFromWindow(*w, MsgAnswer::Yes);
    ASSERT_EQ(RowsOf(QStringLiteral("select status from expence_docum where id=?"), {expense}), QStringList{QStringLiteral("-1")});
    const std::optional<MenuRequirementCost> issued = MenuRequirementCostOf(*currentDatabase(), requirement);
    ASSERT_TRUE(issued);
    EXPECT_TRUE(issued->issued);
    EXPECT_DOUBLE_EQ(FigureOf(QStringLiteral("select [sum] from expence_docum where id=?"), {expense}), issued->total);
    MenuReqWindow* after = menuRequirementWindow();
    expectEverywhere(issued->total, after && !after->changeState().marked() ? after : nullptr, true);
}

// The issued day made a draft from its editor («Нет» to «Открыть меню-требование?», «Да» to the day's
// question), nothing recounted: the day costs its planned cost in the file, the journals and its papers,
// never the sum its now draft expense issued; and the ration statement of the day, which counts issued
// days only, says that its one day menu is a draft, not that there is none.
TEST_F(DayCostEverywhere, ADaySetBackToADraftCostsItsPlannedCostAndIsNamedAsADraft)
{
    const double oldIssued = FigureOf(QStringLiteral("select [sum] from expence_docum where id=?"), {expense});
    {
        ScriptedMessages script;
        script.refuseUnexpected()
            .expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::No)
            .expect(QStringLiteral("Меню на день станет черновиком"), MsgAnswer::Yes);
        inDayMenuEditor(nullptr);
        SettleEvents();
        EXPECT_TRUE(script.allUsed()) << script.shown().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(RowsOf(QStringLiteral("select m.status, e.status, d.status from menutr as m, expence_docum as e, day_menu as d where m.idm=? "
                                    "and e.id=m.id_ex and d.id=?"),
                     {requirement, dayMenu}),
              QStringList{QStringLiteral("0|0|0")});
    // The sample's store gave every product at its latest price: the planned cost is what was issued.
    const double planned = papersPlannedCost();
    EXPECT_DOUBLE_EQ(planned, oldIssued);
    expectEverywhere(planned, nullptr, false);

    ScriptedMessages msgs;
    msgs.refuseUnexpected().expect(QStringLiteral("нет ни меню на день с выполненным расходом"));
    whenModal<ReportParameterDialog>([](ReportParameterDialog* d) {
        d->stockFromDate->setDate(ShippedDatabase::kSampleDay);
        d->stockToDate->setDate(ShippedDatabase::kSampleDay);
        d->confirm();
    });
    program->main->menuItem(QStringLiteral("mnuVedKon1"))->trigger();
    SettleEvents();
    EXPECT_TRUE(msgs.allUsed()) << msgs.shown().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(msgs.shown().size(), 1) << msgs.shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(msgs.shown().front().contains(QStringLiteral("черновики. Не выдано: Меню на день №"))) << msgs.shown().front().toStdString();
    EXPECT_FALSE(msgs.shown().front().contains(QStringLiteral("с количеством питающихся"))) << msgs.shown().front().toStdString();
}

// The day made a draft and then changed under its saved menu-requirement (as a file may hold it): its
// draft expense, opened from the expenses' journal, is not executed with the lines of the need the day
// had: the user is told to recount the menu-requirement and issue from it, and the file stays as it was.
TEST_F(DayCostEverywhere, ADraftExpenseOfAChangedDayIsNotExecutedFromItsEditor)
{
    {
        ScriptedMessages script;
        script.refuseUnexpected()
            .expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::No)
            .expect(QStringLiteral("Меню на день станет черновиком"), MsgAnswer::Yes);
        inDayMenuEditor(nullptr);
        SettleEvents();
        ASSERT_TRUE(script.allUsed()) << script.shown().join(QLatin1Char('\n')).toStdString();
    }
    currentDatabase()->execute(QStringLiteral("update quantity_eating set quantity=quantity+5 where id_type_eating in (select id from type_eating "
                                              "where shname=?) and id_day_menu_point in (select id from day_menu_point where id_day_menu=?)"),
                               {QStringLiteral("Сад"), dayMenu});
    ASSERT_FALSE(MenuRequirementWork(*currentDatabase()).savedAnswersDayMenu(requirement, dayMenu));
    const QString documents = QStringLiteral("select e.status, e.[sum], m.status, m.stoim, d.status from expence_docum as e, menutr as m, "
                                             "day_menu as d where e.id=? and m.idm=? and d.id=?");
    const QString lines = QStringLiteral("select id_storage, id_type_eating, quantity from expense where id_expence_docum=? order by id");
    const QStringList before = RowsOf(documents, {expense, requirement, dayMenu}) + RowsOf(lines, {expense});

    MainWindow& main = *program->main;
    main.menuItem(QStringLiteral("mnuExpense"))->trigger();
    SettleEvents();
    auto* journal = qobject_cast<ListWindowWidget*>(main.mdiArea()->activeSubWindow()->widget());
    ASSERT_TRUE(journal);
    journal->picker(0)->setDate(ShippedDatabase::kSampleDay.addDays(-1));
    journal->picker(1)->setDate(ShippedDatabase::kSampleDay.addDays(1));
    SettleEvents();
    ASSERT_TRUE(journal->selectRowById(expense));
    ScriptedMessages script;
    script.refuseUnexpected()
        .expect(QStringLiteral("Выполнить расход? \"Да\""), MsgAnswer::Yes)
        .expect(QStringLiteral("Расход не выполнен: меню на день изменилось после того, как было рассчитано его меню-требование"))
        .answerBeyondScript(QStringLiteral("Сохранить изменения?"), MsgAnswer::No);
    bool shown = false, stayed = false;
    whenModal<StoreDocumentWindow>([&](StoreDocumentWindow* editor) {
        shown = true;
        editor->okButton()->click();
        stayed = editor->isVisible();
        if (editor->isVisible())
            QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
        if (editor->isVisible())
            editor->done(QDialog::Rejected);
    });
    journal->runToolbarCommand(QStringLiteral("keyEdit"));
    SettleEvents();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(script.allUsed()) << script.shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(RowsOf(documents, {expense, requirement, dayMenu}) + RowsOf(lines, {expense}), before);
}

// The day set back to a draft, then a receipt of one of its products at a new price approved in its
// editor: the papers price the day at it at once, and so do the three journals, the menu-requirement
// window opened from its journal, the day menu's editor and the draft expense's editor, which names the
// basis of its total. The approval wrote nothing of the day, and opening the journals writes nothing.
TEST_F(DayCostEverywhere, ADraftDayIsCostedAtAReceiptApprovedAfterIt)
{
    {
        ScriptedMessages script;
        script.refuseUnexpected()
            .expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::No)
            .expect(QStringLiteral("Меню на день станет черновиком"), MsgAnswer::Yes);
        inDayMenuEditor(nullptr);
        SettleEvents();
        ASSERT_TRUE(script.allUsed()) << script.shown().join(QLatin1Char('\n')).toStdString();
    }
    const double before = papersPlannedCost();
    expectInJournals(before);
    const QString dayRows = QStringLiteral("select m.status, m.stoim, e.status, e.[sum], d.status, d.[sum] from menutr as m, expence_docum as e, "
                                           "day_menu as d where m.idm=? and e.id=m.id_ex and d.id=?");
    const QStringList dayBefore = RowsOf(dayRows, {requirement, dayMenu});
    ASSERT_EQ(dayBefore.size(), 1);
    EXPECT_TRUE(dayBefore.front().startsWith(QStringLiteral("0|"))) << dayBefore.front().toStdString();

    // A draft receipt of the sample day: one of the batches the day was issued from, at a higher price.
    db::Database& database = *currentDatabase();
    const long long batch = NumberOf(QStringLiteral("select min(id_storage) as n from expense where id_expence_docum=?"), {expense});
    const long long product = NumberOf(QStringLiteral("select id_product as n from storage where id=?"), {batch});
    const long long supplier = NumberOf(QStringLiteral("select r.id_supplier as n from receipt as r, storage as s where s.id=? and r.id=s.id_receipt"),
                                        {batch});
    database.execute(QStringLiteral("insert into receipt ([№docum], rdate, status, id_supplier) values (\"78\", ?, 0, ?)"),
                     {QDateTime(ShippedDatabase::kSampleDay, QTime(0, 0), Qt::UTC), supplier});
    const long long receipt = NumberOf(QStringLiteral("select max(id) as n from receipt"));
    database.execute(QStringLiteral("insert into storage (id_receipt, id_product, quantity, cost, IDSS, status, id_ed_izmer, date_realization) "
                                    "select ?, id_product, quantity, cost*2+1, IDSS, 0, id_ed_izmer, date_realization from storage where id=?"),
                     {receipt, batch});
    WriteDocumentTotal(database, StoreKindReceipt, receipt);

    // Approved in its editor, opened from the receipts' journal.
    {
        MainWindow& main = *program->main;
        main.menuItem(QStringLiteral("mnuReceip"))->trigger();
        SettleEvents();
        auto* journal = qobject_cast<ListWindowWidget*>(main.mdiArea()->activeSubWindow()->widget());
        ASSERT_TRUE(journal);
        journal->picker(0)->setDate(ShippedDatabase::kSampleDay.addDays(-1));
        journal->picker(1)->setDate(ShippedDatabase::kSampleDay.addDays(1));
        SettleEvents();
        ASSERT_TRUE(journal->selectRowById(receipt));
        ScriptedMessages script;
        script.refuseUnexpected().expect(QStringLiteral("Выполнить приход?"), MsgAnswer::Yes);
        bool shown = false;
        whenModal<StoreDocumentWindow>([&](StoreDocumentWindow* editor) {
            shown = true;
            editor->okButton()->click();
            if (editor->isVisible())
                editor->done(QDialog::Rejected);
        });
        journal->runToolbarCommand(QStringLiteral("keyEdit"));
        SettleEvents();
        EXPECT_TRUE(shown);
        EXPECT_TRUE(script.allUsed()) << script.shown().join(QLatin1Char('\n')).toStdString();
        journal->parentWidget()->close();
        SettleEvents();
    }
    // The stored rows: the receipt approved with its one batch; nothing of the day written.
    EXPECT_EQ(RowsOf(QStringLiteral("select status from receipt where id=?"), {receipt}), QStringList{QStringLiteral("-1")});
    EXPECT_EQ(RowsOf(QStringLiteral("select id_product from storage where id_receipt=?"), {receipt}), QStringList{QString::number(product)});
    EXPECT_EQ(RowsOf(dayRows, {requirement, dayMenu}), dayBefore);

    // The papers price the day at the new receipt.
    const double after = papersPlannedCost();
    EXPECT_GT(after, before);
    EXPECT_DOUBLE_EQ(after, std::round(after * 100) / 100);
    {
        const std::optional<MenuRequirementCost> cost = MenuRequirementCostOf(database, requirement);
        ASSERT_TRUE(cost);
        EXPECT_FALSE(cost->issued);
        EXPECT_DOUBLE_EQ(cost->total, after);
    }
    // The journals state it, and reading them writes nothing.
    const long long written = database.rowsChangedSinceOpen();
    expectInJournals(after);
    EXPECT_EQ(database.rowsChangedSinceOpen(), written);
    EXPECT_EQ(RowsOf(dayRows, {requirement, dayMenu}), dayBefore);

    // The menu-requirement window opened from its journal.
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
        ScriptedMessages script;
        script.refuseUnexpected();
        journal->runToolbarCommand(QStringLiteral("keyEdit"));
        SettleEvents();
        EXPECT_TRUE(script.shown().isEmpty()) << script.shown().join(QLatin1Char('\n')).toStdString();
    }
    MenuReqWindow* w = menuRequirementWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->totalText()->text(), db::moneyText(after));
    closeMenuRequirementWindows();

    // The day menu's editor, left as it was.
    {
        QString total;
        ScriptedMessages leaving;
        leaving.refuseUnexpected();
        inDayMenuEditor(nullptr, [&](StoreDocumentWindow& editor) {
            total = editor.totalLabel()->text();
            QTest::mouseClick(editor.cancelButton(), Qt::LeftButton);
        });
        EXPECT_TRUE(total.contains(QStringLiteral(": ") + db::moneyText(after) + QLatin1Char(' '))) << total.toStdString();
    }

    // The draft expense's editor: one figure, the day's, with its basis named; its lines at their batches.
    {
        MainWindow& main = *program->main;
        main.menuItem(QStringLiteral("mnuExpense"))->trigger();
        SettleEvents();
        auto* journal = qobject_cast<ListWindowWidget*>(main.mdiArea()->activeSubWindow()->widget());
        ASSERT_TRUE(journal);
        journal->picker(0)->setDate(ShippedDatabase::kSampleDay.addDays(-1));
        journal->picker(1)->setDate(ShippedDatabase::kSampleDay.addDays(1));
        SettleEvents();
        ASSERT_TRUE(journal->selectRowById(expense));
        QString total, tip;
        whenModal<StoreDocumentWindow>([&](StoreDocumentWindow* editor) {
            total = editor->totalLabel()->text();
            tip = editor->totalLabel()->toolTip();
            QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
            if (editor->isVisible())
                editor->done(QDialog::Rejected);
        });
        ScriptedMessages leaving;
        leaving.refuseUnexpected();
        journal->runToolbarCommand(QStringLiteral("keyEdit"));
        SettleEvents();
        EXPECT_TRUE(total.startsWith(QStringLiteral("Итого по последней поставке на ") + ShippedDatabase::kSampleDay.toString(QStringLiteral("dd.MM.yyyy"))))
            << total.toStdString();
        EXPECT_TRUE(total.contains(QStringLiteral("(расход не выполнен): ") + db::moneyText(after) + QLatin1Char(' '))) << total.toStdString();
        EXPECT_TRUE(tip.contains(QStringLiteral("по ценам партий"))) << tip.toStdString();
        EXPECT_TRUE(leaving.shown().isEmpty()) << leaving.shown().join(QLatin1Char('\n')).toStdString();
        journal->parentWidget()->close();
        SettleEvents();
    }
}
