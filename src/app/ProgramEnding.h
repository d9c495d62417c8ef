#pragma once
// How the program ends when the user does not end it with «Выход»: the desktop session ends (SIGTERM),
// the terminal closes (SIGHUP), Ctrl+C (SIGINT), or the display goes away under it. Whatever ends it,
// no window is destroyed under a command still running in it, nothing an action began is left half
// written, and nothing is touched after its end: the file is left whole and closed.

#include "platform/core/Messages.h"

class QWidget;

namespace ProgramEnding {

// From now on SIGTERM, SIGHUP and SIGINT end the program as «Выход» does, through the event loop (the
// handler only writes to a pipe). A box up at the time (one of the start's, a question of a command)
// is answered as replyWhileEnding answers it, and every later box too, without being shown: nobody is
// there to answer them. The main window closes once no window's work runs and no dialog is up; when the
// program has not ended 15 seconds after the signal, it is ended as when the display goes (endNow).
void listenForSignals();
// The answer the end gives a box: a window's question whether to store its unsaved changes before it
// closes is answered «Нет» (the window closes at once, its changes not stored: an edit half made is
// never written for a user who is gone, and the file stays as the last stored action left it; the log
// says so); every other box as its «Отмена» answers it (or «Нет», or «ОК» where it has no other).
MessageReply replyWhileEnding(const MessageRequest& request);
// The main window the end closes; an end asked before it was there closes it as soon as it is.
void setMainWindow(QWidget* main);

// Registers the hook that ends the process whole however it exits: Qt ends it with exit(1) when the
// connection to the display breaks, with every window still up. The hook undoes what an open action
// began on the working database, closes the file and lets go of it and of the scratch folder, and leaves
// at once; from then on the program's event delivery asks nothing of the database. An exit destroys
// the static objects made after the hook before it runs the hook: what the hook uses is made before it
// or never destroyed.
void guardTheExit();
// Said by main right before it returns, while everything the program made is still there: undoes an
// open action, closes the working database, lets go of its claim and of the scratch folder. The exit
// that follows is the ordinary one, which destroys what the program made; the hook then does nothing.
void returnFromMain();
// True once the process has begun to exit: events are then delivered plainly.
bool exiting();

// Ends the process now with status 1 (or `status`), the file left whole and free, destroying nothing.
[[noreturn]] void endNow();
[[noreturn]] void endNow(int status);

}  // namespace ProgramEnding
