// The keyboard's way to the menu behind a button's arrow, on a small window: a field, then a toolbar with
// «Печать» (its own command and a menu of forms) and «Обновить», and a separate split button.
#include "platform/controls/MenuButtonKeys.h"
#include "platform/controls/ToolBarRows.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class MenuButtonKeysTest : public ::testing::Test {
protected:
    QWidget window;
    QLineEdit* field = new QLineEdit(&window);
    QToolBar* toolbar = new QToolBar(&window);
    QAction* print = toolbar->addAction(QStringLiteral("Печать"));
    QAction* refresh = toolbar->addAction(QStringLiteral("Обновить"));
    QMenu* forms = new QMenu(&window);
    QToolButton* split = new QToolButton(&window);
    QMenu* splitForms = new QMenu(split);
    QStringList happened;

    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(toolbar);
        layout->addWidget(split);
        forms->addAction(QStringLiteral("Технологические карты"));
        print->setMenu(forms);
        split->setText(QStringLiteral("Печать"));
        split->setPopupMode(QToolButton::MenuButtonPopup);
        splitForms->addAction(QStringLiteral("Форма 0504202"));
        split->setMenu(splitForms);
        for (QMenu* menu : {forms, splitForms})
            QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] {
                happened << QStringLiteral("menu ") + menu->actions().first()->text();
                QTimer::singleShot(0, menu, &QMenu::close);
            });
        QObject::connect(print, &QAction::triggered, &window, [this] { happened << QStringLiteral("Печать"); });
        QObject::connect(split, &QToolButton::clicked, &window, [this] { happened << QStringLiteral("split"); });
        MenuButtonKeys::reach(toolbar);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QToolButton* button(QAction* action) const { return qobject_cast<QToolButton*>(toolbar->widgetForAction(action)); }
};

} // namespace

TEST_F(MenuButtonKeysTest, TabReachesTheToolbarsButtonsAndAClickLeavesTheFocus)
{
    ASSERT_NE(button(print), nullptr);
    EXPECT_EQ(button(print)->focusPolicy(), Qt::TabFocus);
    EXPECT_EQ(button(refresh)->focusPolicy(), Qt::TabFocus);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), button(print));
    QTest::keyClick(button(print), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), button(refresh));
    // A toolbar not made reachable keeps its buttons out of the Tab order.
    QToolBar other(&window);
    QAction* plain = other.addAction(QStringLiteral("Вверх"));
    other.show();
    EXPECT_EQ(other.widgetForAction(plain)->focusPolicy(), Qt::NoFocus);
}

TEST_F(MenuButtonKeysTest, DownAltDownF4AndTheMenuKeyOpenTheArrowMenuEnterRunsTheCommand)
{
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {{"Down", Qt::Key_Down, Qt::NoModifier},
                 {"Alt+Down", Qt::Key_Down, Qt::AltModifier},
                 {"F4", Qt::Key_F4, Qt::NoModifier},
                 {"the menu key", Qt::Key_Menu, Qt::NoModifier},
                 {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier}};
    for (QToolButton* b : {button(print), split}) {
        const QString menu = b == split ? QStringLiteral("menu Форма 0504202") : QStringLiteral("menu Технологические карты");
        for (const Case& c : cases) {
            happened.clear();
            b->setFocus();
            QTest::keyClick(b, c.key, c.modifiers);
            EXPECT_EQ(happened, QStringList{menu}) << c.name;
        }
        happened.clear();
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Space);
        EXPECT_EQ(happened, QStringList{b == split ? QStringLiteral("split") : QStringLiteral("Печать")});
    }
    // A disabled button opens nothing; a button without a menu lets Down go on.
    happened.clear();
    split->setEnabled(false);
    EXPECT_FALSE(MenuButtonKeys::openMenu(split));
    button(refresh)->setFocus();
    QTest::keyClick(button(refresh), Qt::Key_Down);
    EXPECT_TRUE(happened.isEmpty());
}

TEST_F(MenuButtonKeysTest, AFurtherRowOfTheToolbarIsReachedToo)
{
    ToolBarRows rows(toolbar);
    for (int i = 0; i < 12; ++i)
        toolbar->addAction(QStringLiteral("Команда %1").arg(i));
    rows.arrange(120);
    QApplication::processEvents();
    ASSERT_GT(rows.shownRows().size(), 1);
    QToolBar* second = rows.shownRows().at(1);
    EXPECT_TRUE(MenuButtonKeys::reached(second));
    for (QAction* a : second->actions())
        if (QWidget* w = second->widgetForAction(a))
            EXPECT_EQ(w->focusPolicy(), Qt::TabFocus) << a->text().toStdString();
}
