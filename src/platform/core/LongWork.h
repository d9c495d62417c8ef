#pragma once
#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

// Thrown by LongWork::step when the user stopped the work: the caller undoes what it did (its
// transaction rolled back, the file as before) and says so.
class WorkStopped : public std::runtime_error {
public:
    WorkStopped();
};

// Long work on the window thread that the user may stop. Once it has run for a second, a window
// shows what it does, how far it has got and a button to stop it; the next step then throws
// WorkStopped. Without a window installed (tests, work without the main window) it only counts.
class LongWork {
public:
    // What shows the work to the user: made when the work has run for the delay.
    class Window {
    public:
        virtual ~Window() = default;
        virtual void progress(int done, int steps) = 0;
        // True once the user asked to stop.
        virtual bool stopRequested() = 0;
    };
    using WindowMaker = std::function<std::unique_ptr<Window>(const QString& text)>;

    // `steps` 0: work of no known length, shown as going on.
    LongWork(const QString& text, int steps);
    ~LongWork();
    LongWork(const LongWork&) = delete;
    LongWork& operator=(const LongWork&) = delete;
    // `done` of the steps are done; throws WorkStopped when the user stopped the work.
    void step(int done);

    // The window's maker (empty: none), set by the program at start-up.
    static void installWindow(WindowMaker maker);
    // How long the work runs before its window shows, in milliseconds (a second; a test sets 0).
    static void setDelay(int milliseconds);

private:
    QString m_text;
    int m_steps = 0;
    QElapsedTimer m_timer;
    std::unique_ptr<Window> m_window;
};
