#include "shell/dialogs/DesktopLinks.h"

#include "platform/core/Messages.h"
#include "platform/core/SavedFileMessage.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <optional>

namespace {
DesktopLinks::Opener& opener()
{
    static DesktopLinks::Opener o;
    return o;
}
DesktopLinks::Starter& starter()
{
    static DesktopLinks::Starter s;
    return s;
}

// What a user installs on Debian to open a kind of file: the kind's name and the packages, the ones the
// package of the program recommends first (an office program comes with its Russian interface).
struct MissingProgram {
    QString kind;
    QString packages;
};

MissingProgram missingProgramFor(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QString office = QStringLiteral(" libreoffice-l10n-ru");
    if (QFileInfo(path).isDir())
        return {QStringLiteral("папок"), QStringLiteral("pcmanfm")};
    if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xls") || suffix == QLatin1String("ods")
        || suffix == QLatin1String("csv"))
        return {QStringLiteral("электронных таблиц (.") + suffix + QLatin1Char(')'), QStringLiteral("libreoffice-calc") + office};
    if (suffix == QLatin1String("docx") || suffix == QLatin1String("doc") || suffix == QLatin1String("odt")
        || suffix == QLatin1String("rtf"))
        return {QStringLiteral("текстовых документов (.") + suffix + QLatin1Char(')'), QStringLiteral("libreoffice-writer") + office};
    if (suffix == QLatin1String("pdf"))
        return {QStringLiteral("PDF"), QStringLiteral("evince")};
    if (suffix == QLatin1String("htm") || suffix == QLatin1String("html"))
        return {QStringLiteral("веб-страниц (.") + suffix + QLatin1Char(')'), QStringLiteral("firefox-esr")};
    return {QStringLiteral("вида .") + suffix, QStringLiteral("mousepad")};
}

}  // namespace

