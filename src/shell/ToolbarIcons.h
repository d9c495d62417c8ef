#pragma once
#include <QIcon>
#include <QStyle>

// Toolbar pictures: the desktop icon theme's icon of a freedesktop name, or Qt's own standard icon when
// the theme has none.
class ToolbarIcons {
public:
    static QIcon icon(const char* freedesktopName, QStyle::StandardPixmap fallback);
};
