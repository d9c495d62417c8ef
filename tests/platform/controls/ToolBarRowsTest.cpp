#include "platform/controls/ToolBarRows.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <gtest/gtest.h>

namespace {

// A toolbar of twelve buttons, a field among them and a button with a menu, on a form `width` wide,
// in a box layout with a list under it or placed by hand.
struct Form {
    QWidget widget;
    QToolBar* bar = nullptr;
    ToolBarRows* rows = nullptr;
    QList<QAction*> actions;

    explicit Form(bool boxed)
    {
        bar = new QToolBar(&widget);
        bar->setObjectName(QStringLiteral("Toolbar1"));
        rows = new ToolBarRows(bar);
        for (int i = 0; i < 12; ++i) {
            if (i == 6) {
                auto* field = new QComboBox;
                field->setMinimumWidth(150);
                actions << bar->addWidget(field);
                actions.last()->setObjectName(QStringLiteral("field"));
            }
            actions << bar->addAction(QStringLiteral("Кнопка %1").arg(i));
            actions.last()->setObjectName(QStringLiteral("key%1").arg(i));
        }
        auto* menu = new QMenu(&widget);
        menu->addAction(QStringLiteral("Пункт"));
        actions.last()->setMenu(menu);
        qobject_cast<QToolButton*>(bar->widgetForAction(actions.last()))->setPopupMode(QToolButton::MenuButtonPopup);
        if (boxed) {
            auto* layout = new QVBoxLayout(&widget);
            layout->addWidget(bar);
            layout->addWidget(new QListWidget(&widget), 1);
        }
    }

    // The rows in use, each no wider than `width`, and their actions in the order they were added.
    void expectWhole(int width)
    {
        EXPECT_EQ(rows->actions(), actions);
        for (QToolBar* row : rows->shownRows()) {
            EXPECT_LE(row->sizeHint().width(), width) << row->objectName().toStdString();
            for (QToolButton* more : row->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
                EXPECT_FALSE(more->isVisible()) << row->objectName().toStdString();
        }
        auto* last = qobject_cast<QToolButton*>(rows->widgetForAction(actions.last()));
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->popupMode(), QToolButton::MenuButtonPopup);
        EXPECT_EQ(rows->action(QStringLiteral("key11")), actions.last());
    }
};

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

}  // namespace

// A window narrower than its toolbar shows the rest of the buttons in rows under the first, in their
// order, and takes them back into one row when it is wide again.
TEST(ToolBarRowsTest, ANarrowFormGoesOnInRowsAndAWideOneInOne)
{
    Form form(false);
    form.widget.resize(400, 300);
    form.widget.show();
    const int oneRow = form.bar->sizeHint().height();
    const int height = form.rows->arrange(400);
    settle();
    EXPECT_GE(form.rows->shownRows().size(), 3);
    int rowsHeight = 0;
    for (QToolBar* row : form.rows->shownRows())
        rowsHeight += row->height();
    EXPECT_EQ(height, rowsHeight);
    form.expectWhole(400);
    // The rows stand one under the other from the first one's place.
    for (int i = 1; i < form.rows->shownRows().size(); ++i)
        EXPECT_EQ(form.rows->shownRows().at(i)->y(), form.rows->shownRows().at(i - 1)->geometry().bottom() + 1);

    form.widget.resize(3000, 300);
    EXPECT_EQ(form.rows->arrange(3000), oneRow);
    settle();
    EXPECT_EQ(form.rows->shownRows().size(), 1);
    EXPECT_EQ(form.bar->actions(), form.actions);
    form.expectWhole(3000);
}

// In a box layout the rows stand right after the first, follow the form's width by themselves and take
// in a button shown later.
TEST(ToolBarRowsTest, InABoxLayoutTheRowsFollowTheFormsWidth)
{
    Form form(true);
    form.actions.at(3)->setVisible(false);
    form.widget.resize(450, 300);
    form.widget.show();
    settle();
    ASSERT_GE(form.rows->shownRows().size(), 2);
    auto* layout = qobject_cast<QVBoxLayout*>(form.widget.layout());
    for (int i = 0; i < form.rows->shownRows().size(); ++i)
        EXPECT_EQ(layout->indexOf(form.rows->shownRows().at(i)), i);
    form.expectWhole(form.bar->width());

    form.actions.at(3)->setVisible(true);
    settle();
    form.expectWhole(form.bar->width());
    EXPECT_TRUE(form.rows->widgetForAction(form.actions.at(3))->isVisible());

    form.widget.resize(3000, 300);
    settle();
    EXPECT_EQ(form.rows->shownRows().size(), 1);
}

// In a main window the rows stand each in a line of its own right under the first, above a toolbar that
// followed it, follow the window's width by themselves and are hidden and shown with the first.
TEST(ToolBarRowsTest, InAMainWindowTheRowsStandUnderTheFirstAboveTheNextToolbar)
{
    QMainWindow window;
    window.setCentralWidget(new QListWidget(&window));
    auto* bar = new QToolBar(QStringLiteral("Панель"), &window);
    window.addToolBar(bar);
    window.addToolBarBreak();
    auto* next = new QToolBar(QStringLiteral("Другая"), &window);
    window.addToolBar(next);
    next->addAction(QStringLiteral("Другая кнопка"));
    auto* rows = new ToolBarRows(bar);
    QList<QAction*> actions;
    for (int i = 0; i < 12; ++i)
        actions << bar->addAction(QStringLiteral("Кнопка %1").arg(i));
    // A button of a look of its own keeps it in whichever row.
    qobject_cast<QToolButton*>(bar->widgetForAction(actions.last()))->setToolButtonStyle(Qt::ToolButtonIconOnly);
    window.resize(420, 400);
    window.show();
    settle();
    const QList<QToolBar*> shown = rows->shownRows();
    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(rows->actions(), actions);
    for (int i = 0; i < shown.size(); ++i) {
        QToolBar* row = shown.at(i);
        SCOPED_TRACE(row->objectName().toStdString());
        EXPECT_EQ(window.toolBarArea(row), Qt::TopToolBarArea);
        EXPECT_TRUE(row->isVisible());
        EXPECT_LE(row->sizeHint().width(), window.width());
        for (QToolButton* more : row->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
            EXPECT_FALSE(more->isVisible());
        if (i > 0)
            EXPECT_GE(row->geometry().top(), shown.at(i - 1)->geometry().bottom());
    }
    EXPECT_GE(next->geometry().top(), shown.last()->geometry().bottom());
    EXPECT_EQ(qobject_cast<QToolButton*>(rows->widgetForAction(actions.last()))->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_LE(next->geometry().bottom(), window.centralWidget()->geometry().top());

    bar->hide();
    settle();
    for (QToolBar* row : shown)
        EXPECT_FALSE(row->isVisible());
    bar->show();
    settle();
    for (QToolBar* row : shown)
        EXPECT_TRUE(row->isVisible());

    window.resize(3000, 400);
    settle();
    EXPECT_EQ(rows->shownRows().size(), 1);
}
