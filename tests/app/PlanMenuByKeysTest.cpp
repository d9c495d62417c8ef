// The plan-menu's grid lets go of Tab: from it the keys reach every other control of the window (the lists
// of the menu type and the eater type, the checks, the buttons of the views) and come back, so that a
// keyboard user switches the grid from one eater type to another.
#include "OnAShippedDatabase.h"
#include "RunningProgram.h"

#include "menus/PlanMenuWindow.h"
#include "platform/controls/ComboBoxControl.h"
#include "shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

class PlanMenuByKeys : public OnAShippedDatabase {};

void settle()
{
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}

// Presses Tab (or Shift+Tab) from the grid until the focus comes back to it; the controls met on the way.
QList<QWidget*> roundFromGrid(PlanMenuWindow& plan, bool forward)
{
    QList<QWidget*> met;
    plan.grid()->setFocus();
    settle();
    for (int i = 0; i < 60; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        settle();
        QWidget* at = QApplication::focusWidget();
        if (!at || at == plan.grid())
            break;
        met << at;
        if (met.size() > 1 && met.at(met.size() - 2) == at)
            break;   // the focus stays where it was
    }
    return met;
}

// Whether the focus at `at` stands on `control` (or on the field inside it that takes its focus).
bool on(const QWidget* at, const QWidget* control)
{
    return at && (at == control || control->isAncestorOf(at));
}

}  // namespace

TEST_F(PlanMenuByKeys, TabLeavesTheGridForEveryControlAndAnEaterTypeIsChosenByKeys)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    main->menuItem(QStringLiteral("mnuPlan"))->trigger();
    settle();
    auto* plan = main->findChild<PlanMenuWindow*>();
    ASSERT_NE(plan, nullptr);
    ASSERT_TRUE(plan->gridViewMode());
    main->activateWindow();
    QApplication::setActiveWindow(main);
    settle();

    QList<QWidget*> wanted = {plan->menuTypeCombo(), plan->eaterTypeCombo(), plan->repeatCheck()};
    for (const char* key : {"keyTable", "keyMap", "keyAdd"})
        for (QToolBar* bar : plan->findChildren<QToolBar*>())
            if (QAction* action = plan->toolAction(QLatin1String(key)); action && bar->widgetForAction(action)
                && bar->widgetForAction(action)->isVisible() && action->isEnabled())
                wanted << bar->widgetForAction(action);
    // The checks and the buttons of the section widths under the grid.
    for (QAbstractButton* button : plan->findChildren<QAbstractButton*>())
        if ((qobject_cast<QCheckBox*>(button) || qobject_cast<QPushButton*>(button)) && button->isVisible() && button->isEnabled()
            && !wanted.contains(button))
            wanted << button;
    ASSERT_GE(wanted.size(), 5);
    for (const bool forward : {true, false}) {
        const QList<QWidget*> met = roundFromGrid(*plan, forward);
        const char* keys = forward ? "Tab" : "Shift+Tab";
        QStringList path;
        for (QWidget* at : met)
            path << QString::fromLatin1(at->metaObject()->className()) + QLatin1Char(' ') + at->objectName();
        SCOPED_TRACE(path.join(QStringLiteral(" → ")).toStdString());
        EXPECT_EQ(QApplication::focusWidget(), plan->grid()) << keys << " did not come back to the grid";
        for (QWidget* w : wanted)
            EXPECT_TRUE(std::any_of(met.begin(), met.end(), [w](const QWidget* at) { return on(at, w); }))
                << keys << " never reached " << w->metaObject()->className() << " " << w->objectName().toStdString();
    }

    // The eater type chosen by the keys: Tab onto its list, Down to the next type; the grid follows.
    ComboBoxControl* eaters = plan->eaterTypeCombo();
    ASSERT_GE(eaters->count(), 2);
    const int before = eaters->currentIndex();
    plan->grid()->setFocus();
    settle();
    for (int i = 0; i < 60 && !on(QApplication::focusWidget(), eaters); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        settle();
    }
    ASSERT_TRUE(on(QApplication::focusWidget(), eaters));
    QTest::keyClick(QApplication::focusWidget(), before + 1 < eaters->count() ? Qt::Key_Down : Qt::Key_Up);
    settle();
    EXPECT_NE(eaters->currentIndex(), before);

    // Another window and back: the plan-menu keeps the control the keys left.
    auto* planSub = qobject_cast<QMdiSubWindow*>(plan->parentWidget());
    ASSERT_NE(planSub, nullptr);
    main->menuItem(QStringLiteral("mnuProducts1"))->trigger();
    settle();
    ASSERT_NE(main->mdiArea()->activeSubWindow(), planSub);
    main->mdiArea()->setActiveSubWindow(planSub);
    settle();
    EXPECT_TRUE(on(QApplication::focusWidget(), eaters)) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus");
    EXPECT_TRUE(plan->gridViewMode());
}
