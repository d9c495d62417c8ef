#pragma once
// Driving a window on the virtual desktop by keys, as a user at the keyboard does: waiting until a
// window is on the screen and active, pressing keys to the widget with the focus, and naming that widget.
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace desktopkeys {

// Lets the window manager and the program answer for `ms` milliseconds.
inline void settle(int ms = 200)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// Waits, bounded, until the window is on the screen and active.
inline void onScreen(QWidget* window)
{
    window = window->window();
    window->activateWindow();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 3000 && !(window->windowHandle() && window->windowHandle()->isExposed() && window->isActiveWindow()))
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    settle();
}

// A key as the keyboard gives it, to the widget with the focus.
inline void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString())
{
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    ASSERT_NE(target, nullptr);
    QTest::sendKeyEvent(QTest::Click, target, Qt::Key(key), text, modifiers);
    QApplication::processEvents();
}

// The widget with the focus, by its class and object name.
inline QString focusName()
{
    QWidget* w = QApplication::focusWidget();
    return w ? QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName() : QStringLiteral("(none)");
}

}  // namespace desktopkeys
