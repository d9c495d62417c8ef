#include "platform/controls/SaveKeys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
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

}  // namespace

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
