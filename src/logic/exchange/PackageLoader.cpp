#include "logic/exchange/PackageLoader.h"

#include "data/common/FailedAction.h"
#include "logic/exchange/CollectionEaterTypes.h"
#include "logic/exchange/CollectionPlans.h"
#include "logic/exchange/LegalActImport.h"
#include "logic/exchange/LegalActTables.h"
#include "logic/exchange/ProductsImport.h"
#include "logic/exchange/TechCardImport.h"
#include "logic/exchange/XmlPath.h"
#include "platform/core/Folders.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/JetFunctions.h"
#include "platform/zip/ZipArchive.h"

#include <QDir>
#include <QFileInfo>
#include <QPair>
#include <functional>
#include <algorithm>

namespace {

const QString kProductsWord = QStringLiteral("Продукты");
const QString kLegalActWord = QStringLiteral("СанПиН");
const QString kCollectionWord = QStringLiteral("Сборник");
const QString kNoCardBooks = QStringLiteral("Не заполнены справочники технологических карт.");

void reportFormatError(const XmlDocument& document)
{
    Messages::warning(QStringLiteral("Обнаружены ошибки в формате файла. %1 %2 Файл не был открыт.")
                          .arg(document.errorCode())
                          .arg(document.errorReason()));
}

// Opens a package file: a parse error or a root other than `entities` is reported and gives false.
bool openPackageFile(XmlDocument& document, const QString& path, const QString& wrongRootText)
{
    if (!document.load(path)) {
        reportFormatError(document);
        return false;
    }
    if (document.documentElement().nodeName() != QLatin1String("entities")) {
        Messages::warning(wrongRootText);
        return false;
    }
    return true;
}

// Runs a file's imports in one transaction, so a failure part-way leaves the database as it was.
bool importInTransaction(PackageLoadContext& context, const QString& path, const std::function<void()>& imports)
{
    db::Database& database = *context.database;
    const int counterBefore = context.progressCounter;
    database.beginTrans();
    try {
        imports();
        database.commitTrans();
        return true;
    } catch (const std::exception& e) {
        try {
            database.rollback();
        } catch (...) {
        }
        context.progressCounter = counterBefore;
        if (!FailedAction::tellFileFailure(e))
            Messages::warning(QStringLiteral("Файл \"%1\" не был загружен: %2\nСправочники остались без изменений.")
                                  .arg(QFileInfo(path).fileName(), QString::fromUtf8(e.what())));
        return false;
    }
}

QString impossibleValuesText(const QStringList& refusals)
{
    return QStringLiteral("в нем записи с невозможными значениями: %1.\n").arg(refusals.size()) + refusals.join(QLatin1Char('\n'))
           + QStringLiteral("\nСправочники остались без изменений.");
}

// A file holding an impossible value is not loaded at all: what depends on the refused record (the
// products of a unit, the cards of a product, the menus of a card) would otherwise be stored half.
bool refuseFileWithRefusals(const QString& path, const QStringList& refusals)
{
    if (refusals.isEmpty())
        return true;
    Messages::warning(QStringLiteral("Файл \"%1\" не был загружен: ").arg(QFileInfo(path).fileName()) + impossibleValuesText(refusals));
    return false;
}

bool refuseFileWithImpossibleValues(db::Database& database, const XmlDocument& document, const QString& path, PackageFileKind kind)
{
    return refuseFileWithRefusals(path, PackageFileRefusals(database, document, kind));
}

// The files of a package depend on one another (the norms and the cards name the products, the menus
// the cards), so a package with an impossible value in any file loads none of them.
bool refusePackageWithImpossibleValues(db::Database& database, const QString& archivePath,
                                       const QList<QPair<QString, PackageFileKind>>& files)
{
    QStringList refusals;
    for (const auto& [path, kind] : files) {
        XmlDocument document;
        if (path.isEmpty() || !document.load(path))
            continue;
        for (const QString& line : PackageFileRefusals(database, document, kind))
            refusals << QStringLiteral("файл «%1», ").arg(QFileInfo(path).fileName()) + line;
    }
    if (refusals.isEmpty())
        return true;
    Messages::warning(QStringLiteral("Пакет \"%1\" не был загружен: ").arg(QFileInfo(archivePath).fileName()) + impossibleValuesText(refusals));
    return false;
}

// The text of the file's first `sanpin` element ("" when it has none). A file that cannot be read
// gives "" and sets `unreadable` to what keeps it from being read.
QString firstSanpin(const QString& path, QString* unreadable = nullptr)
{
    XmlDocument document;
    if (!document.load(path)) {
        if (unreadable)
            *unreadable = UnreadablePackageFileText(path, document);
        return QString();
    }
    const XmlNode node = document.documentNode().selectSingleNode(QStringLiteral("//sanpin"));
    return node.isNull() ? QString() : node.text();
}

// FindPackageFile, telling in `unreadable` whether a file of the kind was there but could not be read,
// so that the norms it may hold were not loaded; a message then names the file (and, when given, the package).
QString findPackageFile(const QString& unpackFolder, const QString& kindWord, const QString& legalActName, const QString& archivePath,
                        bool* unreadable)
{
    QStringList candidates;
    QStringList unreadableFiles;
    for (const QString& path : ListFiles(unpackFolder, QStringLiteral(".xml"))) {
        if (!QFileInfo(path).fileName().contains(kindWord, Qt::CaseSensitive))
            continue;
        if (legalActName.isEmpty())
            return path;
        QString why;
        if (firstSanpin(path, &why) == legalActName)
            return path;
        if (why.isEmpty())
            candidates.append(path);
        else
            unreadableFiles.append(why);
    }
    if (legalActName.isEmpty())
        return QString();
    // A file that could not be read may hold the very norms asked for: it is named, and no other
    // act's norms are taken in their place.
    if (!unreadableFiles.isEmpty()) {
        if (unreadable)
            *unreadable = true;
        const QString package =
            archivePath.isEmpty() ? QString() : QStringLiteral(" из пакета \"%1\"").arg(QFileInfo(archivePath).fileName());
        Messages::warning(QStringLiteral("Нормы \"%1\"%2 не загружены: файл не прочитан, %3.")
                              .arg(legalActName, package, unreadableFiles.join(QStringLiteral("; "))));
        return QString();
    }
    if (candidates.isEmpty())
        return QString();
    // Norms of another legal act are never loaded silently: a package made for one act only is
    // taken with a warning, several unmatched files load none.
    if (candidates.size() == 1) {
        Messages::warning(QStringLiteral("В пакете нет норм \"%1\". Загружен единственный файл нормативного акта \"%2\".")
                              .arg(legalActName, QFileInfo(candidates.front()).fileName()));
        return candidates.front();
    }
    Messages::warning(QStringLiteral("В пакете нет норм \"%1\". Нормы не загружены.").arg(legalActName));
    return QString();
}

}  // namespace

