// The windows a user works in show their work at their default size on a 1366×768 screen, without
// being maximised: several rows of a grid with its summary, whole headings, no empty bands.
#include "app/OnAShippedDatabase.h"
#include "app/ProgramWalk.h"
#include "app/RunningProgram.h"
#include "desktop/WhatTheUserSees.h"
#include "support/ScriptedMessages.h"
#include "support/ShippedDatabase.h"
#include "support/WhenModal.h"

#include "data/common/AppState.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "data/common/WindowCodes.h"
#include "dialogs/FieldPanel.h"
#include "lists/ListWindowWidget.h"
#include "logic/lists/ListFilters.h"
#include "menus/AnalysisWindow.h"
#include "menus/MenuReqWindow.h"
#include "menus/PlanMenuWindow.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/controls/ScreenFit.h"
#include "dialogs/ReportParameterDialog.h"
#include "shell/MainWindow.h"
#include "store/StoreDocumentWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QFontMetrics>
#include <QGroupBox>
#include <gtest/gtest.h>
#include <tuple>

#include "KeysOnDesktop.h"

namespace {

using namespace desktopkeys;

// The screen as the user sees it, kept beside the walk's screenshots for a reviewer.
void keepScreen(const QString& name)
{
    const QString folder = screensFolder() + QStringLiteral("/default-sizes");
    QDir().mkpath(folder);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The captions, column headings and labels the window cuts, and the buttons its toolbars do not show.
QStringList captionsCut(QWidget* window)
{
    return seen::unreadableTexts(window);
}

class DefaultSizesOnDesktop : public ProgramOnDesktop {
protected:
    // Starts the program again with the main window and the child windows named in `windows` where a
    // first start puts them (at the places and sizes the program chooses, not those an earlier test
    // left); the kept places come back when the test ends.
    void startAsAtAFirstStart(const QStringList& windows)
    {
        m_program.reset();
        for (const char* key : {"MainLeft", "MainTop", "MainWidth", "MainHeight", "MainState"})
            forget(QStringLiteral("Settings"), QString::fromLatin1(key));
        for (const QString& window : windows)
            for (const char* key : {"Width", "Height", "State"})
                forget(QStringLiteral("Windows"), window + QString::fromLatin1(key));
        m_program.emplace();
        m_program->main->show();
        onScreen(m_program->main);
        settle(300);
    }
    void TearDown() override
    {
        if (!m_kept.isEmpty()) {
            m_program.reset();
            for (const auto& [section, key, value] : m_kept) {
                if (value.isNull())
                    DeleteSetting(appExeName(), section, key);
                else
                    SaveSetting(section, key, value);
            }
        }
        ProgramOnDesktop::TearDown();
    }

private:
    void forget(const QString& section, const QString& key)
    {
        m_kept.append({section, key, GetSetting(section, key, QString())});
        DeleteSetting(appExeName(), section, key);
    }
    QList<std::tuple<QString, QString, QString>> m_kept;
};

}  // namespace

// The plan-menu's grid shows several dishes at the window's default size, with the indicators of the
// chosen dish under it whole (the dish's, its meal's, its day's, the menu's and the norms).
TEST_F(DefaultSizesOnDesktop, ThePlanMenuShowsSeveralDishesAndItsIndicatorsWhole)
{
    PlanMenuWindow* plan = open<PlanMenuWindow>("mnuPlan");
    ASSERT_NE(plan, nullptr);
    ASSERT_TRUE(plan->gridViewMode());
    settle(200);
    keepScreen(QStringLiteral("plan-menu"));
    const QTableWidget* grid = plan->grid();
    // A dish's row carries its number in the first column.
    int dishes = 0;
    for (int r = 0; r < grid->rowCount(); ++r) {
        const QTableWidgetItem* number = grid->item(r, 0);
        const int top = grid->rowViewportPosition(r);
        if (!grid->isRowHidden(r) && number && number->text().toInt() > 0 && top >= 0 && top + grid->rowHeight(r) <= grid->viewport()->height())
            ++dishes;
    }
    // (Twice the scale leaves the window room for its captions, not for rows.)
    if (!atDoubledScale())
        EXPECT_GE(dishes, 3) << "whole dish rows at " << plan->parentWidget()->width() << "×" << plan->parentWidget()->height();
    // Every caption and label of the window stands whole.
    const QStringList cut = captionsCut(plan);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    auto* indicators = plan->findChild<ListViewControl*>(QStringLiteral("ListHF"));
    ASSERT_NE(indicators, nullptr);
    ASSERT_GE(indicators->topLevelItemCount(), 5);
    for (int r = 0; r < indicators->topLevelItemCount() && !atDoubledScale(); ++r) {
        const QRect row = indicators->visualItemRect(indicators->topLevelItem(r));
        EXPECT_TRUE(row.isValid() && row.bottom() < indicators->viewport()->height())
            << "indicator row " << r << " «" << indicators->topLevelItem(r)->text(1).toStdString() << "» is cut";
    }
    // The labels of the rows («меню (среднесуточное)», «норм (среднесуточное)») and every figure stand
    // whole, with the costs and vitamins too.
    EXPECT_TRUE(seen::cutCells(indicators).isEmpty()) << seen::cutCells(indicators).join(QLatin1Char('\n')).toStdString();
    auto* costs = plan->findChild<QCheckBox*>(QStringLiteral("Check2"));
    auto* vitamins = plan->findChild<QCheckBox*>(QStringLiteral("Check3"));
    ASSERT_TRUE(costs && vitamins);
    costs->setChecked(true);
    vitamins->setChecked(true);
    settle(300);
    keepScreen(QStringLiteral("plan-menu-costs-vitamins"));
    EXPECT_GT(indicators->columnCount(), 10);
    EXPECT_TRUE(seen::cutCells(indicators).isEmpty()) << seen::cutCells(indicators).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(captionsCut(plan).isEmpty()) << captionsCut(plan).join(QLatin1Char('\n')).toStdString();
    costs->setChecked(false);
    vitamins->setChecked(false);
    settle(200);
}

// The list windows with the most commands show every button of their toolbars at their default size:
// where the window is narrower than its buttons (at twice the scale) they go on in a row under the
// first, none behind "››"; where they fit (at the normal scale) they stand in the rows they always had.
TEST_F(DefaultSizesOnDesktop, TheListWindowsShowEveryToolbarButton)
{
    QMdiArea* area = m_program->main->findChild<QMdiArea*>();
    // The menu item, and the toolbars the window shows where its buttons fit.
    const std::pair<const char*, int> windows[] = {{"mnuCards1", 1}, {"mnuCards2", 1}, {"mnuRecipes", 1}, {"mnuOutput", 1}, {"mnuPlan", 2}};
    for (const auto& [item, rows] : windows) {
        SCOPED_TRACE(item);
        {
            ScriptedMessages msgs;
            msgs.answerBeyondScript(QString(), MsgAnswer::No);
            m_program->main->menuItem(QString::fromLatin1(item))->trigger();
            settle(400);
        }
        QMdiSubWindow* sub = area->activeSubWindow();
        ASSERT_NE(sub, nullptr);
        onScreen(sub);
        keepScreen(QStringLiteral("toolbar-") + QString::fromLatin1(item));
        const QStringList hidden = seen::hiddenToolButtons(sub);
        EXPECT_TRUE(hidden.isEmpty()) << sub->width() << " px wide: " << hidden.join(QLatin1Char('\n')).toStdString();
        // Every button stands in the part of the window the work area shows.
        int shown = 0;
        QStringList outside;
        const QRect seen = area->viewport()->rect();
        for (QToolBar* bar : sub->findChildren<QToolBar*>()) {
            shown += bar->isVisible() ? 1 : 0;
            for (QAction* action : bar->actions()) {
                const QWidget* button = bar->widgetForAction(action);
                if (bar->isVisible() && action->isVisible() && !action->isSeparator() && button
                    && !seen.contains(QRect(button->mapTo(area->viewport(), QPoint()), button->size())))
                    outside << (action->text().isEmpty() ? action->toolTip() : action->text());
            }
        }
        EXPECT_TRUE(outside.isEmpty()) << sub->width() << " px wide in " << seen.width() << ": " << outside.join(QStringLiteral(", ")).toStdString();
        if (!atDoubledScale())
            EXPECT_EQ(shown, rows) << "toolbar rows where the buttons fit";
        ScriptedMessages msgs;
        msgs.answerBeyondScript(QString(), MsgAnswer::No);
        area->closeAllSubWindows();
        settle(100);
    }
}

// The main window at its default size shows every button of its toolbars, the operations' one too:
// where it is narrower than their buttons (at twice the scale) they go on in rows under each toolbar,
// none behind "››", and the work area begins under the last row.
TEST_F(DefaultSizesOnDesktop, TheMainWindowShowsEveryToolbarButton)
{
    MainWindow* main = m_program->main;
    // On a screen whose middle is too narrow for its menus on one line it opens over the whole work area.
    EXPECT_EQ(main->isMaximized(), atDoubledScale()) << main->width() << " px wide";
    // The view menu's switch of a toolbar, set as `on`.
    const auto show = [main](const char* item, bool on) {
        QAction* toggle = main->menuItem(QString::fromLatin1(item));
        if (toggle->isChecked() != on)
            toggle->trigger();
        settle(200);
    };
    const bool operations = main->menuItem(QStringLiteral("mnuOper"))->isChecked();
    show("mnuViewToolbar", true);
    show("mnuOper", true);
    settle(300);
    keepScreen(QStringLiteral("main-window-toolbars"));
    const QStringList hidden = seen::hiddenToolButtons(main);
    EXPECT_TRUE(hidden.isEmpty()) << main->width() << " px wide: " << hidden.join(QLatin1Char('\n')).toStdString();
    const QWidget* area = main->findChild<QMdiArea*>();
    for (QToolBar* bar : main->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        if (bar->isVisible())
            EXPECT_LE(bar->geometry().bottom(), area->geometry().top()) << bar->objectName().toStdString();
    // A toolbar switched off takes all its rows with it.
    for (const auto& [item, bar] : {std::pair{"mnuViewToolbar", "tbToolBar"}, std::pair{"mnuOper", "Toolbar11"}}) {
        show(item, false);
        for (QToolBar* row : main->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
            EXPECT_FALSE(row->objectName().startsWith(QString::fromLatin1(bar)) && row->isVisible()) << row->objectName().toStdString();
        show(item, true);
    }
    EXPECT_TRUE(seen::hiddenToolButtons(main).isEmpty());
    show("mnuOper", operations);
}

// The main window at its first size leaves its work area room for a document: the products' list opened
// in it shows at least nine whole rows in the part of the area in view (at twice the scale the toolbars'
// small icons leave the rows that room).
TEST_F(DefaultSizesOnDesktop, TheWorkAreaShowsSeveralRowsOfAList)
{
    startAsAtAFirstStart({});
    QMdiArea* area = m_program->main->findChild<QMdiArea*>();
    ASSERT_NE(area, nullptr);
    ListWindowWidget* products = open<ListWindowWidget>("mnuProducts1");
    ASSERT_NE(products, nullptr);
    settle(300);
    keepScreen(QStringLiteral("work-area-products"));
    ListViewControl& list = products->masterList();
    ASSERT_GE(list.topLevelItemCount(), 6);
    const QRect seen = area->viewport()->rect();
    int whole = 0;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        // (Whole from top to bottom; the columns may go on sideways.)
        const QRect row = list.visualItemRect(list.topLevelItem(i));
        const int top = list.viewport()->mapTo(area->viewport(), row.topLeft()).y();
        if (row.isValid() && row.top() >= 0 && row.bottom() < list.viewport()->height() && top >= seen.top()
            && top + row.height() - 1 <= seen.bottom())
            ++whole;
    }
    EXPECT_GE(whole, 9) << "the work area is " << area->height() << " px high in a window " << m_program->main->height() << " px high";
    ScriptedMessages msgs;
    msgs.answerBeyondScript(QString(), MsgAnswer::No);
    area->closeAllSubWindows();
    settle(100);
}

namespace {

// The bar of the main window that shows top menu `menu`.
QMenuBar* barShowing(MainWindow* main, QAction* menu)
{
    for (QObject* holder : menu->associatedObjects())
        if (auto* bar = qobject_cast<QMenuBar*>(holder); bar && bar->window() == main)
            return bar;
    return nullptr;
}

// Closes the open menus and takes the keyboard off the menu bar, as Escape does.
void closeMenus()
{
    for (int i = 0; i < 5 && QApplication::activePopupWidget(); ++i) {
        QTest::sendKeyEvent(QTest::Click, QApplication::activePopupWidget(), Qt::Key_Escape, QString(), Qt::NoModifier);
        settle(100);
    }
    if (qobject_cast<QMenuBar*>(QApplication::focusWidget()))
        press(Qt::Key_Escape);
    settle(100);
}

}  // namespace

// The main window shows the title of every menu of its bar whole at its default size, none behind the
// bar's "››": where the window is narrower than its menus (at twice the scale) they go on in rows over the
// work area, and the keys open them as on one bar: Alt+Х opens «ХАССП», and Right from the last menu of
// the first row opens the first menu of the next row (where all stand on one row, the first of all).
TEST_F(DefaultSizesOnDesktop, TheMainWindowShowsEveryMenuOfItsBar)
{
    MainWindow* main = m_program->main;
    keepScreen(QStringLiteral("main-window-menus"));
    QList<QAction*> shown;
    for (QAction* menu : main->topMenus())
        if (menu->isVisible())
            shown << menu;
    ASSERT_GE(shown.size(), 11);
    const int workTop = main->mdiArea()->mapTo(main, QPoint()).y();
    QList<QMenuBar*> rows;
    QStringList faults;
    for (QAction* menu : shown) {
        const QString title = QString(menu->text()).remove(QLatin1Char('&'));
        QMenuBar* bar = barShowing(main, menu);
        if (!bar || !bar->isVisible()) {
            faults << title + QStringLiteral(" is on no bar shown");
            continue;
        }
        if (!rows.contains(bar))
            rows << bar;
        auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
        const QRect inBar = bar->actionGeometry(menu);
        const QRect place(bar->mapTo(main, inBar.topLeft()), inBar.size());
        if (more && more->isVisible() && more->menu() && more->menu()->actions().contains(menu))
            faults << title + QStringLiteral(" behind the bar's ››");
        else if (!bar->rect().contains(inBar) || !main->rect().contains(place) || place.bottom() >= workTop)
            faults << title + QStringLiteral(" at %1,%2 %3×%4 out of view").arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height());
    }
    EXPECT_TRUE(faults.isEmpty()) << main->width() << " px wide: " << faults.join(QStringLiteral("; ")).toStdString();
    if (!atDoubledScale()) {
        EXPECT_EQ(rows.size(), 1) << "one row where every menu fits";
    }
    ASSERT_FALSE(rows.isEmpty());

    onScreen(main);
    press(0x425, Qt::AltModifier, QStringLiteral("х"));
    settle(200);
    EXPECT_EQ(QApplication::activePopupWidget(), main->menu(QStringLiteral("keyHASSP"))) << "Alt+Х";
    closeMenus();

    // The last menu of the first row, opened by its letter, and Right on an item that opens no sub-menu.
    QAction* last = nullptr;
    for (QAction* menu : rows.first()->actions())
        if (menu->isVisible())
            last = menu;
    ASSERT_NE(last, nullptr);
    QAction* next = shown.value(shown.indexOf(last) + 1, shown.first());
    const QString text = last->text();
    const QChar letter = text.at(text.indexOf(QLatin1Char('&')) + 1);
    press(letter.toUpper().unicode(), Qt::AltModifier, QString(letter.toLower()));
    settle(200);
    auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_EQ(open, last->menu()) << "Alt+" << QString(letter).toStdString();
    for (int i = 0; i < 20 && open->activeAction() && open->activeAction()->menu(); ++i) {
        QTest::sendKeyEvent(QTest::Click, open, Qt::Key_Down, QString(), Qt::NoModifier);
        settle(50);
    }
    QTest::sendKeyEvent(QTest::Click, open, Qt::Key_Right, QString(), Qt::NoModifier);
    settle(200);
    keepScreen(QStringLiteral("main-window-menus-right"));
    EXPECT_EQ(QApplication::activePopupWidget(), next->menu())
        << "Right from «" << QString(text).remove(QLatin1Char('&')).toStdString() << "» opened "
        << (QApplication::activePopupWidget() ? QApplication::activePopupWidget()->objectName().toStdString() : std::string("nothing"));
    closeMenus();
}

// A main window closed maximized opens maximized again, and again after that: it keeps the rectangle it
// returns to, though it was never shown at it.
TEST_F(DefaultSizesOnDesktop, AMainWindowClosedMaximizedOpensMaximizedAgain)
{
    const auto restart = [this] {
        m_program.reset();
        m_program.emplace();
        m_program->main->show();
        onScreen(m_program->main);
        settle(300);
    };
    m_program->main->showMaximized();
    settle(300);
    for (int start = 1; start <= 2; ++start) {
        restart();
        EXPECT_TRUE(m_program->main->isMaximized()) << "start " << start;
        bool number = false;
        const double width = GetSetting(QStringLiteral("Settings"), QStringLiteral("MainWidth")).toDouble(&number);
        EXPECT_TRUE(number && width > 0) << "start " << start << ": the stored width "
                                         << GetSetting(QStringLiteral("Settings"), QStringLiteral("MainWidth")).toStdString();
    }
}

// The main window maximized and restored comes back where it stood, frame and all, again and again:
// not a title bar lower each time.
TEST_F(DefaultSizesOnDesktop, AMaximizedMainWindowComesBackWhereItStood)
{
    QWidget* main = m_program->main;
    const bool openedMaximized = main->isMaximized();
    if (main->isMaximized()) {
        main->showNormal();
        settle(300);
    }
    ASSERT_FALSE(main->isMaximized());
    const QRect before = main->frameGeometry();
    for (int round = 1; round <= 2; ++round) {
        main->showMaximized();
        settle(300);
        ASSERT_TRUE(main->isMaximized()) << "round " << round;
        main->showNormal();
        settle(300);
        EXPECT_EQ(main->frameGeometry(), before) << "round " << round << ": from " << before.y() << " to " << main->frameGeometry().y();
    }
    // The next test finds the window as the program opened it.
    if (openedMaximized) {
        main->showMaximized();
        settle(300);
    }
}

// A main window closed maximized, opened again and restored comes back where it stood before it was
// maximized, frame and all (not a title bar lower), and so does one closed as it stood.
TEST_F(DefaultSizesOnDesktop, AMainWindowClosedMaximizedIsRestoredWhereItStood)
{
    const auto restart = [this] {
        m_program.reset();
        m_program.emplace();
        m_program->main->show();
        onScreen(m_program->main);
        settle(300);
    };
    const bool openedMaximized = m_program->main->isMaximized();
    const QRect openedAt = m_program->main->frameGeometry();
    if (openedMaximized) {
        m_program->main->showNormal();
        settle(300);
    }
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    m_program->main->move(free.left() + 40, free.top() + 30);
    m_program->main->resize(free.width() * 3 / 4, free.height() * 3 / 4);
    settle(300);
    ASSERT_FALSE(m_program->main->isMaximized());
    const QRect before = m_program->main->frameGeometry();
    m_program->main->showMaximized();
    settle(300);
    restart();
    ASSERT_TRUE(m_program->main->isMaximized());
    m_program->main->showNormal();
    settle(300);
    EXPECT_EQ(m_program->main->frameGeometry(), before)
        << "restored after a start maximized: from " << before.x() << "," << before.y() << " to " << m_program->main->frameGeometry().x() << ","
        << m_program->main->frameGeometry().y();
    restart();
    EXPECT_FALSE(m_program->main->isMaximized());
    EXPECT_EQ(m_program->main->frameGeometry(), before)
        << "opened after a close as it stood: from " << before.x() << "," << before.y() << " to " << m_program->main->frameGeometry().x()
        << "," << m_program->main->frameGeometry().y();
    // The next test finds the window as the program opened it.
    if (openedMaximized) {
        m_program->main->showMaximized();
    } else {
        m_program->main->move(openedAt.topLeft());
        m_program->main->resize(openedAt.size() - (m_program->main->frameGeometry().size() - m_program->main->size()));
    }
    settle(300);
}

// The menu-requirement by eater types shows every type's rows whole at the window's default size, the
// information panel under the grid taking only the lines it needs.
TEST_F(DefaultSizesOnDesktop, TheMenuRequirementByEaterTypesShowsEveryTypeRow)
{
    startAsAtAFirstStart({QStringLiteral("MenuRequirement50")});
    ShippedDatabase shipped;
    ScriptedMessages msgs;
    msgs.refuseUnexpected();
    msgs.answerBeyondScript(QString(), MsgAnswer::No);
    MenuReqWindow* req = openSampleMenuRequirement(shipped);
    ASSERT_NE(req, nullptr);
    req->eaterChoice()->setFocus();
    press(Qt::Key_Down);
    settle(300);
    ASSERT_EQ(req->eaterChoice()->currentIndex(), 1);
    keepScreen(QStringLiteral("menu-requirement-by-types"));
    // The window's captions beside the product list (at twice the scale its row of choices does not fit
    // yet; the information panel is looked at below at both scales).
    if (!atDoubledScale())
        EXPECT_TRUE(captionsCut(req).isEmpty()) << captionsCut(req).join(QLatin1Char('\n')).toStdString();
    // Its captions and values, whatever the scale, stand whole inside the panel, and the panel inside
    // the window.
    QGroupBox* panel = nullptr;
    for (QGroupBox* box : req->findChildren<QGroupBox*>())
        if (box->title() == QStringLiteral("Информационная панель:"))
            panel = box;
    ASSERT_NE(panel, nullptr);
    panel->grab().save(screensFolder() + QStringLiteral("/default-sizes/menu-requirement-panel.png"));
    const QStringList panelCut = seen::unreadableTexts(panel);
    EXPECT_TRUE(panelCut.isEmpty()) << panel->width() << "×" << panel->height() << " px: " << panelCut.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(req->rect().contains(QRect(panel->mapTo(req, QPoint()), panel->size())));
    const QTableWidget* grid = req->grid();
    QStringList types;
    QStringList cut;
    for (int r = 0; r < grid->rowCount(); ++r) {
        const QTableWidgetItem* type = grid->item(r, 0);
        if (grid->isRowHidden(r) || grid->rowHeight(r) == 0 || !type || type->text().trimmed().isEmpty() || type->text() == QStringLiteral("Итого"))
            continue;
        types << type->text();
        const int top = grid->rowViewportPosition(r);
        if (top < 0 || top + grid->rowHeight(r) > grid->viewport()->height())
            cut << QStringLiteral("%1 (row %2)").arg(type->text()).arg(r);
    }
    EXPECT_GE(types.size(), 2) << "the sample has two eater types";
    // The total under them, both its lines: per eater and for all eaters, above the grid's scroll bar.
    QStringList totals;
    for (int r = std::max(0, grid->rowCount() - 2); r < grid->rowCount(); ++r) {
        if (grid->isRowHidden(r) || grid->rowHeight(r) == 0)
            continue;
        const int top = grid->rowViewportPosition(r);
        if (top < 0 || top + grid->rowHeight(r) > grid->viewport()->height())
            totals << QStringLiteral("row %1 at %2..%3 px of %4").arg(r).arg(top).arg(top + grid->rowHeight(r)).arg(grid->viewport()->height());
    }
    // (Twice the scale leaves the window room for its captions, not for every row.)
    if (!atDoubledScale()) {
        EXPECT_TRUE(cut.isEmpty()) << "type rows cut at " << req->parentWidget()->width() << "×" << req->parentWidget()->height() << ": "
                                   << cut.join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(totals.isEmpty()) << "the total «Итого» cut at " << req->parentWidget()->width() << "×" << req->parentWidget()->height()
                                      << ": " << totals.join(QStringLiteral(", ")).toStdString();
    }
    req->parentWidget()->close();
    settle(200);
}

// By eater types, with a product chosen (the panel then takes all its lines), the grid keeps the row being
// edited and both totals in view at the window's first size, at the normal scale and at twice it (683×384
// of room): the panel gives way and scrolls, never the grid.
TEST_F(DefaultSizesOnDesktop, TheCurrentRowAndBothTotalsStayInViewThePanelScrolls)
{
    startAsAtAFirstStart({QStringLiteral("MenuRequirement50")});
    ShippedDatabase shipped;
    ScriptedMessages msgs;
    msgs.refuseUnexpected();
    msgs.answerBeyondScript(QString(), MsgAnswer::No);
    MenuReqWindow* req = openSampleMenuRequirement(shipped);
    ASSERT_NE(req, nullptr);
    req->chooseEaterChoice(1);
    settle(300);
    QTableWidget* grid = req->grid();
    const int rows = grid->rowCount();
    ASSERT_GT(rows, 5);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Where a row stands whole: inside the grid's view, and that part of the grid on the screen.
    // At twice the scale the work area under the main window's menus and toolbars is lower than the
    // window: there the rows are looked at in the window itself, which the user brings into view.
    const QWidget* outermost = atDoubledScale() ? static_cast<QWidget*>(req) : nullptr;
    const auto seenPart = [&](const QWidget* w) {
        QRect seen = w->rect();
        if (!outermost)
            seen &= QRect(w->mapFromGlobal(screen.topLeft()), screen.size());
        for (const QWidget* p = w->parentWidget(); p; p = p == outermost ? nullptr : p->parentWidget())
            seen &= QRect(w->mapFrom(p, QPoint()), p->size());
        return seen;
    };
    const auto inView = [&](int r, int c) {
        const QRect cell = grid->visualRect(grid->model()->index(r, c));
        return grid->rowHeight(r) > 0 && seenPart(grid->viewport()).contains(QRect(cell.left(), cell.top(), 1, cell.height()));
    };
    // The totals stand in their strip under the rows: both lines there, as the grid holds them, and on the screen.
    const QTableWidget* totals = req->totalsRows();
    const auto totalsInView = [&] {
        if (!totals || !totals->isVisible() || totals->rowCount() != 2)
            return false;
        const QRect seen = seenPart(totals);
        for (int k = 0; k < 2; ++k) {
            const QRect line = totals->visualRect(totals->model()->index(k, 1));
            if (totals->rowHeight(k) <= 0 || !seen.contains(QRect(0, line.top() + totals->viewport()->y(), 1, line.height())))
                return false;
            for (int c = 0; c < grid->columnCount(); ++c)
                if ((grid->item(rows - 2 + k, c) ? grid->item(rows - 2 + k, c)->text() : QString())
                    != (totals->item(k, c) ? totals->item(k, c)->text() : QString()))
                    return false;
        }
        return true;
    };
    int chosen = 0;
    QStringList out;
    for (int r = 3; r < rows - 2; ++r)
        for (int c = 1; c < grid->columnCount() - 1; ++c) {
            if (grid->isRowHidden(r) || grid->isColumnHidden(c) || !grid->item(r, c) || grid->item(r, c)->text().trimmed().isEmpty())
                continue;
            req->selectCell(r, c);
            settle(20);
            ++chosen;
            if (!inView(r, c))
                out << QStringLiteral("(%1,%2): its row out of view").arg(r).arg(c);
            if (!totalsInView())
                out << QStringLiteral("(%1,%2): the totals out of view").arg(r).arg(c);
        }
    ASSERT_GT(chosen, 0) << "no product's cell in the sample";
    keepScreen(QStringLiteral("menu-requirement-product-chosen"));
    EXPECT_TRUE(out.isEmpty()) << req->width() << "×" << req->height() << " px: " << out.mid(0, 10).join(QLatin1Char('\n')).toStdString();
    req->parentWidget()->close();
    settle(200);
}

// The keyboard comes into the menu-requirement's grid on a product: the first arrow pressed there moves
// from one product's cell to another's, under all eaters and by eater types, never onto the headings;
// and whatever cell of a product is chosen, the information panel shows its captions and values whole.
TEST_F(DefaultSizesOnDesktop, TheMenuRequirementsFirstArrowStaysOnProductsAndThePanelStaysWhole)
{
    ShippedDatabase shipped;
    ScriptedMessages msgs;
    msgs.refuseUnexpected();
    msgs.answerBeyondScript(QString(), MsgAnswer::No);
    MenuReqWindow* req = openSampleMenuRequirement(shipped);
    ASSERT_NE(req, nullptr);
    QTableWidget* grid = req->grid();
    const auto productCell = [grid](int r, int c) {
        return r >= 3 && r < grid->rowCount() - 2 && c >= 1 && c < grid->columnCount() - 1 && !grid->isRowHidden(r) && !grid->isColumnHidden(c);
    };
    for (const int choice : {0, 1}) {
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Right}) {
            SCOPED_TRACE(std::to_string(choice) + (key == Qt::Key_Down ? " Down" : " Right"));
            req->chooseEaterChoice(choice);
            settle(300);
            // Into the grid by Tab from the control before it, as a user comes.
            req->eaterChoice()->setFocus();
            for (int tab = 0; tab < 12 && QApplication::focusWidget() != grid; ++tab)
                press(Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), grid) << "Tab does not reach the grid; the focus is on " << focusName().toStdString();
            press(key);
            settle(50);
            EXPECT_TRUE(productCell(grid->currentRow(), grid->currentColumn()))
                << "the arrow landed on (" << grid->currentRow() << "," << grid->currentColumn() << ") «"
                << (grid->currentItem() ? grid->currentItem()->text().toStdString() : std::string()) << "»";
        }
    }
    QGroupBox* panel = nullptr;
    for (QGroupBox* box : req->findChildren<QGroupBox*>())
        if (box->title() == QStringLiteral("Информационная панель:"))
            panel = box;
    ASSERT_NE(panel, nullptr);
    QStringList cut;
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c) {
            if (!productCell(r, c))
                continue;
            req->selectCell(r, c);
            settle(20);
            for (const QString& text : seen::unreadableTexts(panel))
                cut << QStringLiteral("(%1,%2) %3").arg(r).arg(c).arg(text);
        }
    QDir().mkpath(screensFolder() + QStringLiteral("/default-sizes"));
    if (!cut.isEmpty())
        panel->grab().save(screensFolder() + QStringLiteral("/default-sizes/menu-requirement-panel-cut.png"));
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    req->parentWidget()->close();
    settle(200);
}

