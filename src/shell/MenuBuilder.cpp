#include "shell/MenuBuilder.h"

#include "shell/MenuTree.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <vector>

namespace {

// The letter a caption is chosen by: the one after its "&", else none.
QChar accessKeyOf(const QString& caption)
{
    const qsizetype amp = caption.indexOf(QLatin1Char('&'));
    return amp >= 0 && amp + 1 < caption.size() ? caption.at(amp + 1).toLower() : QChar();
}

}  // namespace

QStringList MenuBuilder::withAccessKeys(const QStringList& captions, const QList<bool>& hidden)
{
    QStringList result = captions;
    QSet<QChar> taken;
    QList<qsizetype> needing;
    // The items shown first, then those shown only in some windows: a shown item keeps its letter.
    QList<qsizetype> order;
    for (qsizetype i = 0; i < captions.size(); ++i)
        if (!hidden.value(i))
            order << i;
    for (qsizetype i = 0; i < captions.size(); ++i)
        if (hidden.value(i))
            order << i;
    for (const qsizetype i : order) {
        const QChar key = accessKeyOf(captions.at(i));
        if (captions.at(i) == QLatin1String("-"))
            continue;
        if (!key.isNull() && !taken.contains(key))
            taken.insert(key);
        else
            needing << i;
    }
    for (const qsizetype i : needing) {
        QString plain = captions.at(i);
        plain.remove(QLatin1Char('&'));
        // The first letter of a word, in the order of the words, else any letter or digit of the caption.
        qsizetype chosen = -1;
        for (int pass = 0; pass < 2 && chosen < 0; ++pass) {
            for (qsizetype c = 0; c < plain.size(); ++c) {
                const QChar ch = plain.at(c);
                const bool wordStart = c == 0 || !plain.at(c - 1).isLetterOrNumber();
                if (ch.isLetterOrNumber() && (pass == 1 || wordStart) && !taken.contains(ch.toLower())) {
                    chosen = c;
                    break;
                }
            }
        }
        if (chosen < 0) {
            result[i] = plain;
            continue;
        }
        taken.insert(plain.at(chosen).toLower());
        result[i] = plain.left(chosen) + QLatin1Char('&') + plain.mid(chosen);
    }
    return result;
}

MenuBuilder::Result MenuBuilder::build(QMenuBar* bar, const std::function<void(const QString&)>& onTriggered)
{
    Result result;
    QMenu* parents[8] = {};
    const auto& items = MenuTree::items();
    // Every item of a menu is chosen by a letter of its own once the menu is open (Alt and the letter on
    // the menu bar): the tree's letters stand unless two items of a menu share one.
    std::vector<QString> captions(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        captions[i] = QString::fromUtf16(items[i].caption);
    for (size_t parent = 0; parent <= items.size(); ++parent) {
        // parent == items.size() stands for the menu bar.
        const int level = parent == items.size() ? 0 : items[parent].level + 1;
        if (parent < items.size() && !(parent + 1 < items.size() && items[parent + 1].level > items[parent].level))
            continue;
        QList<size_t> children;
        for (size_t j = parent == items.size() ? 0 : parent + 1; j < items.size() && (parent == items.size() || items[j].level >= level); ++j)
            if (items[j].level == level)
                children << j;
        QStringList texts;
        QList<bool> hidden;
        for (const size_t j : children) {
            texts << captions[j];
            hidden << ((items[j].flags & MenuItemDef::Hidden) != 0);
        }
        // The menus "Действия" stand on the bar one at a time and share their caption and letter.
        if (parent == items.size())
            continue;
        const QStringList keyed = withAccessKeys(texts, hidden);
        for (qsizetype k = 0; k < children.size(); ++k)
            captions[children[k]] = keyed.at(k);
    }
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuItemDef& def = items[i];
        const QString name = QString::fromUtf16(def.name);
        const QString caption = captions[i];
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
            // One shortcut, or several parted by "; " ("Ctrl+F4; Ctrl+W"), the first shown in the menu.
            const QString shortcut = QString::fromUtf16(def.shortcut);
            if (!shortcut.isEmpty())
                action->setShortcuts(QKeySequence::listFromString(shortcut, QKeySequence::PortableText));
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
