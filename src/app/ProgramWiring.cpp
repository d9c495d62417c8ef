#include "app/ProgramWiring.h"

#include "nutrition/SeasonalLosses.h"
#include "records/ShowRecordDialog.h"
#include "shell/CommandHooks.h"
#include "shell/dialogs/UserManual.h"

void WireProgram()
{
    // Window classes (WindowRouter::registerFactory) and command hooks (commandHooks(), the shell's
    // CommandHooks) of the subsystems, one block per subsystem.

    // Nutrition: the default seasonal losses written at the main window's load.
    commandHooks().seedSeasonalLosses = [] { SeedSeasonalLosses(); };

    // Record dialog: "Помощь" opens the user manual; "Организация" opens the organisation card.
    recordDialogHooks().showHelp = [] { OpenUserManual(); };
    commandHooks().showOrganisationCard = [] { ShowRecordDialog(); };
}
