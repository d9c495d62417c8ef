// The «Действия» of every window that has one opens from the main window's bar by Alt+Д: enabled, with the
// window's items, and a command chosen in it runs. A «Действия» item that presses a button of the window is
// enabled exactly when that button is.
#include "OnAShippedDatabase.h"
#include "RunningProgram.h"
#include "SampleMenuRequirement.h"
#include "support/ScriptedMessages.h"

#include "lists/ListWindowWidget.h"
#include "menus/MenuReqWindow.h"
#include "menus/PlanMenuWindow.h"
#include "shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

class ActionsMenusByKeys : public OnAShippedDatabase {};

void settle()
{
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}

QString plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// Alt+Д as the keyboard sends it, to the widget with the focus in the main window: the menu it opened.
QMenu* pressAltD(MainWindow& main)
{
    main.activateWindow();
    QApplication::setActiveWindow(&main);
    settle();
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &main;
    QTest::sendKeyEvent(QTest::Click, target, Qt::Key(0x0414), QStringLiteral("д"), Qt::AltModifier);
    settle();
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// The item of `menu` captioned `caption` (the letters' marks aside), or nullptr.
QAction* itemOf(const QMenu* menu, const QString& caption)
{
    for (QAction* a : menu->actions())
        if (plain(a->text()) == caption)
            return a;
    return nullptr;
}

// The menu opened by Alt+Д is the window's own «Действия», enabled, with shown and enabled items; `caption`
// chosen in it by the keys (the arrows onto it, Enter) runs.
void openAndChoose(MainWindow& main, const QString& menuName, const QString& caption)
{
    QMenu* expected = main.menu(menuName);
    ASSERT_NE(expected, nullptr) << menuName.toStdString();
    EXPECT_TRUE(expected->menuAction()->isVisible()) << menuName.toStdString();
    EXPECT_TRUE(expected->menuAction()->isEnabled()) << menuName.toStdString() << " is grey on the bar";
    QMenu* opened = pressAltD(main);
    ASSERT_EQ(opened, expected) << "Alt+Д opened " << (opened ? plain(opened->title()).toStdString() : std::string("no menu"))
                                << " instead of " << menuName.toStdString();
    int enabled = 0;
    for (const QAction* a : opened->actions())
        enabled += a->isVisible() && a->isEnabled() && !a->isSeparator() ? 1 : 0;
    EXPECT_GT(enabled, 0) << menuName.toStdString() << " opened with no item to choose";
    QAction* item = itemOf(opened, caption);
    ASSERT_NE(item, nullptr) << caption.toStdString();
    ASSERT_TRUE(item->isEnabled()) << caption.toStdString();
    opened->setActiveAction(item);
    QTest::keyClick(opened, Qt::Key_Return);
    settle();
    EXPECT_FALSE(opened->isVisible());
}

// The first cell of the plan-menu's grid that holds a dish, made current.
bool chooseDishCell(PlanMenuWindow& plan)
{
    const auto& keys = plan.gridModel().dishKeys;
    if (keys.empty())
        return false;
    const auto [column, row] = keys.begin()->first;
    plan.grid()->setCurrentCell(row, column);
    settle();
    return true;
}

}  // namespace

// A list window (the products): «Изменить (открыть)» opens the record of the current row.
TEST_F(ActionsMenusByKeys, AListWindowsActionsOpenFromTheBarAndOpenTheRecord)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    main->menuItem(QStringLiteral("mnuProducts1"))->trigger();
    settle();
    auto* list = main->findChild<ListWindowWidget*>();
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->masterList().rowCount(), 1);
    list->masterList().setCurrentRow(1);
    list->masterList().setFocus();
    settle();

    QString opened;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&opened] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened = modal->windowTitle();
            modal->close();
        }
    });
    closer.start();
    openAndChoose(*main, QStringLiteral("mnuDeySpr"), QStringLiteral("Изменить (открыть)"));
    closer.stop();
    EXPECT_FALSE(opened.isEmpty()) << "«Изменить (открыть)» opened no record";
}

// The plan-menu's grid: «Копировать» copies the current dish, after which «Вставить» is offered as the
// window's own button is; before the copy both are grey.
TEST_F(ActionsMenusByKeys, ThePlanMenusActionsOpenFromTheBarAndPasteFollowsItsButton)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    main->menuItem(QStringLiteral("mnuPlan"))->trigger();
    settle();
    auto* plan = main->findChild<PlanMenuWindow*>();
    ASSERT_NE(plan, nullptr);
    ASSERT_TRUE(plan->gridViewMode());
    ASSERT_TRUE(chooseDishCell(*plan));
    plan->grid()->setFocus();
    settle();

    QAction* paste = main->menuItem(QStringLiteral("mnuPastePM"));
    QAction* pasteButton = plan->toolAction(QStringLiteral("keyPaste"));
    ASSERT_NE(paste, nullptr);
    ASSERT_NE(pasteButton, nullptr);
    // What the menu shows as it opens, before anything was copied: grey as the button.
    QMenu* actions = pressAltD(*main);
    ASSERT_EQ(actions, main->menu(QStringLiteral("keyAct")));
    EXPECT_FALSE(pasteButton->isEnabled());
    EXPECT_FALSE(paste->isEnabled()) << "«Вставить» is offered with nothing to paste";
    actions->hide();
    settle();

    openAndChoose(*main, QStringLiteral("keyAct"), QStringLiteral("Копировать"));
    EXPECT_TRUE(plan->copyPending()) << "«Копировать» copied nothing";
    actions = pressAltD(*main);
    ASSERT_EQ(actions, main->menu(QStringLiteral("keyAct")));
    EXPECT_TRUE(pasteButton->isEnabled());
    EXPECT_EQ(paste->isEnabled(), pasteButton->isEnabled()) << "«Вставить» of «Действия» differs from its button";
    actions->hide();
    settle();
}

// The menu-requirement: its «Действия» is enabled on the bar with its four commands, and «Обновить МТ»
// chosen in it asks its question.
TEST_F(ActionsMenusByKeys, TheMenuRequirementsActionsOpenFromTheBarAndRecompute)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    MenuReqWindow* window = OpenTheSampleMenuRequirement(*main);
    ASSERT_NE(window, nullptr);
    settle();
    window->grid()->setFocus();
    settle();

    QMenu* actions = main->menu(QStringLiteral("mnuDeyMT"));
    ASSERT_NE(actions, nullptr);
    for (const char* caption : {"Сохранить меню-требование", "Обновить МТ", "Печать", "Нехватка продуктов"})
        EXPECT_NE(itemOf(actions, QString::fromUtf8(caption)), nullptr) << caption;
    {
        ScriptedMessages msgs;
        msgs.refuseUnexpected();
        msgs.expect(QStringLiteral("Создать заново меню-требование по меню на день?"), MsgAnswer::No);
        openAndChoose(*main, QStringLiteral("mnuDeyMT"), QStringLiteral("Обновить МТ"));
        EXPECT_EQ(msgs.shown().size(), 1) << "«Обновить МТ» did not run";
    }
    CloseWindow(window);
}
