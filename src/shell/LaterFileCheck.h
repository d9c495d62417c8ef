#pragma once
#include <QString>

// The check of a working database file too large for the start to read whole before the main window
// (see CheckedWholeAtStartBytes): once the window shows it runs on a thread of its own, beside the work,
// which it never holds up. What it finds is written to the action log; a damaged file is also told to
// the user, with what to do, and keeps nothing for the next start at its close.
namespace LaterFileCheck {

// Starts the check of the file at `path` (a check of another file under way is stopped first).
void start(const QString& path);
// Stops a check under way (the file is closed, or the program ends); what it had found so far is not
// told. The engine's check of one table cannot be broken off: a check that does not end at once is left
// to end on its own, only reading the file, which is closed and free meanwhile (see stillReading).
void stop();
// True while a stopped check still reads its file: the process then ends without waiting for it.
bool stillReading();
// True while a check runs.
bool underWay();
// Waits until the check under way has ended and what it found is told (for the tests); false when it
// did not end within `milliseconds`.
bool waitForEnd(int milliseconds);

}  // namespace LaterFileCheck
