#include "shell/UpdaterHandOver.h"

#include "platform/core/Folders.h"

#include <QDir>
#include <QFile>

void UpdaterHandOver::FinishUpdaterReplacement()
{
    FinishUpdaterReplacement(Folders::dataFolder());
}

void UpdaterHandOver::FinishUpdaterReplacement(const QString& folder)
{
    QDir handOver(QDir(folder).filePath(QStringLiteral("DizUde")));
    if (!handOver.exists())
        return;
    const QString source = handOver.filePath(QStringLiteral("Update.exe"));
    const QString target = QDir(folder).filePath(QStringLiteral("Update.exe"));
    if (QFile::exists(source)) {
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
        QFile::remove(target);
        QFile::copy(source, target);
    }
    handOver.removeRecursively();
}
