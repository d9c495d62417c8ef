// The program's dialogs on a laptop's 1366 × 768 screen, framed and placed by a window manager: each
// stands whole within the screen's free area with every button in view — the record dialogs opened from
// the journals, the parameter dialogs, and the questions and messages long enough to need more height
// than the screen has (their texts scroll).
#include "app/OnAShippedDatabase.h"
#include "app/RunningProgram.h"
#include "desktop/WhatTheUserSees.h"
#include "support/MenuWindows.h"
#include "support/ScriptedMessages.h"
#include "support/WhenModal.h"

#include "lists/ListWindowWidget.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "shell/dialogs/NewDatabaseParametersDialog.h"
#include "logic/stock/ShortageReport.h"
#include "platform/core/Messages.h"
#include "platform/core/SavedFileMessage.h"
#include "shell/dialogs/DesktopLinks.h"
#include "platform/db/Database.h"
#include "dialogs/OptionListDialog.h"
#include "platform/controls/ScreenFit.h"
#include "KeysOnDesktop.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The scroll area a control stands in, where the user scrolls to it; nullptr when it stands in the window.
const QScrollArea* scrolledIn(const QWidget* control, const QWidget* window)
{
    for (const QWidget* p = control->parentWidget(); p && p != window; p = p->parentWidget())
        if (auto* scroll = qobject_cast<const QScrollArea*>(p))
            return scroll;
    return nullptr;
}

// A button that ends the dialog: it must be in view, not only in reach.
bool closesTheDialog(const QAbstractButton* b)
{
    static const QStringList closing{QStringLiteral("OK"),      QStringLiteral("ОК"),    QStringLiteral("Отмена"),
                                     QStringLiteral("Открыть"), QStringLiteral("Сохранить"), QStringLiteral("Закрыть"),
                                     QStringLiteral("Выбрать"), QStringLiteral("Cancel"), QStringLiteral("Open"), QStringLiteral("Save")};
    const QString text = QString(b->text()).remove(QLatin1Char('&')).trimmed();
    return closing.contains(text) || text.startsWith(QStringLiteral("Сохранить "));
}

// The buttons of `window` hidden, cut by the window's edge or beyond the screen's, with its forms
// scrolled as they stand (`where` says how).
QStringList buttonsOutOfSight(QWidget* window, const QString& where)
{
    QStringList faults;
    const QRect screen = (window->screen() ? window->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (b->isHidden() || b->window() != window || b->inherits("QToolButton") || b->inherits("QCheckBox") || b->inherits("QRadioButton"))
            continue;
        const QScrollArea* scroll = scrolledIn(b, window);
        if (scroll && !closesTheDialog(b))
            continue;
        const QRect at(b->mapToGlobal(QPoint(0, 0)), b->size());
        const QRect inWindow(b->mapTo(window, QPoint(0, 0)), b->size());
        const QRect shown = scroll ? QRect(scroll->viewport()->mapTo(window, QPoint(0, 0)), scroll->viewport()->size()) : window->rect();
        if (!b->isVisible() || !shown.contains(inWindow) || !screen.contains(at))
            faults << QStringLiteral("the button «%1» is out of sight at %2,%3 on %4×%5%6")
                          .arg(QString(b->text()).remove(QLatin1Char('&')))
                          .arg(at.x())
                          .arg(at.y())
                          .arg(screen.width())
                          .arg(screen.height())
                          .arg(where);
    }
    return faults;
}

