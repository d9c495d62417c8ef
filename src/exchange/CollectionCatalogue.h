#pragma once
#include <QString>
#include <QStringList>

// The recipe collections of the examples folder "Примеры": each package of its folders "Детский сад"
// and "Школа" names its collection in the first element of its recipe-collection file.

// The collection every new database loads unless the user picks another.
inline const QString kDefaultCollectionName = QStringLiteral("178 блюд, мет. указания, Москва, 2007 г.");

// The collection name of one package, or "" when it has no readable recipe-collection file. With
// `requireRootAttributes` a root without attributes is refused with a warning (the ideal-menu check).
// Leaves the package unpacked in `unpackFolder` (empty: "Tempp" of the data folder).
QString ReadCollectionName(const QString& packagePath, bool useSecondChild, bool requireRootAttributes,
                           const QString& unpackFolder = QString());

// The package folder of one part: the program folder's "Примеры/Детский сад" or "Примеры/Школа".
QString CollectionFolder(bool school);

// The collection names of the folder's packages in listing order ("" names left out). Names are read
// once per package for the run. A missing folder or one without packages is reported and gives nothing.
QStringList ListRecipeCollections(const QString& folder, const QString& unpackFolder = QString());

// The package of the folder whose collection is `collectionName`, or "".
QString FindCollectionPackage(const QString& folder, const QString& collectionName, const QString& unpackFolder = QString());
