#pragma once
#include "logic/planning/PlanMenuPrintRules.h"

#include <QString>

class Workbook;
namespace db {
class Database;
}

// The papers of the plan-menu window:
// - by dishes: per meal (or dish category) the dishes of the plan day with the recipe number and the
//   output of each eater type on allowance, with costing the planned cost of a portion; in the SanPiN
//   layout a section per eater type with the output, protein, fat, carbohydrates, energy and vitamin C
//   of each portion and the totals of each meal and of the day;
// - by products: the products the dishes of the day take (nested dishes expanded), net and gross for
//   one eater of each type, with costing the planned price and the cost; in the SanPiN layout per meal;
// - the grid ("План-меню (планшет)"): the plan-menu's days as the grid shows them for the window's
//   eater type, a few days side by side, with the check rows of each meal and the values outside their
//   norm in bold.
// Each prints the whole cycle: every plan day of the menu type, in their order. With `visas` the
// medical worker's agreement and the head's approval stand over the title.

struct PlanMenuPaperResult {
    int rows = 0;            // dish or product rows
    double total = 0;        // the cost of the day for one eater of the first type (with costing)
};

PlanMenuPaperResult FillPlanMenuPaper(Workbook& book, db::Database& database, const PlanMenuPrintJob& job);
PlanMenuPaperResult FillPlanMenuGridPaper(Workbook& book, db::Database& database, const PlanMenuPrintJob& job);

// The file name of a print: "План-меню по блюдам (по СанПиН) Ясли-сад" and the like.
QString PlanMenuPaperName(db::Database& database, const PlanMenuPrintJob& job);

// Makes the print the job names and saves it in "Документы".
void PrintPlanMenuJob(const PlanMenuPrintJob& job);

// Installs the prints as the plan-menu window's printer.
void RegisterPlanMenuPrints();