// What keeps the window from standing whole on the screen: the window leaving the screen's free area
// (the panel left aside), or a button of it out of sight (a button of a form that scrolls is in reach,
// but the dialog's OK and Отмена stand in view, also while the user scrolls the form to its far side
// and its end).
QStringList fitFaults(QWidget* window)
{
    seen::waitUntilShown(window);
    QStringList faults = seen::sizeFaults(window, QSize(100, 50));
    faults << buttonsOutOfSight(window, QString());
    QList<QScrollArea*> scrolling;
    for (QScrollArea* scroll : window->findChildren<QScrollArea*>())
        if (scroll->isVisible() && (scroll->horizontalScrollBar()->maximum() > 0 || scroll->verticalScrollBar()->maximum() > 0))
            scrolling << scroll;
    if (scrolling.isEmpty())
        return faults;
    for (QScrollArea* scroll : scrolling) {
        scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    }
    QApplication::processEvents();
    faults << buttonsOutOfSight(window, QStringLiteral(" with the form scrolled to its end"));
    for (QScrollArea* scroll : scrolling) {
        scroll->horizontalScrollBar()->setValue(0);
        scroll->verticalScrollBar()->setValue(0);
    }
    QApplication::processEvents();
    return faults;
}

// Real message boxes while it lives.
struct RealBoxes {
    RealBoxes() { Messages::setResponder({}); }
    ~RealBoxes() { ScriptedMessages::installStrict(); }
};

class DialogsOnASmallScreen : public OnAShippedDatabase {};

}  // namespace

// The questions and messages that list documents or lines by the hundred.
TEST(LongMessagesOnASmallScreen, ALongQuestionStandsWithItsButtons)
{
    ReissueReport year;
    for (int day = 0; day < 250; ++day)
        year.documents << QStringLiteral("Расход № %1 от %2").arg(day + 1).arg(QDate(2026, 1, 9).addDays(day).toString(QStringLiteral("dd.MM.yyyy")));
    QStringList changedPrices, lines;
    for (int i = 1; i <= 120; ++i) {
        changedPrices << QStringLiteral("Расход № %1 от 12.01.2026: 528,00 -> 516,00").arg(i);
        lines << QStringLiteral("Строка %1, столбец \"Реализовать до\": \"45000\" не является датой").arg(i);
    }
    struct Case {
        const char* what;
        QString text;
        MsgButtons buttons;
    };
    const Case cases[] = {
        {"a year's re-issue", ReissueQuestion(year, QDate(2026, 1, 9)), MsgButtons::YesNo},
        {"the documents of a batch's new price",
         QStringLiteral("Изменилась цена партии: цены и суммы строк, выданных из нее, пересчитаны, итоги документов изменились: %1. "
                        "Количества в документах не изменились.")
             .arg(changedPrices.join(QStringLiteral("; "))),
         MsgButtons::Ok},
        {"an import's refused cells", lines.join(QLatin1Char('\n')), MsgButtons::OkCancel},
    };
    RealBoxes real;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList faults;
        bool shown = false;
        whenModal<QMessageBox>([&](QMessageBox* box) {
            shown = true;
            faults = fitFaults(box);
            box->reject();
        });
        Messages::show(c.text, MsgIcon::Question, c.buttons);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("; ")).toStdString();
    }
}

// The message of a folder nothing opens (the one message of a print on a computer without a file
// manager) closes on Enter and on Escape while the caret stands in its text, where the user selects the
// folder's path.
TEST(LongMessagesOnASmallScreen, AFolderNothingOpensClosesOnEnterOrEscapeInItsText)
{
    RealBoxes real;
    const QString folder = QDir::tempPath();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Enter" : "Escape");
        bool closedByKey = false, shown = false;
        whenModal<QMessageBox>([&](QMessageBox* box) {
            shown = true;
            box->activateWindow();
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 3000 && !box->isActiveWindow())
                QApplication::processEvents(QEventLoop::AllEvents, 20);
            auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            if (text) {
                // A click in the text's last line, on the path: the caret stands there.
                QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(text->width() / 4, text->height() - 6));
                QApplication::processEvents();
                QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : text;
                QTest::sendKeyEvent(QTest::Click, target, key, QString(), Qt::NoModifier);
                clock.restart();
                while (clock.elapsed() < 1000 && box->isVisible())
                    QApplication::processEvents(QEventLoop::AllEvents, 20);
            }
            closedByKey = !box->isVisible();
            if (box->isVisible())
                box->button(QMessageBox::Ok)->click();
        });
        SavedFileMessage::showUnopenedFolder(DesktopLinks::unopenedFolderText(folder), QDir::toNativeSeparators(folder));
        EXPECT_TRUE(shown);
        EXPECT_TRUE(closedByKey);
    }
}

