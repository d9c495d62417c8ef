// "Найти..." and "Найти далее..." in the running program: the program started as main() starts it, a
// list window opened from the menu, then the search commands used on it.
#include "support/ScriptedMessages.h"

#include "app/ProgramWiring.h"
#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "platform/db/Database.h"
#include "data/views/SearchState.h"
#include "records/ShowRecordDialog.h"
#include "records/frmSD1.h"
#include "shell/StartUp.h"
#include "shell/frmMain.h"

#include "data/maintenance/OpenAndVerifyDatabase.h"

#include <QAction>
#include <QFileInfo>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(SearchCommand, FindOpensTheSearchDialogForTheActiveListWindow)
{
    WireProgram();
    if (!QFileInfo::exists(StartUp::databasePathSetting()))
        ASSERT_TRUE(OpenAndVerifyDatabase(StartUp::databasePathSetting(), true));
    StartUp::Options options;
    options.showSplash = false;
    QPointer<frmMain> main = StartUp::Main({}, options);
    ASSERT_NE(main.data(), nullptr);
    QApplication::processEvents();

    main->menuItem(QStringLiteral("mnuProducts1"))->trigger();
    QApplication::processEvents();
    QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->widget()->windowTitle(), kindWindowTitle(KindProducts));

    QAction* find = main->menuItem(QStringLiteral("mnuPoisk"));
    ASSERT_TRUE(find->isEnabled());
    find->trigger();
    QApplication::processEvents();
    frmSD1* dialog = LoadedRecordDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Найти: " + kindWindowTitle(KindProducts));
    EXPECT_EQ(dialog->okButton()->text(), "Найти далее");

    // "Найти далее..." with the list active steps through its rows with the parameters the dialog's
    // "Найти далее" keeps: an empty list says so.
    searchState().searchText = QStringLiteral("Молоко");
    searchState().searchFieldId = static_cast<int>(dialog->comboKey(2));
    dialog->hide();
    main->mdiArea()->setActiveSubWindow(sub);
    {
        ScriptedMessages msgs;
        msgs.expect("Справочник пуст! Поиск невозможен.");
        main->menuItem(QStringLiteral("mnuPoiskd"))->trigger();
        QApplication::processEvents();
    }

    UnloadRecordDialog();
    main->close();
    QApplication::processEvents();
    delete main.data();
    appState().currentDatabase.reset();
    appState().databasePrepared = false;
    appState().mainWindowLoaded = false;
}
