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

namespace {
QString largePaperKey(int kind) { return kind == 1 ? QStringLiteral("ListA3SCH") : QStringLiteral("ListA3"); }
const QString kOnA4Key = QStringLiteral("ListA3NaA4");
bool switchOn(const QString& key) { return GetSetting(kSection, key, QString()).trimmed() == QStringLiteral("1"); }
void saveSwitch(const QString& key, bool on) { SaveSetting(kSection, key, on ? QStringLiteral("1") : QStringLiteral("0")); }
}  // namespace

bool LargePaperSetting(int kind) { return switchOn(largePaperKey(kind)); }

void SaveLargePaperSetting(int kind, bool on) { saveSwitch(largePaperKey(kind), on); }

bool LargePaperOnA4Setting() { return switchOn(kOnA4Key); }

void SaveLargePaperOnA4Setting(bool on) { saveSwitch(kOnA4Key, on); }

void SaveOnePortionSetting(bool on) { SaveSetting(kSection, kKey, on ? QStringLiteral("1") : QStringLiteral("0")); }
