// The main window's title as the desktop shows it, with the application prepared as main() prepares it.
#include "support/MenuWindows.h"
#include "RunningProgram.h"

#include "app/ProgramWiring.h"
#include "lists/frmSprav.h"
#include "platform/db/Database.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

namespace {

// What a desktop's title bar shows for `title`: Qt adds the application display name, when one was set,
// to titles that do not end with it.
QString desktopTitle(const QString& title)
{
    const QString display = QGuiApplication::applicationDisplayName();
    if (display == QCoreApplication::applicationName() || title.endsWith(display))
        return title;
    return title + QStringLiteral(" — ") + display;
}

}  // namespace

TEST(ProgramTitle, AMaximisedJournalIsNamedOnceWithTheProgram)
{
    const QString testName = QCoreApplication::applicationName();
    PrepareApplication();
    // The settings of the other tests stay under the test program's name.
    QCoreApplication::setApplicationName(testName);
    RunningProgram program;
    ASSERT_NE(program.main, nullptr);
    program.main->menuItem(QStringLiteral("mnuReceip"))->trigger();
    QApplication::processEvents();
    auto* journal = ActiveChildWindow<frmSprav>(*program.main);
    ASSERT_NE(journal, nullptr);
    journal->parentWidget()->showMaximized();
    QApplication::processEvents();
    EXPECT_EQ(desktopTitle(program.main->windowTitle()), QStringLiteral("Korvel - [Приход]"));
}
