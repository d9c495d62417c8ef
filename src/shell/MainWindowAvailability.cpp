// Which of the main window's commands are offered: an item, a button or a menu is enabled only while it
// has work to do, and follows the child windows as they open, close and take turns.

#include "shell/MainWindow.h"

#include "data/common/ChildWindowCommands.h"
#include "shell/MenuTree.h"
#include "shell/ToolbarTree.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

bool MainWindow::offers(const QString& name) const
{
    if (!m_commands.contains(name))
        return false;
    const auto ready = m_readiness.constFind(name);
    return ready == m_readiness.constEnd() || ready.value()();
}

bool MainWindow::menuOffersItem(const QString& menuName) const
{
    const auto& items = MenuTree::items();
    for (size_t i = 0; i < items.size(); ++i) {
        if (QString::fromUtf16(items[i].name) != menuName)
            continue;
        const bool ownItems = i + 1 < items.size() && items[i + 1].level > items[i].level;
        if (!ownItems)
            return menuFilledByWindow(menuName);
        for (size_t j = i + 1; j < items.size() && items[j].level > items[i].level; ++j) {
            const MenuItemDef& item = items[j];
            if (item.command != MenuCommand::Menu && item.command != MenuCommand::Separator
                && offers(QString::fromUtf16(item.name)))
                return true;
        }
        return false;
    }
    return false;
}

bool MainWindow::menuFilledByWindow(const QString& menuName) const
{
    // A menu the tree leaves empty (the menu-requirement's «Действия») holds what the active window put in
    // it: it opens while one of those items is shown and enabled, each item keeping its own state.
    const QMenu* menu = m_menus.value(menuName);
    if (!menu)
        return false;
    const QList<QAction*> actions = menu->actions();
    return std::any_of(actions.begin(), actions.end(),
                       [](const QAction* a) { return a->isVisible() && a->isEnabled() && !a->isSeparator(); });
}

bool MainWindow::isCommandAvailable(const QString& name) const
{
    if (offers(name))
        return true;
    if (const MenuItemDef* def = MenuTree::find(name)) {
        if (def->command == MenuCommand::Menu)
            return menuOffersItem(name);
        return def->command == MenuCommand::Separator;
    }
    // A toolbar button: its own command or one of its menu's items.
    const auto isAvailableButton = [this, &name](const std::vector<ToolButtonDef>& buttons,
                                                 const std::vector<ToolMenuItemDef>& items) -> int {
        for (const ToolButtonDef& b : buttons) {
            if (QString::fromUtf16(b.key) != name)
                continue;
            if (offers(QString::fromUtf16(b.command)))
                return 1;
            for (const ToolMenuItemDef& item : items) {
                if (QString::fromUtf16(item.buttonKey) == name && offers(QString::fromUtf16(item.command)))
                    return 1;
            }
            return 0;
        }
        for (const ToolMenuItemDef& item : items) {
            if (QString::fromUtf16(item.key) == name)
                return offers(QString::fromUtf16(item.command)) ? 1 : 0;
        }
        return -1;
    };
    int found = isAvailableButton(ToolbarTree::mainButtons(), ToolbarTree::mainMenuItems());
    if (found < 0)
        found = isAvailableButton(ToolbarTree::operationButtons(), ToolbarTree::operationMenuItems());
    return found == 1 || name == QLatin1String("tbToolBar") || name == QLatin1String("Toolbar11");
}

void MainWindow::refreshEnabled(const QString& name)
{
    const bool on = m_wanted.value(name, true) && isCommandAvailable(name);
    if (QToolButton* button = m_buttons.value(name)) {
        button->setEnabled(on);
        // A drop-down button whose own command is not offered opens its menu wherever it is pressed.
        if (button->menu()) {
            const QString own = toolCommand(name);
            button->setPopupMode(!own.isEmpty() && offers(own) ? QToolButton::MenuButtonPopup
                                                               : QToolButton::InstantPopup);
        }
    } else if (QAction* item = m_items.value(name)) {
        if (!item->isSeparator())
            item->setEnabled(on);
    } else if (QAction* toolItem = m_toolMenuItems.value(name)) {
        if (!toolItem->isSeparator())
            toolItem->setEnabled(on);
    }
}

void MainWindow::refreshAllEnabled()
{
    for (const MenuItemDef& def : MenuTree::items())
        refreshEnabled(QString::fromUtf16(def.name));
    for (auto it = m_buttons.begin(); it != m_buttons.end(); ++it)
        refreshEnabled(it.key());
    for (auto it = m_toolMenuItems.begin(); it != m_toolMenuItems.end(); ++it)
        refreshEnabled(it.key());
    // One "Действия" stays on the menu bar, the one of the active window, whatever order windows took turns in.
    ChildWindowCommands* child = activeChildCommands();
    setActionsMenu(child ? child->actionsMenuName() : QString());
}

void MainWindow::applyAvailability()
{
    // Items created disabled stay so until the program enables them.
    for (const MenuItemDef& def : MenuTree::items())
        if (def.flags & MenuItemDef::Disabled)
            m_wanted.insert(QString::fromUtf16(def.name), false);
    refreshAllEnabled();
    // The items of a «Действия» follow the buttons of the window they press, which change with what the
    // user does there (a copy makes «Вставить» possible): they are looked at again as the menu opens.
    for (const char* name : {"mnuDeySpr", "keyAct", "mnuDeyMT"}) {
        QMenu* actions = m_menus.value(QLatin1String(name));
        if (!actions)
            continue;
        connect(actions, &QMenu::aboutToShow, this, [this, actions] {
            for (QAction* item : actions->actions())
                if (!item->objectName().isEmpty() && m_items.value(item->objectName()) == item)
                    refreshEnabled(item->objectName());
        });
    }
    // Commands that act on a child window follow the windows that open, close and take turns.
    // Once more after the events of the change, when a closing window has left the area's list.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        // "Закрыть окно" owns Ctrl+F4 and Ctrl+W: the child window's own menu gives them up, or the keys
        // would be claimed twice and close nothing.
        if (sub && sub->systemMenu()) {
            const QList<QKeySequence> ours = m_items.value(QStringLiteral("mnuFileClose"))->shortcuts();
            for (QAction* a : sub->systemMenu()->actions()) {
                QList<QKeySequence> keys = a->shortcuts();
                if (keys.removeIf([&ours](const QKeySequence& k) { return ours.contains(k); }) > 0)
                    a->setShortcuts(keys);
            }
        }
        refreshAllEnabled();
        QTimer::singleShot(0, this, [this] { refreshAllEnabled(); });
    });
}
