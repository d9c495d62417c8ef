#include "data/maintenance/StartUpLeftovers.h"

#include "platform/core/Folders.h"
#include "platform/db/DatabaseFile.h"
#include "platform/zip/ZipArchive.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

const QString kCreationSuffix = QStringLiteral(".new");

// The unfinished new databases of one folder, with log files whose database is gone already.
int removeUnfinishedDatabases(const QString& folder)
{
    QSet<QString> databases;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.db.new"), QStringLiteral("*.db.new-wal"), QStringLiteral("*.db.new-shm"),
                                              QStringLiteral("*.db.new-journal")},
                                             QDir::Files | QDir::Hidden | QDir::System))
        databases.insert(dir.filePath(name.left(name.lastIndexOf(kCreationSuffix) + kCreationSuffix.size())));
    int removed = 0;
    for (const QString& path : std::as_const(databases))
        removed += db::removeUnusedDatabaseFile(path) ? 1 : 0;
    return removed;
}

}  // namespace

QString NewDatabaseCreationPath(const QString& databasePath)
{
    return databasePath + kCreationSuffix;
}

int RemoveStartUpLeftovers(const QString& workingDatabasePath)
{
    const QString data = Folders::dataFolder();
    int removed = removeUnfinishedDatabases(data);
    const QString databaseFolder = QFileInfo(workingDatabasePath).absolutePath();
    if (!workingDatabasePath.isEmpty() && QDir(databaseFolder) != QDir(data))
        removed += removeUnfinishedDatabases(databaseFolder);
    removed += ZipArchive::removePartialFiles(data);
    for (const QString& sub : QDir(data).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        removed += ZipArchive::removePartialFiles(QDir(data).filePath(sub));
    return removed;
}
