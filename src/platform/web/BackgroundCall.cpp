/*
 * Hands the work to a std::thread and spins a local event loop until an atomic flag, polled every
 * 10 ms, says it is done; without a QCoreApplication the work runs directly in the caller.
 */
#include "platform/web/BackgroundCall.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>

void BackgroundCall::run(const std::function<void()>& work)
{
    if (!QCoreApplication::instance()) {
        work();
        return;
    }
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done)
            loop.quit();
    });
    poll.start();
    // Work that is already done skips the loop; work that finishes just after this check is caught
    // by the next timer tick.
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The worker uses locals of this function by reference, so it must end before they go out of
    // scope.
    worker.join();
}
