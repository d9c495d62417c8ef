#include "shell/dialogs/ProgramUpdate.h"

#include "data/common/ActionLog.h"
#include "platform/core/Messages.h"
#include "shell/dialogs/WebPageDialog.h"
#include "shell/dialogs/ProgramInfo.h"
#include "shell/dialogs/ServiceConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

ProgramUpdate::Installation ProgramUpdate::installationOf(const QString& executable, const QString& packageInfoFolder)
{
    QFile list(QDir(packageInfoFolder).filePath(QStringLiteral("korvel.list")));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
        return Installation::SourceBuild;
    const QString path = QFileInfo(executable).absoluteFilePath();
    const QString canonical = QFileInfo(executable).canonicalFilePath();
    while (!list.atEnd()) {
        const QString line = QString::fromUtf8(list.readLine()).trimmed();
        if (!line.isEmpty() && (line == path || line == canonical))
            return Installation::DebianPackage;
    }
    return Installation::SourceBuild;
}

QString ProgramUpdate::text(const QString& version, Installation installation, const QString& executable, const QString& newsPage)
{
    QString t = QStringLiteral("Установлена программа %1, версия %2.\n\n").arg(ProgramInfo::productName(), version);
    if (installation == Installation::DebianPackage) {
        t += QStringLiteral("Программа установлена пакетом Debian \"korvel\" и обновляется менеджером пакетов системы: "
                            "выполните в терминале \"sudo apt update\" и \"sudo apt install --only-upgrade korvel\" "
                            "или обновите пакет в программе обновления системы. Новый пакет поставщика "
                            "(korvel_<версия>_<архитектура>.deb) устанавливается командой \"sudo apt install ./korvel_....deb\".");
    } else {
        t += QStringLiteral("Программа собрана из исходного кода (%1). Чтобы обновить ее, получите новую версию исходного "
                            "кода, соберите ее (cmake --build) и установите (cmake --install) или запустите вместо этой.")
                 .arg(QDir::toNativeSeparators(QFileInfo(executable).absolutePath()));
    }
    t += QStringLiteral("\n\nУстановка новой версии базу данных не меняет; при первом запуске новая версия дополняет ее "
                        "тем, что нужно для ее работы. Перед обновлением сохраните копию базы данных "
                        "(\"Сервис\" - \"Архивировать базу данных\").\n\n");
    if (newsPage.trimmed().isEmpty())
        t += QStringLiteral("Страница новостей об обновлениях не задана: укажите ее адрес в файле %1 (раздел [Service], "
                            "параметр updateNewsPage).")
                 .arg(QDir::toNativeSeparators(ServiceConfig::defaultPath()));
    else
        t += QStringLiteral("Сейчас откроется страница новостей об обновлениях: %1").arg(newsPage.trimmed());
    return t;
}

void ProgramUpdate::run()
{
    WriteLog(QStringLiteral("Обновление программы"));
    const QString executable = QCoreApplication::applicationFilePath();
    const QString page = ServiceConfig::load().updateNewsPage;
    Messages::info(text(ProgramInfo::versionNumber(), installationOf(executable), executable, page));
    if (!page.trimmed().isEmpty() && !WebPageDialog::showWebPage(page))
        Messages::warning(QStringLiteral("Не удается открыть страницу ") + page.trimmed() + QStringLiteral(" в браузере."));
}
