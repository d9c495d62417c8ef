#include "data/maintenance/StartUpLeftovers.h"

#include "data/maintenance/DatabaseClaim.h"
#include "data/maintenance/DatabaseCopies.h"
#include "platform/core/Folders.h"
#include "platform/core/PartialFile.h"
#include "platform/db/DatabaseFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isLink(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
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
        if (!isLink(QDir(data).filePath(name)))
            removed += QDir(QDir(data).filePath(name)).removeRecursively() ? 1 : 0;
    // What earlier versions kept beside a database for its next start (its remainders, its check): the
    // database file keeps its own now.
    const QDir kept(QDir(data).filePath(QStringLiteral("Кэш")));
    if (!isLink(kept.path()) && kept.exists()) {
        for (const QString& name : kept.entryList({QStringLiteral("*.db.остатки"), QStringLiteral("*.db.проверка")}, QDir::Files | QDir::Hidden))
            removed += QFile::remove(kept.filePath(name)) ? 1 : 0;
        QDir(data).rmdir(QStringLiteral("Кэш"));
    }
    return removed;
}

// The scratch folder "Tempp": the folders of copies of the program that have ended (a kill) go; the
// loose entries earlier versions kept there go after an hour. A "Tempp" that is a link is not the
// program's and is left alone with what it points to; a link inside goes as a link.
int removeStaleScratch(const QString& data)
{
    const QString tempp = QDir(data).filePath(QStringLiteral("Tempp"));
    if (isLink(tempp) || !QFileInfo(tempp).isDir())
        return 0;
    const QDir scratch(tempp);
    static const QRegularExpression copyFolder(QStringLiteral("^\\d+$"));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-3600);
    int removed = 0;
    for (const QFileInfo& entry : scratch.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const bool realFolder = entry.isDir() && !entry.isSymLink();
        if (realFolder && copyFolder.match(entry.fileName()).hasMatch()) {
            if (Folders::isAbandonedScratchFolder(entry.filePath()))
                removed += QDir(entry.filePath()).removeRecursively() ? 1 : 0;
            continue;
        }
        if (entry.lastModified() >= before)
            continue;
        removed += (realFolder ? QDir(entry.filePath()).removeRecursively() : QFile::remove(entry.filePath())) ? 1 : 0;
    }
    QDir(data).rmdir(QStringLiteral("Tempp"));
    return removed;
}

}  // namespace

QString NewDatabaseCreationPath(const QString& databasePath)
{
    // The partial files' rule: a name of this program's own, which a kill leaves to removeLeftovers.
    const QFileInfo file(databasePath);
    return file.absolutePath() + QStringLiteral("/.") + file.fileName() + QStringLiteral(".%1.partial").arg(::getpid());
}

int RemoveStartUpLeftovers(const QString& workingDatabasePath)
{
    const QString data = Folders::dataFolder();
    int removed = PartialFile::removeLeftovers(data);
    const QString databaseFolder = QFileInfo(workingDatabasePath).absolutePath();
    if (!workingDatabasePath.isEmpty() && QDir(databaseFolder) != QDir(data))
        removed += PartialFile::removeLeftovers(databaseFolder);
    // The claims of databases a kill left (the working one is held by this program and stays).
    removed += DatabaseClaim::removeUnheld(data);
    if (!workingDatabasePath.isEmpty() && QDir(databaseFolder) != QDir(data))
        removed += DatabaseClaim::removeUnheld(databaseFolder);
    for (const QString& sub : QDir(data).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        removed += PartialFile::removeLeftovers(QDir(data).filePath(sub));
    // The folders of copies ("Сохранить как", a removable disk) a kill cut short; one out of reach
    // stays listed for a later start.
    for (const QString& folder : DatabaseCopies::copyFolders()) {
        removed += QFileInfo(folder).isDir() ? PartialFile::removeLeftovers(folder) : 0;
        if (DatabaseCopies::removePartialCopies(folder))
            DatabaseCopies::forgetCopyFolder(folder);
    }
    return removed + removeStaleScratch(data) + removeEarlierVersionsLeftovers(data);
}
