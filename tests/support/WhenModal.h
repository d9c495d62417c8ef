#pragma once
#include <QApplication>
#include <QObject>
#include <QTimer>
#include <functional>

// Acts once on the next modal dialog of class T, as soon as it is the active modal widget: for a test
// that starts a command which shows a dialog with exec(). Register the handler before the command; a
// handler may register the next one before it clicks what opens a further dialog.
// The handlers still waiting for their dialog. A test's handler that found no dialog is dropped when
// the test ends, so it never acts on a dialog of the next test.
inline QObject& pendingModalHandlers()
{
    static QObject* holder = new QObject;
    return *holder;
}

inline void dropPendingModalHandlers()
{
    qDeleteAll(pendingModalHandlers().findChildren<QTimer*>(Qt::FindDirectChildrenOnly));
}

template <class T>
void whenModal(std::function<void(T*)> act)
{
    auto* timer = new QTimer(&pendingModalHandlers());
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(dialog);
        }
    });
    timer->start();
}
