#pragma once
#include "logic/stock/autoorder/AutoOrderRun.h"

// How the program starts the automatic ordering: the parameters dialog of the main menu, and the
// automatic order the reminder runs after the parameters are saved.

// The dialogs the automatic order uses: the plan-day chooser AutoOrderDayDialog and the store document editor on the
// new order. Tests may put their own in place.
autoorder::AutoOrderDialogs& autoOrderDialogs();

// The automatic order on the working database; a failure is named to the user.
void ComposeAutoOrder();

// "Параметры автозаказа": the dialog on the working database; after OK, the reminder whether an
// automatic order is due (which may run it at once).
void ShowAutoOrderParameters();
