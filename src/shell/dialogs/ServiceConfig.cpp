#include "shell/dialogs/ServiceConfig.h"

#include "platform/core/Settings.h"

#include <QFileInfo>
#include <QSettings>

QString ServiceConfig::defaultPath()
{
    return QFileInfo(settingsFilePath(appExeName())).absolutePath() + QStringLiteral("/service.ini");
}

ServiceConfig ServiceConfig::load(const QString& path)
{
    ServiceConfig c;
    c.remoteToolDownload = QStringLiteral("https://anydesk.com/ru/downloads/linux");
    c.ammyyPage = QStringLiteral("https://www.ammyy.com/ru/");
    if (!QFileInfo::exists(path))
        return c;
    QSettings s(path, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("Service"));
    auto read = [&](const char* key, QString& target) {
        const QString v = s.value(QLatin1String(key)).toString().trimmed();
        if (!v.isEmpty())
            target = v;
    };
    read("updateService", c.updateService);
    read("docsFolder", c.docsFolder);
    read("instructionPage", c.instructionPage);
    read("site", c.site);
    read("supportPhone", c.supportPhone);
    read("supportEmail", c.supportEmail);
    read("remoteToolDownload", c.remoteToolDownload);
    read("ammyyPage", c.ammyyPage);
    read("updateNewsPage", c.updateNewsPage);
    s.endGroup();
    return c;
}
