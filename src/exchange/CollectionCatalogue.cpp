/*
 * Reads the names of the recipe collections packed in a folder's zip files and finds a package
 * again by such a name. Listing and search both take their files from packagesOf and each name
 * from cachedName, which unpacks a package only when the cache has no entry for it.
 * ReadCollectionName does the unpacking itself and bypasses the cache. An empty string stands for
 * a package whose name could not be read.
 */
#include "exchange/CollectionCatalogue.h"

#include "exchange/PackageLoader.h"
#include "platform/core/Folders.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "platform/xml/XmlDocument.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

// Names already read in this run, by package path and modification time: the wizard lists each folder
// several times, and unpacking every package each time would be slow.
QHash<QString, QString>& nameCache()
{
    static QHash<QString, QString> cache;
    return cache;
}

// A package replaced during the run gets a new key as soon as its time or size differs, so its old
// name is not served; the old entry just stays in the hash.
QString cacheKey(const QString& path)
{
    const QFileInfo info(path);
    return info.absoluteFilePath() + QLatin1Char('|') + QString::number(info.lastModified().toMSecsSinceEpoch())
           + QLatin1Char('|') + QString::number(info.size());
}

QStringList packagesOf(const QString& folder)
{
    if (!QFileInfo(folder).isDir()) {
        Messages::error(QStringLiteral("Не найдена папка со сборниками."));
        return {};
    }
    const QStringList packages = ListFiles(folder, QStringLiteral(".zip"));
    if (packages.isEmpty())
        Messages::error(QStringLiteral("В папке \"%1\" нет ни одного подходящего файла!").arg(QFileInfo(folder).fileName()));
    return packages;
}

QString cachedName(const QString& package, const QString& unpackFolder)
{
    const QString key = cacheKey(package);
    auto it = nameCache().constFind(key);
    if (it != nameCache().constEnd())
        return *it;
    // An empty name is cached too, so a package that cannot be read is not unpacked again while it
    // is unchanged. A hit above leaves unpackFolder untouched, so callers can't count on finding
    // this package unpacked there.
    const QString name = ReadCollectionName(package, false, false, unpackFolder);
    nameCache().insert(key, name);
    return name;
}

}  // namespace

QString ReadCollectionName(const QString& packagePath, bool useSecondChild, bool requireRootAttributes, const QString& unpackFolder)
{
    const QString folder = PackageLoadContext{nullptr, unpackFolder}.folder();
    if (!QFileInfo(packagePath).isFile() || !UnzipToTemp(packagePath, folder))
        return QString();
    const QString path = FindPackageFile(folder, QStringLiteral("Сборник"), QString());
    XmlDocument document;
    if (path.isEmpty() || !document.load(path))
        return QString();
    const XmlNode root = document.documentElement();
    if (root.nodeName() != QLatin1String("entities"))
        return QString();
    if (requireRootAttributes && !root.hasAttributes()) {
        Messages::warning(QStringLiteral("Структура выбранного файла не соответствует файлу идеального меню. Выберите, пожалуйста, файл Menu_deti_3-7.zip"));
        StatusReporter::current().setStatusText(QStringLiteral("Импорт идеального меню не выполнен"));
        return QString();
    }
    const QList<XmlNode> children = root.childNodes();
    // A root with a single child has no index 1, so useSecondChild then gives an empty string.
    const int index = useSecondChild ? 1 : 0;
    return index < children.size() ? children[index].text() : QString();
}

QString CollectionFolder(bool school)
{
    return Folders::programFile(QStringLiteral("Примеры/") + (school ? QStringLiteral("Школа") : QStringLiteral("Детский сад")));
}

QStringList ListRecipeCollections(const QString& folder, const QString& unpackFolder)
{
    QStringList names;
    for (const QString& package : packagesOf(folder))
        if (const QString name = cachedName(package, unpackFolder); !name.isEmpty())
            names.append(name);
    return names;
}

QString FindCollectionPackage(const QString& folder, const QString& collectionName, const QString& unpackFolder)
{
    // With two packages of the same collection name the first in listing order wins.
    for (const QString& package : packagesOf(folder))
        if (cachedName(package, unpackFolder) == collectionName)
            return package;
    return QString();
}
