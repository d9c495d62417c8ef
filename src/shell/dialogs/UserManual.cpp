#include "shell/dialogs/UserManual.h"

#include "platform/core/Folders.h"
#include "platform/core/Messages.h"
#include "platform/web/WebRequest.h"
#include "shell/dialogs/ProgramInfo.h"
#include "shell/dialogs/ServiceConfig.h"
#include "data/common/ActionLog.h"

#include <QApplication>
#include "shell/dialogs/DesktopLinks.h"
#include <QDir>
#include <QFileInfo>
#include <QUrl>

bool manualAnswerMeansOnline(const QString& answer)
{
    if (answer.isEmpty())
        return false;
    const QString head = answer.left(2);
    return head != QLatin1String("N ") && head != QLatin1String("N|");
}

QString localManualPath()
{
    return Folders::programFile(QStringLiteral("Руководство пользователя.pdf"));
}

void OpenUserManual()
{
    WriteLog(QStringLiteral("Открытие руководства"));
    const ServiceConfig config = ServiceConfig::load();
    if (!config.updateService.isEmpty() && !config.docsFolder.isEmpty()) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        const WebReply reply = WebRequest::post(config.updateService,
                                                {{QStringLiteral("mode"), QStringLiteral("getVersion")},
                                                 {QStringLiteral("prog"), ProgramInfo::productName()}},
                                                15);
        QApplication::restoreOverrideCursor();
        const QString answer = reply.ok && reply.status == 200 ? QString::fromUtf8(reply.body) : QString();
        if (manualAnswerMeansOnline(answer)) {
            QString folder = config.docsFolder;
            if (!folder.endsWith(QLatin1Char('/')))
                folder += QLatin1Char('/');
            DesktopLinks::open(QUrl(folder + QStringLiteral("index.html")));
            return;
        }
    }

    WriteLog(QStringLiteral("Открытие руководства"));
    const QString path = localManualPath();
    const QString fileName = QStringLiteral("Руководство пользователя.pdf");
    if (!QFileInfo::exists(path)) {
        Messages::show(QStringLiteral("Руководство пользователя не найдено. Оно должно находиться в папке программы: ")
                           + QDir::toNativeSeparators(Folders::programFolder()) + QStringLiteral(" в файле: \"")
                           + fileName
                           + QStringLiteral("\". Найдите файл руководства самостоятельно с помощью файлового менеджера "
                                            "или установите программу заново."),
                       MsgIcon::Warning);
        return;
    }
    if (!DesktopLinks::open(QUrl::fromLocalFile(path))) {
        Messages::show(QStringLiteral("Не удается открыть Руководство пользователя: для файлов PDF не выбрана программа "
                                      "просмотра. Откройте файл ")
                           + QDir::toNativeSeparators(path)
                           + QStringLiteral(" с помощью файлового менеджера, либо, выбрав программу просмотра PDF, "
                                            "снова через меню программы Справка - Руководство пользователя."),
                       MsgIcon::None);
    }
}
