// The real message and input boxes, pressed the way a user presses them (no responder installed).
#include "platform/core/Messages.h"
#include "platform/core/DialogParent.h"
#include "support/ScriptedMessages.h"
#include "support/WhenModal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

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
            // The caption without the mark of its letter, as it reads.
            const QString read = QString(b->text()).remove(QLatin1Char('&'));
            *seen << read;
            if (read == caption)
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
        // A question asked with OK and Cancel reads «Да» and «Нет».
        {MsgButtons::OkCancel, QStringLiteral("Да"), MsgAnswer::Ok},
        {MsgButtons::OkCancel, QStringLiteral("Нет"), MsgAnswer::Cancel},
        {MsgButtons::YesNo, QStringLiteral("Да"), MsgAnswer::Yes},
        {MsgButtons::YesNo, QStringLiteral("Нет"), MsgAnswer::No},
        {MsgButtons::YesNoCancel, QStringLiteral("Да"), MsgAnswer::Yes},
        {MsgButtons::YesNoCancel, QStringLiteral("Нет"), MsgAnswer::No},
        {MsgButtons::YesNoCancel, QStringLiteral("Отмена"), MsgAnswer::Cancel},
    };
    // A question reads so whatever its icon: a deletion asks under the warning sign.
    for (const MsgIcon icon : {MsgIcon::Question, MsgIcon::Warning, MsgIcon::Information, MsgIcon::None}) {
        SCOPED_TRACE("icon " + std::to_string(int(icon)));
        for (const ButtonCase& c : cases) {
            QStringList seen;
            pressWhenShown(c.caption, &seen);
            const MsgAnswer got = Messages::show(QStringLiteral("Сохранить?"), icon, c.buttons);
            EXPECT_TRUE(seen.contains(c.caption)) << c.caption.toStdString() << " not among " << seen.join('|').toStdString();
            EXPECT_EQ(got, c.expected) << "pressed " << c.caption.toStdString() << " in a box of " << seen.join('|').toStdString();
        }
    }
}

// Each answer of a question has its letter, underlined on its button: Alt with the letter, or the
// letter alone, gives that answer whichever button is the default.
TEST(RealMessageBox, EachAnswerOfAQuestionHasItsLetter)
{
    RealBoxes real;
    struct LetterCase {
        QChar letter;
        Qt::KeyboardModifiers modifiers;
        MsgAnswer expected;
    };
    const LetterCase cases[] = {
        {QChar(0x0414), Qt::AltModifier, MsgAnswer::Yes},      // Д
        {QChar(0x041D), Qt::AltModifier, MsgAnswer::No},       // Н
        {QChar(0x041E), Qt::AltModifier, MsgAnswer::Cancel},   // О
        {QChar(0x041D), Qt::NoModifier, MsgAnswer::No},
        {QChar(0x0414), Qt::NoModifier, MsgAnswer::Yes},
        {QChar(0x041E), Qt::NoModifier, MsgAnswer::Cancel},
    };
    for (const LetterCase& c : cases) {
        SCOPED_TRACE(QString(c.letter).toStdString() + (c.modifiers ? " with Alt" : " alone"));
        QStringList captions;
        auto leftOpen = std::make_shared<bool>(false);
        whenModal<QMessageBox>([&c, &captions, leftOpen](QMessageBox* box) {
            for (QAbstractButton* b : box->buttons())
                captions << b->text();
            // A letter with Alt reaches the buttons of the active window, as the keyboard's does.
            (void)QTest::qWaitForWindowActive(box, 1000);
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : box;
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key(c.letter.unicode()), QString(c.letter.toLower()), c.modifiers);
            // A letter no button takes leaves the box open: it is closed, and that is the fault.
            QTimer::singleShot(1500, box, [box, leftOpen] {
                *leftOpen = true;
                box->reject();
            });
        });
        // The default is the answer no letter here gives, so that only the letter can give the others.
        const MsgAnswer defaultAnswer = c.expected == MsgAnswer::Yes ? MsgAnswer::No : MsgAnswer::Yes;
        EXPECT_EQ(Messages::show(QStringLiteral("Сохранить изменения?"), MsgIcon::Question, MsgButtons::YesNoCancel, defaultAnswer),
                  c.expected)
            << captions.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(*leftOpen) << "the letter answered nothing; buttons " << captions.join(QLatin1Char('|')).toStdString();
    }
}

