#pragma once
#include "platform/core/StatusReporter.h"

#include <QStringList>

// The texts of the status line while it lives, newest last; the reporter before it is put back after.
class StatusLog : public StatusReporter {
public:
    StatusLog() : m_previous(StatusReporter::current()) { StatusReporter::install(this); }
    ~StatusLog() override { StatusReporter::install(&m_previous); }
    void setStatusText(const QString& text) override { texts << text; }
    void setProgressRange(int) override {}
    void setProgressValue(int) override {}
    QStringList texts;

private:
    StatusReporter& m_previous;
};
