#include "data/maintenance/StartUpLeftovers.h"

#include "data/maintenance/DatabaseCopies.h"
#include "platform/core/Folders.h"
#include "platform/core/PartialFile.h"
#include "platform/db/DatabaseFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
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

// What earlier versions left when a copy was cut short: the plain copies of archives being zipped
// ("*.zip.db" with their partial files) and the scratch folders of a restore (".restore-XXXXXX").
int removeEarlierVersionsLeftovers(const QString& data)
{
    int removed = 0;
    const QDir archive(QDir(data).filePath(QStringLiteral("Архив")));
    for (const QString& name : archive.entryList({QStringLiteral("*.zip.db"), QStringLiteral("*.zip.db.part"),
                                                  QStringLiteral("*.zip.db.part-journal")},
                                                 QDir::Files | QDir::Hidden))
        removed += db::removeUnusedDatabaseFile(archive.filePath(name)) ? 1 : 0;
    for (const QString& name : QDir(data).entryList({QStringLiteral(".restore-??????")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        removed += QDir(QDir(data).filePath(name)).removeRecursively() ? 1 : 0;
    return removed;
}

// The engine's files ("-wal", "-shm", "-journal") of databases of one folder whose file is gone (deleted
// or moved while the program worked): they belong to nothing, and a log left under the name could
// even be read into another file put there later.
int removeOrphanedEngineFiles(const QString& folder)
{
    QSet<QString> databases;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.db-wal"), QStringLiteral("*.db-shm"), QStringLiteral("*.db-journal")},
                                             QDir::Files | QDir::Hidden | QDir::System))
        databases.insert(dir.filePath(name.left(name.lastIndexOf(QLatin1Char('-')))));
    int removed = 0;
    for (const QString& path : std::as_const(databases))
        if (!QFileInfo::exists(path))
            removed += db::removeUnusedDatabaseFile(path) ? 1 : 0;
    return removed;
}

// The scratch folder of unpacked packages and probes: each user of it removes what it put there, so
// what stays older than an hour was left by a killed program or an earlier version.
int removeStaleScratch(const QString& data)
{
    const QDir scratch(QDir(data).filePath(QStringLiteral("Tempp")));
    if (!scratch.exists())
        return 0;
    const QDateTime before = QDateTime::currentDateTime().addSecs(-3600);
    int removed = 0;
    for (const QFileInfo& entry : scratch.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.lastModified() >= before)
            continue;
        const bool gone = entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively() : QFile::remove(entry.filePath());
        removed += gone ? 1 : 0;
    }
    QDir(data).rmdir(QStringLiteral("Tempp"));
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
    int removed = removeUnfinishedDatabases(data) + PartialFile::removeLeftovers(data);
    const QString databaseFolder = QFileInfo(workingDatabasePath).absolutePath();
    if (!workingDatabasePath.isEmpty() && QDir(databaseFolder) != QDir(data)) {
        removed += removeUnfinishedDatabases(databaseFolder);
        removed += PartialFile::removeLeftovers(databaseFolder);
    }
    for (const QString& sub : QDir(data).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        removed += PartialFile::removeLeftovers(QDir(data).filePath(sub));
    // The folders of copies ("Сохранить как", a removable disk) a kill cut short; one out of reach
    // stays listed for a later start.
    for (const QString& folder : DatabaseCopies::copyFolders()) {
        removed += QFileInfo(folder).isDir() ? PartialFile::removeLeftovers(folder) : 0;
        if (DatabaseCopies::removePartialCopies(folder))
            DatabaseCopies::forgetCopyFolder(folder);
    }
    removed += removeOrphanedEngineFiles(data);
    if (!workingDatabasePath.isEmpty() && QDir(databaseFolder) != QDir(data))
        removed += removeOrphanedEngineFiles(databaseFolder);
    return removed + removeStaleScratch(data) + removeEarlierVersionsLeftovers(data);
}
