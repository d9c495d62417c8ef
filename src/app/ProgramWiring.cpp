#include "app/ProgramWiring.h"

#include "nutrition/SeasonalLosses.h"
#include "shell/CommandHooks.h"

void WireProgram()
{
    // Window classes (WindowRouter::registerFactory) and command hooks (commandHooks(), the shell's
    // CommandHooks) of the subsystems, one block per subsystem.

    // Nutrition: the default seasonal losses written at the main window's load.
    commandHooks().seedSeasonalLosses = [] { SeedSeasonalLosses(); };
}
