#include "app/ProgramEnding.h"

#include "data/common/AppState.h"
#include "data/common/FailedAction.h"
#include "data/maintenance/DatabaseClaim.h"
#include "platform/core/Folders.h"
#include "platform/core/Messages.h"
#include "platform/core/WindowWork.h"
#include "platform/db/Database.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace ProgramEnding {

namespace {

int g_endPipe[2] = {-1, -1};
std::atomic<bool> g_exiting{false};
// Set by main right before it returns: the exit then is the ordinary one.
std::atomic<bool> g_returning{false};
// The status an abnormal end leaves with: Qt's exit(1) when the display goes, and endNow's.
constexpr int kEndStatus = 1;
QPointer<QWidget> g_main;
bool g_asked = false;

// How long the end waits for what holds the program (a dialog that will not close, a window's work).
constexpr int kForcedEndMs = 15000;
constexpr int kRetryMs = 200;

void tellEnd(int)
{
    const char end = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_endPipe[1], &end, 1);
}

// The answer «Отмена» (or «Нет», or «ОК» where a box has no other) gives.
MessageReply cancelling(const MessageRequest& request)
{
    MessageReply reply;
    switch (request.buttons) {
    case MsgButtons::Ok: reply.answer = MsgAnswer::Ok; break;
    case MsgButtons::YesNo: reply.answer = MsgAnswer::No; break;
    case MsgButtons::OkCancel:
    case MsgButtons::YesNoCancel: reply.answer = MsgAnswer::Cancel; break;
    }
    return reply;
}

void end()
{
    // The dialog up is closed as its Esc closes it: the command that opened it then ends as it ends
    // on «Отмена», and no window is closed under it.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        QTimer::singleShot(kRetryMs, qApp, [] { end(); });
        return;
    }
    // A window's work under way (a print, a calculation) is let finish first.
    if (WindowWork::anyRunning()) {
        QTimer::singleShot(kRetryMs, qApp, [] { end(); });
        return;
    }
    if (g_main && g_main->isVisible()) {
        g_main->close();
        // (a window that refused to close keeps the program until the forced end)
        if (g_main && g_main->isVisible())
            QTimer::singleShot(kRetryMs, qApp, [] { end(); });
    }
}

void askEnd()
{
    if (!g_asked) {
        g_asked = true;
        Messages::setResponder(&cancelling);
        QTimer::singleShot(kForcedEndMs, qApp, [] { endNow(); });
    }
    end();
}

void atExit()
{
    g_exiting.store(true);
    // An action a nested event loop held open when the process was told to exit is undone, and the file
    // closed whole; nothing of the program's windows is touched.
    AppState& state = appState();
    if (state.currentDatabase) {
        FailedAction::rollBackTo(0);
        try {
            state.currentDatabase->close();
        } catch (const std::exception&) {
        }
        state.currentDatabase.reset();
    }
    try {
        DatabaseClaim::keepOnly(QString());
        Folders::removeScratchFolder();
    } catch (const std::exception&) {
    }
    if (g_returning.load())
        return;
    // An end that did not come through main's return leaves at once: other threads (the display's
    // reader, the daily archive's copy) still run, and the destruction of the program's static objects
    // under them would be a crash of its own. The file is closed and free by now.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(kEndStatus);
}

}  // namespace

void listenForSignals()
{
    if (g_endPipe[0] >= 0 || ::pipe2(g_endPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_endPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char signalled = 0;
        while (::read(g_endPipe[0], &signalled, 1) > 0) {
        }
        askEnd();
    });
    struct sigaction action {};
    action.sa_handler = tellEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
}

void setMainWindow(QWidget* main)
{
    g_main = main;
    if (g_asked && main)
        QTimer::singleShot(0, main, [] { end(); });
}

void guardTheExit()
{
    static bool registered = false;
    if (registered)
        return;
    // The program's state is made before the hook, so that it is still there when the hook runs.
    appState();
    registered = std::atexit(&atExit) == 0;
}

void returnFromMain()
{
    g_returning.store(true);
}

bool exiting()
{
    return g_exiting.load(std::memory_order_relaxed);
}

void endNow()
{
    guardTheExit();
    std::exit(1);
}

}  // namespace ProgramEnding
