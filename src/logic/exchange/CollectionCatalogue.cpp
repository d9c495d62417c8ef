#include "logic/exchange/CollectionCatalogue.h"

#include "logic/exchange/PackageLoader.h"
#include "platform/core/Folders.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "platform/xml/XmlDocument.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/InstitutionParts.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "dialogs/OptionListDialog.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

// Names already read in this run, by package path and modification time: the wizard lists each folder
// several times, and unpacking every package each time would be slow.
// A package's collection name, and what keeps its collection file from being read ("" when nothing does).
struct PackageCollection {
    QString name;
    QString problem;
};

QHash<QString, PackageCollection>& nameCache()
{
    static QHash<QString, PackageCollection> cache;
    return cache;
}

QString cacheKey(const QString& path)
{
    const QFileInfo info(path);
    return info.absoluteFilePath() + QLatin1Char('|') + QString::number(info.lastModified().toMSecsSinceEpoch())
           + QLatin1Char('|') + QString::number(info.size());
}

PackageCollection cachedCollection(const QString& package, const QString& unpackFolder);

QString cachedName(const QString& package, const QString& unpackFolder)
{
    return cachedCollection(package, unpackFolder).name;
}

// The packages of `folder`; a missing folder or one without packages adds what is wrong, naming the
// folder with its whole path, to `problems`.
QStringList packagesOf(const QString& folder, QStringList& problems)
{
    const QString shown = QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath());
    if (!QFileInfo(folder).isDir()) {
        problems << QStringLiteral("Не найдена папка со сборниками: %1").arg(shown);
        return {};
    }
    const QStringList packages = ListFiles(folder, QStringLiteral(".zip"));
    if (packages.isEmpty())
        problems << QStringLiteral("В папке \"%1\" нет ни одного подходящего файла! (%2)").arg(QFileInfo(folder).fileName(), shown);
    return packages;
}

// The packages of `folder`, what is wrong with it shown at once.
QStringList packagesOf(const QString& folder)
{
    QStringList problems;
    const QStringList packages = packagesOf(folder, problems);
    if (!problems.isEmpty())
        Messages::error(problems.join(QLatin1Char('\n')));
    return packages;
}

// The collection names of `packages`; a package whose collection file cannot be read adds what keeps
// it from the list, naming the package and the file, to `problems`. A package without a collection
// file (products and norms only) is left out without a word.
QStringList collectionsOf(const QStringList& packages, const QString& unpackFolder, QStringList& problems)
{
    QStringList names;
    for (const QString& package : packages) {
        const PackageCollection collection = cachedCollection(package, unpackFolder);
        if (!collection.name.isEmpty())
            names.append(collection.name);
        else if (!collection.problem.isEmpty())
            problems << collection.problem;
    }
    return names;
}

// What the user is asked when no collection is chosen: the dishes stay unfilled.
const QString kWithoutCollection = QStringLiteral("Не выбран сборник рецептур. Справочник \"Блюда\" не будет заполнен.");
const QString kGoOnWithout = QStringLiteral("Продолжить создание базы данных без блюд? \"Нет\" отменяет создание базы данных.");

// The names the refused choice leaves in the organisation row.
void writeOwnCollection()
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    try {
        auto rs = database->openRecordset(QStringLiteral("select * from inf"));
        if (!rs->eof()) {
            rs->edit();
            rs->setValue(QStringLiteral("nazvSbornik"), kOwnCollectionName);
            rs->setValue(QStringLiteral("nazvSbornikSCH"), kOwnCollectionName);
            rs->update();
        }
        CloseRecordset(rs);
    } catch (const std::exception&) {
        // Without an organisation row nothing is recorded.
    }
}

// The collection name of one package, or "". A collection file that is there but cannot be read (its
// format, encoding or depth refused) or whose root is not `entities` gives "" and, in `problem`, a text
// naming the package, the file and the reason. Leaves the package unpacked in the unpack folder.
QString readCollectionName(const QString& packagePath, bool useSecondChild, bool requireRootAttributes, const QString& unpackFolder,
                           bool* refused, QString* problem)
{
    const QString folder = PackageLoadContext{nullptr, unpackFolder}.folder();
    if (!QFileInfo(packagePath).isFile() || !UnzipToTemp(packagePath, folder))
        return QString();
    const QString path = FindPackageFile(folder, QStringLiteral("Сборник"), QString());
    if (path.isEmpty())
        return QString();
    const QString unreadable = QStringLiteral("Сборник из пакета \"%1\" не прочитан: ").arg(QFileInfo(packagePath).fileName());
    XmlDocument document;
    if (!document.load(path)) {
        *problem = unreadable + UnreadablePackageFileText(path, document) + QLatin1Char('.');
        return QString();
    }
    const XmlNode root = document.documentElement();
    if (root.nodeName() != QLatin1String("entities")) {
        *problem = unreadable + QStringLiteral("в файле «%1» нет элемента entities.").arg(QFileInfo(path).fileName());
        return QString();
    }
    if (requireRootAttributes && !root.hasAttributes()) {
        Messages::warning(QStringLiteral("Структура выбранного файла не соответствует файлу идеального меню. Выберите, пожалуйста, файл Menu_deti_3-7.zip"));
        StatusReporter::current().setStatusText(QStringLiteral("Импорт идеального меню не выполнен"));
        if (refused)
            *refused = true;
        return QString();
    }
    const QList<XmlNode> children = root.childNodes();
    const int index = useSecondChild ? 1 : 0;
    return index < children.size() ? children[index].text() : QString();
}

