#include "support/EventLoopProbe.h"

EventLoopProbe::EventLoopProbe()
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] { ++m_ticks; });
    m_timer.start(50);
    m_clock.start();
}
