#include "platform/core/StatusReporter.h"

namespace {
class SilentReporter final : public StatusReporter {
public:
    void setStatusText(const QString&) override {}
    void setProgressRange(int) override {}
    void setProgressValue(int) override {}
};
SilentReporter g_silent;
StatusReporter* g_current = &g_silent;
}

StatusReporter& StatusReporter::current() { return *g_current; }
void StatusReporter::install(StatusReporter* reporter) { g_current = reporter ? reporter : &g_silent; }
