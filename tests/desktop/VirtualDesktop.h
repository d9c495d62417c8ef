#pragma once
// A desktop of its own for the tests that look at windows as a user sees them: a virtual X server (Xvfb)
// on a free display at a laptop's common screen size, with a light window manager (openbox) that frames,
// places and activates windows as a desktop does. Started before the QApplication, stopped when the
// object goes away; every wait is bounded, and a failure says what could not be started and why.
#include <QSize>
#include <QString>

class VirtualDesktop {
public:
    explicit VirtualDesktop(const QSize& screen);
    ~VirtualDesktop();
    VirtualDesktop(const VirtualDesktop&) = delete;
    VirtualDesktop& operator=(const VirtualDesktop&) = delete;

    // Starts the server and the window manager and points DISPLAY at them; false with `error()` set
    // when either cannot be started within its time.
    bool start();
    QString error() const { return m_error; }
    QString display() const { return m_display; }

private:
    bool startServer();
    bool startWindowManager();

    QSize m_screen;
    int m_server = -1;          // process ids
    int m_windowManager = -1;
    QString m_display;
    QString m_error;
    QString m_workFolder;
};
