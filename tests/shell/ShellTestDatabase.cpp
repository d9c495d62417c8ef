#include "ShellTestDatabase.h"

#include "data/common/AppState.h"
#include "platform/db/Database.h"
#include "shell/StartUp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString templateDatabase()
{
    static QTemporaryDir folder;
    static QString path;
    if (path.isEmpty()) {
        path = QDir(folder.path()).filePath(QStringLiteral("template.db"));
        appState().databasePath = path;
        const bool prepared = StartUp::prepareWorkingDatabase();
        EXPECT_TRUE(prepared) << "the template database could not be prepared";
        appState().currentDatabase.reset();
    }
    return path;
}

}  // namespace

ShellTestDatabase::ShellTestDatabase(const QString& folder)
{
    const QString source = templateDatabase();
    m_path = QDir(folder).filePath(QStringLiteral("work.db"));
    QFile::remove(m_path);
    QFile::copy(source, m_path);
    QFile::setPermissions(m_path, QFile::permissions(m_path) | QFileDevice::WriteOwner);
    appState().databasePath = m_path;
    appState().currentDatabase = db::Database::open(m_path, true);
    appState().databasePrepared = true;
}

ShellTestDatabase::~ShellTestDatabase()
{
    resetState();
}

void ShellTestDatabase::resetState()
{
    AppState& state = appState();
    state.currentDatabase.reset();
    state.databasePrepared = false;
    state.mainWindowLoaded = false;
    state.windowCode = 0;
}
