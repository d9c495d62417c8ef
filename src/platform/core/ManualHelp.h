#pragma once
#include <QString>
#include <functional>

class QAbstractButton;
class QWidget;

// The "Помощь" buttons and F1 of every window open the user manual at the chapter about that window.
// A window names its chapter (the chapter names are in data/common/ManualChapters.h); the program sets
// the opener at start, since the manual is opened by the shell. Without an opener (a window tested on
// its own) nothing opens.
namespace ManualHelp {

// The function that opens the manual at a chapter; empty until the program sets it.
std::function<void(const QString& chapter)>& opener();

// Opens the manual at `chapter` (empty: at its beginning). Does nothing without an opener.
void open(const QString& chapter);

// The chapter `window` or the nearest window above it has named; empty when none has.
QString chapterOf(const QWidget* window);
void setChapter(QWidget* window, const QString& chapter);

// Makes `button` the window's "Помощь": a click opens the manual at `chapter`, which also becomes the
// chapter of the button's window (for F1), or, when `chapter` is empty, at the chapter of the button's
// window at the time of the press.
void connectButton(QAbstractButton* button, const QString& chapter = {});

// The chapter of the main window's active window, asked when a modal window (a message box over the
// main window) names none; empty until the main window sets it.
std::function<QString()>& activeWindowChapter();

// F1 in a modal window, or in a window of its own that names a chapter, opens the manual at the
// window's chapter (the main window's F1 is its menu command). Installed once for the application.
void installF1();

}  // namespace ManualHelp
