#include "platform/core/UnfinishedAction.h"

#include "platform/core/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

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

}  // namespace

UnfinishedAction::UnfinishedAction(const QString& what, const QString& leftAs, const QString& database)
    : m_what(what)
    , m_leftAs(leftAs)
    , m_database(databaseKey(database))
{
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
    if (--underWay()[m_database].depth <= 0)
        underWay().remove(m_database);
    if (m_fd < 0)
        return;
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
}

void UnfinishedAction::setLeftAs(const QString& leftAs)
{
    m_leftAs = leftAs;
    if (m_fd >= 0)
        write();
}

void UnfinishedAction::setDone(const QString& doneAs)
{
    UnfinishedAction* outer = m_part ? underWay().value(m_database).action : this;
    if (!outer)
        return;
    outer->m_doneWhen = QStringLiteral("done");
    outer->m_doneAs = doneAs;
    if (outer->m_fd >= 0)
        outer->write();
}

void UnfinishedAction::setDoneWhenRenamed(const QString& partialPath, const QString& finalPath, const QString& doneAs)
{
    UnfinishedAction* outer = m_part ? underWay().value(m_database).action : this;
    struct stat st {};
    if (!outer || ::stat(QFile::encodeName(partialPath).constData(), &st) != 0)
        return;
    outer->m_doneWhen = QStringLiteral("renamed\t%1\t%2\t%3")
                            .arg(QString::number(qulonglong(st.st_dev)), QString::number(qulonglong(st.st_ino)),
                                 QFileInfo(finalPath).absoluteFilePath());
    outer->m_doneAs = doneAs;
    if (outer->m_fd >= 0)
        outer->write();
}

void UnfinishedAction::write()
{
    // The lines: what, what is left, the database; then how to tell it was stored and what then is.
    QString lines = m_what + QLatin1Char('\n') + m_leftAs + QLatin1Char('\n') + m_database + QLatin1Char('\n');
    if (!m_doneWhen.isEmpty())
        lines += m_doneWhen + QLatin1Char('\n') + m_doneAs + QLatin1Char('\n');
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

// Whether the marker's lines say the action was stored.
bool storedAsMarked(const QString& doneWhen)
{
    if (doneWhen == QLatin1String("done"))
        return true;
    const QStringList renamed = doneWhen.split(QLatin1Char('\t'));
    if (renamed.size() != 4 || renamed.at(0) != QLatin1String("renamed"))
        return false;
    struct stat st {};
    return ::stat(QFile::encodeName(renamed.at(3)).constData(), &st) == 0 && QString::number(qulonglong(st.st_dev)) == renamed.at(1)
           && QString::number(qulonglong(st.st_ino)) == renamed.at(2);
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
            lines << (storedAsMarked(parts.value(3)) ? doneLine(parts.value(0).trimmed(), parts.value(4).trimmed())
                                                     : interruptedLine(parts.value(0).trimmed(), parts.value(1).trimmed()));
        ::unlink(path.constData());
        ::close(fd);
    }
    return lines;
}
