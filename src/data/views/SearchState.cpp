/*
 * Brings the search's position and start row together and clears its progress when a search is
 * redefined, moved or finished.
 */
#include "data/views/SearchState.h"

#include "data/common/AppState.h"

void SearchState::resetForParameterChange()
{
    // The next all-sections step sees this, records the current section as its start and clears
    // it.
    searchParamsChanged = true;
    searchColumn = -1;
    searchStartPosition = searchPosition;
    searchWrapped = false;
    searchMatchCount = 0;
}

void SearchState::resetForListChange()
{
    resetToRow(1);
}

void SearchState::resetToRow(long row)
{
    if (appState().searchInProgress)
        return;
    searchStartPosition = row;
    searchPosition = row;
    searchMatchCount = 0;
    searchWrapped = false;
    searchColumn = -1;
}

void SearchState::resetAfterFinish()
{
    // The start row stays, so repeating the search begins there again.
    searchPosition = searchStartPosition;
    searchColumn = -1;
    searchWrapped = false;
    searchMatchCount = 0;
}

SearchState& searchState()
{
    static SearchState state;
    return state;
}