namespace {

// The names the menu-requirement shows cut: in the grid's first column (every product under all eaters),
// in its header (the meals and the dish labels) and in the product list beside the grid of one eater type,
// each name on one line at its font.
QStringList cutProductNames(MenuReqWindow& req)
{
    QStringList cut;
    const QTableWidget* grid = req.grid();
    // In the grid a name may wrap over the rows (or the columns) it stands in, between its words.
    for (int r = 0; r < grid->rowCount(); ++r) {
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QTableWidgetItem* item = grid->item(r, c);
            if ((c > 0 && r > 2) || grid->isRowHidden(r) || grid->isColumnHidden(c) || !item || item->text().trimmed().isEmpty())
                continue;
            const QRect room = grid->visualRect(grid->model()->index(r, c));
            const QRect text = QFontMetrics(item->font()).boundingRect(QRect(0, 0, room.width() - 6, 100000), Qt::TextWordWrap, item->text());
            if (text.width() > room.width() - 6 || text.height() > room.height())
                cut << QStringLiteral("grid «%1» in %2×%3 px").arg(item->text()).arg(room.width()).arg(room.height());
        }
    }
    // In the list a name may take a second line where it is longer than the list is wide.
    const ListViewControl* list = req.productList();
    if (list->isVisible()) {
        const int right = list->header()->sectionViewportPosition(1) + list->columnWidth(1);
        for (int r = 0; r < list->topLevelItemCount(); ++r) {
            QTreeWidgetItem* item = list->topLevelItem(r);
            const QString name = item->text(1);
            const QRect room = list->visualItemRect(item);
            const QRect text = QFontMetrics(list->font()).boundingRect(QRect(0, 0, list->columnWidth(1) - 6, 10000), Qt::TextWordWrap, name);
            if (text.width() > list->columnWidth(1) - 6 || text.height() > room.height() || right > list->viewport()->width())
                cut << QStringLiteral("list «%1» in %2×%3 px of %4").arg(name).arg(list->columnWidth(1)).arg(room.height()).arg(list->viewport()->width());
        }
    }
    return cut;
}

}  // namespace

