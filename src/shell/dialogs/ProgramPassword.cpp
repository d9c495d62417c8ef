#include "shell/dialogs/ProgramPassword.h"

#include "platform/core/Settings.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace {
const QString kSection = QStringLiteral("User");
const QString kKey = QStringLiteral("Passw");
const QString kDerivedScheme = QStringLiteral("pbkdf2-sha256");
const QString kOldScheme = QStringLiteral("sha256");
constexpr int kKeyLength = 32;

// Two texts compared in a time that does not tell how much of them matched.
bool sameText(const QString& a, const QString& b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    if (x.size() != y.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < x.size(); ++i)
        difference |= static_cast<unsigned char>(x[i] ^ y[i]);
    return difference == 0;
}
}

bool ProgramPassword::isSet()
{
    return !GetSetting(kSection, kKey, QString()).isEmpty();
}

QString ProgramPassword::derived(const QString& password, const QString& salt, int iterations)
{
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(),
                                                              QByteArray::fromHex(salt.toLatin1()), iterations, kKeyLength);
    return kDerivedScheme + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$') + salt + QLatin1Char('$')
        + QString::fromLatin1(key.toHex());
}

QString ProgramPassword::oldHashed(const QString& password, const QString& salt)
{
    const QByteArray digest = QCryptographicHash::hash(salt.toUtf8() + password.toUtf8(), QCryptographicHash::Sha256);
    return kOldScheme + QLatin1Char('$') + salt + QLatin1Char('$') + QString::fromLatin1(digest.toHex());
}

bool ProgramPassword::check(const QString& typed)
{
    const QString stored = GetSetting(kSection, kKey, QString());
    if (stored.isEmpty())
        return true;
    const QString password = typed.trimmed();
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() == 4 && parts.at(0) == kDerivedScheme) {
        bool ok = false;
        const int iterations = parts.at(1).toInt(&ok);
        return ok && iterations > 0 && sameText(derived(password, parts.at(2), iterations), stored);
    }
    if (parts.size() == 3 && parts.at(0) == kOldScheme) {
        if (!sameText(oldHashed(password, parts.at(1)), stored))
            return false;
        store(password);   // the older form goes at its first right answer
        return true;
    }
    return false;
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
    SaveSetting(kSection, kKey, derived(password, QString::fromLatin1(salt.toHex())));
    return true;
}
