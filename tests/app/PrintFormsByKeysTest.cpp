// Every form behind the arrow of a window's «Печать» is chosen and printed with the keyboard alone: the
// plan-menu's from the main window's «Печать...» (Ctrl+P) and from the menu key on its grid and its lists,
// the menu-requirement's from its own «Действия» on the main window's bar and from the menu key on its grid.
#include "OnAShippedDatabase.h"
#include "RunningProgram.h"
#include "SampleMenuRequirement.h"
#include "support/ScriptedMessages.h"

#include "menus/MenuReqWindow.h"
#include "menus/PlanMenuWindow.h"
#include "platform/controls/ListViewControl.h"
#include "platform/db/Database.h"
#include "shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class PrintFormsByKeys : public OnAShippedDatabase {};

// The texts of the items `menu` shows, without the letters' marks.
QStringList shownItems(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* a : menu->actions())
        if (a->isVisible() && !a->isSeparator())
            texts << a->text().remove(QLatin1Char('&'));
    return texts;
}

// The submenu of `menu` titled `title`, or nullptr.
QMenu* submenu(const QMenu* menu, const QString& title)
{
    for (const QAction* a : menu->actions())
        if (a->menu() && a->isVisible() && a->text().remove(QLatin1Char('&')) == title)
            return a->menu();
    return nullptr;
}

// The menu key pressed on `view`: the event the desktop sends for it, at the current item.
void pressMenuKey(QAbstractItemView* view)
{
    const QPoint at = view->visualRect(view->currentIndex()).center();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
    QApplication::processEvents();
}

const QStringList kPlanMenuForms = {
    QStringLiteral("План-меню (планшет)"),
    QStringLiteral("План-меню по блюдам (по СанПиН)"),
    QStringLiteral("План-меню по блюдам с калькуляцией (по СанПиН)"),
    QStringLiteral("План-меню по блюдам (с калькуляцией)"),
    QStringLiteral("План-меню по продуктам (по СанПиН)"),
    QStringLiteral("План-меню по продуктам с калькуляцией (по СанПиН)"),
    QStringLiteral("План-меню по продуктам (с калькуляцией)"),
    QStringLiteral("Технологические карты"),
    QStringLiteral("Калькуляционная карточка"),
};

}  // namespace

// Ctrl+P in the plan-menu's grid offers every form where the keyboard is, the first one chosen: Enter
// prints the grid, the arrows reach the others. The menu key on the grid offers them under «Печать» of its
// «Действия», and on the list view's dishes under the lists' «Действия» (the grid's own print aside), which
// gives them back when it closes.
TEST_F(PrintFormsByKeys, ThePlanMenuOffersEveryPrintFormByCtrlPAndTheMenuKey)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    main->menuItem(QStringLiteral("mnuPlan"))->trigger();
    QApplication::processEvents();
    PlanMenuWindow* window = main->findChild<PlanMenuWindow*>();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->gridViewMode());
    window->grid()->setFocus();

    main->menuItem(QStringLiteral("mnuFilePrint"))->trigger();
    QApplication::processEvents();
    auto* forms = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(forms, nullptr) << "Ctrl+P opened no menu";
    EXPECT_EQ(shownItems(forms), kPlanMenuForms);
    ASSERT_NE(forms->activeAction(), nullptr);
    EXPECT_EQ(forms->activeAction()->text(), kPlanMenuForms.first());
    {
        ScriptedMessages msgs;
        msgs.refuseUnexpected();
        msgs.expect(QStringLiteral("Печатная форма план-меню выполнена и сохранена в файле \"План-меню (планшет)"));
        QTest::keyClick(forms, Qt::Key_Return);
        QApplication::processEvents();
    }
    EXPECT_FALSE(forms->isVisible());

    pressMenuKey(window->grid());
    auto* actions = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(actions, nullptr) << "the menu key on the grid opened no menu";
    ASSERT_NE(submenu(actions, QStringLiteral("Печать")), nullptr) << shownItems(actions).join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(shownItems(submenu(actions, QStringLiteral("Печать"))), kPlanMenuForms);
    actions->hide();
    QApplication::processEvents();

    window->runToolbarCommand(QStringLiteral("keyTable"));
    QApplication::processEvents();
    ASSERT_FALSE(window->gridViewMode());
    ListViewControl* dishes = window->dishList();
    ASSERT_GE(dishes->rowCount(), 1);
    dishes->setFocus();
    dishes->setCurrentRow(1);
    pressMenuKey(dishes);
    actions = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(actions, nullptr) << "the menu key on the dishes opened no menu";
    EXPECT_TRUE(shownItems(actions).contains(QStringLiteral("Новая строка")));
    ASSERT_NE(submenu(actions, QStringLiteral("Печать")), nullptr);
    EXPECT_EQ(shownItems(submenu(actions, QStringLiteral("Печать"))), kPlanMenuForms.mid(1));
    ASSERT_NE(submenu(actions, QStringLiteral("Анализ")), nullptr);
    actions->hide();
    QApplication::processEvents();
    EXPECT_EQ(submenu(main->menu(QStringLiteral("mnuDeySpr")), QStringLiteral("Печать")), nullptr)
        << "the lists' «Действия» keeps the plan-menu's forms";

    // Ctrl+P in the list view offers the same forms on the dish chosen.
    main->menuItem(QStringLiteral("mnuFilePrint"))->trigger();
    QApplication::processEvents();
    forms = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(forms, nullptr);
    EXPECT_EQ(shownItems(forms), kPlanMenuForms.mid(1));
    forms->hide();
}

