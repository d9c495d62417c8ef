#include "shell/MenuBuilder.h"

#include "shell/MenuTree.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

MenuBuilder::Result MenuBuilder::build(QMenuBar* bar, const std::function<void(const QString&)>& onTriggered)
{
    Result result;
    QMenu* parents[8] = {};
    const auto& items = MenuTree::items();
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuItemDef& def = items[i];
        const QString name = QString::fromUtf16(def.name);
        const QString caption = QString::fromUtf16(def.caption);
        const bool hasChildren = i + 1 < items.size() && items[i + 1].level > def.level;
        QAction* action = nullptr;
        if (def.command == MenuCommand::Separator) {
            action = parents[def.level - 1]->addSeparator();
        } else if (def.command == MenuCommand::Menu || hasChildren) {
            QMenu* menu = def.level == 0 ? bar->addMenu(caption) : parents[def.level - 1]->addMenu(caption);
            menu->setObjectName(name);
            parents[def.level] = menu;
            result.menus.insert(name, menu);
            action = menu->menuAction();
        } else {
            action = parents[def.level - 1]->addAction(caption);
            const QString shortcut = QString::fromUtf16(def.shortcut);
            if (!shortcut.isEmpty())
                action->setShortcut(QKeySequence(shortcut, QKeySequence::PortableText));
            if (def.command == MenuCommand::NoCommand)
                action->setEnabled(false);
            else
                QObject::connect(action, &QAction::triggered, bar, [onTriggered, name] { onTriggered(name); });
        }
        action->setObjectName(name);
        if (def.flags & MenuItemDef::Checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (def.flags & MenuItemDef::Hidden)
            action->setVisible(false);
        if (def.flags & MenuItemDef::Disabled)
            action->setEnabled(false);
        result.actions.insert(name, action);
    }
    return result;
}