// The menu-requirement shows its product names, meals and dish labels whole at its default size, under
// all eaters and beside the grid of one eater type; and so it does in the room twice the scale leaves it (half the screen's
// width and height), where its twips stay as many pixels as its text.
TEST_F(DefaultSizesOnDesktop, TheMenuRequirementShowsItsProductNamesWhole)
{
    ShippedDatabase shipped;
    ScriptedMessages msgs;
    msgs.refuseUnexpected();
    msgs.answerBeyondScript(QString(), MsgAnswer::No);
    MenuReqWindow* req = openSampleMenuRequirement(shipped);
    ASSERT_NE(req, nullptr);
    ASSERT_EQ(req->eaterChoice()->currentIndex(), 0);
    // The window's own size comes back before it closes: the program remembers where a window stood.
    const QSize defaultSize = req->parentWidget()->size();
    for (const bool halfScreen : {false, true}) {
        if (halfScreen) {
            QWidget* sub = req->parentWidget();
            sub->resize(std::min(sub->width(), 1366 / 2), std::min(sub->height(), 768 / 2 - 60));
            req->chooseEaterChoice(0);
            settle(300);
        }
        const QString where = QStringLiteral("%1×%2").arg(req->parentWidget()->width()).arg(req->parentWidget()->height());
        keepScreen(QStringLiteral("menu-requirement-names%1").arg(halfScreen ? QStringLiteral("-half") : QString()));
        EXPECT_TRUE(cutProductNames(*req).isEmpty()) << where.toStdString() << ": " << cutProductNames(*req).join(QStringLiteral(", ")).toStdString();
        ASSERT_GE(req->eaterChoice()->count(), 3);
        req->chooseEaterChoice(2);
        settle(300);
        ASSERT_TRUE(req->productList()->isVisible());
        ASSERT_GT(req->productList()->topLevelItemCount(), 0);
        keepScreen(QStringLiteral("menu-requirement-list%1").arg(halfScreen ? QStringLiteral("-half") : QString()));
        EXPECT_TRUE(cutProductNames(*req).isEmpty()) << where.toStdString() << ": " << cutProductNames(*req).join(QStringLiteral(", ")).toStdString();
    }
    req->parentWidget()->resize(defaultSize);
    settle(200);
    req->parentWidget()->close();
    settle(200);
}

