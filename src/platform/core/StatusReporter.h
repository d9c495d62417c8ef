#pragma once
#include <QString>

// Where long operations report what they do: the text of panel 1 of the main window's status bar and
// its progress bar. The main window installs itself; without it the reports go nowhere, so logic runs
// and is tested without a window.
class StatusReporter {
public:
    virtual ~StatusReporter() = default;
    virtual void setStatusText(const QString& text) = 0;
    // Shows the progress bar with a range, or hides it when max <= 0.
    virtual void setProgressRange(int max) = 0;
    virtual void setProgressValue(int value) = 0;

    static StatusReporter& current();
    static void install(StatusReporter* reporter);   // nullptr restores the silent one
};
