#include "shell/dialogs/RemoteSupport.h"

#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "platform/core/StatusReporter.h"
#include "platform/web/WebRequest.h"
#include "shell/dialogs/DesktopLinks.h"
#include "shell/dialogs/WebPageDialog.h"
#include "shell/dialogs/ServiceConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace {

const QString kSettings = QStringLiteral("Settings");
const QString kSwitch = QStringLiteral("УдаленДоступСооб");

QString contacts(const ServiceConfig& c)
{
    return QStringLiteral("по бесплатному телефону ") + c.supportPhone + QStringLiteral(" или e-mail: ") + c.supportEmail
        + QStringLiteral("\r\n\r\nПоказывать это сообщение в дальнейшем?");
}

void askOnce(const QString& text)
{
    if (RemoteSupport::messageSwitchedOff())
        return;
    if (Messages::show(text, MsgIcon::Information, MsgButtons::YesNo) == MsgAnswer::No)
        SaveSetting(kSettings, kSwitch, QStringLiteral("True"));
}

// Opens one of the configured pages in the desktop's browser. A page whose address is not configured,
// or that the desktop cannot open, is reported as such; nothing was cancelled by the user.
void openWebPage(const QString& address, const QString& configKey, const QString& page)
{
    if (address.trimmed().isEmpty()) {
        Messages::warning(QStringLiteral("Не задан адрес страницы ") + page + QStringLiteral(". Укажите его в файле ")
                          + QDir::toNativeSeparators(ServiceConfig::defaultPath()) + QStringLiteral(" (раздел [Service], параметр ")
                          + configKey + QStringLiteral(")."));
        return;
    }
    if (!WebPageDialog::showWebPage(address))
        Messages::warning(QStringLiteral("Не удается открыть страницу ") + address.trimmed() + QStringLiteral(" в браузере."));
}

}

bool RemoteSupport::messageSwitchedOff()
{
    const QString v = GetSetting(kSettings, kSwitch, QStringLiteral("False")).trimmed();
    if (v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok && n != 0;
}

QString RemoteSupport::findRemoteTool()
{
    QString path = QStandardPaths::findExecutable(QStringLiteral("anydesk"));
    if (path.isEmpty() && QFileInfo(QStringLiteral("/opt/anydesk/anydesk")).isExecutable())
        path = QStringLiteral("/opt/anydesk/anydesk");
    return path;
}

void RemoteSupport::mnuAnyDesk()
{
    GetRemoteTool(findRemoteTool(), ServiceConfig::load().remoteToolDownload);
}

void RemoteSupport::GetRemoteTool(const QString& toolPath, const QString& url)
{
    if (!toolPath.isEmpty() && QFileInfo(toolPath).isExecutable()) {
        StartRemoteTool(toolPath);
        return;
    }
    if (!Messages::askYesNo(QStringLiteral("К сожалению, программа для удаленного доступа не найдена. Скачать с "
                                           "официального сайта и запустить программу AnyDesk?")))
        return;
    // The vendor ships the Linux program as a package to install: its download page opens in the browser.
    openWebPage(url, QStringLiteral("remoteToolDownload"), QStringLiteral("загрузки программы AnyDesk"));
}

void RemoteSupport::StartRemoteTool(const QString& toolPath)
{
    askOnce(QStringLiteral("Сообщите нам название программы и данные для подключения к Вашему компьютеру ")
            + contacts(ServiceConfig::load()));
    DesktopLinks::startProgram(toolPath);
    StatusReporter::current().setStatusText(QStringLiteral("Запуск программы удаленного доступа..."));
}

void RemoteSupport::mnuAA()
{
    askOnce(QStringLiteral("Скачайте с официального сайта программу для удаленного доступа, после сообщите нам название "
                           "программы и данные для подключения к Вашему компьютеру ")
            + contacts(ServiceConfig::load()));
    openWebPage(ServiceConfig::load().ammyyPage, QStringLiteral("ammyyPage"), QStringLiteral("программы Ammyy Admin"));
}

void RemoteSupport::mnuSpravUD()
{
    openWebPage(ServiceConfig::load().instructionPage, QStringLiteral("instructionPage"),
                QStringLiteral("инструкции по удаленному доступу"));
}

bool RemoteSupport::DownloadFile(const QString& url, const QString& savePath)
{
    StatusReporter::current().setStatusText(QStringLiteral("Идет скачивание программы удаленного доступа..."));
    // The download's own answer: a file left at the path by an earlier run is no success.
    return WebRequest::download(url, savePath) && QFileInfo::exists(savePath);
}
