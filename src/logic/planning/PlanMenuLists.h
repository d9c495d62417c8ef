#pragma once
#include <QString>
#include <QStringList>
#include <vector>

// What the list view of the plan-menu window shows and changes: the plan days of a menu type, the dish
// lines of one plan day grouped by meal or by dish category, and the deletion of chosen dish lines.
// Plain routines over the working database, used by the window and by tests alike.

// One plan day of a menu type.
struct PlanDayRow {
    long long id = 0;
    QString name;
};

// One dish line of a plan day: its group (meal or dish category), dish, number text ("number", or
// "number (recipe number)"), tech card and plan_menu ids.
struct PlanDishRow {
    QString group;
    QString dish;
    QString number;
    long long cardId = 0;
    long long lineId = 0;
};

// The plan-day query of a menu type; its one `?` mark is the menu type (0 when none is chosen).
QString PlanDaysSql();
// The dish-line query of a plan day, whose one `?` mark is the day: grouped by dish category when
// `status` is 1, else by meal.
QString DayDishesSql(int status);

// `type_menu.status` of a menu type: 1 built by dish categories, 2 by meals; `fallback` when the row
// cannot be read.
int MenuTypeStatus(long long menuTypeId, int fallback);

// The plan days of a menu type in the order the database gives them; line breaks turned into blanks.
std::vector<PlanDayRow> ReadPlanDays(long long menuTypeId);
// The dish lines of a plan day, in group order and within a group by line id.
std::vector<PlanDishRow> ReadDayDishes(long long dayId, int status);

// Creates the plan days of a menu type that has none (asking for their number when `dayCount` is 0), in
// one transaction; a database failure is rolled back and reported. True when days were created.
bool CreateMissingPlanDays(long long menuTypeId, int dayCount);

// The outputs variant of the dish list: after the group, dish and number columns one column per eater type
// on allowance of the menu type, holding the dish's main output for it.
struct OutputsView {
    QStringList captions;      // per column from 1: "", group, "Блюдо", "Номер рецептуры", short names, "cid", "p.id"
    QStringList sources;       // per column: "" , a field of the dish-line row, or "out" for an output column
    QString rowTemplate;       // one row of outputs of the dish "@id@", a column per short name ("." as "_")
    QString dishLinesSql;      // the dish lines of the plan day
};
OutputsView BuildOutputsView(long long menuTypeId, long long dayId, int status);
// True when the organisation asks for the dish outputs in the dish list ("Выводить выходы блюд").
bool ShowDishOutputs();

// True while plan-menu editing is locked by the user setting "zapretPlM".
bool PlanMenuEditLocked();
// Shows the message of the edit lock.
void ShowEditLockMessage();

// Deletes the plan_menu lines `lineIds` in one transaction and returns how many were deleted; a failure
// rolls everything back and lets the database error through (nothing is half deleted).
int DeletePlanMenuLines(const std::vector<long long>& lineIds);

// Exchanges the contents (meal, dish, day, dish category) of two plan_menu lines in one transaction, so
// that in the dish list the two dishes change places; the line ids stay.
void ExchangePlanMenuLines(long long firstLineId, long long secondLineId);

// Deletes every plan_menu line of the plan days of a menu type in one transaction and returns how many
// were deleted; the plan days and the menu type stay.
long long DeleteMenuTypeLines(long long menuTypeId);
// The number of plan_menu lines on the plan days of a menu type.
long long MenuTypeLineCount(long long menuTypeId);