// The row under the menu-requirement's commands (the eater type, the display mode, the total with its
// caption and «Сохранить и закрыть») shows each of them whole at the window's default size, under all
// eaters and for one eater type: side by side or on a further line, none over another, none past the
// window's edge, every caption and choice unclipped.
TEST_F(DefaultSizesOnDesktop, TheMenuRequirementsRowOfChoicesStandsWhole)
{
    ShippedDatabase shipped;
    ScriptedMessages msgs;
    msgs.refuseUnexpected();
    msgs.answerBeyondScript(QString(), MsgAnswer::No);
    MenuReqWindow* req = openSampleMenuRequirement(shipped);
    ASSERT_NE(req, nullptr);
    ASSERT_GE(req->eaterChoice()->count(), 3);
    // The window opens within the width of the work area, whatever the scale: nothing of its row
    // stands past the area's right edge.
    const QMdiArea* area = m_program->main->findChild<QMdiArea*>();
    const QRect sub = req->parentWidget()->geometry();
    EXPECT_TRUE(sub.left() >= 0 && sub.right() < area->viewport()->width())
        << sub.width() << " px wide at " << sub.left() << " in a work area " << area->viewport()->width() << " px wide";
    const std::pair<QString, QWidget*> row[] = {{QStringLiteral("the eater type"), req->eaterChoice()},
                                                {QStringLiteral("the display mode"), req->displayMode()},
                                                {QStringLiteral("the total's caption"), req->totalCaption()},
                                                {QStringLiteral("the total"), req->totalText()},
                                                {QStringLiteral("«Сохранить и закрыть»"), req->saveAndCloseButton()}};
    for (const int eaters : {0, 2}) {
        req->chooseEaterChoice(eaters);
        settle(300);
        keepScreen(QStringLiteral("menu-requirement-row-%1").arg(eaters));
        const QString where = QStringLiteral("%1 in a window of %2×%3: ").arg(req->eaterChoice()->currentText()).arg(req->width()).arg(req->height());
        QStringList faults;
        for (std::size_t i = 0; i < std::size(row); ++i) {
            const auto& [name, control] = row[i];
            const QRect place(control->mapTo(req, QPoint(0, 0)), control->size());
            if (!control->isVisible())
                faults << name + QStringLiteral(" is not shown");
            else if (!req->rect().contains(place))
                faults << QStringLiteral("%1 at %2,%3 %4×%5 lies past the window's edge").arg(name).arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height());
            for (std::size_t j = 0; j < i; ++j)
                if (place.intersects(QRect(row[j].second->mapTo(req, QPoint(0, 0)), row[j].second->size())))
                    faults << name + QStringLiteral(" lies over ") + row[j].first;
        }
        faults << seen::unreadableTexts(req->eaterChoice()->parentWidget());
        EXPECT_TRUE(faults.isEmpty()) << where.toStdString() << faults.join(QStringLiteral("; ")).toStdString();
    }
    req->parentWidget()->close();
    settle(200);
}

