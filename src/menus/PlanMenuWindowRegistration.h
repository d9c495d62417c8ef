#pragma once

// Registers the plan-menu window (window code 6) with the window router.
void RegisterPlanMenuWindow();
