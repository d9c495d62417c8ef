/*
 * Writes a file under a hidden temporary name beside its target and gives it the real name only
 * after its bytes are synced, so a failed or interrupted write leaves the target's old content in
 * place. The order is construct, write, commit; the destructor discards what was not committed.
 * The open descriptor holds an advisory lock, by which the leftover sweep tells a working writer
 * from an abandoned file.
 */
#include "platform/core/PartialFile.h"

#include "platform/core/StrayLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The suffixes SQLite gives a database's side files; both name patterns below repeat this list and
// must change with it.
const char* const kCompanions[] = {"-journal", "-wal", "-shm"};

// ".<name>.<pid>[-<n>].partial" with an engine's companion suffix or none.
const QRegularExpression& partialName()
{
    static const QRegularExpression re(QStringLiteral("^\\..+\\.\\d+(-\\d+)?\\.partial(-journal|-wal|-shm)?$"));
    return re;
}

// Whether the file a partial name stands for is of a kind this program writes under that rule: a
// database (with the restore's names beside it), an archive, a paper. A user's ".notes.txt.77.partial"
// is not one.
bool programsKind(const QString& partialFileName)
{
    static const QRegularExpression real(QStringLiteral("^\\.(.+)\\.\\d+(-\\d+)?\\.partial(-journal|-wal|-shm)?$"));
    // ".shop.db.bak.41-2.partial" yields "shop.db.bak", which passes because a dot follows ".db";
    // an archive or paper must end in its extension.
    static const QRegularExpression kinds(QStringLiteral("(\\.db($|[.-])|\\.(zip|xlsx|docx)$)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = real.match(partialFileName);
    return match.hasMatch() && kinds.match(match.captured(1)).hasMatch();
}

void removeWithCompanions(const QByteArray& file)
{
    for (const char* suffix : kCompanions)
        ::unlink((file + suffix).constData());
    ::unlink(file.constData());
}

}  // namespace

PartialFile::PartialFile(const QString& finalPath)
    : m_finalPath(QFileInfo(finalPath).absoluteFilePath())
{
    const QFileInfo target(m_finalPath);
    // Only a taken name is worth another try: for "a.db" and pid 77, ".a.db.77.partial" is
    // followed by ".a.db.77-1.partial", up to "-99". The name stays in the target's folder because
    // rename() cannot cross file systems.
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_path = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".%1").arg(::getpid())
                 + (attempt ? QStringLiteral("-%1").arg(attempt) : QString()) + QStringLiteral(".partial");
        m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        m_error = QStringLiteral("файл не создаётся: ") + systemError(errno);
        return;
    }
    ::flock(m_fd, LOCK_EX | LOCK_NB);
}

PartialFile::~PartialFile()
{
    if (!m_committed)
        discard();
}

bool PartialFile::write(const QByteArray& bytes)
{
    if (m_fd < 0)
        return false;
    qsizetype done = 0;
    // One call may take fewer bytes than asked: if 4 of 10 go out, the next starts at offset 4
    // with 6 left. Empty input succeeds at once.
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_error = QStringLiteral("файл не записывается: ") + systemError(n < 0 ? errno : ENOSPC);
            return false;
        }
        done += n;
    }
    return true;
}

bool PartialFile::commit()
{
    if (m_fd < 0)
        return false;
    // The data must reach the disk before the rename, or a crash could leave the real name on an
    // incomplete file.
    if (::fsync(m_fd) != 0) {
        m_error = QStringLiteral("файл не записывается: ") + systemError(errno);
        return false;
    }
    // The rename moves one file only, so side files still under the partial name would be
    // stranded.
    const QByteArray from = QFile::encodeName(m_path);
    for (const char* suffix : kCompanions)
        ::unlink((from + suffix).constData());
    // A log under the real name without its file is another file's: never taken by this one.
    m_strayLogNote = StrayLog::setAsideAndNote(m_finalPath);
    // Replaces an existing target in one step. On failure the object stays uncommitted, and the
    // destructor removes the partial file.
    if (std::rename(from.constData(), QFile::encodeName(m_finalPath).constData()) != 0) {
        m_error = QStringLiteral("не удалось дать файлу его имя: ") + systemError(errno);
        return false;
    }
    m_committed = true;
    ::close(m_fd);
    m_fd = -1;
    syncFolder(QFileInfo(m_finalPath).absolutePath());
    return true;
}

void PartialFile::discard()
{
    // Without a descriptor the path may name another writer's file, as after 100 taken names, so
    // nothing is deleted then.
    if (!m_path.isEmpty() && m_fd >= 0)
        removeWithCompanions(QFile::encodeName(m_path));
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

// The descriptor stays open, so writing and committing still work, but a sweep may now take the
// file for abandoned.
void PartialFile::unlock()
{
    if (m_fd >= 0)
        ::flock(m_fd, LOCK_UN);
}

bool PartialFile::isPartialName(const QString& fileName)
{
    return partialName().match(fileName).hasMatch();
}

int PartialFile::removeLeftovers(const QString& folder)
{
    const QDir dir(folder);
    // An empty path would make QDir mean the current directory.
    if (folder.isEmpty() || !dir.exists())
        return 0;
    int removed = 0;
    QSet<QString> mains;
    QStringList companions;
    // Links are never followed nor removed: what they stand for is not known to be the program's.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        if (!isPartialName(name) || !programsKind(name))
            continue;
        if (name.endsWith(QLatin1String(".partial")))
            mains.insert(name);
        else
            companions << name;
    }
    for (const QString& name : std::as_const(mains)) {
        const QByteArray file = QFile::encodeName(dir.filePath(name));
        // flock() locks belong to the open file, not the process, so this fresh descriptor is
        // refused even for a partial file this same process is writing.
        const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // A writer still at work holds the lock.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            removeWithCompanions(file);
            ++removed;
        }
        ::close(fd);
    }
    // An engine's file whose partial file is gone belongs to nobody.
    for (const QString& name : std::as_const(companions)) {
        // ".a.db.77.partial-wal" is checked against ".a.db.77.partial" and stays while that
        // exists. Side files already removed with their main file fail to delete here and are not
        // counted.
        const QString main = name.left(name.lastIndexOf(QLatin1String(".partial")) + int(std::strlen(".partial")));
        if (!QFileInfo::exists(dir.filePath(main)) && QFile::remove(dir.filePath(name)))
            ++removed;
    }
    if (removed > 0)
        syncFolder(folder);
    return removed;
}

// Syncing the directory makes renames and removals in it last through a crash; a folder that
// cannot be opened is passed over.
void PartialFile::syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QString PartialFile::systemError(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}
