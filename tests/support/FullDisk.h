#pragma once
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

// While it lives, no file of this process is written beyond its first `room` bytes: the database's log
// takes no new page, whether it grows or starts over from its beginning, as on a disk with no space left.
// (Small files — an action's marker, a settings file — are still written.)
class FullDisk {
public:
    explicit FullDisk(rlim_t room = 1024)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_before;
        limit.rlim_cur = room;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }
    // Room for `extra` bytes more than the database `path` or its log holds now.
    static rlim_t beyond(const QString& path, qint64 extra = 100)
    {
        return rlim_t(std::max(QFileInfo(path + QStringLiteral("-wal")).size(), QFileInfo(path).size()) + extra);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit m_before {};
    void (*m_signal)(int) = nullptr;
};
