#include "platform/core/ToolbarIcons.h"

#include "platform/core/ProgramIcon.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace {

void chooseIconTheme()
{
    static bool chosen = false;
    if (chosen)
        return;
    chosen = true;
    const QString current = QIcon::themeName();
    if (!current.isEmpty() && current != QLatin1String("hicolor"))
        return;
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
