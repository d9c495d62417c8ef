#include "shell/NewVersionNotice.h"

#include "data/common/ActionLog.h"
#include "data/common/ManualChapters.h"
#include "data/maintenance/ProgramVersion.h"
#include "platform/core/ManualHelp.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "shell/dialogs/ServiceConfig.h"

std::optional<QString> NewVersionNotice::text(const QString& recorded, const QString& current, bool usedBefore,
                                              const QString& newsPage)
{
    const QString before = recorded.trimmed();
    if (before == current || (before.isEmpty() && !usedBefore))
        return std::nullopt;
    QString t = QStringLiteral("Программа обновлена: установлена версия %1").arg(current);
    t += before.isEmpty() ? QStringLiteral(".") : QStringLiteral(" (до этого работала версия %1).").arg(before);
    t += QStringLiteral("\n\nПри первом запуске новая версия дополняет базу данных тем, что нужно для ее работы. Как "
                        "работать в этой версии, рассказывает руководство пользователя (F1)");
    // The news page is named only where one is set: without it the command would only say so.
    t += newsPage.trimmed().isEmpty() ? QStringLiteral(".")
                                      : QStringLiteral("; страница новостей об обновлениях открывается командой Сервис - "
                                                       "«Обновить программу».");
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
    if (const std::optional<QString> message = text(recorded, current, usedBefore, ServiceConfig::load().updateNewsPage)) {
        WriteLog(QStringLiteral("Первый запуск версии ") + current);
        // F1, which the notice names, opens the part of the manual on updating.
        const ManualHelp::BoxChapter chapter(ManualChapters::Upgrade);
        Messages::info(*message);
    }
}
