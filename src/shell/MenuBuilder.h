#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QMenu;
class QMenuBar;

// Builds the main window's menu bar from the menu tree: one action per item (named after the item's
// control), its caption, shortcut and initial state. Menus and sub-menus become QMenus whose own action
// carries the menu's name, so every item, menu or separator is found by its control name.
class MenuBuilder {
public:
    struct Result {
        QHash<QString, QAction*> actions;   // every item, separator and menu by control name
        QHash<QString, QMenu*> menus;       // top-level menus and sub-menus by control name
    };
    // `onTriggered` receives the control name of a chosen item that has a command.
    static Result build(QMenuBar* bar, const std::function<void(const QString&)>& onTriggered);

    // The captions of one menu's items, each with an access key ("&") no other item of the menu has:
    // a caption's own letter stays unless an earlier shown item took it; the others get the first free
    // first letter of a word, else any free letter. `hidden` items yield to the shown ones. "-" is a
    // separator and is left as it is.
    static QStringList withAccessKeys(const QStringList& captions, const QList<bool>& hidden);
};
