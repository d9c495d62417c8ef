#include "platform/core/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString& programOverride()
{
    static QString path;
    return path;
}

struct Scratch {
    QString path;
    int fd = -1;
};

// Never destroyed: the program's exit hook removes the folder after the static objects made later are gone.
Scratch& scratch()
{
    static auto* held = new Scratch;
    return *held;
}

// Removes what stands under the scratch folder's name: a real folder with what is in it (a link inside
// goes as a link), anything else (a link above all) as the entry itself.
void removeOwnScratch(const QString& path)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    // Under a "Tempp" that is a link nothing is removed: what is there is not known to be the program's.
    if (::lstat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    if (::lstat(name.constData(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode))
        QDir(path).removeRecursively();
    else
        ::unlink(name.constData());
}

// Whether `path` is still the very folder `fd` was opened on (not a link or another folder put in its place).
bool stillHeld(int fd, const QString& path)
{
    struct stat named {}, opened {};
    return ::lstat(QFile::encodeName(path).constData(), &named) == 0 && S_ISDIR(named.st_mode) && ::fstat(fd, &opened) == 0
           && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

bool looksLikeProgramFolder(const QString& dir)
{
    return QFileInfo(dir + QStringLiteral("/Помощник")).isDir() || QFileInfo(dir + QStringLiteral("/Шаблоны")).isDir();
}
}

QString Folders::programFolder()
{
    if (!programOverride().isEmpty())
        return programOverride();
    const QString appDir = QCoreApplication::applicationDirPath();
    const QStringList candidates = {
        appDir + QStringLiteral("/../share/korvel"),
        appDir + QStringLiteral("/../resources"),
        appDir + QStringLiteral("/resources"),
    };
    for (const QString& c : candidates) {
        if (looksLikeProgramFolder(c))
            return QDir::cleanPath(QDir(c).absolutePath());
    }
    return QDir::cleanPath(appDir);
}

QString Folders::dataFolder()
{
    QString dir = qEnvironmentVariable("KORVEL_HOME");
    if (dir.isEmpty()) {
        // The desktop's data folder: $XDG_DATA_HOME when it is set to an absolute path, else ~/.local/share.
        QString base = qEnvironmentVariable("XDG_DATA_HOME");
        if (base.isEmpty() || !QDir::isAbsolutePath(base))
            base = QDir::homePath() + QStringLiteral("/.local/share");
        dir = base + QStringLiteral("/Korvel");
    }
    dir = QDir::cleanPath(QDir(dir).absolutePath());
    QDir().mkpath(dir);
    return dir;
}

QString Folders::dataSubfolder(const QString& name)
{
    const QString dir = dataFolder() + QLatin1Char('/') + name;
    QDir().mkpath(dir);
    return dir;
}

QString Folders::programFile(const QString& relativePath)
{
    return programFolder() + QLatin1Char('/') + relativePath;
}

QString Folders::dataFile(const QString& fileName)
{
    return dataFolder() + QLatin1Char('/') + fileName;
}

void Folders::setProgramFolderOverride(const QString& path)
{
    programOverride() = path;
}

QString Folders::scratchFolder()
{
    Scratch& held = scratch();
    const QString path = dataFolder() + QStringLiteral("/Tempp/") + QString::number(::getpid());
    if (held.fd >= 0 && held.path == path && stillHeld(held.fd, path))
        return path;
    if (held.fd >= 0)
        ::close(held.fd);
    held.fd = -1;
    held.path = path;
    // A folder of this number left by an ended copy of the same number is this copy's from now on,
    // without what the other one left. Whatever else stands under the name (a link, a file) is removed
    // itself, never followed: the folder is made afresh.
    removeOwnScratch(path);
    QDir().mkpath(path);
    held.fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (held.fd >= 0)
        ::flock(held.fd, LOCK_EX | LOCK_NB);
    return path;
}

void Folders::removeScratchFolder()
{
    Scratch& held = scratch();
    if (held.fd < 0)
        return;
    removeOwnScratch(held.path);
    ::close(held.fd);
    held.fd = -1;
    QDir(dataFolder()).rmdir(QStringLiteral("Tempp"));
}

bool Folders::isAbandonedScratchFolder(const QString& folder)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}
