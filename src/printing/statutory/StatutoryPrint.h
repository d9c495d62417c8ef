#pragma once
#include <QString>

struct MenuReqPrintContext;

// The statutory forms as prints of the menu-requirement window: the organisation's choice of form
// (INF.schab) decides what "Печать меню-требования" prints.
namespace statutory {

// INF.schab of the settings row: 1 form No. 299, 2 form OKUD 0504202, 0 (or anything else) the general form.
int ChosenMenuRequirementForm();

// Prints form No. 299 or form OKUD 0504202 of the window's document, saves it under "Документы" and
// opens it. Returns the saved path, "" when nothing was saved. `gross` prints the gross quantities the
// store issues (the net print command passes false: the dishes' net quantities, the title and the file
// name saying "нетто").
QString PrintForm299(const MenuReqPrintContext& context, bool notMsg, bool gross = true);
QString PrintFormOkud0504202(const MenuReqPrintContext& context, bool notMsg, bool gross = true);

// Makes the window's menu-requirement print (paramm 0) follow the chosen form; the general form and
// the cook's form stay as registered before. Call after the menu-requirement forms are registered.
void RegisterStatutoryForms();

}  // namespace statutory