// Each plan-menu analysis shows its first heading whole at the window's default size: the first column
// widens into the list's free room.
TEST_F(DefaultSizesOnDesktop, EveryAnalysisShowsItsFirstHeadingWhole)
{
    QMdiArea* area = m_program->main->findChild<QMdiArea*>();
    for (const char* item : {"mnuPM", "mnuAnKall", "mnuPMPovtor", "mnuAnProdCard"}) {
        SCOPED_TRACE(item);
        // The plan-menu to analyse: the one the chooser offers.
        whenModal<ReportParameterDialog>([](ReportParameterDialog* dialog) { dialog->printButton->click(); });
        {
            ScriptedMessages msgs;
            msgs.refuseUnexpected();
            m_program->main->menuItem(QString::fromLatin1(item))->trigger();
            settle(500);
        }
        AnalysisWindow* analysis = nullptr;
        for (QMdiSubWindow* sub : area->subWindowList())
            if (auto* found = qobject_cast<AnalysisWindow*>(sub->widget()))
                analysis = found;
        ASSERT_NE(analysis, nullptr);
        area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(analysis->parentWidget()));
        onScreen(analysis);
        keepScreen(QStringLiteral("analysis-") + QString::fromLatin1(item));
        const ListViewControl* list = analysis->resultList;
        ASSERT_GE(list->rowCount(), 1);
        // The first heading: a text in the first column with nothing beside it, in bold.
        for (int r = 1; r <= list->rowCount(); ++r) {
            bool alone = true;
            for (int c = 3; c <= list->columnCount() && alone; ++c)
                alone = list->text(r, c).trimmed().isEmpty();
            if (!alone)
                continue;
            QFont bold = list->font();
            bold.setBold(true);
            const int needs = QFontMetrics(bold).horizontalAdvance(list->text(r, 2));
            EXPECT_LE(needs, list->columnWidth(1) - 4) << "«" << list->text(r, 2).toStdString() << "» in a column of " << list->columnWidth(1);
            break;
        }
        analysis->parentWidget()->close();
        settle(200);
    }
}

