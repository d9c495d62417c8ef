#pragma once
// One setting of the program kept as it was while a test changes it: put back at the end of the scope,
// or removed when it was not set before.
#include "platform/core/Settings.h"

#include <QString>

class KeptSetting {
public:
    KeptSetting(QString section, QString key)
        : m_section(std::move(section))
        , m_key(std::move(key))
        , m_before(GetSetting(m_section, m_key, QString()))
    {
    }
    ~KeptSetting()
    {
        if (m_before.isEmpty())
            DeleteSetting(appExeName(), m_section, m_key);
        else
            SaveSetting(m_section, m_key, m_before);
    }
    KeptSetting(const KeptSetting&) = delete;
    KeptSetting& operator=(const KeptSetting&) = delete;

private:
    QString m_section;
    QString m_key;
    QString m_before;
};
