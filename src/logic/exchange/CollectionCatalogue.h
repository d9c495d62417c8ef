#pragma once
#include <QString>
#include <QStringList>

// The recipe collections of the examples folder "Примеры": each package of its folders "Детский сад"
// and "Школа" names its collection in the first element of its recipe-collection file.

// The collection every new database loads unless the user picks another: the program's own, shipped in
// both package folders (made from data/reference at build time).
inline const QString kDefaultCollectionName = QStringLiteral("Корвел: технологические карты для питания детей, 2026 г.");

// The collection name of one package, or "" when it has no readable recipe-collection file. A collection
// file that is there but cannot be read is refused with a warning naming the package, the file and the
// reason (`refused` is then set). With `requireRootAttributes` a root without attributes is refused with
// a warning (the ideal-menu check).
// Leaves the package unpacked in `unpackFolder` (empty: this copy's scratch folder, Folders::scratchFolder) for the caller, whose
// UnpackedFilesCleanup removes the files once it has read them. `refused`, when
// given, tells whether the root-attribute warning was shown.
QString ReadCollectionName(const QString& packagePath, bool useSecondChild, bool requireRootAttributes,
                           const QString& unpackFolder = QString(), bool* refused = nullptr);

// The package folder of one part: the program folder's "Примеры/Детский сад" or "Примеры/Школа".
QString CollectionFolder(bool school);

// The collection names of the folder's packages in listing order ("" names left out). Names are read
// once per package for the run. A missing folder or one without packages is reported, with the folder's
// whole path, and gives nothing; a package whose collection file cannot be read is named, with the file
// and the reason. Packages without a collection file are left out quietly.
QStringList ListRecipeCollections(const QString& folder, const QString& unpackFolder = QString());

// The package of the folder whose collection is `collectionName`, or "".
QString FindCollectionPackage(const QString& folder, const QString& collectionName, const QString& unpackFolder = QString());

// Lets the user choose the kindergarten and the school collection in the option dialog (mode 55); OK
// writes the choice to the organisation row. What is wrong with the two package folders (missing, no
// package, a package whose collection file cannot be read) is said once, each folder with its whole path; with no collection in either the dialog is
// not shown. A refusal (Escape, "Отмена") returns false: the making is cancelled and nothing of the
// choice (a collection, a part the organisation has not) is written. Nothing to choose from asks, unless
// `quiet`, whether to make the database without dishes: "Нет" returns false (the making is cancelled,
// nothing written), "Да" locks the plan-menu filling. Going on without a collection writes "Свой вариант"
// as both names.
bool ChooseRecipeCollection(bool quiet, const QString& unpackFolder = QString());

// True after a refused collection choice (until the next choice): no collection's dishes or ready
// plan-menus are loaded.
bool& planMenuFillLocked();

// The name a refused collection choice leaves in the organisation row.
inline const QString kOwnCollectionName = QStringLiteral("Свой вариант");

// The package a new database's part loads: the chosen collection's (INF.nazvSbornik, nazvSbornikSCH),
// else the default collection's, else the first of the part's folder; "" when the folder has none or
// the organisation has no such part (kPartNotHeldCollection).
// `collectionChosen` tells whether a collection was chosen, that is whether its dishes are to load.
QString ChosenCollectionPackage(bool school, bool* collectionChosen = nullptr, const QString& unpackFolder = QString());
