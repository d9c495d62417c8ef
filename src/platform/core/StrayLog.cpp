#include "platform/core/StrayLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace StrayLog {

namespace {

const char* const kLogs[] = {"-wal", "-journal", "-shm"};

bool present(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}

}  // namespace

QStringList setAside(const QString& databasePath)
{
    QStringList moved;
    if (databasePath.isEmpty())
        return moved;
    const QString path = QFileInfo(databasePath).absoluteFilePath();
    // A file (or a link, or anything) under the name owns its logs: only a name without a file is looked at.
    if (present(QFile::encodeName(path)))
        return moved;
    // "<name>-wal" becomes "<name>-wal.отложен-2026-12-15-12-00-00": the database it belongs to, and when
    // it was moved aside; a second one of the same second gets a number.
    const QString since = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss"));
    for (const char* suffix : kLogs) {
        const QByteArray log = QFile::encodeName(path + QLatin1String(suffix));
        if (!present(log))
            continue;
        for (int n = 0; n < 1000; ++n) {
            const QString aside = path + QLatin1String(suffix) + QStringLiteral(".отложен-") + since
                                  + (n ? QStringLiteral("-%1").arg(n) : QString());
            const QByteArray target = QFile::encodeName(aside);
            if (present(target))
                continue;
            // A hard link then the removal of the old name: an existing name is never replaced.
            if (::link(log.constData(), target.constData()) == 0) {
                ::unlink(log.constData());
                moved << aside;
            } else if (errno != EEXIST && std::rename(log.constData(), target.constData()) == 0) {
                moved << aside;
            }
            break;
        }
    }
    if (!moved.isEmpty()) {
        const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    return moved;
}

QString note(const QString& databasePath, const QStringList& setAside)
{
    if (setAside.isEmpty())
        return QString();
    QStringList names;
    for (const QString& path : setAside)
        names << QDir::toNativeSeparators(path);
    return QStringLiteral("Рядом с именем %1 лежал журнал изменений базы данных без самого файла: файл, которому он "
                          "принадлежит, перемещен, переименован или записан на отключенном диске, и последние изменения "
                          "того файла могут быть только в этом журнале. Журнал не применен к новому файлу и не удален, он "
                          "отложен: %2. Если прежний файл найдется, верните журналу прежнее имя (без окончания "
                          "\".отложен-...\") рядом с этим файлом, прежде чем открывать его.")
        .arg(QDir::toNativeSeparators(QFileInfo(databasePath).absoluteFilePath()), names.join(QStringLiteral(", ")));
}

QString setAsideAndNote(const QString& databasePath)
{
    return note(databasePath, setAside(databasePath));
}

}  // namespace StrayLog