bool DesktopLinks::open(const QUrl& url)
{
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

bool DesktopLinks::startProgram(const QString& program, const QStringList& arguments)
{
    if (starter())
        return starter()(program, arguments);
    return QProcess::startDetached(program, arguments);
}

void DesktopLinks::setOpener(Opener o)
{
    opener() = std::move(o);
}

void DesktopLinks::setStarter(Starter s)
{
    starter() = std::move(s);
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

// Whether the program an Exec line starts is installed (an entry may outlive its program).
bool execInstalled(const QString& exec)
{
    QStringList words = QProcess::splitCommand(exec);
    if (!words.isEmpty() && QFileInfo(words.first()).fileName() == QLatin1String("env")) {
        words.removeFirst();
        while (!words.isEmpty() && words.first().contains(QLatin1Char('=')))
            words.removeFirst();
    }
    return !words.isEmpty() && !QStandardPaths::findExecutable(words.first()).isEmpty();
}

bool inSandbox()
{
    return QFileInfo::exists(QStringLiteral("/.flatpak-info")) || !qEnvironmentVariableIsEmpty("SNAP");
}

// What the desktop's default programs are chosen from, as it stands: the settings xdg-mime reads, the
// folders of the applications' entries and xdg-mime itself, each with its time of change (not the
// settings' folder, which every saved setting changes). The same answer stands while this does.
QString defaultsFingerprint(const QString& xdgMime)
{
    QStringList parts;
    for (const char* variable : {"PATH", "HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS",
                                 "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
        parts << qEnvironmentVariable(variable);
    QStringList files{xdgMime};
    for (const QString& dir : xdgDirs("XDG_CONFIG_HOME", QStringLiteral("/.config"), "XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"), {}))
        files << dir + QStringLiteral("/mimeapps.list");
    for (const QString& dir : xdgDirs("XDG_DATA_HOME", QStringLiteral("/.local/share"), "XDG_DATA_DIRS",
                                      QStringLiteral("/usr/local/share:/usr/share"), QStringLiteral("/applications")))
        files << dir << dir + QStringLiteral("/mimeapps.list") << dir + QStringLiteral("/defaults.list")
              << dir + QStringLiteral("/mimeinfo.cache");
    for (const QString& file : files) {
        const QFileInfo info(file);
        parts << (info.exists() ? QString::number(info.lastModified().toMSecsSinceEpoch()) + QLatin1Char('/') + QString::number(info.size())
                                : QStringLiteral("-"));
    }
    return parts.join(QLatin1Char('|'));
}

// What `xdg-mime query <what> <subject>` prints: empty when it answers nothing or fails, none when
// xdg-mime is missing, hangs or dies.
std::optional<QString> askXdgMime(const QString& what, const QString& subject)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return std::nullopt;
    QProcess query;
    query.setProcessChannelMode(QProcess::SeparateChannels);
    query.start(xdgMime, {QStringLiteral("query"), what, subject});
    if (!query.waitForFinished(15000)) {
        query.kill();
        query.waitForFinished(1000);
        return std::nullopt;
    }
    if (query.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    if (query.exitCode() != 0)
        return QString();
    return QString::fromUtf8(query.readAllStandardOutput());
}

// The same, empty when it cannot be had, with a desktop's default program asked once while what it is
// chosen from stays as it was (no default too): xdg-mime looks through every application's entry and
// takes a second or more, and F1 and every opened form would wait for it each time.
QString xdgMimeQuery(const QString& what, const QString& subject)
{
    if (what != QLatin1String("default"))
        return askXdgMime(what, subject).value_or(QString());
    static auto* known = new QHash<QString, QString>;   // kept to the process's very end
    const QString key = subject + QLatin1Char('\n') + defaultsFingerprint(QStandardPaths::findExecutable(QStringLiteral("xdg-mime")));
    const auto it = known->constFind(key);
    if (it != known->constEnd())
        return *it;
    const std::optional<QString> answer = askXdgMime(what, subject);
    if (answer)
        known->insert(key, *answer);
    return answer.value_or(QString());
}

// The type xdg-open takes a file for: xdg-mime answers as xdg-open asks (through the desktop's own
// tools, or on a plain window manager through `file` or `mimetype`). Empty when it cannot tell, and
// then xdg-open cannot open the file either.
QString openerFileType(const QString& path)
{
    // "type; charset=…" from some tools: the type alone.
    const QString answer = xdgMimeQuery(QStringLiteral("filetype"), QFileInfo(path).absoluteFilePath()).section(QLatin1Char('\n'), 0, 0);
    return answer.section(QLatin1Char(';'), 0, 0).trimmed();
}

// Whether xdg-open can tell the type of `path` (a folder's it always can).
bool openerKnowsType(const QString& path)
{
    return QFileInfo(path).isDir() || !openerFileType(path).isEmpty();
}

}  // namespace

QString DesktopLinks::programFor(const QString& path)
{
    // Without xdg-open Qt has no way to hand a file to the desktop.
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        return {};
    const QFileInfo info(path);
    // The program xdg-open will start is the default one for the type xdg-open takes the file for (a
    // file not written yet is judged by its name).
    const QString mime = info.isDir()     ? QStringLiteral("inode/directory")
                         : info.exists() ? openerFileType(path)
                                         : QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension).name();
    if (mime.isEmpty())
        return {};
    const QString exec = defaultApplicationExec(mime);
    return execInstalled(exec) ? exec : QString();
}

QString DesktopLinks::whyNotOpened(const QString& path)
{
    const QString native = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        return QStringLiteral("Не удается открыть ") + native
               + QStringLiteral(": на компьютере нет программы xdg-open, через которую открываются файлы и папки. ") + installAdvice(path);
    if (QFileInfo::exists(path) && !openerKnowsType(path))
        return QStringLiteral("Не удается открыть ") + native
               + QStringLiteral(": программа xdg-open не может определить вид файла. ") + installAdvice(path);
    return QStringLiteral("Не удается открыть ") + native + QStringLiteral(": на компьютере нет программы для ")
           + missingProgramFor(path).kind + QStringLiteral(". ") + installAdvice(path);
}

QString DesktopLinks::installAdvice(const QString& path)
{
    // Everything missing is named in one command: a user who installs what the first message names
    // must not meet a second message naming the next thing.
    const MissingProgram missing = missingProgramFor(path);
    const QFileInfo info(path);
    const QString mime = info.isDir() ? QStringLiteral("inode/directory")
                                      : QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension).name();
    const bool programMissing = !execInstalled(defaultApplicationExec(mime));
    const QString program = programMissing ? QLatin1Char(' ') + missing.packages : QString();
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        return QStringLiteral("Установите ее") + (programMissing ? QStringLiteral(" и программу для ") + missing.kind : QString())
               + QStringLiteral(" командой «sudo apt install xdg-utils") + program + QStringLiteral("», затем откройте файл снова.");
    if (info.exists() && !openerKnowsType(path))
        return QStringLiteral("Установите программу, по которой xdg-open узнает вид файла")
               + (programMissing ? QStringLiteral(", и программу для ") + missing.kind : QString())
               + QStringLiteral(", командой «sudo apt install file") + program + QStringLiteral("», затем откройте файл снова.");
    // Choosing a program in a file manager is no advice where the file manager itself is what is missing.
    if (info.isDir())
        return QStringLiteral("Установите программу для ") + missing.kind + QStringLiteral(", например командой «sudo apt install ")
               + missing.packages + QStringLiteral("», затем откройте папку снова.");
    return QStringLiteral("Установите программу для ") + missing.kind + QStringLiteral(", например командой «sudo apt install ")
           + missing.packages + QStringLiteral("», или выберите программу для таких файлов в файловом менеджере, затем откройте файл снова.");
}

