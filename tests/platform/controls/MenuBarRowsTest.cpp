#include "platform/controls/MenuBarRows.h"

#include "platform/controls/ControlNames.h"

#include <QAccessible>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

const char16_t* const kTitles[] = {u"&Файл", u"&Правка", u"&Вид", u"&Действия", u"&Действия", u"Спр&авочники",
                                   u"&Меню", u"Ск&лад", u"О&тчеты", u"&ХАССП", u"С&ервис", u"&Окно", u"&Справка"};
constexpr int kHidden = 4;   // the second "Действия", hidden as one of a pair is

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// A main window with the menus on rows, and the same menus measured on one plain bar wide enough for all.
struct Window {
    QMainWindow window;
    MenuBarRows* rows = nullptr;
    QWidget* work = nullptr;
    QList<QAction*> menus;   // every menu, the hidden one too
    QList<QAction*> shown;   // the menus shown, in order
    QMenuBar measure;
    QList<QRect> places;     // each shown menu's place on the plain bar

    Window()
    {
        rows = new MenuBarRows(&window);
        for (const char16_t* title : kTitles) {
            QMenu* menu = rows->first()->addMenu(QString::fromUtf16(title));
            menu->addAction(QStringLiteral("Пункт"));
            menu->addAction(QStringLiteral("Ещё пункт"));
            menus << menu->menuAction();
            measure.addAction(QString::fromUtf16(title));
        }
        menus.at(kHidden)->setVisible(false);
        measure.actions().at(kHidden)->setVisible(false);
        for (int i = 0; i < menus.size(); ++i)
            if (i != kHidden) {
                shown << menus.at(i);
                places << QRect();
            }
        window.setMenuBar(rows);
        work = new QWidget(&window);
        window.setCentralWidget(work);
        measure.resize(5000, 30);
        int k = 0;
        for (int i = 0; i < menus.size(); ++i)
            if (i != kHidden)
                places[k++] = measure.actionGeometry(measure.actions().at(i));
    }

    // The window width at which shown menus `from`…`to` just stand on one row of a bar.
    int fitting(int from, int to) const
    {
        const int frame = measure.style()->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, &measure);
        return places.first().left() + (places.at(to).right() + 1 - places.at(from).left()) + frame;
    }

    void resize(int width)
    {
        window.resize(width, 400);
        settle();
    }
};

}  // namespace

