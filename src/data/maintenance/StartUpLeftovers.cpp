#include "data/maintenance/StartUpLeftovers.h"

#include "data/maintenance/DatabaseCopies.h"
#include "platform/core/Folders.h"
#include "platform/core/PartialFile.h"
#include "platform/db/DatabaseFile.h"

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
    return removed + removeEarlierVersionsLeftovers(data);
}
