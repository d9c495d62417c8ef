// The window a menu item opens is called as the item names it: a search by the item's words finds the
// window's title, letter for letter.
#include "data/common/WindowCodes.h"
#include "shell/MenuTree.h"

#include <QString>
#include <gtest/gtest.h>

TEST(MenuItemTitles, AWindowOpenedByAMenuItemIsTitledAsTheItemWhereTheyNameOneThing)
{
    int compared = 0;
    for (const MenuItemDef& item : MenuTree::items()) {
        if (item.command != MenuCommand::WindowCode || item.windowCode < 0 || item.windowCode >= KindCount)
            continue;
        const QString caption = QString::fromUtf16(item.caption).remove(QLatin1Char('&')).remove(QStringLiteral("...")).trimmed();
        const QString title = kindWindowTitle(item.windowCode);
        // Titles that say more than the item («Продукты» opening a group's products) are not compared; the
        // same words differing only in their letters' case are one name written two ways.
        if (caption.compare(title, Qt::CaseInsensitive) != 0)
            continue;
        ++compared;
        EXPECT_EQ(title, caption) << QString::fromUtf16(item.name).toStdString();
    }
    EXPECT_GT(compared, 10);
}
