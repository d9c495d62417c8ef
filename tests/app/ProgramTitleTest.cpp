// The main window's title as the desktop shows it, with the application prepared as main() prepares it.
#include "support/MenuWindows.h"
#include "RunningProgram.h"

#include "app/ProgramWiring.h"
#include "lists/ListWindowWidget.h"
#include "platform/db/Database.h"
#include "shell/WorkingDatabase.h"
#include "support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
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
    auto* journal = ActiveChildWindow<ListWindowWidget>(*program.main);
    ASSERT_NE(journal, nullptr);
    journal->parentWidget()->showMaximized();
    QApplication::processEvents();
    const QString file = QFileInfo(appState().databasePath).fileName();
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(desktopTitle(program.main->windowTitle()), QStringLiteral("Korvel - %1 - [Приход]").arg(file));
}

// The title bar names the file of the working database, and the new one after "Открыть базу данных".
TEST(ProgramTitle, NamesTheWorkingDatabaseFile)
{
    RunningProgram program;
    ASSERT_NE(program.main, nullptr);
    // Without a maximised child window (the assistant opens so at start) the title is the main window's own.
    program.main->mdiArea()->closeAllSubWindows();
    QApplication::processEvents();
    const QString first = appState().databasePath;
    EXPECT_EQ(program.main->windowTitle(), QStringLiteral("Korvel - ") + QFileInfo(first).fileName());
    TempDir dir;
    const QString other = dir.file(QStringLiteral("Школа 12.db"));
    ASSERT_TRUE(OpenAndVerifyDatabase(other, true));
    ASSERT_TRUE(WorkingDatabase::switchTo(other));
    EXPECT_EQ(program.main->windowTitle(), QStringLiteral("Korvel - Школа 12.db"));
    ASSERT_TRUE(WorkingDatabase::switchTo(first));
    EXPECT_EQ(program.main->windowTitle(), QStringLiteral("Korvel - ") + QFileInfo(first).fileName());
}
