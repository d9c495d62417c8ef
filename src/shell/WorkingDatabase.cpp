#include "shell/WorkingDatabase.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/MainWindowHost.h"
#include "data/maintenance/DatabaseClaim.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "shell/CommandHooks.h"
#include "shell/LaterFileCheck.h"
#include "shell/StartUp.h"
#include "shell/MainWindow.h"

#include <QDir>

namespace {

void closeWorkingDatabase()
{
    AppState& state = appState();
    if (state.currentDatabase && commandHooks().closingWorkingDatabase)
        commandHooks().closingWorkingDatabase(*state.currentDatabase);
    if (state.currentDatabase)
        state.currentDatabase->close();
    state.currentDatabase.reset();
}

}  // namespace

void WorkingDatabase::close()
{
    // A check of the file still under way is of no use to anyone now.
    LaterFileCheck::stop();
    closeWorkingDatabase();
    // Only now is the database free for another copy of the program: until its file is closed, a start
    // of another copy waits for this one to end (see DatabaseClaim::markEnding).
    DatabaseClaim::keepOnly(QString());
}

bool WorkingDatabase::switchTo(const QString& path, const FileChange& change)
{
    AppState& state = appState();
    // Another copy of the program at work on the file is left alone before anything is closed.
    QString refusal;
    if (!DatabaseClaim::take(path, &refusal)) {
        Messages::error(refusal);
        return false;
    }
    StartUp::tellInterrupted(path);
    const QString previous = state.databasePath;
    auto* main = dynamic_cast<MainWindow*>(MainWindowHost::instance());
    if (main && !main->UnLoadAll(false)) {
        DatabaseClaim::keepOnly(previous);
        return false;
    }
    LaterFileCheck::stop();
    closeWorkingDatabase();
    const auto reopenPrevious = [&] {
        DatabaseClaim::keepOnly(previous);
        state.databasePath = previous;
        state.databasePrepared = StartUp::prepareWorkingDatabase();
        if (main)
            main->redoDatabaseSetUp();
    };
    if (change.apply && !change.apply()) {
        reopenPrevious();
        return false;
    }
    state.databasePath = path;
    if (!StartUp::prepareWorkingDatabase()) {
        closeWorkingDatabase();
        if (change.undo)
            change.undo();
        reopenPrevious();
        return false;
    }
    state.databasePrepared = true;
    DatabaseClaim::keepOnly(path);
    SaveSetting(QStringLiteral("User"), QStringLiteral("DB"), path);
    WriteLog(QStringLiteral("Открыта база данных ") + QDir::toNativeSeparators(path));
    if (main)
        main->redoDatabaseSetUp();
    return true;
}
