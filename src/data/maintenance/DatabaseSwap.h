#pragma once
#include <QString>

// Putting a restored copy in the place of the working database so that a kill or a power cut at any
// instant leaves the old file or the new one whole, and the next start knows which. The copy is
// written and checked beside the working file as ".<name>.restore-incoming"; then a marker
// ".<name>.restore-marker" is written (it names the copy's origin and the safety archive of the old
// file); then the working file is moved aside as ".<name>.restore-previous" and the copy takes its
// name; the old file and the marker go last. A start that finds the marker finishes the swap, or puts
// the old file back when the copy is gone, and tells the user which.
namespace DatabaseSwap {

QString incomingPath(const QString& working);
// The note ".<name>.restore-begun" naming the copy being restored, written before the copy is read and
// removed when the restore ends either way: a start that finds it tells that the restore was cut short.
QString begunPath(const QString& working);
// Writes the note; false when it cannot be written (nothing is then restored).
bool begin(const QString& working, const QString& origin, QString* error);
// Removes the note (the restore is over: refused, failed or swapped).
void end(const QString& working);
QString previousPath(const QString& working);
QString markerPath(const QString& working);

// Writes the marker and swaps the files; false with the reason in `error`, everything then as before.
// `origin` and `safetyArchive` are told if the next start has to finish the work.
bool swap(const QString& working, const QString& origin, const QString& safetyArchive, QString* error);
// Puts the previous file back in place of the new one (the new one could not be opened).
void undo(const QString& working);
// Removes the previous file and the marker once the new file is in use.
void finish(const QString& working);

// At start, before the working database is opened: finishes or undoes a swap that a kill cut short,
// also one of the earlier versions' names ("<name>.replaced", "<name>.restore"), and removes a copy
// written for a swap that never began (also one cut short while it was being unpacked or written,
// told by the note of `begin`). Gives what the user is to be told, "" when nothing was found.
QString recover(const QString& working);

}  // namespace DatabaseSwap
