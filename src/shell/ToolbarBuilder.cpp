#include "shell/ToolbarBuilder.h"

#include "platform/core/ToolbarIcons.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

ToolbarBuilder::Result ToolbarBuilder::build(QMainWindow* window, const QString& name, const QString& title,
                                             const std::vector<ToolButtonDef>& buttons,
                                             const std::vector<ToolMenuItemDef>& items,
                                             const std::function<void(const QString&)>& onButton,
                                             const std::function<void(const QString&, const QString&)>& onMenuItem)
{
    Result result;
    result.bar = new QToolBar(title, window);
    result.bar->setObjectName(name);
    window->addToolBar(result.bar);
    for (const ToolButtonDef& def : buttons) {
        if (def.kind == ToolButtonDef::Separator) {
            result.bar->addSeparator();
            continue;
        }
        const QString key = QString::fromUtf16(def.key);
        auto* button = new QToolButton(result.bar);
        button->setObjectName(key);
        button->setToolTip(QString::fromUtf16(def.toolTip));
        button->setIcon(ToolbarIcons::icon(def.iconName, def.fallbackIcon));
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        if (def.kind == ToolButtonDef::DropDown) {
            auto* menu = new QMenu(button);
            menu->setObjectName(key + QStringLiteral("Menu"));
            for (const ToolMenuItemDef& item : items) {
                if (QString::fromUtf16(item.buttonKey) != key)
                    continue;
                const QString text = QString::fromUtf16(item.text);
                const QString itemKey = QString::fromUtf16(item.key);
                QAction* action = text == QLatin1String("-") ? menu->addSeparator() : menu->addAction(text);
                action->setObjectName(itemKey);
                if (!action->isSeparator())
                    QObject::connect(action, &QAction::triggered, button,
                                     [onMenuItem, itemKey, text] { onMenuItem(itemKey, text); });
                result.menuItems.insert(itemKey, action);
            }
            button->setMenu(menu);
            button->setPopupMode(QString::fromUtf16(def.command).isEmpty() ? QToolButton::InstantPopup
                                                                           : QToolButton::MenuButtonPopup);
        }
        QObject::connect(button, &QToolButton::clicked, result.bar, [onButton, key] { onButton(key); });
        result.buttons.insert(key, button);
        result.placements.insert(key, result.bar->addWidget(button));
    }
    return result;
}
