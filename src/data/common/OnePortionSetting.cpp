#include "data/common/OnePortionSetting.h"

#include "platform/core/Settings.h"

#include <QRegularExpression>

namespace {
const QString kSection = QStringLiteral("User");
const QString kKey = QStringLiteral("ChOdin");
}  // namespace

int OnePortionSetting()
{
    static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch m = leading.match(GetSetting(kSection, kKey, QString()));
    bool ok = false;
    const int v = m.hasMatch() ? m.captured(1).toInt(&ok) : 0;
    return ok ? v : 1;
}

bool LargePaperSetting() { return GetSetting(kSection, QStringLiteral("ListA3"), QString()).trimmed() == QStringLiteral("1"); }

void SaveLargePaperSetting(bool on) { SaveSetting(kSection, QStringLiteral("ListA3"), on ? QStringLiteral("1") : QStringLiteral("0")); }

void SaveOnePortionSetting(bool on) { SaveSetting(kSection, kKey, on ? QStringLiteral("1") : QStringLiteral("0")); }
