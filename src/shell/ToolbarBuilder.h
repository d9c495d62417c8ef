#pragma once
#include "shell/ToolbarDef.h"

#include <QHash>
#include <QString>
#include <functional>
#include <vector>

class QAction;
class QMainWindow;
class QToolBar;
class QToolButton;

// Builds one toolbar of the main window from its data: icon-only buttons with tool tips, separators and
// drop-down buttons. A drop-down button whose body has a command runs it and opens its menu from the
// arrow; one without opens its menu on any click.
class ToolbarBuilder {
public:
    struct Result {
        QToolBar* bar = nullptr;
        QHash<QString, QToolButton*> buttons;    // by key
        QHash<QString, QAction*> placements;     // the toolbar action of each button (shows or hides it)
        QHash<QString, QAction*> menuItems;      // drop-down items by key
    };
    static Result build(QMainWindow* window, const QString& name, const QString& title,
                        const std::vector<ToolButtonDef>& buttons, const std::vector<ToolMenuItemDef>& items,
                        const std::function<void(const QString& key)>& onButton,
                        const std::function<void(const QString& key, const QString& text)>& onMenuItem);
};