// The sample day menu on the screen at its first size, at the normal scale and at twice it (683×384 of
// room): the window stands within the screen, nothing to scroll sideways, its toolbars going on in rows;
// it shows at least five of its lines, and «Вверх», «Вниз», «Печать» and the whole «Итого … руб.» stand
// within its width (where the screen is too low for all at once, the form scrolls down to them), OK
// and Отмена in view.
TEST_F(DefaultSizesOnDesktop, TheDayMenuShowsSeveralLinesAndItsButtonsOnASmallScreen)
{
    startAsAtAFirstStart({});
    const QDate day = ShippedDatabase::kSampleDay;
    SaveJournalPeriod(KindDayMenus, JournalPeriod{day.addDays(-3), day.addDays(3)}, QDate::currentDate());
    ScriptedMessages boxes;
    boxes.answerBeyondScript(QString(), MsgAnswer::No);
    ListWindowWidget* journal = open<ListWindowWidget>("mnuDayMenu");
    ASSERT_NE(journal, nullptr);
    ASSERT_GE(journal->masterList().rowCount(), 1);
    journal->masterList().setFocus();
    journal->masterList().setCurrentRow(1);
    QStringList faults;
    bool shown = false;
    whenModal<StoreDocumentWindow>([&](StoreDocumentWindow* window) {
        onScreen(window);
        settle(300);
        shown = true;
        keepScreen(QStringLiteral("day-menu"));
        const QRect screen = window->screen()->availableGeometry();
        if (!screen.contains(window->frameGeometry()))
            faults << QStringLiteral("the window at %1,%2 %3×%4 leaves the screen").arg(window->frameGeometry().x()).arg(window->frameGeometry().y())
                          .arg(window->frameGeometry().width()).arg(window->frameGeometry().height());
        // The form: the window, or the part that scrolls in it.
        QWidget* form = window->lines()->parentWidget()->parentWidget();
        if (auto* scroll = window->findChild<QScrollArea*>(); scroll && scroll->widget() == form) {
            if (scroll->horizontalScrollBar()->isVisible() || form->width() > scroll->viewport()->width())
                faults << QStringLiteral("the form %1 px wide scrolls sideways in %2 px").arg(form->width()).arg(scroll->viewport()->width());
            // It opens scrolled to its lines, which the keyboard is on.
            const QRect lines(window->lines()->mapTo(scroll->viewport(), QPoint()), window->lines()->size());
            if (!scroll->viewport()->rect().contains(lines))
                faults << QStringLiteral("the lines at %1 (%2 px high) are not in the view of %3 px").arg(lines.top()).arg(lines.height())
                              .arg(scroll->viewport()->height());
        } else if (form != window) {
            faults << QStringLiteral("the lines stand in neither the window nor its scrolling form");
        }
        const auto whole = [&](const QWidget* w, const QWidget* within, const QString& what) {
            if (!w || !w->isVisible()) {
                faults << what + QStringLiteral(" not shown");
                return;
            }
            const QRect at(w->mapTo(within, QPoint()), w->size());
            if (!within->rect().contains(at))
                faults << QStringLiteral("%1 at %2,%3 %4×%5 outside %6×%7").arg(what).arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())
                              .arg(within->width()).arg(within->height());
        };
        for (const char* key : {"keyUp", "keyDown", "keyPrint"}) {
            QAction* action = window->toolbarAction(QString::fromLatin1(key));
            QWidget* button = nullptr;
            for (QObject* o : action ? action->associatedObjects() : QObjectList())
                if (auto* b = qobject_cast<QToolButton*>(o); b && b->isVisible())
                    button = b;
            whole(button, form, QString::fromLatin1(key));
        }
        whole(window->totalLabel(), form, QStringLiteral("«Итого»"));
        if (!window->totalLabel()->text().endsWith(QStringLiteral("руб.")))
            faults << QStringLiteral("the total reads «%1»").arg(window->totalLabel()->text());
        whole(window->okButton(), window, QStringLiteral("OK"));
        whole(window->cancelButton(), window, QStringLiteral("Отмена"));
        // (A day menu prints from its toolbar: it has no button «Печать» beside OK.)
        if (!window->printButton()->isHidden())
            whole(window->printButton(), window, QStringLiteral("Печать"));
        ListViewControl* lines = window->lines();
        const int line = lines->rowCount() > 1 ? lines->visualItemRect(lines->topLevelItem(1)).height() : 0;
        if (line <= 0 || lines->viewport()->height() < 5 * line)
            faults << QStringLiteral("the lines show %1 px, a line is %2 px").arg(lines->viewport()->height()).arg(line);
        window->done(QDialog::Rejected);
    });
    press(Qt::Key_Return);
    settle(300);
    dropPendingModalHandlers();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// A receipt's header begins under its toolbar: no empty band above «Номер» (only a day menu keeps a
