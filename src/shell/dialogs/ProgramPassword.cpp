#include "shell/dialogs/ProgramPassword.h"

#include "platform/core/Settings.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

namespace {
const QString kSection = QStringLiteral("User");
const QString kKey = QStringLiteral("Passw");
}

bool ProgramPassword::isSet()
{
    return !GetSetting(kSection, kKey, QString()).isEmpty();
}

QString ProgramPassword::hashed(const QString& password, const QString& salt)
{
    const QByteArray digest = QCryptographicHash::hash(salt.toUtf8() + password.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("sha256$") + salt + QLatin1Char('$') + QString::fromLatin1(digest.toHex());
}

bool ProgramPassword::check(const QString& typed)
{
    const QString stored = GetSetting(kSection, kKey, QString());
    if (stored.isEmpty())
        return true;
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 3 || parts.at(0) != QLatin1String("sha256"))
        return false;
    return hashed(typed.trimmed(), parts.at(1)) == stored;
}

bool ProgramPassword::store(const QString& typed)
{
    const QString password = typed.trimmed();
    if (password.isEmpty()) {
        SaveSetting(kSection, kKey, QString());
        return false;
    }
    QByteArray salt(16, '\0');
    for (char& c : salt)
        c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    SaveSetting(kSection, kKey, hashed(password, QString::fromLatin1(salt.toHex())));
    return true;
}
