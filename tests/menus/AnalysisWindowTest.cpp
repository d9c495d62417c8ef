/*
 * Checks the analysis window and its launcher from the outside, mostly on a small hand-built
 * plan-menu and once on a shipped database. The window takes its input from the global appState()
 * and has its results ready once constructed, so the plan-menu id and the window code must be set
 * before an AnalysisWindow is created. The launcher tests replace the global plan-menu chooser
 * with a lambda and then count the windows left open. Since application state and chooser are
 * shared by the whole process, the fixture closes the windows and puts the chooser back after each
 * test that uses it.
 */
#include "MenuDatabase.h"
#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "logic/planning/AnalysisLaunchers.h"
#include "menus/AnalysisWindowRegistration.h"
#include "menus/AnalysisPaper.h"
#include "menus/AnalysisWindow.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Settings.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "support/ScriptedMessages.h"
#include "support/ShippedDatabase.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include "platform/db/Database.h"
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Gathers the visible analysis windows from two sources, Qt's top-level widgets and the router's
// loaded windows. A window found in both is listed once, which the tests that compare the size of
// this list depend on.
QList<AnalysisWindow*> analysisWindows()
{
    QList<AnalysisWindow*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* a = qobject_cast<AnalysisWindow*>(w); a && a->isVisible())
            windows << a;
    for (QWidget* w : WindowRouter::loadedWindows())
        if (auto* a = qobject_cast<AnalysisWindow*>(w); a && a->isVisible() && !windows.contains(a))
            windows << a;
    return windows;
}

void closeAll()
{
    // The loop walks a list built beforehand, so windows that go away while closing do not disturb
    // it. The event pass afterwards handles what the closes have posted.
    for (AnalysisWindow* w : analysisWindows())
        w->close();
    QApplication::processEvents();
}

// A ten-day plan-menu with soup on days 2 and 4 and tea on days 1 and 5.
struct RepeatPlan {
    // Declared first, so it is destroyed last: the destructor body closes the windows while the
    // database still exists.
    MenuDatabase data;
    long long type = 0, soup = 0, tea = 0;
    // Copied before the constructor body runs, and so before a test can install its own chooser.
    MenuTypeChooser savedChooser = analysisMenuTypeChooser();
    RepeatPlan()
    {
        type = data.menuType(QStringLiteral("Ясли*"));
        // The season gives the name its suffix "(весенне-летний)", expected both in the window
        // title and in the chooser's list.
        data.exec(QStringLiteral("update type_menu set sezon=2 where id=%1").arg(type));
        const std::vector<long long> d = data.days(type, 10);
        soup = data.dish(QStringLiteral("Суп"));
        tea = data.dish(QStringLiteral("Чай"));
        // The vector counts from 0 and the days from 1, so d[1] and d[3] are days 2 and 4. These
        // fit into one span of three days (2, 3, 4), while the tea's days 1 and 5 do not; hence
        // soup is expected bold and red, tea not.
        data.place(d[1], soup);
        data.place(d[3], soup);
        data.place(d[0], tea);
        data.place(d[4], tea);
        RegisterAnalysisWindows();
    }
    ~RepeatPlan()
    {
        closeAll();
        // The tests' choosers capture local variables by reference, so none may stay installed
        // after its test ends.
        analysisMenuTypeChooser() = savedChooser;
    }
};

}  // namespace

TEST(AnalysisWindow, RepeatsModeShowsDishesAndTheDaysOfTheClickedOne)
{
    RepeatPlan plan;
    appState().currentTypeMenuId = plan.type;
    appState().windowCode = KindDishRepetitionAnalysis;
    AnalysisWindow window;
    EXPECT_EQ(window.windowTitle(),
              QStringLiteral("Анализ плана-меню \"Ясли (весенне-летний)\" на повтор блюд в разрезе 3х дней"));
    ListViewControl& dishes = *window.resultList;
    ASSERT_EQ(dishes.rowCount(), 2);
    EXPECT_EQ(dishes.text(1, 3), QStringLiteral("Суп"));
    EXPECT_TRUE(dishes.isBold(1, 3));
    EXPECT_EQ(dishes.textColor(1, 3), QColor(255, 0, 0));
    EXPECT_FALSE(dishes.isBold(2, 3));
    EXPECT_EQ(dishes.columnWidthTwips(4), 0);   // the hidden id column
    // The first dish's days are shown after the run; a click on the second shows its days.
    ASSERT_EQ(window.detailList->rowCount(), 2);
    EXPECT_EQ(window.detailList->text(2, 2), QStringLiteral("День 4"));
    // Both dishes have two days, so the row count alone would not prove that the list changed; the
    // second row does, going from "День 4" to "День 5".
    window.showRowDetails(2);
    ASSERT_EQ(window.detailList->rowCount(), 2);
    EXPECT_EQ(window.detailList->text(2, 2), QStringLiteral("День 5"));
    EXPECT_FALSE(window.detailList->isBold(2, 2));
    EXPECT_FALSE(window.parametersButton->isVisible());
    // Printing a repeats analysis does nothing.
    EXPECT_FALSE(window.printWindow());
}

