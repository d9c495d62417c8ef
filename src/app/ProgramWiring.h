#pragma once

// Connects the subsystems to the shell: each window subsystem registers its window classes with the
// window router and fills the command hooks it provides. The program calls it once before the
// start-up, and the test that walks every command calls it the same way, so that what the test walks
// is what the user gets. A menu item, toolbar button or assistant link lights up exactly when what it
// needs has been wired here.
void WireProgram();

// The application as the program runs it: its name (the settings are kept under it), icon, Russian
// locale and Qt's own texts in Russian. It sets no application display name, which the desktop would add
// to every window title ("Korvel - [Приход]" shown as "Korvel - [Приход] — Korvel").
void PrepareApplication();
