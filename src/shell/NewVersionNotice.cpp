#include "shell/NewVersionNotice.h"

#include "data/common/ActionLog.h"
#include "data/maintenance/ProgramVersion.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"

std::optional<QString> NewVersionNotice::text(const QString& recorded, const QString& current, bool usedBefore)
{
    const QString before = recorded.trimmed();
    if (before == current || (before.isEmpty() && !usedBefore))
        return std::nullopt;
    QString t = QStringLiteral("Программа обновлена: установлена версия %1").arg(current);
    t += before.isEmpty() ? QStringLiteral(".") : QStringLiteral(" (до этого работала версия %1).").arg(before);
    t += QStringLiteral("\n\nКак работать в этой версии, рассказывает руководство пользователя (F1); страница новостей "
                        "об обновлениях открывается командой Сервис - «Обновить программу».");
    return t;
}

void NewVersionNotice::showOnce(bool usedBefore)
{
    const QString current = ProgramVersion::text();
    const QString recorded = GetSetting(QStringLiteral("User"), settingKey());
    if (recorded == current)
        return;
    // Recorded first: a start that ends while the message is up does not say it again.
    SaveSetting(QStringLiteral("User"), settingKey(), current);
    if (const std::optional<QString> message = text(recorded, current, usedBefore)) {
        WriteLog(QStringLiteral("Первый запуск версии ") + current);
        Messages::info(*message);
    }
}
