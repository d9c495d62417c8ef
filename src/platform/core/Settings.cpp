#include "platform/core/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

namespace {

// QSettings would treat "User" and "user" as two groups; the stored section's own spelling is found
// first so that both spellings reach the same values.
QString storedSection(QSettings& s, const QString& section)
{
    const QStringList groups = s.childGroups();
    for (const QString& g : groups) {
        if (g.compare(section, Qt::CaseInsensitive) == 0)
            return g;
    }
    return section;
}

}

QString appExeName()
{
    QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (name.isEmpty())
        name = QStringLiteral("korvel");
    return name;
}

QString settingsFilePath(const QString& appName)
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.config");
    return dir + QStringLiteral("/Korvel/") + appName + QStringLiteral(".ini");
}

namespace {
// The settings hold the user's paths and options: readable and writable by the user only.
void keepPrivate(const QString& file)
{
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}
}

QString GetSetting(const QString& appName, const QString& section, const QString& key, const QString& defaultValue)
{
    QSettings s(settingsFilePath(appName), QSettings::IniFormat);
    s.beginGroup(storedSection(s, section));
    const QVariant v = s.value(key);
    s.endGroup();
    if (!v.isValid())
        return defaultValue;
    return v.toString();
}

void SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value)
{
    QSettings s(settingsFilePath(appName), QSettings::IniFormat);
    s.beginGroup(storedSection(s, section));
    s.setValue(key, value);
    s.endGroup();
    s.sync();
    keepPrivate(s.fileName());
}

void DeleteSetting(const QString& appName, const QString& section, const QString& key)
{
    QSettings s(settingsFilePath(appName), QSettings::IniFormat);
    s.beginGroup(storedSection(s, section));
    s.remove(key);
    s.endGroup();
    s.sync();
    keepPrivate(s.fileName());
}

QString GetSetting(const QString& section, const QString& key, const QString& defaultValue)
{
    return GetSetting(appExeName(), section, key, defaultValue);
}

void SaveSetting(const QString& section, const QString& key, const QString& value)
{
    SaveSetting(appExeName(), section, key, value);
}
