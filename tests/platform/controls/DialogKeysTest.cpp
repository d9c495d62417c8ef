// A dialog's keys of OK on a small dialog: a field whose leaving is checked (a text "нет" is refused and
// the focus taken back after the check, as the program's fields do after their message), a choice, a
// check box, a text of several lines, and OK and «Отмена» that take no Enter of their own.
#include "platform/controls/SaveKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The widgets are children of the dialog, which deletes them. Their initializers run before the
// constructor's body, so the layout, the connections and GiveDialogKeys find them already built.
class CheckedDialog : public QDialog {
public:
    QLineEdit* field = new QLineEdit(this);
    QComboBox* choice = new QComboBox(this);
    QCheckBox* check = new QCheckBox(QStringLiteral("Частичная"), this);
    QPlainTextEdit* text = new QPlainTextEdit(this);
    QPushButton* ok = new QPushButton(QStringLiteral("OK"), this);
    QPushButton* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    // One log for the focus filter and both buttons, in the order things occur. The tests compare
    // the whole list, so a wrong order or a second press of OK fails as well as a missing one.
    QStringList happened;

    CheckedDialog()
    {
        auto* layout = new QVBoxLayout(this);
        for (QWidget* w : {static_cast<QWidget*>(field), static_cast<QWidget*>(choice), static_cast<QWidget*>(check),
                           static_cast<QWidget*>(text), static_cast<QWidget*>(ok), static_cast<QWidget*>(cancel)})
            layout->addWidget(w);
        choice->addItems({QStringLiteral("Рис"), QStringLiteral("Пшено")});
        // Inside a QDialog a push button is auto-default unless told otherwise and would take
        // Enter by itself. With that off, a press seen here comes from the keys GiveDialogKeys
        // sets up.
        ok->setAutoDefault(false);
        cancel->setAutoDefault(false);
        field->installEventFilter(this);
        connect(ok, &QPushButton::clicked, this, [this] { happened << QStringLiteral("OK"); });
        connect(cancel, &QPushButton::clicked, this, [this] { happened << QStringLiteral("Отмена"); });
        GiveDialogKeys(this, ok);
    }

protected:
    // Only notes the leaving and hands the event on, so the field still gets its own FocusOut.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == field && event->type() == QEvent::FocusOut) {
            happened << QStringLiteral("left ") + field->text();
            if (field->text() == QStringLiteral("нет")) {
                QPointer<QLineEdit> guard(field);
                // A zero timer fires once control is back in the event loop, so the focus returns
                // only after the current move of focus is over. Code that checks the field
                // straight after taking its focus away does not yet see it back.
                QTimer::singleShot(0, this, [guard] {
                    if (guard)
                        guard->setFocus();
                });
            }
        }
        return QDialog::eventFilter(watched, event);
    }
};

class DialogKeysTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so texts, the log and a disabled OK do not
    // carry over.
    CheckedDialog d;

    void SetUp() override
    {
        d.show();
        d.activateWindow();
        // Focus events reach widgets of the active window only; without this wait the field might
        // log no leaving.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    }
    // Events are run before the log is cleared, so a pending return of focus is over by then, and
    // again after the key, so a refusal's timer has fired before the test looks.
    void press(QWidget* at, Qt::Key key = Qt::Key_Return, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        at->setFocus();
        QApplication::processEvents();
        d.happened.clear();   // what leaving the field before did is not the key's
        QTest::keyClick(at, key, modifiers);
        QApplication::processEvents();
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(DialogKeysTest, EnterInAFieldLeavesTheFieldThenPressesOk)
{
    d.field->setText(QStringLiteral("12"));
    press(d.field);
    EXPECT_EQ(d.happened, (QStringList{QStringLiteral("left 12"), QStringLiteral("OK")}));
    d.happened.clear();
    // The keypad's Enter is a key code of its own, apart from Return, and carries the keypad
    // modifier.
    press(d.field, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(d.happened, (QStringList{QStringLiteral("left 12"), QStringLiteral("OK")}));
}

TEST_F(DialogKeysTest, AFieldThatRefusesWhatItHoldsStopsTheEnter)
{
    d.field->setText(QStringLiteral("нет"));
    press(d.field);
    // The log ends at the leaving: no OK follows, and the timer has put the focus back in the
    // field.
    EXPECT_EQ(d.happened, QStringList{QStringLiteral("left нет")});
    EXPECT_EQ(d.focusWidget(), d.field);
}

TEST_F(DialogKeysTest, EnterOnAChoiceACheckBoxOrOkPressesOk)
{
    struct Case {
        const char* name;
        QWidget* at;
    } cases[] = {{"choice", d.choice}, {"check box", d.check}, {"OK", d.ok}};
    for (const Case& c : cases) {
        press(c.at);
        EXPECT_EQ(d.happened, QStringList{QStringLiteral("OK")}) << c.name;
    }
    // Enter on the check box went to OK without toggling the box.
    EXPECT_FALSE(d.check->isChecked());
}

TEST_F(DialogKeysTest, EnterOnAnotherButtonPressesThatButton)
{
    press(d.cancel);
    EXPECT_EQ(d.happened, QStringList{QStringLiteral("Отмена")});
}

TEST_F(DialogKeysTest, ATextOfSeveralLinesTakesEnterAndGivesCtrlEnterToOk)
{
    press(d.text);
    EXPECT_EQ(d.text->toPlainText(), QStringLiteral("\n"));
    EXPECT_TRUE(d.happened.isEmpty());
    press(d.text, Qt::Key_Return, Qt::ControlModifier);
    // Still the single line break of the first Enter: Ctrl+Enter added none.
    EXPECT_EQ(d.text->toPlainText(), QStringLiteral("\n"));
    EXPECT_EQ(d.happened, QStringList{QStringLiteral("OK")});
    // Ctrl+Enter in a field is OK too, after the field's checks.
    d.field->setText(QStringLiteral("5"));
    press(d.field, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(d.happened, (QStringList{QStringLiteral("left 5"), QStringLiteral("OK")}));
}

TEST_F(DialogKeysTest, ADisabledOkIsNotPressed)
{
    // Disabled after GiveDialogKeys was handed the button, so its state when the key comes is what
    // counts.
    d.ok->setEnabled(false);
    press(d.field);
    press(d.text, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(d.happened.contains(QStringLiteral("OK")));
}
