#pragma once
// The settings of a user who has only run this version before: every other setting the test program's
// earlier tests left (print options, periods, window states) is taken away for the scope and put back
// at its end, so a test sees what a new user sees whatever ran before it in the same process.
#include "data/maintenance/ProgramVersion.h"
#include "platform/core/Settings.h"

#include <QSettings>
#include <QVariant>
#include <utility>
#include <vector>

class FreshSettings {
public:
    FreshSettings()
    {
        QSettings s(settingsFilePath(appExeName()), QSettings::IniFormat);
        for (const QString& key : s.allKeys())
            m_before.emplace_back(key, s.value(key));
        s.clear();
        s.sync();
        SaveSetting(QStringLiteral("User"), QStringLiteral("ProgramVersion"), ProgramVersion::text());
    }
    ~FreshSettings()
    {
        QSettings s(settingsFilePath(appExeName()), QSettings::IniFormat);
        s.clear();
        for (const auto& [key, value] : m_before)
            s.setValue(key, value);
        s.sync();
    }
    FreshSettings(const FreshSettings&) = delete;
    FreshSettings& operator=(const FreshSettings&) = delete;

private:
    std::vector<std::pair<QString, QVariant>> m_before;
};
