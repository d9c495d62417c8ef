#pragma once
#include <QIcon>
#include <QStyle>

// Toolbar pictures: the desktop icon theme's icon of a freedesktop name, or Qt's own standard icon when
// the theme has none. A session that names no icon theme of its own (a bare X session reports only
// "hicolor", which holds no action icons) looks the names up in Adwaita when that theme is installed,
// in the desktop's icon folders also where the platform names none (offscreen).
class ToolbarIcons {
public:
    static QIcon icon(const char* freedesktopName, QStyle::StandardPixmap fallback);
    // The program's own icon (main window, child windows, dialogs), drawn at the usual sizes.
    static QIcon programIcon();
};
