#pragma once
#include "logic/lists/ListWindow.h"

// Commands of the list window on a whole group of rows: moving a meal or a plan day one place up or
// down, deleting all food norms of an eater type, the outputs of a dish category, and the choice of the
// vitamins that take part in the calculations.

// Exchanges the two meals in every row that names them, in one transaction.
bool ExchangeMeals(long long first, long long second);
// 0 up, 1 down; meals (7) and plan days (31) only.
void MoveListRow(ListWindow& window, int direction);
// The food norms of the eater type of the first filter, with their meal lines, in one transaction.
void DeleteEaterTypeNorms(ListWindow& window);
void CategoryOutputs(ListWindow& window);
void SwitchCalculationVitamins(ListWindow& window);

void InstallListRowCommands();
