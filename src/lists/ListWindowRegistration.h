#pragma once

// Makes the window router open the list window for every code of its class. Called once at start-up.
void RegisterListWindow();
