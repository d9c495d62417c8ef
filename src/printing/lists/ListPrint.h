#pragma once
#include <QString>

class ListWindow;

// The print command of the list windows: the print button, the main menu's "Печать..." on an active
// list window, and the items of the print drop-down. Prints that have no layout here say so in the
// status line ("Печатная форма не создана.") after their questions.
void PrintListWindow(ListWindow& window);
void PrintListMenuItem(ListWindow& window, const QString& itemKey);

// Fills the list window's print slots.
void RegisterListPrints();
