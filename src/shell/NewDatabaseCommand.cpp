#include "shell/NewDatabaseCommand.h"

#include "data/common/AppState.h"
#include "data/common/MainWindowHost.h"
#include "platform/core/Folders.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "platform/core/StrayLog.h"
#include "platform/db/Database.h"
#include "shell/CommandHooks.h"
#include "shell/StartUp.h"
#include "shell/WorkingDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString NewDatabaseCommand::firstFreePath(const QString& folder)
{
    const QDir dir(folder);
    QString path = dir.filePath(QStringLiteral("revoded.db"));
    // A name with an engine's log under it belongs to the file that log is of, gone away for now.
    const auto taken = [](const QString& name) {
        return QFileInfo::exists(name) || QFileInfo::exists(StartUp::creationPath(name)) || QFileInfo::exists(name + QStringLiteral("-wal"))
               || QFileInfo::exists(name + QStringLiteral("-journal"));
    };
    for (int n = 1; taken(path); ++n)
        path = dir.filePath(QStringLiteral("revoded%1.db").arg(n));
    return path;
}

namespace {
bool g_running = false;
}

bool NewDatabaseCommand::running()
{
    return g_running;
}

void NewDatabaseCommand::run()
{
    if (!commandHooks().createNewDatabase)
        return;
    struct Running {
        Running() { g_running = true; }
        ~Running() { g_running = false; }
    } running;
    const QString path = firstFreePath(Folders::dataFolder());
    const QString temporary = StartUp::creationPath(path);
    if (!commandHooks().createNewDatabase(temporary))
        return;
    const QString strayLogs = StrayLog::setAsideAndNote(path);
    if (!strayLogs.isEmpty())
        Messages::show(strayLogs, MsgIcon::Warning);
    if (!QFile::rename(temporary, path)) {
        QFile::remove(temporary);
        Messages::show(QStringLiteral("Не удалось создать файл базы данных ") + QDir::toNativeSeparators(path), MsgIcon::Error);
        return;
    }
    // The database in use stays as it is: "Открыть базу данных" leads back to it.
    const QString question = QStringLiteral("Создана новая база данных ") + QDir::toNativeSeparators(path)
                             + QStringLiteral(". Текущая база данных ") + QDir::toNativeSeparators(appState().databasePath)
                             + QStringLiteral(" останется без изменений, вернуться к ней можно командой \"Открыть базу "
                                              "данных\". Перейти к работе с новой базой данных?");
    if (Messages::show(question, MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    WorkingDatabase::switchTo(path);
}
