#pragma once
#include <QCoreApplication>
#include <QEvent>

// What the program has posted is delivered, a few rounds deep, and the windows it closed meanwhile are
// deleted: the state a user's next action finds.
inline void SettleEvents()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
