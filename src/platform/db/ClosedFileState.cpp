#include "platform/db/ClosedFileState.h"

#include "platform/core/Folders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <ctime>
#include <utility>
#include <sys/stat.h>

namespace db {

ClosedFileState closedFileState(const QString& path)
{
    ClosedFileState state;
    const QByteArray native = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return state;
    state.device = st.st_dev;
    state.inode = st.st_ino;
    state.size = st.st_size;
    state.changedSeconds = st.st_mtim.tv_sec;
    state.changedNanoseconds = st.st_mtim.tv_nsec;
    struct stat log {};
    if (::stat((native + "-wal").constData(), &log) == 0)
        state.logSize = log.st_size;
    return state;
}

bool clockPast(const ClosedFileState& state)
{
    const auto coarseNow = [] {
        timespec now{};
        clock_gettime(CLOCK_REALTIME_COARSE, &now);
        return std::pair<long long, long long>(now.tv_sec, now.tv_nsec);
    };
    const std::pair<long long, long long> changed(state.changedSeconds, state.changedNanoseconds);
    for (int waited = 0; coarseNow() <= changed; ++waited) {
        if (waited >= 100)
            return false;
        QThread::msleep(1);
    }
    return true;
}

QString keptAtClosePath(const QString& path, const QString& suffix)
{
    const QFileInfo file(path);
    const QByteArray key = QCryptographicHash::hash(file.absoluteFilePath().toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QDir(Folders::dataSubfolder(QStringLiteral("Кэш")))
        .filePath(file.completeBaseName() + QLatin1Char('-') + QString::fromLatin1(key) + suffix);
}

}  // namespace db
