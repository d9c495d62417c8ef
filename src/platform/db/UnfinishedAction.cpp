#include "platform/db/UnfinishedAction.h"

#include "platform/core/Folders.h"
#include "platform/db/DatabaseCore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>

#include <mutex>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kPrefix = QStringLiteral(".action.");
const QString kSuffix = QStringLiteral(".unfinished");

// A database as the markers name it, whichever way its path was written.
QString databaseKey(const QString& path)
{
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
}

// The outermost action under way in this program, by database, and how many are nested in it.
struct Outer {
    UnfinishedAction* action = nullptr;
    int depth = 0;
};

QMap<QString, Outer>& underWay()
{
    static QMap<QString, Outer> actions;
    return actions;
}

// The actions are begun and ended on the thread of the windows; a commit may come from another one.
std::mutex& underWayMutex()
{
    static std::mutex mutex;
    return mutex;
}

}  // namespace

UnfinishedAction::UnfinishedAction(const QString& what, const QString& leftAs, const QString& database)
    : m_what(what)
    , m_leftAs(leftAs)
    , m_database(databaseKey(database))
{
    const std::lock_guard<std::mutex> lock(underWayMutex());
    Outer& outer = underWay()[m_database];
    m_part = outer.depth++ > 0;
    if (m_part) {
        // The outer action takes the words of the first part that has any, when it had none of its own.
        if (outer.action->m_what.isEmpty() && !what.isEmpty()) {
            outer.action->m_what = what;
            outer.action->m_leftAs = leftAs;
            outer.action->open();
        }
        return;
    }
    outer.action = this;
    m_token = QString::number(QRandomGenerator::system()->generate64(), 16);
    if (!m_what.isEmpty())
        open();
}

void UnfinishedAction::open()
{
    const QDir data(Folders::dataFolder());
    if (!data.exists())
        return;
    // The marker is written without waiting for the disk: it only has to outlive a killed program, and
    // what the page cache holds does; a power cut that loses it loses nothing of the books either.
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_path = data.filePath(kPrefix + QString::number(::getpid()) + (attempt ? QStringLiteral("-%1").arg(attempt) : QString()) + kSuffix);
        m_fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (m_fd < 0 && errno != EEXIST)
            return;
    }
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_EX | LOCK_NB);
    write();
}

UnfinishedAction::~UnfinishedAction()
{
    const std::lock_guard<std::mutex> lock(underWayMutex());
    if (--underWay()[m_database].depth <= 0)
        underWay().remove(m_database);
    if (m_fd < 0)
        return;
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
}

void UnfinishedAction::declare(bool done, const QString& words)
{
    const std::lock_guard<std::mutex> lock(underWayMutex());
    UnfinishedAction* outer = m_part ? underWay().value(m_database).action : this;
    if (!outer)
        return;
    outer->m_steps << (done ? QStringLiteral("done\t") : QStringLiteral("left\t")) + QString(words).replace(QLatin1Char('\n'), QLatin1Char(' '));
    outer->m_declared = int(outer->m_steps.size());
    // Written before the commit: a kill before it finds the step in the marker and not in the file.
    if (outer->m_fd >= 0)
        outer->write();
}

void UnfinishedAction::storedByNextCommit(const QString& doneAs)
{
    declare(true, doneAs);
}

void UnfinishedAction::leftByNextCommit(const QString& leftAs)
{
    declare(false, leftAs);
}

