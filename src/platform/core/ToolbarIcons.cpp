#include "platform/core/ToolbarIcons.h"

#include "platform/core/ProgramIcon.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

// The folders the desktop's icon themes are installed in: ~/.icons, then "icons" in the user's data
// folder and in each of the system's ($XDG_DATA_HOME, $XDG_DATA_DIRS, as the freedesktop rules read
// them). A platform with no desktop of its own (the offscreen one the manual's pictures are taken on)
// names none of them, only the program's resources.
QStringList desktopIconFolders()
{
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share");
    QString system = qEnvironmentVariable("XDG_DATA_DIRS");
    if (system.isEmpty())
        system = QStringLiteral("/usr/local/share:/usr/share");
    QStringList folders{QDir::homePath() + QStringLiteral("/.icons"), home + QStringLiteral("/icons")};
    for (const QString& data : system.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders << QDir(data).filePath(QStringLiteral("icons"));
    return folders;
}

void chooseIconTheme()
{
    static bool chosen = false;
    if (chosen)
        return;
    chosen = true;
    const QString current = QIcon::themeName();
    if (!current.isEmpty() && current != QLatin1String("hicolor"))
        return;
    QStringList searched = QIcon::themeSearchPaths();
    for (const QString& folder : desktopIconFolders())
        if (!searched.contains(folder) && QFileInfo(folder).isDir())
            searched << folder;
    QIcon::setThemeSearchPaths(searched);
    for (const QString& path : QIcon::themeSearchPaths()) {
        if (QFileInfo::exists(QDir(path).filePath(QStringLiteral("Adwaita/index.theme")))) {
            QIcon::setThemeName(QStringLiteral("Adwaita"));
            return;
        }
    }
}

}  // namespace

QIcon ToolbarIcons::icon(const char* freedesktopName, QStyle::StandardPixmap fallback)
{
    chooseIconTheme();
    const QString name = QString::fromLatin1(freedesktopName);
    if (!name.isEmpty() && QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    return QApplication::style()->standardIcon(fallback);
}

QIcon ToolbarIcons::programIcon()
{
    return ProgramIcon::icon();
}
