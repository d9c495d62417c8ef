#include "platform/core/DialogParent.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace DialogParent {

namespace {

QPointer<QWidget>& mainWindowPointer()
{
    static QPointer<QWidget> window;
    return window;
}

// Where the keyboard goes back to when a modal window closes: the window that had it when the modal one
// was shown, and its widget with the focus.
struct KeyboardPlace {
    QPointer<QWidget> window;
    QPointer<QWidget> focus;
};

class KeyboardReturn : public QObject {
public:
    using QObject::QObject;

    // `window` takes the keyboard when the modal windows now closing have closed.
    void returnTo(QWidget* window) { m_returnTo = window; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Hide) || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow() || window == mainWindowPointer().data() || closesOnItsOwn(window))
            return false;
        if (type == QEvent::Show) {
            if (window->isModal()) {
                m_open.insert(window, placeBefore(window));
                // A window shown again before this one opened has had the keyboard back already.
                m_returnTo.clear();
            }
            return false;
        }
        // A window the window manager hides (minimized) comes back by itself.
        if (event->spontaneous() || !m_open.contains(window))
            return false;
        const KeyboardPlace place = m_open.take(window);
        m_lastClosed = place;
        QTimer::singleShot(0, this, [this, place, closed = QPointer<QWidget>(window)] { giveBack(place, closed); });
        return false;
    }

private:
    // The window with the keyboard as `modal` is shown. Just after another modal window closed the
    // window manager may not have given the keyboard to anyone yet: the place that one went back to.
    KeyboardPlace placeBefore(QWidget* modal) const
    {
        QWidget* active = QApplication::activeWindow();
        if (active && active != modal && active->isVisible() && !closesOnItsOwn(active)) {
            QWidget* focus = QApplication::focusWidget();
            return {active, focus && focus->window() == active ? focus : active->focusWidget()};
        }
        if (m_lastClosed.window && m_lastClosed.window->isVisible() && m_lastClosed.window != modal)
            return m_lastClosed;
        QWidget* parent = modal->parentWidget() ? modal->parentWidget()->window() : mainWindowPointer().data();
        if (parent && parent != modal)
            return {parent, parent->focusWidget()};
        return {};
    }

    void giveBack(KeyboardPlace place, const QPointer<QWidget>& closed)
    {
        // A window of its own that hid while its work asked and shows again after the answer (the find
        // window after a search that found nothing) is where the user was: it has the keyboard.
        if (QWidget* back = m_returnTo.data(); back && back->isVisible() && back != closed.data()) {
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != back)
                return;
            m_returnTo.clear();
            place = {back, back->focusWidget()};
        }
        QWidget* window = place.window.data();
        if (!window || !window->isVisible() || (closed && closed->isVisible()))
            return;
        // Another modal window in front (the next question) gives the keyboard back when it closes.
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window)
            return;
        QWidget* focus = place.focus && place.focus->window() == window && place.focus->isVisible() ? place.focus.data() : nullptr;
        // The dialog's own work moved the keyboard inside that window (a window it opened in the main
        // window has it now): the window gets the keyboard back where the program put it.
        if (focus && window->focusWidget() && window->focusWidget() != focus)
            focus = nullptr;
        if (QApplication::activeWindow() == window && (!focus || focus->hasFocus()))
            return;
        window->activateWindow();
        if (focus)
            focus->setFocus(Qt::ActiveWindowFocusReason);
    }

    QHash<QWidget*, KeyboardPlace> m_open;
    KeyboardPlace m_lastClosed;
    QPointer<QWidget> m_returnTo;
};

QPointer<KeyboardReturn>& installedReturn()
{
    static QPointer<KeyboardReturn> installed;
    return installed;
}

}  // namespace

void keepKeyboardAcrossDialogs()
{
    QPointer<KeyboardReturn>& installed = installedReturn();
    if (installed || !qApp)
        return;
    installed = new KeyboardReturn(qApp);
    qApp->installEventFilter(installed);
}

void showAgainWithKeyboard(QWidget* window)
{
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
    if (KeyboardReturn* keyboard = installedReturn().data())
        keyboard->returnTo(window);
}

bool closesOnItsOwn(const QWidget* window)
{
    const Qt::WindowType type = window->windowType();
    return type == Qt::SplashScreen || type == Qt::Popup || type == Qt::ToolTip;
}

QWidget* current()
{
    for (QWidget* candidate : {QApplication::activeModalWidget(), QApplication::activeWindow()}) {
        if (!candidate)
            continue;
        QWidget* window = candidate->window();
        if (window->isVisible() && !closesOnItsOwn(window))
            return window;
    }
    return mainWindowPointer().data();
}

void setMainWindow(QWidget* window)
{
    mainWindowPointer() = window;
    if (window)
        keepKeyboardAcrossDialogs();
}

QWidget* mainWindow()
{
    return mainWindowPointer().data();
}

}  // namespace DialogParent
