#include "data/common/AppState.h"

#include "platform/db/Database.h"

AppState& appState()
{
    static AppState state;
    return state;
}

db::Database* currentDatabase()
{
    return appState().currentDatabase.get();
}
