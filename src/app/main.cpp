#include "app/CommandLine.h"
#include "app/ProgramEnding.h"
#include "app/ProgramWiring.h"
#include "data/common/FailedAction.h"
#include "platform/core/ProcessMemory.h"
#include "shell/StartUp.h"
#include "shell/WorkingDatabase.h"
#include "shell/LaterFileCheck.h"
#include "shell/MainWindow.h"

#include <QApplication>
#include <cstdio>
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

// The program's application: every event it delivers (a command, a button, a key, a timer's work) is
// one action of the user's, and one that fails ends itself (its changes undone, the failure told), never
// the program.
class ProgramApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        // Once the process exits, what is left is Qt's own teardown: no action of the user's runs.
        if (ProgramEnding::exiting())
            return QApplication::notify(receiver, event);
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

    // However the process exits from here on (the display gone, a forced end), the file is left whole.
    ProgramEnding::guardTheExit();
    ProgramEnding::listenForSignals();
    QString failure;
    MainWindow* window = StartProgram(line, StartUp::Options(), &failure);
    if (!window) {
        tellFailure(failure);
        ProgramEnding::returnFromMain();
        return kExitStartFailed;
    }
    ProgramEnding::setMainWindow(window);
    const int status = QApplication::exec();
    // The working database is closed while the application object still exists: left to the end of
    // the process, it would close after everything its last commit still tells has gone.
    WorkingDatabase::close();
    ProgramEnding::returnFromMain();
    // A check of a large file stopped in the middle of a table still reads the closed file: the process
    // ends without waiting for it and without destroying what it may still use.
    if (LaterFileCheck::stillReading())
        ProgramEnding::endNow(status);
    return status;
}
