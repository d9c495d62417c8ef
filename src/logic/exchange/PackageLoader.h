#pragma once
#include "platform/xml/XmlDocument.h"

#include <QString>
#include <QStringList>

namespace db {
class Database;
}

// Loading a reference-data package: a ZIP archive of XML files unpacked flat into the unpack folder
// (this copy's scratch folder), whose products file ("Продукты"), legal-act file ("СанПиН") and recipe-collection file
// ("Сборник") are found by the kind word in their names and imported in that order. Each file imports
// in one transaction: a file that fails changes nothing and a message names it; the other files still load.

struct PackageLoadContext {
    db::Database* database = nullptr;
    QString unpackFolder;        // empty: this copy's scratch folder (Folders::scratchFolder)
    int progressCounter = 0;     // the progress bar's value; every import step adds 1
    bool fillPlanMenu = false;   // whether the collection's ready plan-menus are loaded
    bool loadCollection = true;  // false: the recipe-collection file is left out (no collection was chosen)

    QString folder() const;
    void progressStep();
};

// The full paths of the files directly in `folder` whose names end with `ending` (case-sensitive),
// in code-point order of their names. A folder that cannot be read gives nothing.
QStringList ListFiles(const QString& folder, const QString& ending);

// Empties the unpack folder and unpacks the archive flat into it. A missing, damaged or hostile archive
// (unsafe entry names, too large, two files of one name) writes nothing; it, and an archive without
// any XML file, is refused with a message naming the archive and the reason, and gives false.
bool UnzipToTemp(const QString& archivePath, const QString& unpackFolder);

// Removes, when it goes, the files directly in an unpack folder (and the folder once empty): what a
// package unpacks is read once and kept nowhere, so that no load leaves megabytes of package files
// behind. Each routine that unpacks a package holds one for as long as it reads the files.
class UnpackedFilesCleanup {
public:
    explicit UnpackedFilesCleanup(QString folder) : m_folder(std::move(folder)) {}
    ~UnpackedFilesCleanup();
    UnpackedFilesCleanup(const UnpackedFilesCleanup&) = delete;
    UnpackedFilesCleanup& operator=(const UnpackedFilesCleanup&) = delete;

private:
    QString m_folder;
};

// The file of one kind in the unpack folder, or "". With a legal-act name, only a file whose first
// `sanpin` element reads exactly that name is taken; when none does and a file of the kind cannot be
// read (its format, encoding or depth refused), a warning names that file and the reason and no norms
// load; else, when the folder holds exactly one file of the kind, that file is taken with a warning,
// else a warning says no norms load.
QString FindPackageFile(const QString& unpackFolder, const QString& kindWord, const QString& legalActName);

// What keeps the package file `path` from being read, after `document` failed to load it: the reason,
// naming the file ("в файле «Сборник.xml» …").
QString UnreadablePackageFileText(const QString& path, const XmlDocument& document);

// The legal-act file of the unpack folder whose first `sanpin` element reads exactly `legalActName`, or "".
QString FindLegalActFile(const QString& unpackFolder, const QString& legalActName);

// The kinds of file a package holds.
enum class PackageFileKind { Products, LegalAct, Collection };

// The records of one package file holding an impossible value (a number outside what its column
// allows, a text that is no number), one line each naming the record and the field; nothing is written.
QStringList PackageFileRefusals(db::Database& database, const XmlDocument& document, PackageFileKind kind);

// Opens one file and imports its sections in one transaction. False when the file was not imported
// (format error, wrong root, a record holding an impossible value, database failure), after a message
// naming the problem (for impossible values: every such record with its field); nothing of it is then written.
bool ImportProductsFile(PackageLoadContext& context, const QString& path);
bool ImportLegalActFile(PackageLoadContext& context, const QString& path, bool kindergartenPart);
bool ImportRecipeCollectionFile(PackageLoadContext& context, const QString& path, bool kindergartenPart);

// Unpacks the package and imports its products, legal-act and recipe-collection files in that order.
// An empty or missing archive path sets the status text (and for a missing file shows a warning) and
// imports nothing; a refused archive imports nothing. A legal-act file that cannot be read is named and
// its norms are not loaded (nor another act's in their place). A package one of whose files holds an impossible
// value loads none of its files (one message lists every such record with its file and field), since the
// files depend on one another. False when the archive or one of its files was not loaded (each has said
// why); the files that loaded stay loaded.
bool LoadReferencePackage(PackageLoadContext& context, const QString& archivePath, const QString& legalActName,
                          bool kindergartenPart);

// True when the package's recipe-collection file holds a plan line (entities/plans/planStr). A missing
// archive shows "Файл не был найден."; a package without a collection file gives false silently.
bool PackageHasPlans(const QString& archivePath, const QString& unpackFolder = QString());

// The share of the day (per cent) the ready plan-menus of the package's recipe-collection file are
// made for (its first menu type's "sumdolpotr"); 0 when the package has no collection file or does not
// say. Nothing is shown: a missing or refused archive also gives 0.
int PackageMenuShare(const QString& archivePath, const QString& unpackFolder = QString());