// A new record of each journal a storekeeper and a cook fill in, and the parameter dialogs of the
// Сервис menu.
TEST_F(DialogsOnASmallScreen, RecordAndParameterDialogsStandWithTheirButtons)
{
    RunningProgram program;
    ASSERT_NE(program.main, nullptr);
    ScriptedMessages messages;
    messages.refuseUnexpected().answerBeyondScript(QStringLiteral("Сохран"), MsgAnswer::No);
    const auto look = [](const QString& what, QStringList* opened) {
        whenModal<QDialog>([what, opened](QDialog* dialog) {
            *opened << what;
            const QStringList faults = fitFaults(dialog);
            EXPECT_TRUE(faults.isEmpty()) << what.toStdString() << " (" << dialog->windowTitle().toStdString()
                                          << "): " << faults.join(QStringLiteral("; ")).toStdString();
            dialog->reject();
        });
    };
    QStringList opened;
    for (const char* journal : {"mnuSupplier1", "mnuEdIzmer", "mnuStorage1", "mnuProducts1", "mnuCards2", "mnuReceip", "mnuOrder",
                                "mnuDayMenu"}) {
        program.main->menuItem(QString::fromLatin1(journal))->trigger();
        QApplication::processEvents();
        auto* list = ActiveChildWindow<ListWindowWidget>(*program.main);
        ASSERT_NE(list, nullptr) << journal;
        look(QString::fromLatin1(journal), &opened);
        list->button(QStringLiteral("keyAdd"))->trigger();
        QApplication::processEvents();
        list->parentWidget()->close();
        QApplication::processEvents();
    }
    for (const char* parameters : {"mnuToolsOptions", "mnuAvtPrich"}) {
        look(QString::fromLatin1(parameters), &opened);
        program.main->menuItem(QString::fromLatin1(parameters))->trigger();
        QApplication::processEvents();
    }
    EXPECT_EQ(opened.size(), 10) << opened.join(QLatin1Char(' ')).toStdString();
}

// The first start's «Параметры:» as a dietitian goes through it on a laptop: every act and every stay
// of the kindergarten chosen in turn in the open dialog, each with the reason the ready menu is not
// filled for it where there is one (the longest text the dialog shows), and the school's after-school
// group ticked. At each choice the dialog stands whole on the screen, every text is shown whole and no
// list, box or frame is squeezed below its own height (the meal pair of «до 5 часов» included).
TEST(FirstStartOnASmallScreen, TheParametersShowTheirTextsAndListsWholeAtEveryStay)
{
    NewDatabaseParametersDialog dialog([](bool) { return true; }, nullptr, [](bool school, const QString&) { return school ? 0 : 100; });
    dialog.show();
    seen::waitUntilShown(&dialog);
    dialog.extendedDayCheck->setChecked(true);
    int seenStays = 0;
    for (int act = 0; act < dialog.kindergartenActCombo->count(); ++act) {
        dialog.kindergartenActCombo->setCurrentIndex(act);
        for (int stay = 0; stay < dialog.stayCombo->count(); ++stay) {
            dialog.stayCombo->setCurrentIndex(stay);
            const QString where = dialog.kindergartenActCombo->currentText() + QStringLiteral(", ") + dialog.stayCombo->currentText();
            SCOPED_TRACE(where.toStdString());
            seen::waitUntilShown(&dialog);
            QStringList faults = fitFaults(&dialog);
            faults << seen::unreadableTexts(&dialog) << seen::squashedControls(&dialog);
            EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("; ")).toStdString();
            ++seenStays;
        }
    }
    EXPECT_GT(seenStays, 8);
    dialog.reject();
}

