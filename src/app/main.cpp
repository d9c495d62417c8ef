#include "app/CommandLine.h"
#include "app/ProgramWiring.h"
#include "data/common/FailedAction.h"
#include "platform/core/ProcessMemory.h"
#include "platform/core/WindowWork.h"
#include "shell/StartUp.h"
#include "shell/WorkingDatabase.h"
#include "shell/MainWindow.h"

#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

void writeTo(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// One line on the error stream: how a start that ends tells whoever started the program.
void tellFailure(const QString& reason)
{
    writeTo(stderr, QStringLiteral("korvel: ") + reason.simplified() + QLatin1Char('\n'));
}

// While the application object is being made, Qt's complaints are held back: when it cannot open the
// display it ends the process, and then the user gets one line saying so, not Qt's several.
QString& heldQtMessage()
{
    static QString message;
    return message;
}

void holdStartMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        const QString cause = heldQtMessage().isEmpty() ? message.section(QLatin1Char('\n'), 0, 0) : heldQtMessage();
        tellFailure(QStringLiteral("не удалось открыть окно программы: ") + cause);
        ::_exit(kExitStartFailed);
    }
    if (type == QtWarningMsg || type == QtCriticalMsg)
        heldQtMessage() = message.simplified();
}

bool hasDisplay(const QStringList& arguments)
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
           || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || arguments.contains(QStringLiteral("-platform"));
}

// The end of the desktop session (SIGTERM), a closed terminal (SIGHUP) and Ctrl+C (SIGINT) end the
// program as «Выход» does: the main window closes with every other window, the database is closed and
// nothing of the run is left beside it. One that comes during the start ends the program as soon as its
// main window is open. The handler only writes to a pipe; the closing is done by the event loop that
// reads it.
int g_endPipe[2] = {-1, -1};

void tellEnd(int)
{
    const char end = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_endPipe[1], &end, 1);
}

struct EndOnSignals {
    QPointer<MainWindow> main;
    bool asked = false;

    void end()
    {
        // A window's work under way (a print, a calculation) is let finish first: the program ends
        // once nothing holds it.
        if (WindowWork::anyRunning()) {
            QTimer::singleShot(200, qApp, [this] { end(); });
            return;
        }
        if (main && main->isVisible())
            main->close();
    }
};

EndOnSignals& endOnSignals()
{
    static EndOnSignals ending;
    return ending;
}

void listenForTheEnd()
{
    if (::pipe2(g_endPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_endPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char end = 0;
        while (::read(g_endPipe[0], &end, 1) > 0) {
        }
        endOnSignals().asked = true;
        endOnSignals().end();
    });
    struct sigaction action {};
    action.sa_handler = tellEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
}

// The program's application: every event it delivers (a command, a button, a key, a timer's work) is
// one action of the user's, and one that fails ends itself (its changes undone, the failure told), never
// the program.
class ProgramApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        return FailedAction::deliver([&] { return QApplication::notify(receiver, event); });
    }
};

}  // namespace

int main(int argc, char** argv)
{
    KeepFreedMemoryForReuse();
    // The command line is read before the application object, which needs a display.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = CommandLine::parse(arguments);
    switch (line.action) {
    case CommandLine::Action::Help: writeTo(stdout, CommandLine::helpText()); return 0;
    case CommandLine::Action::Version: writeTo(stdout, CommandLine::versionText()); return 0;
    case CommandLine::Action::Refuse: tellFailure(line.problem); return line.status;
    case CommandLine::Action::Start:
    case CommandLine::Action::OpenManual:
    case CommandLine::Action::OpenFile: break;
    }
    if (!hasDisplay(arguments)) {
        tellFailure(QStringLiteral("нет графического экрана (не заданы DISPLAY и WAYLAND_DISPLAY): запустите программу "
                                   "в графическом сеансе рабочего стола"));
        return kExitStartFailed;
    }

    const QtMessageHandler previous = qInstallMessageHandler(holdStartMessages);
    ProgramApplication app(argc, argv);
    qInstallMessageHandler(previous);
    PrepareApplication();
    WireProgram();
    if (line.action != CommandLine::Action::Start)
        return OpenFromCommandLine(line);

    listenForTheEnd();
    QString failure;
    MainWindow* window = StartProgram(line, StartUp::Options(), &failure);
    if (!window) {
        tellFailure(failure);
        return kExitStartFailed;
    }
    endOnSignals().main = window;
    if (endOnSignals().asked)
        QTimer::singleShot(0, window, [] { endOnSignals().end(); });
    const int status = QApplication::exec();
    // The working database is closed while the application object still exists: left to the end of
    // the process, it would close after everything its last commit still tells has gone.
    WorkingDatabase::close();
    return status;
}