QString PackageLoadContext::folder() const
{
    return unpackFolder.isEmpty() ? Folders::scratchFolder() : unpackFolder;
}

void PackageLoadContext::progressStep()
{
    ++progressCounter;
    StatusReporter::current().setProgressValue(progressCounter);
}

QStringList ListFiles(const QString& folder, const QString& ending)
{
    QDir dir(folder);
    QStringList names;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.endsWith(ending, Qt::CaseSensitive))
            names.append(name);
    std::sort(names.begin(), names.end());
    QStringList paths;
    for (const QString& name : names)
        paths.append(dir.filePath(name));
    return paths;
}

bool UnzipToTemp(const QString& archivePath, const QString& unpackFolder)
{
    QDir().mkpath(unpackFolder);
    const UnzipResult result = ZipArchive::unpackFlat(archivePath, unpackFolder, true);
    if (!result.ok()) {
        Messages::error(QStringLiteral("Архив \"%1\" не распакован: %2. Из него ничего не загружено.")
                            .arg(QDir::toNativeSeparators(archivePath), result.detail));
        return false;
    }
    // A package is a set of XML files: an archive without one holds nothing to load.
    if (std::none_of(result.files.cbegin(), result.files.cend(), [](const QString& f) { return f.endsWith(QLatin1String(".xml")); })) {
        Messages::error(QStringLiteral("В архиве \"%1\" нет ни одного XML-файла справочников. Из него ничего не загружено.")
                            .arg(QDir::toNativeSeparators(archivePath)));
        return false;
    }
    return true;
}

