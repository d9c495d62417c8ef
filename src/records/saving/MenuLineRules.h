#pragma once
#include "records/saving/SaveSequence.h"

class RecordDialog;

// Day-menu lines (window code 11) with their eater counts, and plan-menu rows (window code 6).

// The eater count of the chosen eater type into the count field; the first count read is kept.
void LoadEaterCountOf(RecordDialog& dialog);
// The dish list of the chosen dish category (menus formed by dish categories), refilled only when the
// category changed.
void RefillDishesByCategoryOf(RecordDialog& dialog);
// A plan-menu row laid out for the grouping of its menu type: by dish categories or by meals.
void ApplyPlanMenuTypeOf(RecordDialog& dialog);

// A changed eater count may be copied to the whole day, or to the whole meal or dish category.
StepResult copyEaterCount(SaveContext& ctx);
// A day-menu line needs a dish with outputs for the eater type and with a recipe.
StepResult dayMenuLineDish(SaveContext& ctx);
// A plan-menu row: the dish once per day (and meal), and a reminder of missing outputs or recipe.
StepResult planMenuRowDish(SaveContext& ctx);
// The eater count of a saved day-menu line.
StepResult writeEaterCount(SaveContext& ctx);