// row there for its costing).
TEST_F(DefaultSizesOnDesktop, AReceiptsHeaderBeginsUnderItsToolbar)
{
    const QDate day = ShippedDatabase::kSampleDay;
    SaveJournalPeriod(KindReceipts, JournalPeriod{day.addDays(-3), day.addDays(3)}, QDate::currentDate());
    ListWindowWidget* journal = open<ListWindowWidget>("mnuReceip");
    ASSERT_NE(journal, nullptr);
    ASSERT_GE(journal->masterList().rowCount(), 1);
    journal->masterList().setFocus();
    journal->masterList().setCurrentRow(1);
    int band = -1;
    int fieldHeight = 0;
    whenModal<StoreDocumentWindow>([&](StoreDocumentWindow* window) {
        onScreen(window);
        keepScreen(QStringLiteral("receipt"));
        QWidget* number = window->headerPanel()->control(0);
        // (The toolbar's last row: a narrow window shows its commands in rows.)
        int toolbarBottom = -1;
        for (QToolBar* bar : window->findChildren<QToolBar*>())
            if (number && bar->isVisible() && bar->mapTo(window, QPoint()).y() < number->mapTo(window, QPoint()).y())
                toolbarBottom = std::max(toolbarBottom, bar->mapTo(window, QPoint(0, bar->height() - 1)).y());
        if (number && toolbarBottom >= 0) {
            band = number->mapTo(window, QPoint()).y() - toolbarBottom;
            fieldHeight = number->height();
        }
        window->done(QDialog::Rejected);
    });
    press(Qt::Key_Return);
    settle(300);
    ASSERT_GE(band, 0);
    EXPECT_LE(band, fieldHeight) << "an empty band of " << band << " px above «Номер»";
}

// Each store document of the sample day shows, at its default size and without scrolling sideways, the
// columns its total is made of, their headings whole: the quantity, the price and «Сумма».
TEST_F(DefaultSizesOnDesktop, EveryStoreDocumentShowsTheColumnsOfItsTotal)
{
    // Twice the scale leaves a document half the room: its columns are reached by scrolling there.
    if (atDoubledScale())
        GTEST_SKIP() << "the columns in view are looked at the normal scale";
    const QDate day = ShippedDatabase::kSampleDay;
    struct Case {
        const char* item;
        int code;
    } const cases[] = {{"mnuDayMenu", KindDayMenus}, {"mnuReceip", KindReceipts}, {"mnuExpense", KindExpense},
                       {"mnuSpisanie", KindWriteOffs}, {"mnuOrder", KindOrders}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        ScriptedMessages boxes;
        boxes.refuseUnexpected();
        SaveJournalPeriod(c.code, JournalPeriod{day.addDays(-3), day.addDays(3)}, QDate::currentDate());
        ListWindowWidget* journal = open<ListWindowWidget>(c.item);
        ASSERT_NE(journal, nullptr);
        ASSERT_GE(journal->masterList().rowCount(), 1);
        journal->masterList().setFocus();
        journal->masterList().setCurrentRow(1);
        QStringList faults;
        bool shown = false;
        whenModal<StoreDocumentWindow>([&](StoreDocumentWindow* window) {
            onScreen(window);
            shown = true;
            keepScreen(QStringLiteral("document-%1").arg(c.code));
            ListViewControl* lines = window->lines();
            const QHeaderView* header = lines->header();
            const QFontMetrics fm(header->font());
            int summed = 0;
            for (int k = 1; k <= lines->columnCount(); ++k) {
                const QString caption = lines->columnCaption(k);
                if (!caption.startsWith(QStringLiteral("Сумма,")) && caption != QStringLiteral("Количество") && !caption.startsWith(QStringLiteral("Цена,")))
                    continue;
                if (lines->isColumnHidden(k - 1))
                    continue;
                summed += caption.startsWith(QStringLiteral("Сумма,"));
                const int left = header->sectionViewportPosition(k - 1);
                const int width = header->sectionSize(k - 1);
                if (left < 0 || left + width > lines->viewport()->width())
                    faults << QStringLiteral("«%1» at %2..%3 of %4 px").arg(caption).arg(left).arg(left + width).arg(lines->viewport()->width());
                if (fm.horizontalAdvance(caption) + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) > width)
                    faults << QStringLiteral("«%1» cut to %2 px").arg(caption).arg(width);
            }
            if (summed == 0)
                faults << QStringLiteral("no «Сумма» column");
            window->done(QDialog::Rejected);
        });
        press(Qt::Key_Return);
        settle(300);
        dropPendingModalHandlers();
        EXPECT_TRUE(shown);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("; ")).toStdString() << "; boxes: " << boxes.shown().join(QLatin1Char('|')).toStdString();
        m_program->main->findChild<QMdiArea*>()->closeAllSubWindows();
        settle(100);
    }
}

