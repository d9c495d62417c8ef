#include "platform/mail/MailConfig.h"

#include "platform/core/Settings.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

bool MailConfig::complete() const
{
    return !server.trimmed().isEmpty() && !account.trimmed().isEmpty() && !password.isEmpty()
        && !mailbox.trimmed().isEmpty() && port > 0;
}

QString MailConfig::defaultPath()
{
    return QFileInfo(settingsFilePath(appExeName())).absolutePath() + QStringLiteral("/mail.ini");
}

bool MailConfig::readableByOthers(const QString& path)
{
    if (!QFileInfo::exists(path))
        return false;
    return QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther);
}

MailConfig MailConfig::load(const QString& path)
{
    MailConfig c;
    if (!QFileInfo::exists(path))
        return c;
    QSettings s(path, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("Mail"));
    c.server = s.value(QStringLiteral("server")).toString().trimmed();
    c.port = s.value(QStringLiteral("port"), 465).toInt();
    c.ssl = s.value(QStringLiteral("ssl"), true).toBool();
    c.insecure = s.value(QStringLiteral("insecure"), false).toBool();
    c.account = s.value(QStringLiteral("account")).toString().trimmed();
    c.password = s.value(QStringLiteral("password")).toString();
    c.mailbox = s.value(QStringLiteral("mailbox")).toString().trimmed();
    s.endGroup();
    return c;
}

void MailConfig::save(const QString& path) const
{
    QSettings s(path, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("Mail"));
    s.setValue(QStringLiteral("server"), server);
    s.setValue(QStringLiteral("port"), port);
    s.setValue(QStringLiteral("ssl"), ssl);
    if (insecure)
        s.setValue(QStringLiteral("insecure"), true);
    else
        s.remove(QStringLiteral("insecure"));
    s.setValue(QStringLiteral("account"), account);
    s.setValue(QStringLiteral("password"), password);
    s.setValue(QStringLiteral("mailbox"), mailbox);
    s.endGroup();
    s.sync();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}
