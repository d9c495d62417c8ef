#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>

// The program-wide state of the search in reference lists, shared by the "Найти..." and
// "Найти далее..." commands, the search dialog, the search step and the list windows. The window code
// of the searched list, the code the search dialog was built for and the flag that the search itself
// is switching the section are program-wide values of AppState (searchWindowCode,
// searchDialogWindowCode, searchInProgress), which the list catalogue and the main window read too.
struct SearchState {
    QString searchFormCaption;        // caption of the window being searched
    QPointer<QWidget> searchForm;     // the window being searched

    // Parameters of the last search, saved by the dialog's OK.
    QString searchText;
    int searchFieldId = 0;            // NAMETABLE.IDNT of the searched column
    int searchDirection = 0;          // 0 "Вперед", 1 "Назад"
    int searchAllSections = 0;        // "Во всех разделах"
    int searchWholeWord = 0;          // "Только слово целиком"

    long searchPosition = 1;          // row where the next step starts (0 / count + 1: past the end)
    long searchStartPosition = 1;     // row where the search began
    long searchStartSection = 0;      // section where an all-sections search began
    bool searchWrapped = false;       // the search has run over the end (back to the start section)
    int searchMatchCount = 0;
    bool searchParamsChanged = false;
    long searchColumn = -1;           // section switches made by the current search; -1 after a reset

    // A parameter changed in the dialog: the search begins anew from the current position.
    void resetForParameterChange();
    // The user changed a list window's filter or section: the search begins at row 1 (not while the
    // search itself switches the section).
    void resetForListChange();
    // The user selected a row: the search begins there (not while the search switches the section).
    void resetToRow(long row);
    // A search finished: back to its start.
    void resetAfterFinish();
};

// The one instance.
SearchState& searchState();
