#pragma once

class ListWindow;

// The list window's "Новая запись" (also Insert, the main window's pop-up menu and a double-click on
// an empty list), "Ввести на основании" and "Обновить МТ", by the window's code.

// Starts the document flow of the journal (menu-requirements, day menus, receipts), creates the days of
// a plan-menu that has none, or opens the editor on a new record; where a new record needs an owner
// chosen in the window and there is none, says so and offers to open the reference book to fill first.
void NewListRecord(ListWindow& window);

// The follow-on document of the selected day menu (its menu-requirement) or order (its receipt); an
// empty journal is refused.
void EnterOnBasis(ListWindow& window);

// Says "Не найдены меню-требования" when the journal has no row.
void ReportEmptyMenuRequirementJournal(ListWindow& window);

// Fills the list window's slots of the document flows.
void InstallDocumentFlows();
