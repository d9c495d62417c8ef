#include "data/common/OfficeHelpers.h"
#include "platform/core/WindowWork.h"

#include "platform/core/Folders.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>

namespace {
constexpr int kSheetNameLimit = 31;
}

QString MakeExcelSheetName(QString& name, const QString& suffix)
{
    for (const QChar c : {QChar('/'), QChar('\\'), QChar('?'), QChar(':'), QChar('*'), QChar('['), QChar(']')})
        name.remove(c);
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    const qsizetype room = kSheetNameLimit - suffix.size();
    if (room >= 0 && name.size() > room)
        name.truncate(room);
    const QString result = name + suffix;
    if (result.trimmed().isEmpty())
        return QStringLiteral("Лист1");
    return result;
}

QString CutTo31Chars(const QString& text)
{
    return text.size() >= kSheetNameLimit + 1 ? text.left(kSheetNameLimit) : text;
}

QString SanitizeFileName(QString& name)
{
    for (const QChar c : {QChar('*'), QChar('|'), QChar('\\'), QChar(':'), QChar('"'), QChar('<'), QChar('>'),
                          QChar('?'), QChar('/')})
        name.replace(c, QLatin1Char(' '));
    return name;
}

QString DocumentsFolder()
{
    return Folders::dataSubfolder(QStringLiteral("Документы"));
}

QString FirstFreeFileName(const QString& folder, const QString& baseName, const QString& extension)
{
    // Names put together from a document's parts, or with forbidden characters blanked, may hold blanks
    // side by side or at the end.
    const QString base = baseName.simplified();
    QString name = base + extension;
    for (int n = 1; QFileInfo::exists(folder + QLatin1Char('/') + name); ++n)
        name = base + QStringLiteral(" (%1)").arg(n) + extension;
    return name;
}

int WaitForProcess(QProcess& process)
{
    if (process.state() != QProcess::NotRunning) {
        // The user may go on working while the program runs: not in the window that waits for it.
        const WindowWork work;
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&process, &QProcess::errorOccurred, &loop, [&loop, &process](QProcess::ProcessError) {
            if (process.state() == QProcess::NotRunning)
                loop.quit();
        });
        if (process.state() != QProcess::NotRunning)
            loop.exec();
    }
    if (process.error() == QProcess::FailedToStart)
        return 0;
    if (process.exitStatus() == QProcess::CrashExit)
        return -1;
    return process.exitCode();
}

bool ShellAndWait(const QString& exePath, const QString& arguments, short& exitCode, short windowStyle)
{
    Q_UNUSED(windowStyle);
    QStringList parts = QProcess::splitCommand(exePath + QLatin1Char(' ') + arguments);
    if (parts.isEmpty())
        return false;
    const QString program = parts.takeFirst();
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, parts);
    if (!process.waitForStarted(-1))
        return false;
    exitCode = static_cast<short>(WaitForProcess(process));
    return true;
}
