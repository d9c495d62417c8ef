#pragma once
#include <QString>
#include <QStringList>

// What the "Найти..." and "Найти далее..." commands decide, apart from the windows they act on.
class SearchCommands {
public:
    // "Найти...": the window code (0 to 43) whose list window title is `caption`, or -1.
    static int searchWindowCodeFor(const QString& caption);
    // "Найти...": whether the search field table offers columns for the window code (otherwise the
    // command does nothing).
    static bool hasSearchFields(int windowCode);

    enum class NextAction { RunStep, Nothing, OpenDialog };
    // "Найти далее...": a step runs when the search dialog is loaded and the searched window
    // (caption `searchFormCaption`) is open and active; with the dialog loaded and the searched window
    // open but not active nothing happens; otherwise the dialog is opened as by "Найти...".
    static NextAction nextAction(bool searchDialogLoaded, const QStringList& openWindowCaptions,
                                 const QString& searchFormCaption, const QString& activeWindowCaption);
};
