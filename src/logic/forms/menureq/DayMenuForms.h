#pragma once
#include "logic/forms/menureq/MenuReqPrintData.h"

#include <QString>

class Workbook;

// The papers of the day menu printed from the menu-requirement window, made of its day menu and of the
// product lines of its work copy (what the window shows, saved or not):
// - the requisition for issuing products: every product with its quantity for each eater type, the
//   whole quantity, the price and the sum;
// - the menu in the layout of form N 3-ОПит: per meal (or dish category) each dish with its output and
//   portions per eater type and its products with the quantity for one eater and for all, net or
//   gross, with the price and the sum;
// - the menu with or without costing: per meal each dish with its output and portions per eater type
//   and, with costing, the price of a portion, and the day's cost of one eater of each type.
namespace menureqprint {

enum class DayMenuForm { Menu = 0, Requisition = 3, Form3Opit = 5 };

struct DayMenuFormResult {
    double total = 0;     // the sum of the form (0 without costing)
    int dishes = 0;       // dish lines printed
    int products = 0;     // product rows printed
};

// Fills the sheet of `book` with the form; `costing` adds prices and sums, `gross` the gross quantities.
DayMenuFormResult FillDayMenuForm(Workbook& book, const MenuReqPrintData& data, DayMenuForm form, bool costing, bool gross);

// Prints the form of the window's document and saves it in "Документы"; returns the saved path, "" when
// nothing was saved (no lines or no eaters, said to the user).
QString PrintDayMenuForm(const MenuReqPrintDocument& document, DayMenuForm form, bool costing, bool gross);

// The file name of a form for a day: "Требование на выдачу продуктов на 01.09.2026" and the like.
QString DayMenuFormFileName(DayMenuForm form, bool costing, bool gross, const QDate& date);

// Registers the forms as the menu-requirement window's day-menu print entry.
void RegisterDayMenuForms();

}  // namespace menureqprint
