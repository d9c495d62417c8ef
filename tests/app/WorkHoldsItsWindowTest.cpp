// The menu-requirement window is not closed under its own print: Esc, its close box, «Закрыть окно»,
// «Выход» and the main window's close while the paper is being made are refused with a word, the
// print finishes in the window, and the window closes and opens again from its journal as before.
// Run under the address sanitizer (a build with KORVEL_ASAN) it also shows that nothing of the
// window is used after it is gone.
#include "OnAShippedDatabase.h"
#include "RunningProgram.h"
#include "SampleMenuRequirement.h"
#include "support/ScriptedMessages.h"

#include "data/common/AppState.h"
#include "logic/planning/MenuReqPrint.h"
#include "platform/db/Database.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QShortcut>
#include <functional>
#include <gtest/gtest.h>

namespace {

class WorkHoldsItsWindow : public OnAShippedDatabase {};

// The window's own Esc, as the key gives it.
void PressEscape(QWidget* window)
{
    for (QShortcut* shortcut : window->findChildren<QShortcut*>())
        if (shortcut->key() == QKeySequence(Qt::Key_Escape))
            Q_EMIT shortcut->activated();
}

}  // namespace

TEST_F(WorkHoldsItsWindow, EscapeAndEveryCloseWaitForTheMenuRequirementsPrintAndTheWindowOpensAgain)
{
    RunningProgram program;
    QPointer<MainWindow> main = program.main;
    ASSERT_TRUE(main);
    QPointer<MenuReqWindow> window = OpenTheSampleMenuRequirement(*main);
    ASSERT_TRUE(window);
    QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    ASSERT_TRUE(sub);
    QAction* print = nullptr;
    for (QAction* a : window->printMenu()->actions())
        if (a->text() == QStringLiteral("Требование на выдачу продуктов (МТ)"))
            print = a;
    ASSERT_NE(print, nullptr);
    ASSERT_TRUE(print->isEnabled());

    struct Close {
        const char* name;
        std::function<void()> close;
        const char* refusal;
    };
    const Close closes[] = {
        {"Esc", [&] { PressEscape(window); }, "нельзя закрыть, пока идёт печать"},
        {"the close box", [&] { sub->close(); }, "нельзя закрыть, пока идёт печать"},
        {"«Закрыть окно»", [&] { main->menuItem(QStringLiteral("mnuFileClose"))->trigger(); }, "нельзя закрыть, пока идёт печать"},
        {"«Выход»", [&] { main->menuItem(QStringLiteral("mnuFileExit"))->trigger(); }, "Программу нельзя закрыть, пока в окне"},
        {"the main window's close box", [&] { main->close(); }, "Программу нельзя закрыть, пока в окне"},
    };
    // The user tries each while the print's message is up, that is while the print is running.
    bool tried = false;
    QStringList refusals;
    ScriptedMessages messages;
    messages.refuseUnexpected().answerBeyondScript(QStringLiteral("Печатная форма"), MsgAnswer::Ok);
    messages.whileShown([&](const QString& text) {
        if (tried || !text.startsWith(QStringLiteral("Печатная форма")))
            return;
        tried = true;
        for (const Close& c : closes) {
            SCOPED_TRACE(c.name);
            const qsizetype before = messages.shown().size();
            c.close();
            QApplication::processEvents();
            ASSERT_TRUE(window);
            ASSERT_TRUE(sub);
            EXPECT_TRUE(sub->isVisible());
            ASSERT_TRUE(main);
            EXPECT_TRUE(main->isVisible());
            ASSERT_EQ(messages.shown().size(), before + 1);
            EXPECT_TRUE(messages.shown().back().contains(QString::fromUtf8(c.refusal))) << messages.shown().back().toStdString();
            refusals << messages.shown().back();
        }
    });
    print->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(tried) << messages.shown().join('\n').toStdString();
    EXPECT_EQ(refusals.size(), int(std::size(closes)));
    // The print finished in its window, which is still open and answers.
    ASSERT_TRUE(window);
    ASSERT_TRUE(sub);
    EXPECT_TRUE(sub->isVisible());
    EXPECT_TRUE(window->refreshOnActivation());

    // Now it closes by its close box, and the menu-requirement opens again from its journal.
    {
        ScriptedMessages closing;
        closing.refuseUnexpected().answerBeyondScript(QStringLiteral("Были внесены изменения"), MsgAnswer::No);
        EXPECT_TRUE(sub->close());
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(closing.shown().filter(QStringLiteral("нельзя закрыть")).isEmpty());
    }
    EXPECT_FALSE(window);
    ASSERT_NE(OpenTheSampleMenuRequirement(*main), nullptr);
    QMdiSubWindow* opened = main->mdiArea()->activeSubWindow();
    ASSERT_NE(opened, nullptr);
    auto* again = qobject_cast<MenuReqWindow*>(opened->widget());
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isVisible());
    EXPECT_TRUE(again->refreshOnActivation());
    ScriptedMessages closing;
    closing.refuseUnexpected().answerBeyondScript(QStringLiteral("Были внесены изменения"), MsgAnswer::No);
    EXPECT_TRUE(opened->close());
}
