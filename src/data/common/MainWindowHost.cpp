#include "data/common/MainWindowHost.h"

namespace {
MainWindowHost*& current()
{
    static MainWindowHost* host = nullptr;
    return host;
}
}

MainWindowHost* MainWindowHost::instance()
{
    return current();
}

void MainWindowHost::install(MainWindowHost* host)
{
    current() = host;
}
