#pragma once
// Driving a window on the virtual desktop by keys, as a user at the keyboard does: waiting until a
// window is on the screen and active, pressing keys to the widget with the focus, and naming that widget.
#include "app/OnAShippedDatabase.h"
#include "app/RunningProgram.h"
#include "support/ShippedDatabase.h"

#include "lists/ListWindowWidget.h"
#include "menus/MenuReqWindow.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <optional>

namespace desktopkeys {

// True when the suite runs at twice the scale (or more): every window then has half the room.
inline bool atDoubledScale()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->devicePixelRatio() >= 2.0;
}

// Where the screenshots for a reviewer go: a folder of their own at twice the scale.
inline QString screensFolder()
{
    return QString::fromUtf8(KORVEL_DESKTOP_SCREENS) + (atDoubledScale() ? QStringLiteral("-doubled") : QString());
}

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

// The program started on a shipped database and shown on the virtual desktop, with its child windows
// opened from the menu as a user opens them.
class ProgramOnDesktop : public OnAShippedDatabase {
protected:
    template <class T>
    T* activeChild()
    {
        QMdiSubWindow* sub = m_program->main->findChild<QMdiArea*>()->activeSubWindow();
        return sub ? qobject_cast<T*>(sub->widget()) : nullptr;
    }
    // Opens the window of menu item `item` and waits until it is on the screen; nullptr when the active
    // child is no T.
    template <class T>
    T* open(const char* item)
    {
        m_program->main->menuItem(QString::fromLatin1(item))->trigger();
        settle(400);
        T* window = activeChild<T>();
        if (window)
            onScreen(window);
        return window;
    }

    // The menu-requirements' journal over the sample day, with menu-requirement `document` selected and
    // the keyboard on its list; nullptr when the journal does not open or does not hold it.
    ListWindowWidget* openMenuRequirementJournalOn(long long document)
    {
        ListWindowWidget* journal = open<ListWindowWidget>("mnuM");
        if (!journal)
            return nullptr;
        journal->findChild<QDateEdit*>(QStringLiteral("DTPicker2"))->setDate(ShippedDatabase::kSampleDay.addDays(-1));
        journal->findChild<QDateEdit*>(QStringLiteral("DTPicker3"))->setDate(ShippedDatabase::kSampleDay.addDays(1));
        settle();
        if (!journal->selectRowById(document))
            return nullptr;
        journal->masterList().setFocus();
        return journal;
    }

    // The sample day's menu-requirement opened from its journal by Enter, on the screen; nullptr when it
    // does not open. The questions on the way are the caller's to script first; `shipped` is kept by the
    // caller while the window is used.
    MenuReqWindow* openSampleMenuRequirement(ShippedDatabase& shipped)
    {
        if (!openMenuRequirementJournalOn(shipped.sampleMenuRequirement()))
            return nullptr;
        press(Qt::Key_Return);
        settle(600);
        MenuReqWindow* req = activeChild<MenuReqWindow>();
        if (req)
            onScreen(req);
        return req;
    }

    void SetUp() override
    {
        OnAShippedDatabase::SetUp();
        m_program.emplace();
        ASSERT_NE(m_program->main.data(), nullptr);
        m_program->main->show();
        onScreen(m_program->main);
    }
    void TearDown() override
    {
        m_program.reset();
        OnAShippedDatabase::TearDown();
    }

    std::optional<RunningProgram> m_program;
};

}  // namespace desktopkeys