// The menu-requirement puts its own «Действия» on the main window's bar: its toolbar's commands and
// «Печать» with every form its button's arrow offers. Alt+Д, П and Enter print the first form; the menu key
// on its grid offers the same menu; another window active takes it off the bar again.
TEST_F(PrintFormsByKeys, TheMenuRequirementOffersItsFormsInItsActions)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    MenuReqWindow* window = OpenTheSampleMenuRequirement(*main);
    ASSERT_NE(window, nullptr);
    QApplication::processEvents();

    QMenu* actions = main->menu(QStringLiteral("mnuDeyMT"));
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->menuAction()->isVisible());
    EXPECT_EQ(actions->title(), QStringLiteral("&Действия"));
    for (const char* other : {"mnuDeySpr", "keyAct"}) {
        EXPECT_FALSE(main->menu(QString::fromLatin1(other))->menuAction()->isVisible()) << other;
        EXPECT_FALSE(main->menu(QString::fromLatin1(other))->title().contains(QLatin1Char('&'))) << other;
    }
    EXPECT_EQ(shownItems(actions), (QStringList{QStringLiteral("Сохранить меню-требование"), QStringLiteral("Обновить МТ"),
                                                QStringLiteral("Печать"), QStringLiteral("Нехватка продуктов")}));
    QMenu* print = submenu(actions, QStringLiteral("Печать"));
    ASSERT_NE(print, nullptr);
    const QStringList forms = shownItems(print);
    EXPECT_TRUE(forms.contains(QStringLiteral("Требование на выдачу продуктов (МТ)"))) << forms.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(forms.contains(QStringLiteral("Печать меню по форме N 3-ОПит (брутто)"))) << forms.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(forms, shownItems(window->printMenu()));

    // By the keys: the menu opened, its «Печать» by its letter, Enter on the first form.
    actions->popup(window->mapToGlobal(QPoint(10, 10)));
    QApplication::processEvents();
    // (a Cyrillic letter as the keyboard sends it: its key and its text)
    QKeyEvent letter(QEvent::KeyPress, 0x041F, Qt::NoModifier, QStringLiteral("п"));
    QApplication::sendEvent(actions, &letter);
    QApplication::processEvents();
    ASSERT_TRUE(print->isVisible()) << "«Печать» did not open by its letter";
    if (!print->activeAction())
        QTest::keyClick(print, Qt::Key_Down);
    ASSERT_NE(print->activeAction(), nullptr);
    EXPECT_EQ(print->activeAction()->text(), QStringLiteral("Требование на выдачу продуктов (МТ)"));
    {
        ScriptedMessages msgs;
        msgs.refuseUnexpected();
        msgs.expect(QStringLiteral("Печатная форма меню выполнена и сохранена в файле \"Требование на выдачу продуктов на"));
        QTest::keyClick(print, Qt::Key_Return);
        QApplication::processEvents();
    }
    EXPECT_FALSE(actions->isVisible());

    window->grid()->setFocus();
    pressMenuKey(window->grid());
    EXPECT_EQ(QApplication::activePopupWidget(), actions) << "the menu key on the grid opened another menu";
    actions->hide();

    // A list window active puts the lists' «Действия» back.
    main->menuItem(QStringLiteral("mnuProducts1"))->trigger();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(actions->menuAction()->isVisible());
    EXPECT_TRUE(main->menu(QStringLiteral("mnuDeySpr"))->menuAction()->isVisible());
    CloseWindow(window);
}