UnpackedFilesCleanup::~UnpackedFilesCleanup()
{
    QDir dir(m_folder);
    if (!dir.exists())
        return;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(name);
    QDir().rmdir(m_folder);
}

QString FindLegalActFile(const QString& unpackFolder, const QString& legalActName)
{
    for (const QString& path : ListFiles(unpackFolder, QStringLiteral(".xml")))
        if (QFileInfo(path).fileName().contains(kLegalActWord, Qt::CaseSensitive) && firstSanpin(path) == legalActName)
            return path;
    return QString();
}

QString FindPackageFile(const QString& unpackFolder, const QString& kindWord, const QString& legalActName)
{
    return findPackageFile(unpackFolder, kindWord, legalActName, QString(), nullptr);
}

QString UnreadablePackageFileText(const QString& path, const XmlDocument& document)
{
    const QString name = QStringLiteral("«%1»").arg(QFileInfo(path).fileName());
    const QString reason = document.errorReason();
    // The reader names the file in some of its reasons.
    return reason.contains(name) ? reason : QStringLiteral("в файле %1 ").arg(name) + reason;
}

QStringList PackageFileRefusals(db::Database& database, const XmlDocument& document, PackageFileKind kind)
{
    switch (kind) {
    case PackageFileKind::Products: return ReferenceFileRefusals(document);
    case PackageFileKind::LegalAct: return LegalActRefusals(document);
    case PackageFileKind::Collection: return RecipeRefusals(ReadCollectionRecipes(database, document));
    }
    return {};
}

bool ImportProductsFile(PackageLoadContext& context, const QString& path)
{
    XmlDocument document;
    if (!openPackageFile(document, path, QStringLiteral("Не заполнены справочники.")))
        return false;
    // The sections are found once, for the check and for the import.
    const QList<QPair<QString, XmlNode>> sections = ReferenceSections(document);
    if (!refuseFileWithRefusals(path, ReferenceFileRefusals(sections)))
        return false;
    return importInTransaction(context, path, [&] {
        // Every record was checked above: the file is loaded only when all of them are sound.
        for (const auto& [name, section] : sections) {
            ImportReferenceSection(*context.database, section, name, nullptr, true);
            context.progressStep();
        }
    });
}

bool ImportLegalActFile(PackageLoadContext& context, const QString& path, bool kindergartenPart)
{
    XmlDocument document;
    if (!openPackageFile(document, path, kNoCardBooks))
        return false;
    if (!refuseFileWithImpossibleValues(*context.database, document, path, PackageFileKind::LegalAct))
        return false;
    return importInTransaction(context, path, [&] {
        // The school package's replacements are those of the kindergarten package.
        if (kindergartenPart)
            ImportReplacements(*context.database, document);
        ImportLegalActEaterTypes(*context.database, document, kindergartenPart, false);
        ImportNutrientDistribution(*context.database, document);
        ImportVitaminFlags(*context.database, document);
        context.progressStep();
    });
}

