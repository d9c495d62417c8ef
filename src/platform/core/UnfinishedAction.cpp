#include "platform/core/UnfinishedAction.h"

#include "platform/core/Folders.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString kPrefix = QStringLiteral(".action.");
const QString kSuffix = QStringLiteral(".unfinished");

}  // namespace

UnfinishedAction::UnfinishedAction(const QString& what, const QString& leftAs)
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
    const QByteArray text = (what + QLatin1Char('\n') + leftAs + QLatin1Char('\n')).toUtf8();
    if (::write(m_fd, text.constData(), size_t(text.size())) != text.size()) {
        ::close(m_fd);
        ::unlink(QFile::encodeName(m_path).constData());
        m_fd = -1;
    }
}

UnfinishedAction::~UnfinishedAction()
{
    if (m_fd < 0)
        return;
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
}

QString UnfinishedAction::interruptedLine(const QString& what, const QString& leftAs)
{
    return QStringLiteral("Прошлая работа программы прервалась во время действия «%1»: оно не выполнено, %2. Ничего из записанного "
                          "раньше не потеряно.")
        .arg(what, leftAs);
}

QStringList UnfinishedAction::takeInterrupted()
{
    const QDir data(Folders::dataFolder());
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
        if (!parts.value(0).trimmed().isEmpty())
            lines << interruptedLine(parts.value(0).trimmed(), parts.value(1).trimmed());
        ::unlink(path.constData());
        ::close(fd);
    }
    return lines;
}