TEST(AnalysisWindow, ClosingDropsOneWorkTableOfTheNormsAnalyses)
{
    RepeatPlan plan;
    plan.data.exec(QStringLiteral("create table jjj (id long)"));
    plan.data.exec(QStringLiteral("create table ref2 (id long)"));
    appState().currentTypeMenuId = plan.type;
    appState().windowCode = KindDishRepetitionAnalysis;
    auto* window = new AnalysisWindow;
    window->show();
    window->close();
    QApplication::processEvents();
    const QStringList tables = appState().currentDatabase->tableNames();
    // Each contains() adds 0 or 1, so the sum 1 means that exactly one table is left, whichever it
    // is; 2 would mean none was dropped, 0 both.
    EXPECT_EQ(tables.contains(QStringLiteral("jjj")) + tables.contains(QStringLiteral("ref2")), 1);
}

TEST(AnalysisLaunchers, TheMenuAsksForThePlanMenuAndOpensOneWindowPerStart)
{
    RepeatPlan plan;
    const long long empty = plan.data.menuType(QStringLiteral("Пустое"));
    std::vector<MenuTypeChoiceItem> offered;
    // A value the preselection does not give, as -1 already stands for "no match"; it would show
    // that the chooser was never called.
    int preselected = -2;
    long long answer = plan.type;
    // Records what was offered and answers with the current value of answer. The capture is by
    // reference, so changing answer later steers the next start; 0 acts as a cancel.
    analysisMenuTypeChooser() = [&](const QString&, const QString&, const std::vector<MenuTypeChoiceItem>& items,
                                    int pre, long long& chosen) {
        offered = items;
        preselected = pre;
        chosen = answer;
        return answer != 0;
    };
    appState().analysisOnCurrentMenu = false;
    // With no stored choice the first start preselects index 0. That start stores the chosen id,
    // so the second one preselects index 1, where "Ясли*" stands.
    SaveSetting(QStringLiteral("User"), QStringLiteral("an"), QString());
    AnalyzePlanMenuRepeats();
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0].text, QStringLiteral("Пустое"));
    EXPECT_EQ(offered[1].text, QStringLiteral("Ясли* (весенне-летний)"));
    EXPECT_EQ(preselected, 0);
    EXPECT_EQ(GetSetting(QStringLiteral("User"), QStringLiteral("an")), QString::number(plan.type));
    EXPECT_EQ(appState().currentTypeMenuId, plan.type);
    ASSERT_EQ(analysisWindows().size(), 1);
    EXPECT_EQ(analysisWindows().front()->resultList->rowCount(), 2);
    AnalyzePlanMenuRepeats();
    EXPECT_EQ(preselected, 1);
    EXPECT_EQ(analysisWindows().size(), 2);

    // A cancelled choice opens nothing and keeps the setting.
    answer = 0;
    AnalyzePlanMenuRepeats();
    EXPECT_EQ(analysisWindows().size(), 2);
    EXPECT_EQ(appState().windowCode, 1);

    // An empty plan-menu is refused.
    answer = empty;
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Невозможно выполнить анализ, так как выбранное Вами план-меню не заполнено."));
    AnalyzePlanMenuRepeats();
    EXPECT_EQ(analysisWindows().size(), 2);
}

TEST(AnalysisLaunchers, ACallerThatSetTheMenuTypeIsNotAskedAndNoMenuTypeIsRefused)
{
    RepeatPlan plan;
    int asked = 0;
    analysisMenuTypeChooser() = [&](const QString&, const QString&, const std::vector<MenuTypeChoiceItem>&, int,
                                    long long&) {
        ++asked;
        return false;
    };
    appState().currentTypeMenuId = plan.type;
    appState().analysisOnCurrentMenu = true;
    AnalyzePlanMenuRepeats();
    EXPECT_EQ(asked, 0);
    // The flag serves one start only: the launcher clears it, and a caller must set it again to
    // skip the question next time.
    EXPECT_FALSE(appState().analysisOnCurrentMenu);
    EXPECT_EQ(analysisWindows().size(), 1);

    plan.data.exec(QStringLiteral("delete from type_menu"));
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Не заполнен справочник \"Типы меню\". Анализ меню невозможен."));
    AnalyzePlanMenuRepeats();
    // The flag is already cleared here, yet the count stays 0: the empty list of menu types is
    // refused before the chooser is reached.
    EXPECT_EQ(asked, 0);
}

