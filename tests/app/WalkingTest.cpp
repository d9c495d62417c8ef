// Walks every command the running program offers (see ProgramWalk.h) on the offscreen platform.
#include "app/ProgramWalk.h"
#include "platform/core/StatusReporter.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <algorithm>

using walking::Walk;

TEST_F(Walk, EveryEnabledLinkButtonAndMenuItemDoesItsWork)
{
    walkEverything();

    // The database file commands are reached with a database open.
    for (const char* name : {"mnuFileOpen", "mnuFileSaveAs", "mnuFileSaveTo", "mnuFileOpenFrom", "mnuToolsAcc", "mnuToolsArh",
                             "mnuToolsMail", "mnuProverka"}) {
        const QString prefix = QStringLiteral("menu item %1 ").arg(QString::fromLatin1(name));
        EXPECT_TRUE(std::any_of(m_walked.begin(), m_walked.end(), [&prefix](const QString& w) { return w.startsWith(prefix); }))
            << name;
    }
}

namespace {

// The program with a list-window class that registers and then opens nothing, as a window that fails
// to build would.
class WalkWithABrokenWindow : public Walk {
protected:
    void beforeStart() override
    {
        WindowRouter::registerFactory(WindowClass::ListWindow, [](QWidget*) -> QWidget* { return nullptr; });
    }
    void TearDown() override
    {
        Walk::TearDown();
        WindowRouter::unregisterFactory(WindowClass::ListWindow);
        WireProgram();
    }
};

}  // namespace

TEST_F(WalkWithABrokenWindow, AnItemWhoseWindowDoesNotOpenFailsNamingTheItem)
{
    QAction* products = m_main->menuItem(QStringLiteral("mnuProducts1"));
    ASSERT_TRUE(products->isEnabled());
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        walk(QStringLiteral("menu item mnuProducts1"), [&] { return products->isEnabled(); }, [&] { products->trigger(); });
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_THAT(failures.GetTestPartResult(0).message(), ::testing::HasSubstr("menu item mnuProducts1 is enabled but did nothing"));
}

namespace {

// Records the status line's texts while it passes them on.
class StatusRecorder : public StatusReporter {
public:
    explicit StatusRecorder(StatusReporter& next) : m_next(next) { StatusReporter::install(this); }
    ~StatusRecorder() override { StatusReporter::install(&m_next); }
    void setStatusText(const QString& text) override
    {
        texts << text;
        m_next.setStatusText(text);
    }
    void setProgressRange(int max) override { m_next.setProgressRange(max); }
    void setProgressValue(int value) override { m_next.setProgressValue(value); }
    QStringList texts;

private:
    StatusReporter& m_next;
};

// The walk, and in every window it opens each print item and print button: a shown item is enabled,
// and choosing it (answering "Да" to its questions and closing the dialogs it shows) never ends in
// "Печатная форма не создана." unless the user cancelled a dialog on the way or a message said why.
class WalkThePrints : public Walk {
protected:
    QStringList m_printsTried;

    void inspect(const QString& item, QWidget* window) override
    {
        QList<QAction*> prints;
        for (QMenu* menu : window->findChildren<QMenu*>())
            for (QAction* action : menu->actions())
                if (isPrintItem(action))
                    prints << action;
        for (QAction* action : window->findChildren<QAction*>())
            if ((action->objectName() == QLatin1String("PrintV") || action->objectName() == QLatin1String("PrintV1")) && !prints.contains(action))
                prints << action;
        for (QAction* action : prints) {
            if (!action->isVisible() || action->isSeparator() || action->text().isEmpty() && action->objectName().isEmpty())
                continue;
            const QString name = item + QStringLiteral(" → ") + action->objectName();
            EXPECT_TRUE(action->isEnabled()) << name.toStdString() << " is shown but disabled";
            if (!action->isEnabled())
                continue;
            m_printsTried << name;
            StatusRecorder status(StatusReporter::current());
            ScriptedMessages boxes;
            boxes.refuseUnexpected();
            boxes.answerBeyondScript(QStringLiteral("Печатать"), MsgAnswer::Yes);
            QStringList dialogs;
            {
                walking::ModalCloser closer;
                action->trigger();
                walking::settle();
                dialogs = closer.closed;
            }
            // A print may refuse with a reason (an empty list, no data for the period): a box says so.
            const bool explained = std::any_of(boxes.shown().begin(), boxes.shown().end(),
                                               [](const QString& text) { return !text.startsWith(QStringLiteral("Печатать")); });
            if (dialogs.isEmpty() && !explained)
                EXPECT_FALSE(status.texts.contains(QStringLiteral("Печатная форма не создана.")))
                    << name.toStdString() << " ended without a printed form; boxes: " << boxes.shown().join(QStringLiteral(" | ")).toStdString();
        }
    }

    static bool isPrintItem(const QAction* action)
    {
        static const QStringList keys{QStringLiteral("keyPlan"), QStringLiteral("keyPlanCalc"), QStringLiteral("keypl"), QStringLiteral("keyplCalc"),
                                      QStringLiteral("keyCard"), QStringLiteral("keyCalc"), QStringLiteral("HimSostav"), QStringLiteral("keyPlanCalcS"),
                                      QStringLiteral("keyplCalcS"), QStringLiteral("keyPrintPMP"), QStringLiteral("keyTreb"), QStringLiteral("keyDen"),
                                      QStringLiteral("keyPrintPovar"), QStringLiteral("keyMTopit"), QStringLiteral("keyDenBrut"),
                                      QStringLiteral("keyPrintPovarBrut"), QStringLiteral("keyMTopitBrut"), QStringLiteral("keyRodM"),
                                      QStringLiteral("keyRodM1"), QStringLiteral("keyNorms"), QStringLiteral("keyBook"), QStringLiteral("keyBook1")};
        return keys.contains(action->objectName());
    }
};

}  // namespace

TEST_F(WalkThePrints, NoShownPrintItemIsDisabledOrEndsWithoutItsForm)
{
    walkEverything();
    // The walk reached the print items of the dishes list and of the plan-menu window.
    for (const char* reached : {"mnuCards1 \"&Блюда\" → keyCard", "mnuPlan \"План-меню\" → keyplCalc", "mnuRVitamin \"Журнал витаминизации\" → PrintV1"})
        EXPECT_TRUE(std::any_of(m_printsTried.begin(), m_printsTried.end(),
                                [&](const QString& p) { return p.contains(QString::fromUtf8(reached)); }))
            << reached << "\n" << m_printsTried.join(QStringLiteral("\n")).toStdString();
}
