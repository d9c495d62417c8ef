#include "platform/controls/ControlKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QAction>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {

const char* kWatcherName = "controlKeys";

bool isEnter(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// A button that Enter presses: a push button or a toolbar button with the focus, enabled.
QAbstractButton* pressedByEnter(QObject* watched)
{
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || !(qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button)))
        return nullptr;
    return button->hasFocus() && button->isEnabled() && button->isVisible() ? button : nullptr;
}

void press(QAbstractButton* button)
{
    // A button that only opens its menu opens it; any other runs its own command, as a click does.
    if (auto* tool = qobject_cast<QToolButton*>(button);
        tool && tool->popupMode() == QToolButton::InstantPopup && (tool->menu() || (tool->defaultAction() && tool->defaultAction()->menu()))) {
        tool->showMenu();
        return;
    }
    button->click();
}

// Whether the keys stop on `w` inside `within`: shown, enabled, taking the focus by Tab, its own.
bool tabStop(const QWidget* w, const QWidget* within)
{
    return w != within && within->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isVisible()
        && w->isEnabled();
}

// The control of a child window that Tab (`forward`) or Shift+Tab come round to: its first or its last in
// the order of the keys; nullptr when it has none.
QWidget* firstOrLastStop(QMdiSubWindow* sub, bool forward)
{
    QWidget* found = nullptr;
    for (QWidget* w = sub->nextInFocusChain(); w && w != sub; w = w->nextInFocusChain()) {
        if (!tabStop(w, sub))
            continue;
        found = w;
        if (forward)
            break;
    }
    return found;
}

class ControlKeysWatcher : public QObject {
public:
    ControlKeysWatcher() : QObject(qApp)
    {
        setObjectName(QString::fromLatin1(kWatcherName));
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            // A table would keep Tab for its cells and hold the keys inside it for good.
            if (auto* view = qobject_cast<QAbstractItemView*>(watched))
                view->setTabKeyNavigation(false);
            return false;
        case QEvent::FocusIn: {
            // Tab past the last control of a child window (Shift+Tab past its first) reaches the child
            // window's frame, which would hand the focus back to the control the keys left: they go round
            // to the window's first (or last) control instead.
            auto* sub = qobject_cast<QMdiSubWindow*>(watched);
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (!sub || (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason))
                return false;
            QWidget* stop = firstOrLastStop(sub, reason == Qt::TabFocusReason);
            if (!stop)
                return false;
            stop->setFocus(reason);
            return true;
        }
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            QAbstractButton* button = isEnter(key) ? pressedByEnter(watched) : nullptr;
            if (!button)
                return false;
            // The key is the button's: no shortcut of its window takes it, and a held key presses once.
            event->accept();
            if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
                press(button);
            return true;
        }
        default: return false;
        }
    }
};

}  // namespace

void ControlKeys::install()
{
    // The watcher is the application's and goes with it: a later application gets one of its own.
    if (!qApp || qApp->findChild<QObject*>(QString::fromLatin1(kWatcherName), Qt::FindDirectChildrenOnly))
        return;
    new ControlKeysWatcher;
}
