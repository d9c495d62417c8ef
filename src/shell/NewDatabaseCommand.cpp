#include "shell/NewDatabaseCommand.h"

#include "data/common/AppState.h"
#include "data/common/MainWindowHost.h"
#include "platform/core/Folders.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "shell/CommandHooks.h"
#include "shell/StartUp.h"
#include "shell/frmMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString NewDatabaseCommand::firstFreePath(const QString& folder)
{
    const QDir dir(folder);
    QString path = dir.filePath(QStringLiteral("revoded.db"));
    for (int n = 1; QFileInfo::exists(path) || QFileInfo::exists(StartUp::creationPath(path)); ++n)
        path = dir.filePath(QStringLiteral("revoded%1.db").arg(n));
    return path;
}

void NewDatabaseCommand::run()
{
    if (!commandHooks().createNewDatabase)
        return;
    const QString path = firstFreePath(Folders::dataFolder());
    const QString temporary = StartUp::creationPath(path);
    if (!commandHooks().createNewDatabase(temporary))
        return;
    if (!QFile::rename(temporary, path)) {
        QFile::remove(temporary);
        Messages::show(QStringLiteral("Не удалось создать файл базы данных ") + QDir::toNativeSeparators(path), MsgIcon::Error);
        return;
    }
    const QString question = QStringLiteral("Создана новая база данных ") + QDir::toNativeSeparators(path)
                             + QStringLiteral(". Перейти к работе с ней?");
    if (Messages::show(question, MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    AppState& state = appState();
    if (auto* main = dynamic_cast<frmMain*>(MainWindowHost::instance()); main && !main->UnLoadAll(false))
        return;
    const QString previous = state.databasePath;
    if (state.currentDatabase)
        state.currentDatabase->close();
    state.currentDatabase.reset();
    state.databasePath = path;
    if (!StartUp::prepareWorkingDatabase()) {
        // The new file cannot be taken: the one before is opened again.
        state.databasePath = previous;
        StartUp::prepareWorkingDatabase();
        return;
    }
    SaveSetting(QStringLiteral("User"), QStringLiteral("DB"), path);
}
