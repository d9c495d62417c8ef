#include "platform/core/StopPoint.h"

#include <QByteArray>
#include <csignal>
#include <cstdlib>
#include <cstring>

void StopPoint(const char* step)
{
    static const QByteArray wanted = qgetenv("KORVEL_STOP_AT");
    if (!wanted.isEmpty() && std::strcmp(wanted.constData(), step) == 0)
        std::raise(SIGKILL);
}