TEST(AnalysisLaunchers, PreselectionFollowsTheStoredChoice)
{
    // The stored text is compared with the ids, not the positions: "9" finds the second item at
    // index 1, "5" finds nothing and gives -1. An empty setting gives 0 only if there is an item
    // to select.
    const std::vector<MenuTypeChoiceItem> items{{QStringLiteral("А"), 4}, {QStringLiteral("Б"), 9}};
    EXPECT_EQ(AnalysisPreselectedIndex(items, QString()), 0);
    EXPECT_EQ(AnalysisPreselectedIndex(items, QStringLiteral("9")), 1);
    EXPECT_EQ(AnalysisPreselectedIndex(items, QStringLiteral("5")), -1);
    EXPECT_EQ(AnalysisPreselectedIndex({}, QString()), -1);
}

// A plan day without dishes added to the ready plan-menu of a first start: the norms analysis of all days
// names it under its list and says that the average day counts it, the sums being spread over every day;
// a plan-menu whose days all hold dishes has no such note.
TEST(AnalysisWindow, TheNormsAnalysisNamesAnEmptyPlanDayAndSaysTheAverageCountsIt)
{
    ShippedDatabase file;
    RegisterAnalysisWindows();
    const long long type = file.value(QStringLiteral("select top 1 d.id_type_menu from days as d, plan_menu as p where p.id_day=d.id "
                                                     "order by d.id_type_menu"),
                                      QStringLiteral("id_type_menu"))
                               .toLongLong();
    ASSERT_GT(type, 0);
    file.exec(QStringLiteral("update type_menu set allDays=true where id=%1").arg(type));
    const long long days = file.count(QStringLiteral("select id from days where id_type_menu=%1").arg(type));
    // Every day must hold dishes at the start, or the first check, that there is no note, would
    // fail because of the data.
    ASSERT_EQ(file.count(QStringLiteral("select id from days where id_type_menu=%1 and not id in (select id_day from plan_menu)").arg(type)), 0);
    appState().currentTypeMenuId = type;
    appState().windowCode = KindNormsAnalysis;
    const auto note = [] {
        AnalysisWindow window;
        // The window is never shown here, so isVisible() would be false for the note in either
        // case; isHidden() tells whether the note itself was hidden.
        const QString text = window.outsideReasons->isHidden() ? QString() : window.outsideReasons->toPlainText();
        window.close();
        return text;
    };
    EXPECT_FALSE(note().contains(QStringLiteral("без блюд")));
    // The new day gets no plan_menu rows, which makes it the empty one. If there were 10 days, it
    // is "День 11" and the sums are divided by 11.
    file.insert(QStringLiteral("days"), {{"dname", QStringLiteral("День %1").arg(days + 1)}, {"id_type_menu", type}});
    const QString text = note();
    EXPECT_TRUE(text.startsWith(QStringLiteral("День без блюд: «День %1». Он учтен в среднем дне: суммы разделены на %2").arg(days + 1).arg(days + 1)))
        << text.toStdString();
    // On paper the note stands once, with the analysis's heading above the list, not after the list and the
    // reasons of its marked lines.
    {
        AnalysisWindow window;
        Workbook book;
        FillAnalysisPaper(book, window, false);
        const Worksheet& sheet = *book.activeSheet();
        QString firstCaption;
        // Finds the first column from the second on that has a width; its caption, expected in the
        // sheet's first column, marks where the printed list begins.
        for (int c = 2; c <= window.resultList->columnCount() && firstCaption.isEmpty(); ++c)
            if (window.resultList->columnWidthTwips(c) > 0)
                firstCaption = window.resultList->columnCaption(c);
        int noteRow = 0, headerRow = 0, notes = 0;
        for (int r = 1; r <= sheet.lastUsedCell().first; ++r) {
            if (sheet.text(r, 1).startsWith(QStringLiteral("День без блюд: «День %1»").arg(days + 1))) {
                noteRow = r;
                ++notes;
            }
            // Keeps the first match only, so a later repeat of the caption cannot move the header
            // row below the note.
            if (headerRow == 0 && !firstCaption.isEmpty() && sheet.text(r, 1) == firstCaption)
                headerRow = r;
        }
        EXPECT_EQ(notes, 1);
        ASSERT_GT(headerRow, 0) << firstCaption.toStdString();
        EXPECT_GT(noteRow, 0);
        EXPECT_LT(noteRow, headerRow);
        window.close();
    }
    closeAll();
}
