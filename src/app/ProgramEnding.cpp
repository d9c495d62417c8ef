#include "app/ProgramEnding.h"

#include "data/common/ActionLog.h"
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

}  // namespace

MessageReply replyWhileEnding(const MessageRequest& request)
{
    MessageReply reply;
    // A window with unsaved changes asked to close: «Нет», the changes are not stored and the window
    // closes; the file stays as the last stored action left it.
    if (request.buttons == MsgButtons::YesNoCancel
        && (request.text == Messages::saveBeforeClosingText() || request.text == QStringLiteral("Сохранить изменения?"))) {
        WriteLog(QStringLiteral("Программа завершается по сигналу системы: изменения в открытом окне не сохранены"));
        reply.answer = MsgAnswer::No;
        return reply;
    }
    switch (request.buttons) {
    case MsgButtons::Ok: reply.answer = MsgAnswer::Ok; break;
    case MsgButtons::YesNo: reply.answer = MsgAnswer::No; break;
    case MsgButtons::OkCancel:
    case MsgButtons::YesNoCancel: reply.answer = MsgAnswer::Cancel; break;
    }
    return reply;
}

namespace {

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
        Messages::setResponder(&replyWhileEnding);
        QTimer::singleShot(kForcedEndMs, qApp, [] { endNow(); });
    }
    end();
}

// Undoes what an open action began on the working database, closes it and lets go of its claim and of
// the program's scratch folder. Done once, by whichever end comes first.
std::atomic<bool> g_letGo{false};

void letGo()
{
    if (g_letGo.exchange(true))
        return;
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
}

// Leaves at once, the file closed and free: other threads (the display's reader, the daily archive's
// copy) may still run, and the destruction of the program's static objects under them would be a crash
// of its own.
[[noreturn]] void leave(int status = kEndStatus)
{
    letGo();
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
}

void atExit()
{
    g_exiting.store(true);
    // main let go of everything before it returned, while all the program made was still there.
    if (g_returning.load())
        return;
    // An exit that did not come through main's return (Qt's when the display goes): an action a nested
    // event loop held open is undone, the file closed whole; nothing of the program's windows is touched.
    leave();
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
    // An exit runs the hook after destroying every static object made later than it: the program's
    // state, which holds the working database, is made first so that it is still there then.
    appState();
    registered = std::atexit(&atExit) == 0;
}

void returnFromMain()
{
    letGo();
    g_returning.store(true);
}

bool exiting()
{
    return g_exiting.load(std::memory_order_relaxed);
}

void endNow()
{
    g_exiting.store(true);
    leave();
}

void endNow(int status)
{
    g_exiting.store(true);
    leave(status);
}

}  // namespace ProgramEnding
