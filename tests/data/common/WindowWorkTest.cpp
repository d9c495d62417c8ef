// A window whose work runs (a print, a calculation) is not closed under it: its Esc, its close box, the
// main window's close of it and the end of the program are refused with a word while the work runs,
// and once it has finished the window closes as before. A dialog of the work closes as usual.
#include "support/ScriptedMessages.h"

#include "platform/core/WindowWork.h"

#include <QDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

TEST(WindowWork, ClosesOfAWorkingWindowAreRefusedWithAWordUntilItsWorkEnds)
{
    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    auto* child = new QWidget;
    child->setWindowTitle(QStringLiteral("Меню-требование"));
    QPointer<QMdiSubWindow> sub = area->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    auto* other = new QWidget;
    other->setWindowTitle(QStringLiteral("Продукты"));
    QPointer<QMdiSubWindow> otherSub = area->addSubWindow(other);
    main.show();
    sub->show();
    otherSub->show();
    QPointer<QWidget> childGuard = child;

    const QString windowRefusal = QStringLiteral("Окно «Меню-требование» нельзя закрыть, пока идёт печать. Дождитесь окончания и закройте окно снова.");
    const QString programRefusal = QStringLiteral("Программу нельзя закрыть, пока в окне «Меню-требование» идёт печать. Дождитесь окончания и "
                                                  "закройте программу снова.");
    {
        const WindowWork work(child, QStringLiteral("печать"));
        struct Close {
            const char* name;
            std::function<bool()> close;
            QString told;
        };
        const Close closes[] = {
            {"the child window's frame (close box, «Окно» commands)", [&] { return sub->close(); }, windowRefusal},
            {"the child window itself (its Esc)", [&] { return child->close(); }, windowRefusal},
            {"the main window (the end of the program)", [&] { return main.close(); }, programRefusal},
        };
        for (const Close& c : closes) {
            SCOPED_TRACE(c.name);
            ScriptedMessages messages;
            messages.refuseUnexpected();
            EXPECT_FALSE(c.close());
            QApplication::processEvents();
            EXPECT_EQ(messages.shown(), QStringList{c.told});
            ASSERT_TRUE(sub);
            ASSERT_TRUE(childGuard);
            EXPECT_TRUE(sub->isVisible());
            EXPECT_TRUE(main.isVisible());
            EXPECT_EQ(messages.requests().front().icon, MsgIcon::Warning);
        }
        EXPECT_EQ(WindowWork::refusalFor(sub), windowRefusal);
        EXPECT_TRUE(WindowWork::anyRunning());
        // Another child window and a dialog of the work close as usual.
        ScriptedMessages messages;
        messages.refuseUnexpected();
        EXPECT_TRUE(otherSub->close());
        QDialog dialog(child);
        dialog.show();
        EXPECT_TRUE(dialog.close());
        EXPECT_TRUE(messages.shown().isEmpty());
    }
    EXPECT_FALSE(WindowWork::anyRunning());
    EXPECT_TRUE(WindowWork::refusalFor(sub).isEmpty());
    // The work done, the window closes.
    ScriptedMessages messages;
    messages.refuseUnexpected();
    EXPECT_TRUE(sub->close());
    QApplication::processEvents();
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(sub);
    EXPECT_TRUE(messages.shown().isEmpty());
}

// Work begun without naming its window holds the child window with the keyboard focus.
TEST(WindowWork, WorkWithoutAWindowHoldsTheWindowWithTheFocus)
{
    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    auto* child = new QWidget;
    auto* field = new QPushButton(QStringLiteral("Печать"), child);
    QMdiSubWindow* sub = area->addSubWindow(child);
    main.show();
    sub->show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    field->setFocus();
    const WindowWork work;
    EXPECT_EQ(work.window(), sub);
    EXPECT_FALSE(WindowWork::refusalFor(sub).isEmpty());
    EXPECT_FALSE(WindowWork::refusalFor(&main).isEmpty());
}
