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
#include <QFile>
#include <QProcess>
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

QString manualPageIndexPath()
{
    return Folders::programFile(QStringLiteral("Руководство пользователя.pages"));
}

int manualChapterPage(const QString& chapter)
{
    if (chapter.isEmpty())
        return 0;
    QFile index(manualPageIndexPath());
    if (!index.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    while (!index.atEnd()) {
        const QStringList parts = QString::fromUtf8(index.readLine()).trimmed().split(QLatin1Char('\t'));
        if (parts.size() == 2 && parts.at(0) == chapter)
            return qMax(0, parts.at(1).toInt());
    }
    return 0;
}

PdfViewerLaunch pdfViewerLaunch(const QString& execLine, const QString& file, int page)
{
    QStringList words = QProcess::splitCommand(execLine);
    // "env NAME=value program ..." starts the program with a changed environment.
    if (!words.isEmpty() && QFileInfo(words.first()).fileName() == QLatin1String("env")) {
        words.removeFirst();
        while (!words.isEmpty() && words.first().contains(QLatin1Char('=')))
            words.removeFirst();
    }
    if (words.isEmpty() || page < 1)
        return {};
    const QString program = words.first();
    const QString name = QFileInfo(program).fileName();
    const QString n = QString::number(page);
    // The viewers that take a page on their command line, each in its own way. A PDF of this manual has
    // no page labels, so a label is the page's number.
    if (name == QLatin1String("evince") || name == QLatin1String("atril") || name == QLatin1String("xreader"))
        return {program, {QStringLiteral("--page-label=") + n, file}};
    if (name == QLatin1String("okular"))
        return {program, {QStringLiteral("-p"), n, file}};
    if (name == QLatin1String("zathura"))
        return {program, {QStringLiteral("--page=") + n, file}};
    if (name == QLatin1String("qpdfview"))
        return {program, {file + QLatin1Char('#') + n}};
    if (name.startsWith(QLatin1String("mupdf")) || name == QLatin1String("xpdf"))
        return {program, {file, n}};
    static const QStringList browsers = {
        QStringLiteral("firefox"), QStringLiteral("firefox-esr"), QStringLiteral("chromium"),
        QStringLiteral("chromium-browser"), QStringLiteral("google-chrome"), QStringLiteral("google-chrome-stable"),
        QStringLiteral("microsoft-edge"), QStringLiteral("brave-browser"),
    };
    if (browsers.contains(name))
        return {program, {QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + QStringLiteral("#page=") + n}};
    return {};
}

namespace {

QStringList xdgDirs(const char* homeVariable, const QString& homeDefault, const char* dirsVariable,
                    const QString& dirsDefault, const QString& below)
{
    QStringList dirs;
    const QString home = qEnvironmentVariable(homeVariable);
    dirs << (home.isEmpty() ? QDir::homePath() + homeDefault : home) + below;
    QString more = qEnvironmentVariable(dirsVariable);
    if (more.isEmpty())
        more = dirsDefault;
    for (const QString& d : more.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        dirs << d + below;
    return dirs;
}

// The value of `key` in `group` of a desktop-entry style file; empty when it has none.
QString desktopFileValue(const QString& path, const QString& group, const QString& key)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    bool inGroup = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1Char('[') + group + QLatin1Char(']');
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed() == key)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

QString applicationExec(const QStringList& applicationDirs, const QString& desktopId)
{
    for (const QString& dir : applicationDirs) {
        const QString path = dir + QLatin1Char('/') + desktopId;
        if (QFileInfo::exists(path))
            return desktopFileValue(path, QStringLiteral("Desktop Entry"), QStringLiteral("Exec"));
    }
    return {};
}

}  // namespace

QString defaultPdfViewerExec()
{
    const QString mime = QStringLiteral("application/pdf");
    const QStringList applications = xdgDirs("XDG_DATA_HOME", QStringLiteral("/.local/share"), "XDG_DATA_DIRS",
                                             QStringLiteral("/usr/local/share:/usr/share"), QStringLiteral("/applications"));
    QStringList lists;
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toLower().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& dir : xdgDirs("XDG_CONFIG_HOME", QStringLiteral("/.config"), "XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"), QString())
                                  + applications) {
        for (const QString& desktop : desktops)
            lists << dir + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list");
        lists << dir + QStringLiteral("/mimeapps.list");
    }
    for (const QString& list : lists) {
        for (const QString& id : desktopFileValue(list, QStringLiteral("Default Applications"), mime).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString exec = applicationExec(applications, id.trimmed());
            if (!exec.isEmpty())
                return exec;
        }
    }
    for (const QString& dir : applications) {
        const QString ids = desktopFileValue(dir + QStringLiteral("/mimeinfo.cache"), QStringLiteral("MIME Cache"), mime);
        for (const QString& id : ids.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString exec = applicationExec(applications, id.trimmed());
            if (!exec.isEmpty())
                return exec;
        }
    }
    return {};
}

void OpenUserManual(const QString& chapter)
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
    const int page = manualChapterPage(chapter);
    if (page > 0) {
        const PdfViewerLaunch launch = pdfViewerLaunch(defaultPdfViewerExec(), QFileInfo(path).absoluteFilePath(), page);
        if (!launch.program.isEmpty() && DesktopLinks::startProgram(launch.program, launch.arguments))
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
