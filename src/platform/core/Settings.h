#pragma once
#include <QString>

// The per-user settings store: text values under an application name, a section and a key, kept in
// an INI file of the per-user config folder. Sections are matched regardless of letter case ("user"
// and "User" are one section); keys are kept as written, Cyrillic included.
QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue);
void SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value);
void DeleteSetting(const QString& appName, const QString& section, const QString& key);

// The same with the program's own application name (the executable's name).
QString GetSetting(const QString& section, const QString& key, const QString& defaultValue = QString());
void SaveSetting(const QString& section, const QString& key, const QString& value);

// The executable's name, the application name of the program's own settings.
QString appExeName();
// The INI file that holds the settings of an application name.
QString settingsFilePath(const QString& appName);
