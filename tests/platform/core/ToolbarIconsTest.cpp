#include "platform/core/ToolbarIcons.h"
#include "support/RequiredProgram.h"

#include <QFileInfo>
#include <QPixmap>
#include <gtest/gtest.h>

// The toolbars show the desktop icon theme's pictures also on a platform that names no icon folder of
// its own: the offscreen one, on which the tests run and the manual's pictures are taken. With Adwaita
// installed, a name it holds gives its picture, not Qt's own; a name no theme holds gives the style's
// picture of its kind.
TEST(ToolbarIcons, AreTheDesktopThemesOnThePlatformWithoutADesktop)
{
    if (!QFileInfo::exists(QStringLiteral("/usr/share/icons/Adwaita/index.theme"))) {
        const std::string why = "the Adwaita icon theme is not installed (Debian package adwaita-icon-theme; scripts/install-deps.sh installs it)";
        if (RequiredProgram::underCi())
            FAIL() << why;
        GTEST_SKIP() << why;
    }
    for (const char* name : {"document-open", "go-down", "edit-delete", "list-add", "document-print"}) {
        SCOPED_TRACE(name);
        const QIcon icon = ToolbarIcons::icon(name, QStyle::SP_FileIcon);
        EXPECT_EQ(icon.name().toStdString(), std::string(name));
        EXPECT_FALSE(icon.pixmap(24).isNull());
    }
    EXPECT_FALSE(ToolbarIcons::icon("korvel-no-such-icon", QStyle::SP_TrashIcon).pixmap(24).isNull());
}
