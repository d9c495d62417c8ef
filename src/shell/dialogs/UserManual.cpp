/*
 * Opens the user manual, asking the update service first and falling back to the PDF in the
 * program folder. OpenUserManual drives the rest: an answer judged online leads to the docs
 * address, otherwise the chapter's page is looked up in the index file and a command line is built
 * for the default PDF viewer. A failed lookup or launch drops to plain opening of the file, and a
 * missing or unopenable file ends in a message. Page 0 stands for "no page", and an empty program
 * name for "this viewer cannot be given one".
 */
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

// An empty answer, which is also what OpenUserManual passes for a failed request or a status other
// than 200, means the local manual. The first two characters decide, case-sensitively: "N 5" is
// local, "New" is online.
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

std::vector<std::pair<QString, int>> manualPageIndex()
{
    std::vector<std::pair<QString, int>> chapters;
    QFile index(manualPageIndexPath());
    if (!index.open(QIODevice::ReadOnly | QIODevice::Text))
        return chapters;
    while (!index.atEnd()) {
        // A usable line has exactly two tab-separated parts. Trimming also removes a trailing tab,
        // so a chapter without a page becomes one part and is skipped. A page that is not a
        // number, or is negative, becomes 0.
        const QStringList parts = QString::fromUtf8(index.readLine()).trimmed().split(QLatin1Char('\t'));
        if (parts.size() == 2)
            chapters.emplace_back(parts.at(0), qMax(0, parts.at(1).toInt()));
    }
    return chapters;
}

// Reads the index file anew on each call with a chapter; the first line naming the chapter wins.
int manualChapterPage(const QString& chapter)
{
    if (chapter.isEmpty())
        return 0;
    for (const auto& [anchor, page] : manualPageIndex())
        if (anchor == chapter)
            return page;
    return 0;
}

// Takes the program from the Exec line and drops the line's own arguments, field codes such as %U
// included. The name without its folder picks the viewer, while the program is started by the path
// the entry gave. For "env A=1 /usr/bin/evince %U" and page 7 the result is /usr/bin/evince with
// "--page-label=7" and the file.
PdfViewerLaunch pdfViewerLaunch(const QString& execLine, const QString& file, int page)
{
    QStringList words = QProcess::splitCommand(execLine);
    // "env NAME=value program ..." starts the program with a changed environment.
    if (!words.isEmpty() && QFileInfo(words.first()).fileName() == QLatin1String("env")) {
        words.removeFirst();
        while (!words.isEmpty() && words.first().contains(QLatin1Char('=')))
            words.removeFirst();
    }
    // Page numbers start at 1, so the 0 of an unknown chapter yields an empty launch.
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
    // Encoding escapes blanks and non-Latin letters of the file name. "#page=" is added after it,
    // so that its "#" still separates the fragment from the path.
    if (browsers.contains(name))
        return {program, {QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + QStringLiteral("#page=") + n}};
    return {};
}

QString defaultPdfViewerExec()
{
    return DesktopLinks::defaultApplicationExec(QStringLiteral("application/pdf"));
}

bool OpenUserManual(const QString& chapter)
{
    // One line for one opening, online or local, with the chapter asked for.
    WriteLog(chapter.isEmpty() ? QStringLiteral("Открытие руководства") : QStringLiteral("Открытие руководства: ") + chapter);
    const ServiceConfig config = ServiceConfig::load();
    // Without both settings the service is not asked and the local file is used at once.
    if (!config.updateService.isEmpty() && !config.docsFolder.isEmpty()) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        const WebReply reply = WebRequest::post(config.updateService,
                                                {{QStringLiteral("mode"), QStringLiteral("getVersion")},
                                                 {QStringLiteral("prog"), ProgramInfo::productName()}},
                                                15);
        // Override cursors are stacked, so this call must match the one before the request, with
        // no return in between.
        QApplication::restoreOverrideCursor();
        const QString answer = reply.ok && reply.status == 200 ? QString::fromUtf8(reply.body) : QString();
        if (manualAnswerMeansOnline(answer)) {
            // The folder may be configured with or without the final slash; the address gets
            // exactly one.
            QString folder = config.docsFolder;
            if (!folder.endsWith(QLatin1Char('/')))
                folder += QLatin1Char('/');
            return DesktopLinks::open(QUrl(folder + QStringLiteral("index.html")));
        }
    }

    const QString path = localManualPath();
    const QString fileName = QStringLiteral("Руководство пользователя.pdf");
    if (!QFileInfo::exists(path)) {
        Messages::show(QStringLiteral("Руководство пользователя не найдено. Оно должно находиться в папке программы: ")
                           + QDir::toNativeSeparators(Folders::programFolder()) + QStringLiteral(" в файле: \"")
                           + fileName
                           + QStringLiteral("\". Найдите файл руководства самостоятельно с помощью файлового менеджера "
                                            "или установите программу заново."),
                       MsgIcon::Warning);
        return false;
    }
    const int page = manualChapterPage(chapter);
    if (page > 0) {
        // The absolute path keeps the file findable whatever folder the viewer runs in, and the
        // browser form needs it for its file URL.
        const PdfViewerLaunch launch = pdfViewerLaunch(defaultPdfViewerExec(), QFileInfo(path).absoluteFilePath(), page);
        // A viewer that is unknown or does not start falls through to plain opening below, which
        // loses the page but still shows the manual.
        if (!launch.program.isEmpty() && DesktopLinks::startProgram(launch.program, launch.arguments))
            return true;
    }
    if (!DesktopLinks::openFile(path, false)) {
        Messages::show(QStringLiteral("Не удается открыть Руководство пользователя: для файлов PDF не выбрана программа "
                                      "просмотра. Откройте файл ")
                           + QDir::toNativeSeparators(path)
                           + QStringLiteral(" с помощью файлового менеджера, либо, выбрав программу просмотра PDF, "
                                            "снова через меню программы Справка - Руководство пользователя. ")
                           + DesktopLinks::installAdvice(path),
                       MsgIcon::None);
        return false;
    }
    return true;
}
