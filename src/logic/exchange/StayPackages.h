#pragma once
#include <QDir>
#include <QFileInfo>
#include <QString>

// A kindergarten stay whose norms are another share of the day than the ready full-day menu's (8-10 hours,
// the short stays, the compact afternoon snack, ...) has a package of its own: the same collection with a
// menu of the stay's meals in the stay's portions. It lies in a folder beside its part's package, named
// as that package with the stay in brackets ("Корвел 2026 (8-10 часов).zip"), so that the collection
// choice, which lists the part's folder, shows the collection once.
inline const QString kStayFolder = QStringLiteral("Режимы пребывания");

inline QString StayPackageName(const QString& packageFileName, const QString& stay)
{
    return QFileInfo(packageFileName).completeBaseName() + QStringLiteral(" (") + stay + QStringLiteral(").zip");
}

// Where the stay's package of a part's package lies (whether or not it is there).
inline QString StayPackagePath(const QString& packagePath, const QString& stay)
{
    const QFileInfo package(packagePath);
    return package.dir().filePath(kStayFolder + QLatin1Char('/') + StayPackageName(package.fileName(), stay));
}
