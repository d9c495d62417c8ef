#pragma once
#include "logic/forms/menureq/MenuReqPrintData.h"

#include <QString>

namespace menureqprint {

inline const QString kGeneralTemplate = QStringLiteral("Меню-требованиеПродукты.xlsx");
inline const QString kCookTemplate = QStringLiteral("Меню-требование.xlsx");

// The general form of the window's menu-requirement: checks its template and its eaters, fills the
// template, saves it in "Документы" as "Меню-требование (нетто) на dd.MM.yyyy[ (n)].xlsx" (or "брутто"), says so and opens
// it. Returns the saved path, "" when nothing was saved.
QString PrintMenuRequirementForm(const MenuReqPrintDocument& document, bool printBrut);

// The cook's form, saved as "Меню-требование для повара (нетто) на dd.MM.yyyy[ (n)].xlsx" (or "брутто"); `notMsg` keeps the
// success message back.
QString PrintCookForm(const MenuReqPrintDocument& document, bool notMsg, bool printBrut);

// Whether the saved menu-requirement `savedId` has product lines to print; says why not when it has
// none (never saved, or saved empty), so that no empty form is reported as printed.
bool HasLinesToPrint(long long savedId);

// The window's document for a print: its day menu's grouping and the program's rounding digits.
MenuReqPrintDocument PrintDocumentOf(long long dayMenuId, long long savedId, long long storeId);

// Registers the forms as the menu-requirement window's print entries: paramm 1 the cook's form, any
// other value the general form.
void RegisterMenuReqPrintForms();

}  // namespace menureqprint
