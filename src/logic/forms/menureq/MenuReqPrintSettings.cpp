#include "logic/forms/menureq/MenuReqPrintSettings.h"

#include "data/common/OnePortionSetting.h"
#include "platform/core/Settings.h"

namespace menureqprint {

namespace {

const QString kUser = QStringLiteral("User");

// The whole number at the start of a text, as the forms read their switches; nothing when none.
bool leadingInteger(const QString& text, int* value)
{
    const QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        ++i;
    const int digitsFrom = i;
    while (i < t.size() && t[i].isDigit())
        ++i;
    if (i == digitsFrom)
        return false;
    bool ok = false;
    const int v = t.left(i).toInt(&ok);
    if (ok)
        *value = v;
    return ok;
}

}  // namespace

QString FontSizeText(const QString& key)
{
    const QString stored = GetSetting(kUser, key, QString());
    if (!stored.isEmpty())
        return stored;
    return key == PrintSettingKeys::schrif1 ? QStringLiteral("10") : QStringLiteral("8");
}

int SwitchValue(const QString& key)
{
    const QString stored = GetSetting(kUser, key, QString());
    if (stored.isEmpty())
        return key == PrintSettingKeys::dub ? 1 : 0;
    int v = 0;
    return leadingInteger(stored, &v) ? v : 0;
}

int printsOnePortion() { return OnePortionSetting(); }

void SaveSwitch(const QString& key, bool on)
{
    SaveSetting(kUser, key, on ? QStringLiteral("1") : QStringLiteral("0"));
}

void SaveFontSize(const QString& key, const QString& text)
{
    SaveSetting(kUser, key, text);
}

}  // namespace menureqprint
