#include "platform/controls/SaveKeys.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

namespace {

// Watches the keys the application delivers: Ctrl+Enter pressed in the window or any control of it
// (not in another window it opened) runs the window's save.
class SaveKeysWatcher : public QObject {
public:
    SaveKeysWatcher(QWidget* window, std::function<void()> save) : QObject(window), m_window(window), m_save(std::move(save))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !m_window->isVisible() || (widget != m_window && !m_window->isAncestorOf(widget)))
            return false;
        // The keys are the window's: no control takes them as its own shortcut.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        m_save();
        return true;
    }

private:
    QWidget* m_window;
    std::function<void()> m_save;
};

// Enter that reached the dialog itself, none of its controls having taken it, presses OK; on another
// button it presses that button (one that takes Enter itself never lets it reach the dialog).
class DialogEnterWatcher : public QObject {
public:
    DialogEnterWatcher(QDialog* dialog, QAbstractButton* ok) : QObject(dialog), m_dialog(dialog), m_ok(ok)
    {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_dialog || event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !m_ok)
            return false;
        QWidget* focus = m_dialog->focusWidget();
        auto* button = qobject_cast<QAbstractButton*>(focus);
        if (button && button != m_ok && (qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button))) {
            if (button->isEnabled())
                button->click();
            return true;
        }
        PressLikeAClick(m_ok);
        return true;
    }

private:
    QDialog* m_dialog;
    QPointer<QAbstractButton> m_ok;
};

}  // namespace

void PressLikeAClick(QAbstractButton* button)
{
    if (!button || !button->isEnabled() || !button->isVisible())
        return;
    QWidget* window = button->window();
    if (window->focusWidget() == button) {
        button->click();
        return;
    }
    button->setFocus(Qt::OtherFocusReason);
    // The field left may refuse what it holds and take the focus back at once or once the focus change
    // is over (after its message): the click waits for that and is given up when the focus went back.
    QPointer<QAbstractButton> guard(button);
    QMetaObject::invokeMethod(
        button,
        [guard] {
            if (guard && guard->isEnabled() && guard->isVisible() && guard->window()->focusWidget() == guard)
                guard->click();
        },
        Qt::QueuedConnection);
}

void GiveDialogKeys(QDialog* dialog, QAbstractButton* ok)
{
    if (!dialog || !ok)
        return;
    new DialogEnterWatcher(dialog, ok);
    QPointer<QAbstractButton> guard(ok);
    InstallSaveKeys(dialog, [guard] { PressLikeAClick(guard); });
}

void InstallSaveKeys(QWidget* window, std::function<void()> save)
{
    new SaveKeysWatcher(window, std::move(save));
}

void GivePrintKey(QAction* print)
{
    if (!print)
        return;
    print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    print->setShortcutContext(Qt::WindowShortcut);
    if (!print->toolTip().contains(QStringLiteral("Ctrl+P")))
        print->setToolTip(print->toolTip() + QStringLiteral(" (Ctrl+P)"));
}
