// The keys every window obeys, on a small window of a field, a grid, a check box, a push button and a
// toolbar button, and on a dialog whose buttons are pressed by no Enter of their own: Tab leaves the grid
// for the next control and Shift+Tab for the one before, Enter presses the focused button.
#include "platform/controls/ControlKeys.h"
#include "platform/controls/MenuButtonKeys.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class ControlKeysTest : public ::testing::Test {
protected:
    QWidget window;
    QLineEdit* field = new QLineEdit(&window);
    QTableWidget* grid = new QTableWidget(3, 3, &window);
    QCheckBox* check = new QCheckBox(QStringLiteral("Ясли"), &window);
    QPushButton* push = new QPushButton(QStringLiteral("Списать недостачу, оприходовать излишки"), &window);
    QToolBar* toolbar = new QToolBar(&window);
    QAction* refresh = toolbar->addAction(QStringLiteral("Обновить"));
    QStringList pressed;

    void SetUp() override
    {
        ControlKeys::install();
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* w : {static_cast<QWidget*>(field), static_cast<QWidget*>(grid), static_cast<QWidget*>(check),
                           static_cast<QWidget*>(push), static_cast<QWidget*>(toolbar)})
            layout->addWidget(w);
        MenuButtonKeys::reach(toolbar);
        QObject::connect(push, &QPushButton::clicked, &window, [this] { pressed << QStringLiteral("push"); });
        QObject::connect(refresh, &QAction::triggered, &window, [this] { pressed << QStringLiteral("refresh"); });
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

}  // namespace

TEST_F(ControlKeysTest, TabAndShiftTabLeaveTheGridForTheNextAndThePreviousControl)
{
    grid->setCurrentCell(1, 1);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), check) << "Tab stayed in the grid";
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->currentColumn(), 1) << "Tab moved between the cells";
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), field) << "Shift+Tab stayed in the grid";
    // The arrows still go between the cells.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(grid->currentColumn(), 2);
}

TEST_F(ControlKeysTest, EnterPressesTheFocusedButtonAsSpaceDoes)
{
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool presses;
    } cases[] = {
        {Qt::Key_Return, Qt::NoModifier, true},
        {Qt::Key_Enter, Qt::KeypadModifier, true},
        {Qt::Key_Space, Qt::NoModifier, true},
        {Qt::Key_Return, Qt::ControlModifier, false},   // Ctrl+Enter is the window's own key
    };
    QToolButton* refreshButton = qobject_cast<QToolButton*>(toolbar->widgetForAction(refresh));
    ASSERT_NE(refreshButton, nullptr);
    for (const auto& c : cases) {
        for (QAbstractButton* button : {static_cast<QAbstractButton*>(push), static_cast<QAbstractButton*>(refreshButton)}) {
            pressed.clear();
            button->setFocus();
            QTest::keyClick(button, c.key, c.modifiers);
            EXPECT_EQ(pressed.size(), c.presses ? 1 : 0) << button->text().toStdString() << " key " << c.key << " modifiers " << c.modifiers;
        }
    }
    // A disabled button takes no key, and the check box keeps its own way with Enter.
    push->setEnabled(false);
    pressed.clear();
    QTest::keyClick(push, Qt::Key_Return);
    EXPECT_TRUE(pressed.isEmpty());
    check->setFocus();
    QTest::keyClick(check, Qt::Key_Return);
    EXPECT_FALSE(check->isChecked());
}

// In a dialog whose buttons give up Enter to its field (no default button), Enter on a focused button
// presses that button, not another.
TEST_F(ControlKeysTest, EnterPressesTheFocusedButtonOfADialogWithoutADefault)
{
    QDialog dialog;
    auto* count = new QLineEdit(&dialog);
    auto* save = new QPushButton(QStringLiteral("Сохранить"), &dialog);
    auto* settle = new QPushButton(QStringLiteral("Списать недостачу, оприходовать излишки"), &dialog);
    auto* layout = new QHBoxLayout(&dialog);
    layout->addWidget(count);
    for (QPushButton* b : {save, settle}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        layout->addWidget(b);
        QObject::connect(b, &QPushButton::clicked, &dialog, [this, b] { pressed << b->text(); });
    }
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    settle->setFocus();
    QTest::keyClick(settle, Qt::Key_Return);
    EXPECT_EQ(pressed, QStringList{settle->text()});
    pressed.clear();
    count->setFocus();
    QTest::keyClick(count, Qt::Key_Return);
    EXPECT_TRUE(pressed.isEmpty()) << "Enter in the field pressed a button";
}