// Every window the menus open stands at its default size with its captions, column headings and labels
// whole (the suite runs once more at twice the scale, where the windows have half the room).
TEST_F(DefaultSizesOnDesktop, EveryWindowOfTheMenusShowsItsCaptionsWhole)
{
    QMdiArea* area = m_program->main->findChild<QMdiArea*>();
    QStringList faults;
    int looked = 0;
    for (const MenuItemDef& def : MenuTree::items()) {
        const QString item = QString::fromUtf16(def.name);
        QAction* action = m_program->main->menuItem(item);
        if (def.command != MenuCommand::WindowCode || !action || !action->isEnabled() || !m_program->main->isControlVisible(item))
            continue;
        {
            ScriptedMessages msgs;
            msgs.answerBeyondScript(QString(), MsgAnswer::No);
            walking::ModalCloser closer;
            action->trigger();
            settle(300);
        }
        QMdiSubWindow* sub = area->activeSubWindow();
        if (!sub)
            continue;
        onScreen(sub);
        ++looked;
        keepScreen(QStringLiteral("menu-") + item);
        for (const QString& cut : captionsCut(sub))
            faults << item + QStringLiteral(" «") + sub->windowTitle() + QStringLiteral("»: ") + cut;
        ScriptedMessages msgs;
        msgs.answerBeyondScript(QString(), MsgAnswer::No);
        area->closeAllSubWindows();
        settle(100);
    }
    EXPECT_GE(looked, 30);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// On a screen too small for the plan-menu (twice the scale on 1366×768 leaves 683×384) the keyboard
// reaches its dishes: Tab brings the grid into the work area's view and the arrows keep its current cell
// there; «Окно» and Ctrl+F10 give the window the whole work area and its own size back.
TEST_F(DefaultSizesOnDesktop, ThePlanMenusDishesAreReachedByKeysOnASmallScreen)
{
    PlanMenuWindow* plan = open<PlanMenuWindow>("mnuPlan");
    ASSERT_NE(plan, nullptr);
    ASSERT_TRUE(plan->gridViewMode());
    settle(200);
    auto* area = m_program->main->findChild<QMdiArea*>();
    QMdiSubWindow* sub = area->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    QTableWidget* grid = plan->grid();
    // The cell with the keyboard, as much of it as the grid shows, stands in the work area's view.
    const auto inView = [&]() {
        const QRect cell = grid->visualRect(grid->currentIndex()).intersected(grid->viewport()->rect());
        if (cell.isEmpty())
            return false;
        const QRect shown(grid->viewport()->mapTo(area->viewport(), cell.topLeft()), cell.size());
        return area->viewport()->rect().contains(shown);
    };
    // The plan-menu gives its grid the keyboard as it opens, and a window shows itself as it opens, its
    // toolbars too: then the first arrow brings the cell into view. Reached by Tab, it comes into view at once.
    int tabs = 0;
    for (; tabs < 40 && QApplication::focusWidget() != grid; ++tabs)
        press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), grid) << "Tab did not reach the dishes: " << focusName().toStdString();
    settle(100);
    if (tabs > 0)
        EXPECT_TRUE(inView()) << "the dishes' cell with the keyboard is out of the work area's view: cell " << grid->currentRow() << ","
                          << grid->currentColumn() << " grid at " << grid->mapTo(area->viewport(), QPoint(0, 0)).y() << " of "
                          << area->viewport()->height() << ", cell at " << grid->visualRect(grid->currentIndex()).y() << "+"
                          << grid->visualRect(grid->currentIndex()).height() << " in " << grid->viewport()->height() << ", bar " << area->verticalScrollBar()->value() << "/" << area->verticalScrollBar()->maximum();
    for (int i = 0; i < 12; ++i) {
        press(Qt::Key_Down);
        EXPECT_TRUE(inView()) << "after Down " << i + 1 << " the cell at row " << grid->currentRow() << " is out of view";
    }
    press(Qt::Key_Right);
    EXPECT_TRUE(inView()) << "after Right the cell is out of view";
    keepScreen(QStringLiteral("plan-menu-dishes-by-keys"));

    // The command of «Окно», and its keys.
    QAction* maximize = m_program->main->menuItem(QStringLiteral("mnuWindowMaximize"));
    ASSERT_NE(maximize, nullptr);
    EXPECT_TRUE(m_program->main->menu(QStringLiteral("mnuWindow"))->actions().contains(maximize));
    EXPECT_TRUE(maximize->isEnabled());
    press(Qt::Key_F10, Qt::ControlModifier);
    settle(300);
    EXPECT_TRUE(sub->isMaximized());
    // The whole work area (a window whose least size is larger goes on beyond it, and scrolls).
    EXPECT_GE(sub->width(), area->viewport()->width());
    EXPECT_GE(sub->height(), area->viewport()->height());
    EXPECT_TRUE(inView()) << "maximized, the cell with the keyboard is out of view";
    EXPECT_EQ(QApplication::focusWidget(), grid) << focusName().toStdString();
    maximize->trigger();
    settle(300);
    EXPECT_FALSE(sub->isMaximized());
}

namespace {

// The part of `w`'s rect `local` a user sees: inside every widget that holds it (a child window inside the
// work area, a grid inside its window) and inside the screen's free area.
QRect seenOnScreen(const QWidget* w, QRect local)
{
    for (const QWidget* p = w; p; p = p->isWindow() ? nullptr : p->parentWidget())
        local &= QRect(w->mapFrom(p, QPoint()), p->size());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    return local & QRect(w->mapFromGlobal(screen.topLeft()), screen.size());
}

bool wholeOnScreen(const QWidget* w, const QRect& local)
{
    return local.isValid() && seenOnScreen(w, local) == local;
}

}  // namespace

// The menu-requirement opened as a new user opens it, at this screen's size (1366×768, and 683×384 at twice
// the scale): by eater types and for one type («Сад»), with a product chosen in the list and the keys moved
// into the grid and down its rows, the grid's current row stands whole on the screen, and both «Итого»
// rows under it.
TEST_F(DefaultSizesOnDesktop, TheMenuRequirementShowsTheCurrentRowAndBothTotalsOnTheScreen)
{
    startAsAtAFirstStart({QStringLiteral("MenuRequirement50")});
    ShippedDatabase shipped;
    ScriptedMessages msgs;
    msgs.refuseUnexpected();
    msgs.answerBeyondScript(QString(), MsgAnswer::No);
    MenuReqWindow* req = openSampleMenuRequirement(shipped);
    ASSERT_NE(req, nullptr);
    settle(300);
    const int garden = req->eaterChoice()->findText(QStringLiteral("Сад"));
    ASSERT_GT(garden, 1) << "the sample has the eater type «Сад»";
    QTableWidget* grid = req->grid();
    for (const int choice : {1, garden}) {
        SCOPED_TRACE(req->eaterChoice()->itemText(choice).toStdString());
        req->chooseEaterChoice(choice);
        settle(300);
        ASSERT_EQ(req->eaterChoice()->currentIndex(), choice);
        // A product chosen in the list by the keys.
        ListViewControl* list = req->productList();
        list->setFocus();
        settle(100);
        press(Qt::Key_Home);
        press(Qt::Key_Down);
        settle(300);
        ASSERT_GT(list->currentRow(), 0);
        EXPECT_TRUE(wholeOnScreen(list->viewport(), list->visualItemRect(list->currentItem())))
            << "the list's current row out of view";
        // Into the grid by Tab, and down its rows.
        for (int tab = 0; tab < 12 && QApplication::focusWidget() != grid; ++tab)
            press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), grid) << "Tab does not reach the grid; the focus is on " << focusName().toStdString();
        QStringList out;
        for (int step = 0; step < 6; ++step) {
            settle(100);
            const QModelIndex current = grid->currentIndex();
            ASSERT_TRUE(current.isValid());
            const QRect cell = grid->visualRect(current);
            if (!wholeOnScreen(grid->viewport(), cell))
                out << QStringLiteral("row %1: the current cell at %2,%3 %4×%5 in a view of %6×%7 seen at %8,%9 %10×%11")
                           .arg(current.row()).arg(cell.x()).arg(cell.y()).arg(cell.width()).arg(cell.height())
                           .arg(grid->viewport()->width()).arg(grid->viewport()->height())
                           .arg(seenOnScreen(grid->viewport(), cell).x()).arg(seenOnScreen(grid->viewport(), cell).y())
                           .arg(seenOnScreen(grid->viewport(), cell).width()).arg(seenOnScreen(grid->viewport(), cell).height());
            const QTableWidget* totals = req->totalsRows();
            const bool strip = totals && totals->isVisible() && totals->rowCount() == 2;
            for (int k = 0; k < 2; ++k) {
                const QTableWidget* holder = strip ? totals : grid;
                const int row = strip ? k : grid->rowCount() - 2 + k;
                const QRect line = holder->visualRect(holder->model()->index(row, 0)).united(holder->visualRect(holder->model()->index(row, 1)));
                if (!wholeOnScreen(holder->viewport(), QRect(line.left(), line.top(), 1, line.height())))
                    out << QStringLiteral("row %1: «Итого» line %2 out of view").arg(current.row()).arg(k + 1);
            }
            press(Qt::Key_Down);
        }
        keepScreen(QStringLiteral("menu-requirement-current-row-%1").arg(choice));
        EXPECT_TRUE(out.isEmpty()) << "the window " << req->parentWidget()->width() << "×" << req->parentWidget()->height() << ", the grid "
                                   << grid->width() << "×" << grid->height() << ":\n" << out.join(QLatin1Char('\n')).toStdString();
    }
    req->parentWidget()->close();
    settle(200);
}
