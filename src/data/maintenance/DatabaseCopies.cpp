#include "data/maintenance/DatabaseCopies.h"

#include "platform/core/Folders.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "platform/zip/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace DatabaseCopies {

namespace {

const QString kUser = QStringLiteral("User");
constexpr int kDefaultKept = 10;

QString baseName(const QString& databasePath)
{
    const QString base = QFileInfo(databasePath).completeBaseName();
    return base.isEmpty() ? QStringLiteral("revoded") : base;
}

}  // namespace

bool sameFile(const QString& a, const QString& b)
{
    const QFileInfo left(a), right(b);
    if (left.exists() && right.exists())
        return left.canonicalFilePath() == right.canonicalFilePath();
    return QDir::cleanPath(left.absoluteFilePath()) == QDir::cleanPath(right.absoluteFilePath());
}

Result copyTo(db::Database& database, const QString& target)
{
    Result result;
    result.path = target;
    if (sameFile(target, database.path())) {
        result.error = QStringLiteral("Копию нельзя записать поверх самой рабочей базы данных. Выберите другое имя файла.");
        return result;
    }
    try {
        database.backupTo(target);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    } catch (const std::exception& e) {
        result.error = QString::fromUtf8(e.what());
    }
    return result;
}

Result zippedCopy(db::Database& database, const QString& zipPath, const QString& entryName)
{
    Result result;
    result.path = zipPath;
    const QString plain = zipPath + QStringLiteral(".db");
    Result copy = copyTo(database, plain);
    if (!copy.ok()) {
        result.error = copy.error;
        return result;
    }
    QFile file(plain);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("Не удалось прочитать копию базы данных \"%1\": %2").arg(plain, file.errorString());
    } else {
        QString zipError;
        const bool written = ZipArchive::write(zipPath, {ZipEntry{entryName, file.readAll()}}, &zipError);
        file.close();
        if (!written)
            result.error = QStringLiteral("Не удалось записать архив \"%1\": %2").arg(zipPath, zipError);
        else
            QFile::setPermissions(zipPath, QFile::ReadOwner | QFile::WriteOwner);
    }
    QFile::remove(plain);
    return result;
}

QString archiveFolder()
{
    return Folders::dataSubfolder(QStringLiteral("Архив"));
}

int archivesKept()
{
    bool ok = false;
    const int kept = GetSetting(kUser, QStringLiteral("ArchiveKeep"), QString::number(kDefaultKept)).trimmed().toInt(&ok);
    return ok && kept >= 1 ? kept : kDefaultKept;
}

QStringList archives(const QString& databasePath)
{
    const QDir folder(archiveFolder());
    // The stamp at the end of each name sorts the archives by time.
    QStringList names = folder.entryList({baseName(databasePath) + QStringLiteral("_*.zip")}, QDir::Files);
    const auto stamp = [](const QString& name) { return name.right(QStringLiteral("yyyyMMdd_HHmmss.zip").size()); };
    std::sort(names.begin(), names.end(), [&stamp](const QString& a, const QString& b) { return stamp(a) > stamp(b); });
    QStringList paths;
    for (const QString& name : names)
        paths << folder.filePath(name);
    return paths;
}

Result archive(db::Database& database, const QString& what, const QDateTime& now)
{
    const QString base = baseName(database.path());
    const QString zipPath = QDir(archiveFolder())
                                .filePath(QStringLiteral("%1_%2_%3.zip")
                                              .arg(base, what, now.toString(QStringLiteral("yyyyMMdd_HHmmss"))));
    Result result = zippedCopy(database, zipPath, base + QStringLiteral(".db"));
    if (!result.ok())
        return result;
    const QStringList all = archives(database.path());
    for (int i = archivesKept(); i < all.size(); ++i)
        QFile::remove(all.at(i));
    return result;
}

bool archiveOncePerDay(db::Database& database, const QDate& today, QString* error)
{
    const QString day = today.toString(Qt::ISODate);
    if (GetSetting(kUser, QStringLiteral("ArchiveDay"), QString()) == day)
        return true;
    const Result result = archive(database, QStringLiteral("day"));
    if (!result.ok()) {
        if (error)
            *error = result.error;
        return false;
    }
    SaveSetting(kUser, QStringLiteral("ArchiveDay"), day);
    return true;
}

}  // namespace DatabaseCopies
