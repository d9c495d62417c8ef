#include "data/maintenance/DatabaseClaim.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QMap>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DatabaseClaim {

namespace {

// The claims held: the database's absolute path -> the locked descriptor of its claim file. Never
// destroyed: the program's exit hook lets go of them after the static objects made later are gone.
QMap<QString, int>& held()
{
    static auto* claims = new QMap<QString, int>;
    return *claims;
}

// What a claim file holds while its copy of the program ends (its window gone, its file being closed).
constexpr char kEnding[] = "ending";
// How long a start waits for an ending copy to let go of the database.
constexpr int kEndingWaitMilliseconds = 30000;

QString key(const QString& database)
{
    return QFileInfo(database).absoluteFilePath();
}

void release(const QString& database, int fd)
{
    // Removed while still locked: a copy that opened it meanwhile finds it gone from under the name
    // and takes the claim again on a new file.
    ::unlink(QFile::encodeName(claimPath(database)).constData());
    ::close(fd);
}

}  // namespace

QString claimPath(const QString& database)
{
    const QFileInfo file(key(database));
    return file.absolutePath() + QStringLiteral("/.") + file.fileName() + QStringLiteral(".in-use");
}

bool take(const QString& database, QString* refusal)
{
    if (database.isEmpty() || held().contains(key(database)))
        return true;
    const QByteArray path = QFile::encodeName(claimPath(database));
    QDeadlineTimer endingWait(kEndingWaitMilliseconds);
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return true;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // A claim a start removes as a kill's leftover is held by that start for a moment: one no
            // longer under the name is taken again on a new file.
            struct stat opened {}, named {};
            const bool stillNamed = ::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0
                                    && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
            // A copy whose window has gone holds the claim only while it closes the file: waited for.
            char word[sizeof(kEnding)] = {};
            const bool ending = stillNamed && ::pread(fd, word, sizeof(word) - 1, 0) == ssize_t(sizeof(word) - 1)
                                && std::memcmp(word, kEnding, sizeof(word) - 1) == 0;
            ::close(fd);
            if (!stillNamed)
                continue;
            if (ending && !endingWait.hasExpired()) {
                QThread::msleep(20);
                attempt = -1;
                continue;
            }
            if (refusal)
                *refusal = QStringLiteral("С базой данных %1 уже работает другая копия программы (возможно, она восстанавливает "
                                          "базу данных из копии). Файлы базы данных не тронуты. Закройте другую копию программы "
                                          "или дождитесь окончания ее работы и повторите.")
                               .arg(QDir::toNativeSeparators(key(database)));
            return false;
        }
        // The file locked must still be the one under the name (its holder may have removed it meanwhile).
        struct stat locked {}, named {};
        if (::fstat(fd, &locked) == 0 && ::stat(path.constData(), &named) == 0 && locked.st_dev == named.st_dev
            && locked.st_ino == named.st_ino) {
            // (what a copy killed while it ended left in it is not this one's word)
            (void)!::ftruncate(fd, 0);
            held().insert(key(database), fd);
            return true;
        }
        ::close(fd);
    }
    return true;
}

void keepOnly(const QString& database)
{
    const QString kept = database.isEmpty() ? QString() : key(database);
    for (auto it = held().begin(); it != held().end();) {
        if (it.key() == kept) {
            ++it;
            continue;
        }
        release(it.key(), it.value());
        it = held().erase(it);
    }
}

void markEnding()
{
    for (auto it = held().cbegin(); it != held().cend(); ++it)
        if (::ftruncate(it.value(), 0) == 0)
            (void)!::pwrite(it.value(), kEnding, sizeof(kEnding) - 1, 0);
}

bool holds(const QString& database)
{
    return held().contains(key(database));
}

int removeUnheld(const QString& folder)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return 0;
    int removed = 0;
    for (const QString& name : dir.entryList({QStringLiteral(".*.in-use")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // Removed while locked, as a release does: a copy that opened it meanwhile takes a new one.
        struct stat opened {}, named {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0
            && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino && S_ISREG(named.st_mode) && ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

}  // namespace DatabaseClaim
