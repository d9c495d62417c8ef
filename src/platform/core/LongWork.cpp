#include "platform/core/LongWork.h"

namespace {
LongWork::WindowMaker g_maker;
int g_delay = 1000;
}  // namespace

WorkStopped::WorkStopped() : std::runtime_error("Работа прервана пользователем.") {}

LongWork::LongWork(const QString& text, int steps) : m_text(text), m_steps(steps)
{
    m_timer.start();
}

LongWork::~LongWork() = default;

void LongWork::step(int done)
{
    if (!m_window && g_maker && m_timer.elapsed() >= g_delay)
        m_window = g_maker(m_text);
    if (!m_window)
        return;
    m_window->progress(done, m_steps);
    if (m_window->stopRequested())
        throw WorkStopped();
}

void LongWork::installWindow(WindowMaker maker) { g_maker = std::move(maker); }
void LongWork::setDelay(int milliseconds) { g_delay = milliseconds; }
