#pragma once
#include <QElapsedTimer>
#include <QTimer>

// Counts the ticks of a short timer while a blocking call runs, so a test can check that the call
// kept the event loop turning, and measures how long the call took.
class EventLoopProbe {
public:
    EventLoopProbe();
    int ticks() const { return m_ticks; }
    qint64 elapsedMs() const { return m_clock.elapsed(); }

private:
    int m_ticks = 0;
    QTimer m_timer;
    QElapsedTimer m_clock;
};