// A question asked with OK and Cancel ("Для продолжения необходимо сохранить документ. Сохранить?") is
// answered by the letters of «Да» and «Нет», with Alt or alone; a message with OK and Cancel that asks
// nothing keeps its OK.
TEST(RealMessageBox, AQuestionWithOkAndCancelIsAnsweredByTheLettersOfYesAndNo)
{
    RealBoxes real;
    struct LetterCase {
        QChar letter;
        Qt::KeyboardModifiers modifiers;
        MsgAnswer expected;
    };
    const LetterCase cases[] = {
        {QChar(0x0414), Qt::NoModifier, MsgAnswer::Ok},       // Д
        {QChar(0x041D), Qt::NoModifier, MsgAnswer::Cancel},   // Н
        {QChar(0x0414), Qt::AltModifier, MsgAnswer::Ok},
        {QChar(0x041D), Qt::AltModifier, MsgAnswer::Cancel},
    };
    for (const LetterCase& c : cases) {
        SCOPED_TRACE(QString(c.letter).toStdString() + (c.modifiers ? " with Alt" : " alone"));
        QStringList captions;
        auto leftOpen = std::make_shared<bool>(false);
        whenModal<QMessageBox>([&c, &captions, leftOpen](QMessageBox* box) {
            for (QAbstractButton* b : box->buttons())
                captions << b->text();
            (void)QTest::qWaitForWindowActive(box, 1000);
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : box;
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key(c.letter.unicode()), QString(c.letter.toLower()), c.modifiers);
            QTimer::singleShot(1500, box, [box, leftOpen] {
                *leftOpen = true;
                box->reject();
            });
        });
        // The default is the answer the letter does not give.
        const MsgAnswer defaultAnswer = c.expected == MsgAnswer::Ok ? MsgAnswer::Cancel : MsgAnswer::Ok;
        EXPECT_EQ(Messages::show(QStringLiteral("Для продолжения необходимо сохранить документ. Сохранить?"), MsgIcon::Question,
                                 MsgButtons::OkCancel, defaultAnswer),
                  c.expected)
            << captions.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(*leftOpen) << "the letter answered nothing; buttons " << captions.join(QLatin1Char('|')).toStdString();
    }
    QStringList captions;
    whenModal<QMessageBox>([&captions](QMessageBox* box) {
        for (QAbstractButton* b : box->buttons())
            captions << b->text();
        box->reject();
    });
    Messages::show(QStringLiteral("Подключите съемный диск или нажмите OK."), MsgIcon::Information, MsgButtons::OkCancel);
    EXPECT_TRUE(captions.contains(QStringLiteral("OK"))) << captions.join(QLatin1Char('|')).toStdString();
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

// A message as long as a year's list of documents keeps to the screen with its buttons in view: its
// text scrolls, every line of it still there to be read; a short one is shown as it always was.
TEST(RealMessageBox, ALongMessageScrollsAndKeepsItsButtonsOnTheScreen)
{
    RealBoxes real;
    const QString line = QStringLiteral("Расход № 5 от 09.01.2026: картофель, морковь, лук репчатый");
    struct Case {
        const char* what;
        QString text;
        bool scrolls;
    };
    const Case cases[] = {
        {"many lines", (line + QLatin1Char('\n')).repeated(120) + QStringLiteral("Выполнить?"), true},
        {"one long paragraph", (line + QStringLiteral(", ")).repeated(120) + QStringLiteral("Выполнить?"), true},
        {"a short question", QStringLiteral("Выполнить?"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QRect screen, frame;
        QStringList buttonsOutside;
        QString shown;
        bool scrolls = false, lastLineReached = false;
        whenModal<QMessageBox>([&](QMessageBox* box) {
            screen = box->screen()->availableGeometry();
            frame = box->frameGeometry();
            shown = box->text();
            for (QAbstractButton* b : box->buttons())
                if (!b->isVisible() || !screen.contains(QRect(b->mapToGlobal(QPoint(0, 0)), b->size())))
                    buttonsOutside << QString(b->text()).remove(QLatin1Char('&'));
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            for (QWidget* w = label; w && w != box; w = w->parentWidget())
                if (auto* area = qobject_cast<QScrollArea*>(w)) {
                    scrolls = true;
                    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
                    const QRect seen(label->mapTo(area->viewport(), QPoint(0, 0)), label->size());
                    lastLineReached = area->viewport()->rect().contains(QPoint(10, seen.bottom()));
                }
            for (QAbstractButton* b : box->buttons())
                if (QString(b->text()).remove(QLatin1Char('&')) == QStringLiteral("Нет"))
                    QTest::mouseClick(b, Qt::LeftButton);
        });
        EXPECT_EQ(Messages::show(c.text, MsgIcon::Question, MsgButtons::YesNo), MsgAnswer::No);
        EXPECT_EQ(shown, c.text);
        EXPECT_TRUE(screen.contains(frame)) << frame.width() << "×" << frame.height() << " on " << screen.width() << "×" << screen.height();
        EXPECT_TRUE(buttonsOutside.isEmpty()) << buttonsOutside.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(scrolls, c.scrolls);
        EXPECT_EQ(lastLineReached, c.scrolls);
    }
}

// A question with details shows its text, and the details under it on «Подробнее...» (which then reads
// «Скрыть подробности»); the answer is the button pressed. Without details there is no such button.
TEST(RealMessageBox, DetailsAreShownOnRequestUnderTheText)
{
    RealBoxes real;
    QStringList captions;
    QString details;
    whenModal<QMessageBox>([&](QMessageBox* box) {
        details = box->detailedText();
        QAbstractButton* more = nullptr;
        QAbstractButton* no = box->button(QMessageBox::No);
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QMessageBox::ActionRole)
                more = b;
        ASSERT_NE(more, nullptr);
        ASSERT_NE(no, nullptr);
        captions << more->text();
        for (int i = 0; i < 2; ++i) {
            QTest::mouseClick(more, Qt::LeftButton);
            QCoreApplication::processEvents();
            captions << more->text();
        }
        QTest::mouseClick(no, Qt::LeftButton);
    });
    const MsgAnswer got = Messages::showWithDetails(QStringLiteral("Сохранить?"), QStringLiteral("Все строки"), MsgIcon::Warning,
                                                    MsgButtons::YesNo, MsgAnswer::No);
    EXPECT_EQ(got, MsgAnswer::No);
    EXPECT_EQ(details, QStringLiteral("Все строки"));
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Подробнее..."), QStringLiteral("Скрыть подробности"), QStringLiteral("Подробнее...")}));

    QStringList seen;
    pressWhenShown(QStringLiteral("Да"), &seen);
    EXPECT_EQ(Messages::showWithDetails(QStringLiteral("Сохранить?"), QString(), MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No),
              MsgAnswer::Yes);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Да"), QStringLiteral("Нет")}));
}