// Where the window is narrower than its menus they go on in rows, in order, as many on a row as stand
// there whole, none behind a row's "››"; the rows take the height they need over the work area; where the
// window is wide again the menus come back onto one row.
TEST(MenuBarRowsTest, TheMenusGoOnInRowsAsTheWindowNarrowsAndComeBackWhenItWidens)
{
    Window w;
    w.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    const int last = int(w.shown.size()) - 1;
    // The narrowest window every menu stands in whole by itself.
    int narrowest = 0;
    for (int i = 0; i <= last; ++i)
        narrowest = std::max(narrowest, w.fitting(i, i));
    struct Case {
        const char* name;
        std::function<int()> width;
        QList<int> rows;   // the row of every shown menu; none: as many on each row as stand there whole
    } const cases[] = {
        {"all fit", [&] { return w.fitting(0, last); }, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a pixel short of all", [&] { return w.fitting(0, last) - 1; }, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"eight fit", [&] { return w.fitting(0, 7); }, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1}},
        {"a pixel short of eight", [&] { return w.fitting(0, 7) - 1; }, {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1}},
        {"the narrowest", [&] { return narrowest; }, {}},
        {"all fit again", [&] { return w.fitting(0, last) + 100; }, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // The width it names for one row is the one where all just fit.
    EXPECT_EQ(w.rows->oneRowWidth(), w.fitting(0, last));
    int oneRow = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int width = c.width();
        w.resize(width);
        ASSERT_EQ(w.window.width(), width);
        if (std::string(c.name) == "eight fit") {
            ASSERT_LE(w.fitting(8, last), width) << "the rest stand on one row";
        } else if (std::string(c.name) == "a pixel short of eight") {
            ASSERT_LE(w.fitting(7, last), width) << "the rest stand on one row";
        }
        QList<int> expected = c.rows;
        if (expected.isEmpty()) {
            // Each row takes the menus that follow while they stand whole in it.
            int first = 0;
            expected << 0;
            for (int i = 1; i <= last; ++i) {
                if (w.fitting(first, i) > width)
                    first = i;
                expected << expected.last() + (first == i ? 1 : 0);
            }
            EXPECT_GE(expected.last(), 4) << "rows at the narrowest";
        }
        ASSERT_EQ(expected.size(), w.shown.size());
        EXPECT_EQ(w.rows->menus(), w.menus);
        const QList<QMenuBar*> shownRows = w.rows->shownRows();
        ASSERT_EQ(shownRows.size(), expected.last() + 1);
        QStringList faults;
        for (int i = 0; i < w.shown.size(); ++i) {
            QMenuBar* row = w.rows->rowOf(w.shown.at(i));
            const QString title = w.shown.at(i)->text();
            if (row != shownRows.at(expected.at(i))) {
                faults << title + QStringLiteral(" on row %1, not %2").arg(shownRows.indexOf(row)).arg(expected.at(i));
            } else if (!row->rect().contains(row->actionGeometry(w.shown.at(i)))) {
                faults << title + QStringLiteral(" past its row's edge");
            }
        }
        // The hidden menu stays with the one before it and takes no room.
        EXPECT_EQ(w.rows->rowOf(w.menus.at(kHidden)), w.rows->rowOf(w.menus.at(kHidden - 1)));
        for (QMenuBar* row : shownRows) {
            for (QToolButton* more : row->findChildren<QToolButton*>(QStringLiteral("qt_menubar_ext_button"))) {
                if (more->isVisible())
                    faults << row->objectName() + QStringLiteral(" shows its extension");
            }
        }
        EXPECT_TRUE(faults.isEmpty()) << width << " px: " << faults.join(QStringLiteral("; ")).toStdString();
        // The rows stand one under the other across the window, and the work area begins under the last.
        if (oneRow == 0)
            oneRow = shownRows.first()->height();
        for (int r = 0; r < shownRows.size(); ++r) {
            EXPECT_EQ(shownRows.at(r)->geometry(), QRect(0, r * oneRow, width, oneRow)) << "row " << r;
            EXPECT_TRUE(shownRows.at(r)->isVisible()) << "row " << r;
        }
        EXPECT_EQ(w.rows->height(), int(shownRows.size()) * oneRow);
        EXPECT_EQ(w.work->y(), w.rows->geometry().bottom() + 1);
        for (QMenuBar* row : w.rows->findChildren<QMenuBar*>()) {
            if (!shownRows.contains(row)) {
                EXPECT_FALSE(row->isVisible()) << row->objectName().toStdString();
            }
        }
    }
    // One row is as high as a single bar of these menus.
    EXPECT_EQ(oneRow, w.measure.heightForWidth(w.measure.width()));
}

// A maximized sub-window of the work area finds the rows as the window's menu bar: its title joins the
// window's, its buttons stand in the first row's band beside its menus, which leave them room (none behind
// "››", none under a button), and the first row takes its whole width again when it is restored.
TEST(MenuBarRowsTest, AMaximizedSubWindowPutsItsButtonsBesideTheFirstRow)
{
    Window w;
    auto* area = new QMdiArea;
    w.window.setCentralWidget(area);
    w.window.setWindowTitle(QStringLiteral("Korvel"));
    const int last = int(w.shown.size()) - 1;
    const int width = w.fitting(0, last) - 1;   // a row short of the last menu before any buttons
    w.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    w.resize(width);
    QMdiSubWindow* sub = area->addSubWindow(new QLabel(QStringLiteral("Приход")));
    sub->setWindowTitle(QStringLiteral("Приход"));
    sub->show();
    sub->showMaximized();
    settle();
    QApplication::processEvents();
    settle();
    EXPECT_EQ(w.window.windowTitle(), QStringLiteral("Korvel - [Приход]"));
    QMenuBar* first = w.rows->first();
    const int band = first->height();
    QStringList faults;
    for (const Qt::Corner corner : {Qt::TopLeftCorner, Qt::TopRightCorner}) {
        const QWidget* buttons = w.rows->cornerWidget(corner);
        if (!buttons || !buttons->isVisible()) {
            faults << QStringLiteral("corner %1 not shown").arg(int(corner));
            continue;
        }
        const QRect place = buttons->geometry();
        if (place.top() < 0 || place.bottom() >= band)
            faults << QStringLiteral("corner %1 at %2..%3 out of the first row's band of %4").arg(int(corner)).arg(place.top()).arg(place.bottom()).arg(band);
        if (place.intersects(first->geometry()))
            faults << QStringLiteral("corner %1 over the first row").arg(int(corner));
    }
    for (QMenuBar* row : w.rows->shownRows()) {
        auto* more = row->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
        if (more && more->isVisible())
            faults << row->objectName() + QStringLiteral(" shows ››");
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("; ")).toStdString();
    EXPECT_GE(w.rows->shownRows().size(), 2);

    sub->showNormal();
    settle();
    QApplication::processEvents();
    settle();
    EXPECT_EQ(first->geometry(), QRect(0, 0, width, band));
}

// Left and Right go across the rows as along one bar: with a menu open, from the last menu of a row to the
// first of the next and round from the last menu of all to the first; on the bar highlighted by Alt alone
// (the first row only), likewise without opening a menu. Alt and a letter open a menu of any row, and
// with a menu open the pointer moving onto a menu of another row opens that one.
TEST(MenuBarRowsTest, TheKeysAndThePointerGoAcrossTheRowsAsAlongOneBar)
{
    Window w;
    QWidget* field = new QWidget(w.work);
    field->setFocusPolicy(Qt::StrongFocus);
    w.window.show();
    w.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    field->setFocus();
    w.resize(w.fitting(0, 7));
    const QList<QMenuBar*> rows = w.rows->shownRows();
    ASSERT_EQ(rows.size(), 2);
    ASSERT_EQ(w.rows->rowOf(w.shown.at(8)), rows.at(1));
    const auto openMenu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
    const auto key = [](QWidget* to, Qt::Key k) {
        QTest::keyClick(to, k);
        settle();
    };

    // An open menu: Right from the last of the first row, Left back, Left from the first of all.
    rows.at(0)->setActiveAction(w.shown.at(7));
    settle();
    ASSERT_EQ(openMenu(), w.shown.at(7)->menu());
    key(openMenu(), Qt::Key_Right);
    ASSERT_EQ(openMenu(), w.shown.at(8)->menu()) << "Right from the last menu of the first row";
    EXPECT_EQ(openMenu()->activeAction(), openMenu()->actions().first());
    EXPECT_EQ(rows.at(0)->activeAction(), nullptr);
    key(openMenu(), Qt::Key_Right);
    EXPECT_EQ(openMenu(), w.shown.at(9)->menu()) << "Right along the second row";
    key(openMenu(), Qt::Key_Left);
    key(openMenu(), Qt::Key_Left);
    EXPECT_EQ(openMenu(), w.shown.at(7)->menu()) << "Left from the first menu of the second row";
    rows.at(0)->setActiveAction(w.shown.at(0));
    settle();
    key(openMenu(), Qt::Key_Left);
    EXPECT_EQ(openMenu(), w.shown.last()->menu()) << "Left from the first menu of all";
    key(openMenu(), Qt::Key_Right);
    EXPECT_EQ(openMenu(), w.shown.first()->menu()) << "Right from the last menu of all";
    key(openMenu(), Qt::Key_Escape);
    key(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(openMenu(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), field);

    // Alt alone highlights the first menu of the first row only; Right goes on to the second row without
    // opening a menu, Left comes back, Escape gives the keyboard back.
    QTest::keyClick(field, Qt::Key_Alt, Qt::AltModifier);
    settle();
    EXPECT_EQ(rows.at(0)->activeAction(), w.shown.first());
    EXPECT_EQ(rows.at(1)->activeAction(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), rows.at(0));
    for (int i = 0; i < 7; ++i)
        key(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(rows.at(0)->activeAction(), w.shown.at(7));
    key(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(rows.at(0)->activeAction(), nullptr);
    EXPECT_EQ(rows.at(1)->activeAction(), w.shown.at(8));
    EXPECT_EQ(QApplication::focusWidget(), rows.at(1));
    EXPECT_EQ(openMenu(), nullptr);
    key(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_EQ(rows.at(0)->activeAction(), w.shown.at(7));
    EXPECT_EQ(rows.at(1)->activeAction(), nullptr);
    key(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(rows.at(0)->activeAction(), nullptr);

    // Alt and a letter open a menu on the second row, once.
    QTest::sendKeyEvent(QTest::Click, field, Qt::Key(0x425), QStringLiteral("х"), Qt::AltModifier);
    settle();
    EXPECT_EQ(openMenu(), w.shown.at(8)->menu());

    // The pointer goes from the open menu of the second row onto the first row's last menu (the open
    // menu has the mouse and tells where it is).
    ASSERT_NE(openMenu(), nullptr);
    const QPoint over = rows.at(0)->mapToGlobal(rows.at(0)->actionGeometry(w.shown.at(7)).center());
    QMouseEvent move(QEvent::MouseMove, openMenu()->mapFromGlobal(QPointF(over)), QPointF(over), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(openMenu(), &move);
    settle();
    EXPECT_EQ(openMenu(), w.shown.at(7)->menu()) << "the pointer onto the first row";
    if (openMenu())
        key(openMenu(), Qt::Key_Escape);
    key(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), field);
}

// Assistive technology reads an item alike whether it is a menu on the rows of the bar or an item of a
// drop-down menu: its words without the mnemonic's '&', its key (the shortcut, else the mnemonic), its
// role, whether it opens a menu, is checked or stands hidden, and what pressing it is called.
TEST(MenuBarRowsTest, AssistiveTechnologyReadsAMenuOfTheRowsAsAnItemOfADropDownMenu)
{
    ControlNames::watch();
    QMainWindow window;
    auto* rows = new MenuBarRows(&window);
    window.setMenuBar(rows);
    QMenu* service = rows->first()->addMenu(QStringLiteral("С&ервис"));
    QAction* options = service->addAction(QStringLiteral("&Параметры..."));
    options->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F12));
    QAction* toolbar = service->addAction(QStringLiteral("Панель &инструментов"));
    toolbar->setCheckable(true);
    toolbar->setChecked(true);
    QAction* line = service->addSeparator();
    QAction* off = service->addAction(QStringLiteral("&Архив"));
    off->setEnabled(false);
    window.resize(600, 400);
    window.show();
    settle();

    struct Case {
        QAction* action;
        const char* name;
        QString key;
        QAccessible::Role role;
        bool opensMenu, checked, disabled;
        QStringList actions;
    } const cases[] = {
        {service->menuAction(), "Сервис", QKeySequence::mnemonic(QStringLiteral("С&ервис")).toString(QKeySequence::NativeText),
         QAccessible::MenuItem, true, false, false, {QAccessibleActionInterface::showMenuAction()}},
        {options, "Параметры...", options->shortcut().toString(QKeySequence::NativeText), QAccessible::MenuItem, false, false, false,
         {QAccessibleActionInterface::pressAction()}},
        {toolbar, "Панель инструментов", QKeySequence::mnemonic(toolbar->text()).toString(QKeySequence::NativeText),
         QAccessible::MenuItem, false, true, false, {QAccessibleActionInterface::pressAction()}},
        {line, "", QString(), QAccessible::Separator, false, false, false, {}},
        {off, "Архив", QKeySequence::mnemonic(off->text()).toString(QKeySequence::NativeText), QAccessible::MenuItem, false, false, true, {}},
    };
    for (const bool menuOpen : {false, true}) {
        if (menuOpen) {
            service->popup(window.mapToGlobal(QPoint(10, 30)));
            settle();
            ASSERT_TRUE(service->isVisible());
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (menuOpen ? " (menu open)" : ""));
            QAccessibleInterface* item = QAccessible::queryAccessibleInterface(c.action);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->text(QAccessible::Name), QString::fromUtf8(c.name));
            EXPECT_EQ(item->text(QAccessible::Accelerator), c.key);
            EXPECT_EQ(item->role(), c.role);
            const QAccessible::State state = item->state();
            EXPECT_EQ(bool(state.hasPopup), c.opensMenu);
            EXPECT_EQ(item->childCount(), c.opensMenu ? 1 : 0);
            EXPECT_EQ(bool(state.checkable), c.checked);
            EXPECT_EQ(bool(state.checked), c.checked);
            EXPECT_EQ(bool(state.disabled), c.disabled);
            // The bar's menu is always in view; a drop-down item only while its menu is open.
            const bool onTheBar = c.action == service->menuAction();
            EXPECT_EQ(bool(state.invisible), !onTheBar && !menuOpen);
            EXPECT_EQ(item->rect().isEmpty(), !onTheBar && !menuOpen);
            ASSERT_NE(item->actionInterface(), nullptr);
            EXPECT_EQ(item->actionInterface()->actionNames(), c.actions);
            EXPECT_EQ(item->actionInterface()->keyBindingsForAction(c.actions.value(0)).value(0), c.actions.isEmpty() ? QString() : c.key);
            ASSERT_NE(item->parent(), nullptr);
            EXPECT_EQ(item->parent()->object(), onTheBar ? static_cast<QObject*>(rows) : static_cast<QObject*>(service));
        }
    }
    service->hide();
}