PackageCollection cachedCollection(const QString& package, const QString& unpackFolder)
{
    const QString key = cacheKey(package);
    auto it = nameCache().constFind(key);
    if (it != nameCache().constEnd())
        return *it;
    const UnpackedFilesCleanup cleanup(PackageLoadContext{nullptr, unpackFolder}.folder());
    PackageCollection collection;
    collection.name = readCollectionName(package, false, false, unpackFolder, nullptr, &collection.problem);
    nameCache().insert(key, collection);
    return collection;
}

}  // namespace

QString ReadCollectionName(const QString& packagePath, bool useSecondChild, bool requireRootAttributes, const QString& unpackFolder,
                           bool* refused)
{
    if (refused)
        *refused = false;
    QString problem;
    const QString name = readCollectionName(packagePath, useSecondChild, requireRootAttributes, unpackFolder, refused, &problem);
    if (!problem.isEmpty()) {
        Messages::warning(problem);
        if (refused)
            *refused = true;
    }
    return name;
}

QString CollectionFolder(bool school)
{
    return Folders::programFile(QStringLiteral("Примеры/") + (school ? QStringLiteral("Школа") : QStringLiteral("Детский сад")));
}

QStringList ListRecipeCollections(const QString& folder, const QString& unpackFolder)
{
    QStringList problems;
    const QStringList names = collectionsOf(packagesOf(folder), unpackFolder, problems);
    if (!problems.isEmpty())
        Messages::error(problems.join(QLatin1Char('\n')));
    return names;
}

QString FindCollectionPackage(const QString& folder, const QString& collectionName, const QString& unpackFolder)
{
    for (const QString& package : packagesOf(folder))
        if (cachedName(package, unpackFolder) == collectionName)
            return package;
    return QString();
}

bool& planMenuFillLocked()
{
    static bool locked = false;
    return locked;
}

bool ChooseRecipeCollection(bool quiet, const QString& unpackFolder)
{
    AppState& state = appState();
    state.dialogMode = OptionListDialog::DialogModeRecipeCollection;
    planMenuFillLocked() = false;
    // What is wrong with either folder is said once, in one message.
    QStringList problems;
    const QStringList kindergarten = collectionsOf(packagesOf(CollectionFolder(false), problems), unpackFolder, problems);
    const QStringList school = collectionsOf(packagesOf(CollectionFolder(true), problems), unpackFolder, problems);
    const bool nothingToChoose = kindergarten.isEmpty() && school.isEmpty();
    if (!problems.isEmpty() && !nothingToChoose)
        Messages::error(problems.join(QLatin1Char('\n')));
    bool chosen = false;
    if (!nothingToChoose) {
        QStringList indexes;
        for (int index : state.dsCollectionIndexes)
            indexes.append(QString::number(index));
        OptionListDialog dialog;
        dialog.universDSSCH(kindergarten, school, indexes.join(QLatin1Char(',')));
        dialog.exec();
        chosen = state.dialogResult;
    }
    planMenuFillLocked() = false;
    if (chosen)
        return true;
    // Refused (Escape, "Отмена"): the choice is cancelled and with it the making of the database; nothing
    // the dialog showed (a collection, a part the organisation has not) is set up.
    if (!nothingToChoose)
        return false;
    if (!quiet) {
        // Nothing to choose from: the user says whether the database is made without dishes; "Нет" cancels
        // the making.
        QStringList text = nothingToChoose ? problems : QStringList();
        text << kWithoutCollection + QLatin1Char(' ') + kGoOnWithout;
        if (!Messages::askYesNo(text.join(QLatin1Char('\n')), MsgAnswer::No))
            return false;
        planMenuFillLocked() = true;
    }
    writeOwnCollection();
    return true;
}

QString ChosenCollectionPackage(bool school, bool* collectionChosen, const QString& unpackFolder)
{
    const QString folder = CollectionFolder(school);
    const QString chosen = DbLookupValue(QStringLiteral("select * from inf"), school ? QStringLiteral("nazvSbornikSCH") : QStringLiteral("nazvSbornik"))
                               .toString();
    const bool named = !chosen.isEmpty() && chosen != kOwnCollectionName && chosen != kPartNotHeldCollection;
    if (collectionChosen)
        *collectionChosen = named;
    // A part the organisation does not have loads nothing.
    if (chosen == kPartNotHeldCollection)
        return QString();
    // Asked quietly: the choice has already said when a folder is missing or empty.
    const QStringList packages = ListFiles(folder, QStringLiteral(".zip"));
    if (packages.isEmpty())
        return QString();
    for (const QString& name : {named ? chosen : QString(), kDefaultCollectionName})
        if (!name.isEmpty())
            if (const QString package = FindCollectionPackage(folder, name, unpackFolder); !package.isEmpty())
                return package;
    return packages.front();
}
