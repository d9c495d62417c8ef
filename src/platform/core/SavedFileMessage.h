#pragma once
#include <QString>
#include <functional>

// The message that tells the user a file was saved: its text names the file's whole path, and besides
// "OK" it has "Открыть папку", which opens the file's folder in the desktop's file manager. A responder
// (tests) is asked as for an information box with "OK".
namespace SavedFileMessage {

void show(const QString& text, const QString& path);

// The warning that nothing could open `folder`: its text can be selected, and besides "OK" it has
// "Скопировать путь", which puts the folder's path on the clipboard for the user to paste into another
// program. A responder (tests) is asked as for a warning box with "OK".
void showUnopenedFolder(const QString& text, const QString& folder);

// Opens a folder (or says why it cannot); the program sets it at start. Without it the button is not
// offered.
std::function<void(const QString& folder)>& folderOpener();

// Why nothing can open a folder on this computer ("" when something can); the program sets it at start.
// Where it gives a reason, the saved-file message offers no «Открыть папку» that could only fail: it is
// one message with the reason and the folder's path to copy, as showUnopenedFolder shows it.
std::function<QString(const QString& folder)>& folderRefusal();

}  // namespace SavedFileMessage

// The last error or warning box shown, on one line: what a start that ends reports to whoever started
// the program. `forget` clears it before the start; `remember` records a problem a window of its own
// showed.
namespace ShownProblems {
QString last();
void forget();
void remember(const QString& text);
}  // namespace ShownProblems
