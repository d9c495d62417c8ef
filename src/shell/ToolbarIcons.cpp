#include "shell/ToolbarIcons.h"

#include <QApplication>

QIcon ToolbarIcons::icon(const char* freedesktopName, QStyle::StandardPixmap fallback)
{
    const QString name = QString::fromLatin1(freedesktopName);
    if (!name.isEmpty() && QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    return QApplication::style()->standardIcon(fallback);
}
