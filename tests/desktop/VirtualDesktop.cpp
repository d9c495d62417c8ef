#include "desktop/VirtualDesktop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kStartSeconds = 20;

// Starts a child process with fork and exec, so that nothing of Qt is needed before the QApplication
// exists; it dies with the test program, however that ends. Its output goes to `log`.
pid_t spawn(const QStringList& command, const QString& log, int keepFd)
{
    std::vector<QByteArray> args;
    for (const QString& a : command)
        args.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray logPath = log.toLocal8Bit();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int out = open(logPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
    }
    const int in = open("/dev/null", O_RDONLY);
    if (in >= 0)
        dup2(in, STDIN_FILENO);
    for (int fd = 3; fd < 256; ++fd)
        if (fd != keepFd)
            close(fd);
    execvp(argv[0], argv.data());
    _exit(127);
}

bool exited(pid_t pid, int* status)
{
    return waitpid(pid, status, WNOHANG) == pid;
}

void stop(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return;
        QThread::msleep(20);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

QString tail(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray text = file.readAll().trimmed();
    return QString::fromLocal8Bit(text.right(600));
}

}  // namespace

VirtualDesktop::VirtualDesktop(const QSize& screen) : m_screen(screen)
{
    m_workFolder = QDir::tempPath() + QStringLiteral("/korvel-desktop-%1").arg(getpid());
    QDir().mkpath(m_workFolder);
}

VirtualDesktop::~VirtualDesktop()
{
    stop(m_windowManager);
    stop(m_server);
    m_windowManager = m_server = -1;
    QDir(m_workFolder).removeRecursively();
}

bool VirtualDesktop::start()
{
    return startServer() && startWindowManager();
}

bool VirtualDesktop::startServer()
{
    // The server picks a free display itself and writes its number to the pipe once it accepts clients.
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        m_error = QStringLiteral("no pipe for Xvfb: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    const QString log = m_workFolder + QStringLiteral("/xvfb.log");
    const QString screen = QStringLiteral("%1x%2x24").arg(m_screen.width()).arg(m_screen.height());
    m_server = spawn({QStringLiteral("Xvfb"), QStringLiteral("-displayfd"), QString::number(pipeFds[1]), QStringLiteral("-screen"),
                      QStringLiteral("0"), screen, QStringLiteral("-dpi"), QStringLiteral("96"), QStringLiteral("-nolisten"),
                      QStringLiteral("tcp"), QStringLiteral("-noreset")},
                     log, pipeFds[1]);
    close(pipeFds[1]);
    QByteArray number;
    int status = 0;
    bool ended = false;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kStartSeconds * 1000) {
        pollfd fd{pipeFds[0], POLLIN, 0};
        if (poll(&fd, 1, 200) > 0) {
            char buffer[32];
            const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
            if (n <= 0) {   // the server ended before it named its display
                waitpid(m_server, &status, 0);
                m_server = -1;
                ended = true;
                break;
            }
            number.append(buffer, static_cast<int>(n));
            if (number.contains('\n'))
                break;
        }
        if (exited(m_server, &status)) {
            m_server = -1;
            ended = true;
            break;
        }
    }
    close(pipeFds[0]);
    number = number.trimmed();
    if (m_server < 0 || number.isEmpty()) {
        const QString what = !ended ? QStringLiteral("did not name its display within %1 s").arg(kStartSeconds)
            : WIFEXITED(status) && WEXITSTATUS(status) == 127 ? QStringLiteral("could not be run")
                                                                : QStringLiteral("ended before it named its display");
        m_error = QStringLiteral("Xvfb %1 (is the package xvfb installed? scripts/install-deps.sh installs it). Its output: %2")
                      .arg(what, tail(log));
        stop(m_server);
        m_server = -1;
        return false;
    }
    m_display = QLatin1Char(':') + QString::fromLatin1(number);
    qputenv("DISPLAY", m_display.toLatin1());
    qunsetenv("WAYLAND_DISPLAY");
    qunsetenv("XAUTHORITY");
    return true;
}

bool VirtualDesktop::startWindowManager()
{
    // openbox runs its start-up command once it manages the screen: the mark file says it is ready.
    const QString mark = m_workFolder + QStringLiteral("/wm-ready");
    const QString log = m_workFolder + QStringLiteral("/openbox.log");
    m_windowManager = spawn({QStringLiteral("openbox"), QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                             QStringLiteral("touch '%1'").arg(mark)},
                            log, -1);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kStartSeconds * 1000 && !QFileInfo::exists(mark)) {
        int status = 0;
        if (exited(m_windowManager, &status)) {
            m_windowManager = -1;
            break;
        }
        QThread::msleep(50);
    }
    if (m_windowManager < 0 || !QFileInfo::exists(mark)) {
        m_error = QStringLiteral("the window manager openbox did not start on %1 within %2 s (is the package openbox installed? "
                                 "scripts/install-deps.sh installs it). Its output: %3")
                      .arg(m_display)
                      .arg(kStartSeconds)
                      .arg(tail(log));
        stop(m_windowManager);
        m_windowManager = -1;
        return false;
    }
    return true;
}
