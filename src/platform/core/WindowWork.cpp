#include "platform/core/WindowWork.h"

#include "platform/core/DialogParent.h"
#include "platform/core/Messages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace {

std::vector<const WindowWork*>& running()
{
    static std::vector<const WindowWork*> list;
    return list;
}

// The window a widget belongs to: the child window's frame inside the main window, else its own window.
QWidget* holderOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
            return sub;
        if (w->isWindow())
            return w;
    }
    return nullptr;
}

// Whether closing `closing` closes `held`: the same window, a window holding it (the main window, the
// frame of a child window), or the child window's own widget inside its frame.
bool closes(const QWidget* closing, const QWidget* held)
{
    if (closing == held || closing->isAncestorOf(held))
        return true;
    return held->isAncestorOf(closing) && qobject_cast<QMdiSubWindow*>(closing->parentWidget()) != nullptr;
}

// Refuses every close of a window whose work runs, and tells the user why. Installed on the
// application with the first work; closes of any other window pass untouched.
class CloseRefusal : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Close || !watched->isWidgetType())
            return false;
        const QString refusal = WindowWork::refusalFor(static_cast<QWidget*>(watched));
        if (refusal.isEmpty())
            return false;
        event->ignore();
        // One word for one attempt: the child window's widget is asked after its frame, and a frame
        // that refused has already said it.
        if (!m_telling) {
            m_telling = true;
            Messages::warning(refusal);
            m_telling = false;
        }
        return true;
    }

private:
    bool m_telling = false;
};

}  // namespace

void WindowWork::guardCloses()
{
    static CloseRefusal* refusal = nullptr;
    if (refusal || !qApp)
        return;
    refusal = new CloseRefusal;
    refusal->setParent(qApp);
    qApp->installEventFilter(refusal);
}

namespace {

// The window work started without naming one belongs to: the one with the keyboard focus inside the
// main window, else the active child window (the focus may stand in a dialog of the work), else the
// window in front.
QWidget* windowOfTheFocus()
{
    QWidget* focus = QApplication::focusWidget();
    QWidget* main = DialogParent::mainWindow();
    if (main && focus && main->isAncestorOf(focus))
        return focus;
    if (auto* area = main ? main->findChild<QMdiArea*>() : nullptr; area && area->activeSubWindow())
        return area->activeSubWindow();
    if (focus)
        return focus;
    return QApplication::activeWindow() ? QApplication::activeWindow() : main;
}

QString captionOf(const QWidget* window)
{
    QString caption = window->windowTitle();
    if (auto* sub = qobject_cast<const QMdiSubWindow*>(window); sub && caption.isEmpty() && sub->widget())
        caption = sub->widget()->windowTitle();
    caption.remove(QStringLiteral("[*]"));
    return caption.trimmed();
}

}  // namespace

WindowWork::WindowWork(QWidget* window, const QString& what) : m_what(what)
{
    if (!window)
        window = windowOfTheFocus();
    m_window = holderOf(window);
    if (!m_window)
        return;
    guardCloses();
    running().push_back(this);
}

WindowWork::~WindowWork()
{
    auto& list = running();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

QWidget* WindowWork::window() const
{
    return m_window.data();
}

QString WindowWork::refusalFor(const QWidget* window)
{
    if (!window)
        return QString();
    // A dialog up over a command (an editor a save opened, a question) holds the windows under it, and
    // the program: the command goes on once the dialog closes, with its window still there.
    if (const QWidget* modal = QApplication::activeModalWidget(); modal && window->isWindow() && window != modal
        && !modal->isAncestorOf(window) && (window == DialogParent::mainWindow() || window->isAncestorOf(modal))) {
        const QString caption = captionOf(modal);
        const QString shown = caption.isEmpty() ? QString() : QStringLiteral(" «%1»").arg(caption);
        return window == DialogParent::mainWindow()
                   ? QStringLiteral("Программу нельзя закрыть, пока открыто окно%1. Закройте его и закройте программу снова.").arg(shown)
                   : QStringLiteral("Окно нельзя закрыть, пока открыто окно%1. Закройте его и закройте окно снова.").arg(shown);
    }
    for (const WindowWork* work : running()) {
        const QWidget* held = work->m_window.data();
        if (!held || !closes(window, held))
            continue;
        const QString caption = captionOf(held);
        const QString what = work->m_what.isEmpty() ? QStringLiteral("работа") : work->m_what;
        // The program is closed with the main window: a child window's work holds it as well.
        const bool program = window != held && window->isWindow() && window->isAncestorOf(held);
        const QString where = caption.isEmpty() ? QString() : QStringLiteral(" в окне «%1»").arg(caption);
        if (program)
            return QStringLiteral("Программу нельзя закрыть, пока%1 идёт %2. Дождитесь окончания и закройте программу снова.")
                .arg(where, what);
        return (caption.isEmpty() ? QStringLiteral("Окно нельзя закрыть, пока идёт %1.").arg(what)
                                  : QStringLiteral("Окно «%1» нельзя закрыть, пока идёт %2.").arg(caption, what))
               + QStringLiteral(" Дождитесь окончания и закройте окно снова.");
    }
    return QString();
}

bool WindowWork::anyRunning()
{
    return std::any_of(running().begin(), running().end(), [](const WindowWork* w) { return !w->m_window.isNull(); });
}
