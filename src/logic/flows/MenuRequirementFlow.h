#pragma once

class ListWindow;

// The menu-requirement of one day menu, computed anew or loaded, shown in the menu-requirement window.

// "Новая запись" on the menu-requirement journal: the day menu is chosen in the chooser, then the
// journal's open operation offers the write-off of expired stock and opens the menu-requirement.
void NewMenuRequirementFromChosenDayMenu(ListWindow& window);
// "Ввести на основании" on the day-menu journal: the write-off offer, the check that the selected day
// menu has eaters, then its menu-requirement; the journal reloads once the window has opened.
void MenuRequirementFromSelectedDayMenu(ListWindow& window);
