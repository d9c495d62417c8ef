#pragma once
#include <QString>

struct ListOperations;

// What a toolbar button of the list window does in a window code: the command table of the toolbar,
// read by key in table order, and whether the operation behind a command is there to run.

enum class ListAction {
    Nothing,
    CheckMenuRequirementsFound,
    EnableAllVitamins,
    RecalcComposition,      // sper, then the card is selected again
    OpenFromDishDetail,     // dishes: the nested dish or product of the selected detail row
    GoToDetailRecord,       // recipes: jump to the nested dish or open the product
    AddRecord,
    EditRecord,
    RecalcCardCosts,
    CategoryOutputs,        // Выходы
    CopyRecord,
    CopySeasonalLosses,
    CopyNorms,
    CopyOutputs,
    CopyReplacements,
    CopyDayOrRecipe,
    AnalyzePlanMenu,
    FillVitaminisationJournal,
    DeleteRows,
    Import,
    ExportCards,
    DeleteAllNorms,
    DeletePlanMenu,
    PrintFirst,             // PrintV1
    PrintSecond,            // PrintV
    MoveUp,
    MoveDown,
    EnterOnBasis,
};

ListAction ListActionFor(const QString& key, int code);

// True when the command can do its work now: its operation's slot is filled (commands of the window
// itself always can). A command that does nothing in the code counts as not available.
bool IsListActionAvailable(ListAction action, int code, const ListOperations& operations);
