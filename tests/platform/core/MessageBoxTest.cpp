// The real message and input boxes, pressed the way a user presses them (no responder installed).
#include "platform/core/Messages.h"
#include "platform/core/DialogParent.h"
#include "support/ScriptedMessages.h"
#include "support/WhenModal.h"

#include <QAbstractButton>
#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Shows real boxes for the lifetime of the object, then restores the suite's strict stand-in.
struct RealBoxes {
    RealBoxes() { Messages::setResponder({}); }
    ~RealBoxes() { ScriptedMessages::installStrict(); }
};

struct ButtonCase {
    MsgButtons buttons;
    QString caption;        // the caption of the pressed button as the user reads it
    MsgAnswer expected;
};

// Presses the button whose caption is `caption` in the next message box; records the captions seen.
void pressWhenShown(const QString& caption, QStringList* seen)
{
    whenModal<QMessageBox>([caption, seen](QMessageBox* box) {
        QAbstractButton* target = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            *seen << b->text();
            if (b->text() == caption)
                target = b;
        }
        if (target)
            QTest::mouseClick(target, Qt::LeftButton);
        else
            box->reject();
    });
}
}

TEST(RealMessageBox, EveryButtonOfEveryQuestionGivesItsOwnAnswer)
{
    RealBoxes real;
    const ButtonCase cases[] = {
        {MsgButtons::Ok, QStringLiteral("OK"), MsgAnswer::Ok},
        {MsgButtons::OkCancel, QStringLiteral("OK"), MsgAnswer::Ok},
        {MsgButtons::OkCancel, QStringLiteral("Отмена"), MsgAnswer::Cancel},
        {MsgButtons::YesNo, QStringLiteral("Да"), MsgAnswer::Yes},
        {MsgButtons::YesNo, QStringLiteral("Нет"), MsgAnswer::No},
        {MsgButtons::YesNoCancel, QStringLiteral("Да"), MsgAnswer::Yes},
        {MsgButtons::YesNoCancel, QStringLiteral("Нет"), MsgAnswer::No},
        {MsgButtons::YesNoCancel, QStringLiteral("Отмена"), MsgAnswer::Cancel},
    };
    for (const ButtonCase& c : cases) {
        QStringList seen;
        pressWhenShown(c.caption, &seen);
        const MsgAnswer got = Messages::show(QStringLiteral("Сохранить?"), MsgIcon::Question, c.buttons);
        EXPECT_TRUE(seen.contains(c.caption)) << c.caption.toStdString() << " not among " << seen.join('|').toStdString();
        EXPECT_EQ(got, c.expected) << "pressed " << c.caption.toStdString() << " in a box of " << seen.join('|').toStdString();
    }
}

TEST(RealMessageBox, EscapeAnswersTheRefusalOfTheBox)
{
    RealBoxes real;
    const std::pair<MsgButtons, MsgAnswer> cases[] = {
        {MsgButtons::Ok, MsgAnswer::Ok},
        {MsgButtons::OkCancel, MsgAnswer::Cancel},
        {MsgButtons::YesNo, MsgAnswer::No},
        {MsgButtons::YesNoCancel, MsgAnswer::Cancel},
    };
    for (const auto& [buttons, expected] : cases) {
        whenModal<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
        EXPECT_EQ(Messages::show(QStringLiteral("Продолжить?"), MsgIcon::Question, buttons), expected);
    }
}

TEST(RealMessageBox, EnterPressesTheDefaultButton)
{
    RealBoxes real;
    whenModal<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
    EXPECT_EQ(Messages::show(QStringLiteral("Удалить?"), MsgIcon::Question, MsgButtons::OkCancel, MsgAnswer::Ok), MsgAnswer::Ok);
    whenModal<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
    EXPECT_EQ(Messages::show(QStringLiteral("Удалить?"), MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No), MsgAnswer::No);
}

TEST(RealInputBox, OkGivesTheTypedTextAndCancelGivesNothing)
{
    RealBoxes real;
    whenModal<QInputDialog>([](QInputDialog* dlg) {
        auto* edit = dlg->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("12"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(Messages::input(QStringLiteral("Введите номер"), QString(), QStringLiteral("1")), QStringLiteral("12"));
    whenModal<QInputDialog>([](QInputDialog* dlg) { QTest::keyClick(dlg, Qt::Key_Escape); });
    EXPECT_EQ(Messages::input(QStringLiteral("Введите номер"), QString(), QStringLiteral("1")), QString());
}

// A box asked from a window in front (a report window over the main window) stands over that window,
// which stays shown; with no other window in front it stands over the main window.
TEST(RealMessageBox, ABoxStandsOverTheWindowItIsAskedFrom)
{
    RealBoxes real;
    QWidget mainWindow;
    mainWindow.show();
    DialogParent::setMainWindow(&mainWindow);
    QDialog inFront(&mainWindow);
    inFront.setWindowTitle(QStringLiteral("Инвентаризационная ведомость"));

    struct Seen {
        QWidget* parent = nullptr;
        bool frontShown = false;
    };
    auto askFrom = [](QWidget* front, Seen* seen) {
        whenModal<QMessageBox>([front, seen](QMessageBox* box) {
            seen->parent = box->parentWidget();
            seen->frontShown = front->isVisible();
            box->accept();
        });
        Messages::show(QStringLiteral("Нет данных."), MsgIcon::Information);
    };

    Seen overDialog;
    whenModal<QDialog>([&](QDialog* d) {
        askFrom(d, &overDialog);
        d->accept();
    });
    inFront.exec();
    EXPECT_EQ(overDialog.parent, &inFront);
    EXPECT_TRUE(overDialog.frontShown);

    Seen overMain;
    askFrom(&mainWindow, &overMain);
    EXPECT_EQ(overMain.parent, &mainWindow);
    DialogParent::setMainWindow(nullptr);
}
