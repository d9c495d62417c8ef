#pragma once
#include <QString>
#include <exception>
#include <functional>

// A user action (a command, a button, a key, a window's event) that fails — a statement or a commit the
// disk refuses, a read-only or removed file — ends that action, never the program: what it began on the
// working database is rolled back, the user is told what failed, naming the file and the cause, and the
// program answers the next action.
namespace FailedAction {

// The working database's transaction level now (0 without a database): what a failure rolls back to.
int transactionLevel();
// Rolls back the working database's transactions begun since `level` was read, those a failed action
// left open. Nothing is said; a rollback that fails in turn is left to the file's next opening.
void rollBackTo(int level);
// The words of a failure: the action not done, the working database's file and the cause.
QString message(const std::exception& error);
// Rolls back to `level` and tells the failure.
void end(const std::exception& error, int level);
// A command that undoes its own failed write tells it with this when the file was the cause (a full
// disk, a file that may not be written, is damaged or gone): one error naming the file and the cause,
// the same words wherever the write failed. False (nothing told) for any other failure.
bool tellFileFailure(const std::exception& error);
// The same for a failure kept to be told later (a calculation's commit); false for none.
bool tellFileFailure(const std::exception_ptr& failure);

// The menu-requirement's work tables could not be emptied (a full disk at the commit, say): the books
// are untouched and the start of the program empties them, so the failure only needs telling. One warning
// naming the file and the cause, and saying so.
void tellWorkTablesLeft(const std::exception& error);

// A read the working database's file refused (the database layer's unread-file handler; any thread):
// what a list, a report or a look-up then shows may lack rows, though the failure ends no action. The
// user is told on screen once, naming the file and what to do, at the next turn of the event loop; not
// at all once the program has closed that file, nor when a failed action has told its damage already.
void tellUnreadFile(const QString& path);

// Runs one user action: an exception it lets out is ended by end(). False when it failed.
bool run(const std::function<void()>& action);

// Ends a failure that is no exception of the standard library's kind.
void endUnknown(int level);

// Delivers one event of the program's event loop (QApplication::notify does it with it): an exception
// out of its handler (a command's slot, a window's event handler, a timer's work) is ended as run()
// ends it, and the event counts as not handled.
template <class Delivery>
bool deliver(Delivery&& delivery)
{
    const int level = transactionLevel();
    try {
        return delivery();
    } catch (const std::exception& error) {
        end(error, level);
    } catch (...) {
        endUnknown(level);
    }
    return false;
}

}  // namespace FailedAction
