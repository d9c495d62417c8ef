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

// Makes `button` the window's "Помощь": a click opens the manual at the chapter of the button's window at
// the time of the press, the one F1 opens there. A `chapter` given becomes the window's own chapter
// unless the window named one itself.
void connectButton(QAbstractButton* button, const QString& chapter = {});

// While it lives, the message boxes asked name `chapter` for F1 in place of the window they are asked
// from: a box about something the manual explains elsewhere (the first start of a new version) opens
// that part. One at a time; an inner one stands in for the outer one while it lives.
class BoxChapter {
public:
    explicit BoxChapter(const QString& chapter);
    ~BoxChapter();
    BoxChapter(const BoxChapter&) = delete;
    BoxChapter& operator=(const BoxChapter&) = delete;
    // The chapter the boxes asked now name; empty when no BoxChapter lives.
    static QString current();

private:
    QString m_outer;
};

// The chapter of the main window's active window, asked when a modal window (a message box over the
// main window) names none; empty until the main window sets it.
std::function<QString()>& activeWindowChapter();

// F1 in a modal window, or in a window of its own that names a chapter, opens the manual at the
// window's chapter (the main window's F1 is its menu command). Installed once for the application.
void installF1();

}  // namespace ManualHelp
