#pragma once
#include "logic/lists/ListWindow.h"

#include <QString>
#include <functional>

// The operations of other subsystems that the list window's toolbar, keys, double-clicks and "Действия"
// menu start, one named slot each. The subsystem that provides an operation fills its slot at start-up;
// while a slot is empty, the buttons that would run it are disabled and keys do nothing.
struct ListOperations {
    using Slot = std::function<void(ListWindow&)>;
    using ListSlot = std::function<void(ListWindow&, ListWindow::Which list)>;

    // List editing operations.
    ListSlot EditRecord;
    ListSlot CopySelectedRecord;
    ListSlot OpenRecordDialog;
    ListSlot DeleteSelectedRows;
    std::function<void(ListWindow&, int direction)> MoveRow;   // 0 up, 1 down
    Slot CopyReplacementsToProduct;
    Slot CopyOutputsToEaterType;
    std::function<void(ListWindow&, long long typeEatingId)> CopyNormsToEaterType;
    Slot CopySeasonalLossesToProduct;   // reads seasonalCopyProductId
    Slot CopyDayOrRecipe;
    Slot DeleteAllNorms;
    Slot DeletePlanMenu;
    Slot Выходы;
    Slot ВключитьВитаминыВсе;

    // Document flows.
    Slot AddRecord;
    Slot EnterOnBasis;
    Slot FillVitaminisationJournal;
    Slot CheckMenuRequirementsFound;

    // Nutrition and cost calculation.
    Slot sper;
    std::function<void(ListWindow&, long long dishCategoryId)> RecalcCardCosts;

    // Plan-menu analyses.
    std::function<void(long long menuTypeId, int dayCount)> CreatePlanDays;
    Slot AnalyzePlanMenuNorms;

    // Printing of lists and documents.
    Slot printList;
    std::function<void(ListWindow&, const QString& itemKey)> PrintMenuItem;   // an item of "PrintV"
    Slot PrintTechCards;
    Slot PrintDayMenu;
    Slot PrintVitaminisationJournal;
    Slot PrintFoodNorms;
    Slot ПечатьХимическогоСоставаБлюд;

    // Spreadsheet import and exchange.
    Slot Import;          // SpreadsheetImportDialog for the window's code
    Slot ImportDishes;
    Slot ЭкспортXML;
    Slot ЖурналУчетаВыд;            // the goods movement journal of the selected products
    Slot PrintStoreBalancesAtDate;  // the balances of the list's store at the list's date
};

// The one instance.
ListOperations& listOperations();

// The product whose seasonal losses "Копировать" copies (window code 57), set before the slot runs.
long long& seasonalCopyProductId();
