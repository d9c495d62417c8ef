#include "platform/core/StopPoint.h"

#include <QByteArray>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {
StopPointHook g_hook = nullptr;
}

void SetStopPointHook(StopPointHook hook)
{
    g_hook = hook;
}

void StopPoint(const char* step)
{
    if (g_hook)
        g_hook(step);
    static const QByteArray wanted = qgetenv("KORVEL_STOP_AT");
    if (!wanted.isEmpty() && std::strcmp(wanted.constData(), step) == 0)
        std::raise(SIGKILL);
}
