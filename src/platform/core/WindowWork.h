#pragma once
#include <QPointer>
#include <QString>

class QWidget;

// Work a window has started and not yet finished: a print, a calculation, a fill with its progress, a
// program waited for. Such work may run an event loop of its own (a progress window, a message, a
// wait), and in it the user's Esc, the window's close box, the «Окно» commands or the end of the program
// would close the window, and free its data, under the work still using them. While a WindowWork lives,
// every close of its window, of the main window holding it and of the program is refused with a message
// saying why; the window closes as usual once the work has finished. In the same way, while a dialog is
// up (an editor or a question a command opened), the program is not closed under it.
//
//   WindowWork work(this, QStringLiteral("печать"));
class WindowWork {
public:
    // `window`: the window whose work it is (any widget inside it will do); nullptr: the window of the
    // widget with the keyboard focus, else the active window. `what` names the work in the refusal
    // ("печать"); empty: "работа".
    explicit WindowWork(QWidget* window = nullptr, const QString& what = QString());
    ~WindowWork();
    WindowWork(const WindowWork&) = delete;
    WindowWork& operator=(const WindowWork&) = delete;

    // The window the work holds open (the child window's frame inside the main window); nullptr when none.
    QWidget* window() const;

    // The words that refuse to close `window` now (empty: no work holds it). A window is held by work of
    // its own and by work of any window inside it.
    static QString refusalFor(const QWidget* window);
    // True while any window's work runs.
    static bool anyRunning();
    // From now on every close is checked: refused while a window's work holds the window, and a close of
    // the program (the main window) or of a window under a dialog refused while the dialog is up, with
    // a message saying why. The main window installs it; the first work does too.
    static void guardCloses();

private:
    QPointer<QWidget> m_window;
    QString m_what;
};
