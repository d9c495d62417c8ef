#include "platform/core/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString& programOverride()
{
    static QString path;
    return path;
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