bool ImportRecipeCollectionFile(PackageLoadContext& context, const QString& path, bool kindergartenPart)
{
    XmlDocument document;
    if (!openPackageFile(document, path, kNoCardBooks))
        return false;
    // The recipes are read and checked once; what was checked is what is imported.
    QList<CollectionRecipe> recipes = ReadCollectionRecipes(*context.database, document);
    if (!refuseFileWithRefusals(path, RecipeRefusals(recipes)))
        return false;
    return importInTransaction(context, path, [&] {
        ImportCollectionEaterTypes(*context.database, document, kindergartenPart);
        context.progressStep();
        ImportCollectionRecipes(*context.database, std::move(recipes));
        context.progressStep();
        if (context.fillPlanMenu)
            ImportCollectionPlans(*context.database, document);
        context.progressStep();
    });
}

bool LoadReferencePackage(PackageLoadContext& context, const QString& archivePath, const QString& legalActName,
                          bool kindergartenPart)
{
    if (archivePath.isEmpty()) {
        StatusReporter::current().setStatusText(kNoCardBooks);
        return false;
    }
    if (!QFileInfo(archivePath).isFile()) {
        StatusReporter::current().setStatusText(kNoCardBooks);
        Messages::warning(QStringLiteral("Файл не был найден."));
        return false;
    }
    const QString folder = context.folder();
    const UnpackedFilesCleanup cleanup(folder);
    // A refused archive leaves the folder as it was; importing its old files would load another package.
    if (!UnzipToTemp(archivePath, folder))
        return false;
    const QString products = FindPackageFile(folder, kProductsWord, QString());
    bool legalActUnreadable = false;
    const QString legalAct = findPackageFile(folder, kLegalActWord, legalActName, archivePath, &legalActUnreadable);
    const QString collection = context.loadCollection ? FindPackageFile(folder, kCollectionWord, QString()) : QString();
    if (!refusePackageWithImpossibleValues(*context.database, archivePath,
                                           {{products, PackageFileKind::Products},
                                            {legalAct, PackageFileKind::LegalAct},
                                            {collection, PackageFileKind::Collection}}))
        return false;
    bool loaded = !legalActUnreadable;
    if (!products.isEmpty())
        loaded = ImportProductsFile(context, products) && loaded;
    if (!legalAct.isEmpty())
        loaded = ImportLegalActFile(context, legalAct, kindergartenPart) && loaded;
    if (!collection.isEmpty())
        loaded = ImportRecipeCollectionFile(context, collection, kindergartenPart) && loaded;
    return loaded;
}

bool PackageHasPlans(const QString& archivePath, const QString& unpackFolder)
{
    if (archivePath.isEmpty() || !QFileInfo(archivePath).isFile()) {
        Messages::warning(QStringLiteral("Файл не был найден."));
        return false;
    }
    const QString folder = PackageLoadContext{nullptr, unpackFolder}.folder();
    const UnpackedFilesCleanup cleanup(folder);
    if (!UnzipToTemp(archivePath, folder))
        return false;
    const QString path = FindPackageFile(folder, kCollectionWord, QString());
    if (path.isEmpty())
        return false;
    XmlDocument document;
    if (!document.load(path)) {
        reportFormatError(document);
        return false;
    }
    return !FindXmlElementByPath(document.documentElement(), QStringLiteral("entities/plans/planStr")).isNull();
}

int PackageMenuShare(const QString& archivePath, const QString& unpackFolder)
{
    if (archivePath.isEmpty() || !QFileInfo(archivePath).isFile())
        return 0;
    const QString folder = PackageLoadContext{nullptr, unpackFolder}.folder();
    const UnpackedFilesCleanup cleanup(folder);
    QDir().mkpath(folder);
    if (!ZipArchive::unpackFlat(archivePath, folder, true).ok())
        return 0;
    const QString path = FindPackageFile(folder, kCollectionWord, QString());
    XmlDocument document;
    if (path.isEmpty() || !document.load(path))
        return 0;
    const XmlNode share = FindXmlElementByPath(document.documentElement(), QStringLiteral("entities/type_eating/type_menu/sumdolpotr"));
    return share.isNull() ? 0 : static_cast<int>(db::JetFunctions::val(share.text()));
}
