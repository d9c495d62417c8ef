/*
 * Holds the program's single AppState, created at the first appState() call.
 */
#include "data/common/AppState.h"

#include "platform/db/Database.h"

#include <QWidget>

AppState& appState()
{
    static AppState state;
    return state;
}

db::Database* currentDatabase()
{
    return appState().currentDatabase.get();
}
