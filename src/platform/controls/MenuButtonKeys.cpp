#include "platform/controls/MenuButtonKeys.h"
#include "platform/controls/ControlNames.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {

const char* kReachable = "reachableByTab";
const char* kWatcherName = "menuButtonKeys";

QMenu* arrowMenu(const QToolButton* button)
{
    if (QMenu* own = button->menu())
        return own;
    return button->defaultAction() ? button->defaultAction()->menu() : nullptr;
}

bool opensTheMenu(const QKeyEvent* key)
{
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Down: return mods == Qt::NoModifier || mods == Qt::AltModifier;
    case Qt::Key_F4: return mods == Qt::NoModifier;
    case Qt::Key_Menu: return mods == Qt::NoModifier;
    case Qt::Key_F10: return mods == Qt::ShiftModifier;
    default: return false;
    }
}

void makeReachable(QToolButton* button)
{
    // A toolbar's button takes no focus of its own; in a reachable toolbar Tab stops on it.
    if (button->focusPolicy() == Qt::NoFocus)
        button->setFocusPolicy(Qt::TabFocus);
}

// One watcher for the program: the keys reach a button before the button or its window take them.
class MenuButtonWatcher : public QObject {
public:
    MenuButtonWatcher() : QObject(qApp)
    {
        setObjectName(QString::fromLatin1(kWatcherName));
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            if (auto* button = qobject_cast<QToolButton*>(watched)) {
                if (auto* bar = qobject_cast<QToolBar*>(button->parentWidget()); bar && MenuButtonKeys::reached(bar))
                    makeReachable(button);
            }
            return false;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            auto* button = qobject_cast<QToolButton*>(watched);
            auto* key = static_cast<QKeyEvent*>(event);
            if (!button || !arrowMenu(button) || !opensTheMenu(key))
                return false;
            // The keys are the button's: no shortcut of the window takes them.
            event->accept();
            if (event->type() == QEvent::KeyPress)
                MenuButtonKeys::openMenu(button);
            return true;
        }
        case QEvent::ContextMenu: {
            auto* button = qobject_cast<QToolButton*>(watched);
            if (!button || static_cast<QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Keyboard || !arrowMenu(button))
                return false;
            MenuButtonKeys::openMenu(button);
            return true;
        }
        default: return false;
        }
    }
};

}  // namespace

void MenuButtonKeys::install()
{
    // The watcher is the application's and goes with it: a later application gets one of its own.
    if (!qApp || qApp->findChild<QObject*>(QString::fromLatin1(kWatcherName), Qt::FindDirectChildrenOnly))
        return;
    new MenuButtonWatcher;
}

void MenuButtonKeys::reach(QToolBar* toolbar)
{
    if (!toolbar)
        return;
    install();
    // A screen reader presses the buttons as it is told of them (see ControlNames).
    ControlNames::watch();
    toolbar->setProperty(kReachable, true);
    for (QToolButton* button : toolbar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        makeReachable(button);
}

bool MenuButtonKeys::reached(const QToolBar* toolbar)
{
    return toolbar && toolbar->property(kReachable).toBool();
}

bool MenuButtonKeys::openMenu(QToolButton* button)
{
    if (!button || !button->isEnabled() || !arrowMenu(button))
        return false;
    button->showMenu();
    return true;
}
