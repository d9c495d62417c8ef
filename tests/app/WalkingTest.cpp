// Walks every command the running program offers (see ProgramWalk.h) on the offscreen platform.
#include "app/ProgramWalk.h"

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