bool DesktopLinks::openFile(const QString& path, bool tell)
{
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    // A recorder (tests) answers for the desktop. Without a screen there is nothing to open a file on and
    // nobody to tell: that counts as done. Otherwise a program must be there to take the file, since the
    // desktop's opener starts and fails on its own, out of the user's sight.
    bool opened = false;
    if (opener())
        opened = opener()(url);
    else if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return true;
    else if (inSandbox())
        // In a Flatpak or Snap sandbox the desktop portal asks for the program itself.
        opened = QDesktopServices::openUrl(url);
    else
        opened = !programFor(path).isEmpty() && QDesktopServices::openUrl(url);
    if (!opened && tell)
        Messages::show(whyNotOpened(path), MsgIcon::Warning);
    return opened;
}

QString DesktopLinks::unopenedFolderText(const QString& folder)
{
    return DesktopLinks::whyNotOpened(folder)
           + QStringLiteral("\n\nПуть к папке можно выделить или скопировать кнопкой «Скопировать путь» и "
                            "открыть папку в другой программе:\n")
           + QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath());
}

bool DesktopLinks::openFolder(const QString& folder)
{
    if (openFile(folder, false))
        return true;
    SavedFileMessage::showUnopenedFolder(unopenedFolderText(folder), QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath()));
    return false;
}

QString DesktopLinks::folderRefusal(const QString& folder)
{
    if (opener() || QGuiApplication::platformName() == QLatin1String("offscreen") || inSandbox())
        return QString();
    return programFor(folder).isEmpty() ? unopenedFolderText(folder) : QString();
}

QString DesktopLinks::fileRefusal(const QString& path)
{
    if (opener() || QGuiApplication::platformName() == QLatin1String("offscreen") || inSandbox())
        return QString();
    return programFor(path).isEmpty() ? whyNotOpened(path) : QString();
}

QString DesktopLinks::defaultApplicationExec(const QString& mime)
{
    // The desktop is asked as its own opener asks it: xdg-mime answers from the desktop in use (GNOME's
    // and KDE's own registries, else the user's and the system's mimeapps.list, the applications' MIME
    // cache, and at last the MIME types the installed applications declare, which is all a fresh system
    // without desktop-file-utils has).
    const QStringList answers = xdgMimeQuery(QStringLiteral("default"), mime).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList applications = xdgDirs("XDG_DATA_HOME", QStringLiteral("/.local/share"), "XDG_DATA_DIRS",
                                             QStringLiteral("/usr/local/share:/usr/share"), QStringLiteral("/applications"));
    for (const QString& answer : answers) {
        const QString id = answer.trimmed();
        if (!id.endsWith(QLatin1String(".desktop")))
            continue;
        QString exec = applicationExec(applications, id);
        // A desktop id "vendor-name.desktop" may stand for the entry vendor/name.desktop.
        if (exec.isEmpty() && id.contains(QLatin1Char('-')))
            exec = applicationExec(applications, QString(id).replace(id.indexOf(QLatin1Char('-')), 1, QLatin1Char('/')));
        if (!exec.isEmpty())
            return exec;
    }
    return {};
}