void UnfinishedAction::setDoneWhenRenamed(const QString& partialPath, const QString& finalPath, const QString& doneAs)
{
    const std::lock_guard<std::mutex> lock(underWayMutex());
    UnfinishedAction* outer = m_part ? underWay().value(m_database).action : this;
    struct stat st {};
    if (!outer || ::stat(QFile::encodeName(partialPath).constData(), &st) != 0)
        return;
    outer->m_renamed = QStringLiteral("renamed\t%1\t%2\t%3\t%4")
                           .arg(QString::number(qulonglong(st.st_dev)), QString::number(qulonglong(st.st_ino)),
                                QFileInfo(finalPath).absoluteFilePath(), QString(doneAs).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    if (outer->m_fd >= 0)
        outer->write();
}

std::optional<UnfinishedAction::CommitMark> UnfinishedAction::takeCommitMark(const QString& database)
{
    const std::lock_guard<std::mutex> lock(underWayMutex());
    if (underWay().isEmpty())
        return std::nullopt;
    UnfinishedAction* outer = underWay().value(databaseKey(database)).action;
    if (!outer || outer->m_declared == 0)
        return std::nullopt;
    const int step = std::exchange(outer->m_declared, 0);
    if (outer->m_fd < 0)
        return std::nullopt;
    return CommitMark{outer->m_token, step};
}

void UnfinishedAction::commitAbandoned(const QString& database)
{
    const std::lock_guard<std::mutex> lock(underWayMutex());
    if (underWay().isEmpty())
        return;
    if (UnfinishedAction* outer = underWay().value(databaseKey(database)).action)
        outer->m_declared = 0;
}

void UnfinishedAction::write()
{
    // The lines: what, what is left, the database, the token its commits mark the file with; then a
    // line for each step a commit stores, and the rename that stores the action, if any.
    QString lines = m_what + QLatin1Char('\n') + m_leftAs + QLatin1Char('\n') + m_database + QLatin1Char('\n') + QStringLiteral("token\t")
                    + m_token + QLatin1Char('\n');
    for (const QString& step : m_steps)
        lines += QStringLiteral("step\t") + step + QLatin1Char('\n');
    if (!m_renamed.isEmpty())
        lines += m_renamed + QLatin1Char('\n');
    const QByteArray text = lines.toUtf8();
    // Written over the old text, then cut to its length: a kill in between leaves the new lines whole.
    if (::pwrite(m_fd, text.constData(), size_t(text.size()), 0) != text.size() || ::ftruncate(m_fd, text.size()) != 0) {
        ::close(m_fd);
        ::unlink(QFile::encodeName(m_path).constData());
        m_fd = -1;
    }
}

QString UnfinishedAction::interruptedLine(const QString& what, const QString& leftAs)
{
    return QStringLiteral("Прошлая работа программы прервалась во время действия «%1»: оно не выполнено, %2. Ничего из записанного "
                          "раньше не потеряно.")
        .arg(what, leftAs);
}

QString UnfinishedAction::doneLine(const QString& what, const QString& doneAs)
{
    return QStringLiteral("Прошлая работа программы прервалась сразу после действия «%1»: оно выполнено и записано%2. "
                          "Ничего из записанного не потеряно.")
        .arg(what, doneAs.isEmpty() ? QString() : QStringLiteral(", ") + doneAs);
}

namespace {

// Whether the file under the name is the one the rename of the marker's line gave it.
bool renamedAsMarked(const QStringList& renamed)
{
    struct stat st {};
    return renamed.size() >= 4 && ::stat(QFile::encodeName(renamed.at(3)).constData(), &st) == 0
           && QString::number(qulonglong(st.st_dev)) == renamed.at(1) && QString::number(qulonglong(st.st_ino)) == renamed.at(2);
}

// The line told of one marker's lines.
QString toldOf(const QStringList& parts, const QString& database)
{
    const QString what = parts.value(0).trimmed();
    QString left = parts.value(1).trimmed();
    QString token;
    QStringList steps;
    for (int i = 3; i < parts.size(); ++i) {
        const QStringList fields = parts.at(i).split(QLatin1Char('\t'));
        if (fields.value(0) == QLatin1String("token"))
            token = fields.value(1);
        else if (fields.value(0) == QLatin1String("step"))
            steps << fields.mid(1).join(QLatin1Char('\t'));
        else if (fields.value(0) == QLatin1String("renamed") && renamedAsMarked(fields))
            return UnfinishedAction::doneLine(what, (fields.size() > 4 ? fields.value(4) : parts.value(i + 1)).trimmed());
        // (a marker of an earlier version: its action told done once it had said so)
        else if (i == 3 && fields.value(0) == QLatin1String("done"))
            return UnfinishedAction::doneLine(what, parts.value(4).trimmed());
    }
    // The file says which step its last commit of the action stored, if any.
    if (!token.isEmpty() && !steps.isEmpty()) {
        const int stored = db::storedActionStep(database, token);
        if (stored >= 1 && stored <= steps.size()) {
            const QString step = steps.at(stored - 1);
            const QString words = step.section(QLatin1Char('\t'), 1).trimmed();
            if (step.startsWith(QLatin1String("done\t")))
                return UnfinishedAction::doneLine(what, words);
            left = words;
        }
    }
    return UnfinishedAction::interruptedLine(what, left);
}

}  // namespace

QStringList UnfinishedAction::takeInterrupted(const QString& database)
{
    const QDir data(Folders::dataFolder());
    const QString key = databaseKey(database);
    QStringList lines;
    for (const QString& name : data.entryList({kPrefix + QStringLiteral("*") + kSuffix}, QDir::Files | QDir::Hidden, QDir::Time | QDir::Reversed)) {
        const QByteArray path = QFile::encodeName(data.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A program still at work holds its marker locked.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        QFile file;
        QStringList parts;
        if (file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            parts = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        file.close();
        // A marker of another database waits for that database's start (one of an earlier version, which
        // names none, is told at the first start).
        const QString of = parts.value(2).trimmed();
        if (!of.isEmpty() && of != key) {
            ::close(fd);
            continue;
        }
        if (!parts.value(0).trimmed().isEmpty())
            lines << toldOf(parts, database);
        ::unlink(path.constData());
        ::close(fd);
    }
    return lines;
}