// The dialogs and editors larger than the screen of a user who enlarges everything: the tech card, the
// product, the program's parameters, the organisation, the file dialogs, and a new database's collection
// chooser and parameters, each opened from the menus and windows. Each stands within the screen with
// its buttons in view, its captions whole and its whole form in reach (what does not fit scrolls); at the
// screen's own scale each opens at its own size, nothing made to scroll.
TEST_F(DialogsOnASmallScreen, TheLargestDialogsStandWithinTheScreen)
{
    RunningProgram program;
    ASSERT_NE(program.main, nullptr);
    ScriptedMessages messages;
    messages.refuseUnexpected().answerBeyondScript(QStringLiteral("Сохран"), MsgAnswer::No);
    const bool doubled = desktopkeys::atDoubledScale();
    const QString screens = desktopkeys::screensFolder() + QStringLiteral("/large-dialogs");
    QDir().mkpath(screens);
    QStringList opened;
    const auto inspect = [&](const QString& what, QWidget* dialog) {
        opened << what;
        QStringList faults = fitFaults(dialog);
        faults << seen::unreadableTexts(dialog);
        // A form in a scroll area keeps the room its layout needs: every field is reached by scrolling.
        for (const QScrollArea* scroll : dialog->findChildren<QScrollArea*>()) {
            const QWidget* form = scroll->widget();
            if (form && form->layout() && (form->width() < form->layout()->minimumSize().width() || form->height() < form->layout()->minimumSize().height()))
                faults << QStringLiteral("its form is squeezed to %1×%2").arg(form->width()).arg(form->height());
        }
        if (!doubled && ScreenFit::wasFitted(dialog))
            faults << QStringLiteral("made to scroll on a screen that holds it");
        if (QScreen* screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).save(screens + QLatin1Char('/') + what + QStringLiteral(".png"));
        std::printf("%s: %d×%d\n", qPrintable(what), dialog->width(), dialog->height());
        EXPECT_TRUE(faults.isEmpty()) << what.toStdString() << " (" << dialog->windowTitle().toStdString()
                                      << "): " << faults.join(QStringLiteral("; ")).toStdString();
    };
    const auto look = [&](const QString& what) {
        whenModal<QDialog>([&inspect, what](QDialog* dialog) {
            inspect(what, dialog);
            dialog->reject();
        });
    };
    // The tech card and the product, new from their lists.
    for (const char* list : {"mnuCards2", "mnuProducts1"}) {
        program.main->menuItem(QString::fromLatin1(list))->trigger();
        QApplication::processEvents();
        auto* window = ActiveChildWindow<ListWindowWidget>(*program.main);
        ASSERT_NE(window, nullptr) << list;
        look(QString::fromLatin1(list));
        window->button(QStringLiteral("keyAdd"))->trigger();
        QApplication::processEvents();
        window->parentWidget()->close();
        QApplication::processEvents();
    }
    // The parameters, the organisation and the database file dialogs.
    for (const char* item : {"mnuToolsOptions", "mnuUchr", "mnuFileOpen", "mnuFileSaveAs"}) {
        look(QString::fromLatin1(item));
        program.main->menuItem(QString::fromLatin1(item))->trigger();
        QApplication::processEvents();
    }
    // A new database: its collection chooser, then its parameters (left without creating it).
    whenModal<OptionListDialog>([&](OptionListDialog* chooser) {
        inspect(QStringLiteral("mnuFileCr-collections"), chooser);
        look(QStringLiteral("mnuFileCr-parameters"));
        chooser->OKButton->click();
    });
    program.main->menuItem(QStringLiteral("mnuFileCr"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(opened.size(), 8) << opened.join(QLatin1Char(' ')).toStdString();
}
