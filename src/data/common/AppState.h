#pragma once
#include <QDate>
#include <QPointer>
#include <QStringList>
#include <QString>
#include <array>
#include <memory>

class QWidget;

namespace db {
class Database;
}

// The program-wide working state shared by every window and routine. Owned by no window; set at
// start-up and by the openers of windows and dialogs.
struct AppState {
    // The working database, open for the whole run, and its path.
    std::unique_ptr<db::Database> currentDatabase;
    QString databasePath;

    // Rounding precision of quantities and sums ("Settings", "tochOkrugl").
    int roundingDigits = 3;
    // "/m" on the command line: the database is opened exclusively.
    bool exclusiveSwitch = false;
    bool mainWindowLoaded = false;
    bool databasePrepared = false;

    // Opening protocol of windows and dialogs.
    int windowCode = 0;
    long long currentRecordId = 0;
    bool copyRecord = false;
    long long parentRecordId = 0;
    int dialogResult = 0;
    long long selectedId = -1;
    int dialogMode = 0;

    // What the openers of the record dialog hand to it (the list window's add, edit and copy commands,
    // the editors of tech cards, store documents, plan-menus and menu-requirements). Each is 0 or empty
    // when the opener has nothing to hand over.
    long long presetId1 = 0;               // a first value to preselect (product, list position, item)
    long long presetId2 = 0;               // the owner or filter of the list the record was added from
    QString presetText1;                   // a text to select by item text (the group of a new food norm)
    QString presetText2;                   // the unit text of an expense or write-off line
    QString presetText3;                   // the product group of the food-norm row opened
    long long presetLineId = 0;            // the batch of an expense line
    long long planMenuPresetId = 0;        // category or meal of a new plan-menu row; -1: none
    int printOptionPreset = 0;             // the print-range box to tick in the print options
    bool cardPrintFromPlanMenu = false;    // the print options serve the plan-menu window
    bool recordDialogFromCard = false;     // the tech card editor opened a recipe row or output
    bool baseVitaminEdit = false;          // a base vitamin is edited: only its use in calculations
    bool stockRowFromList = false;         // a stock batch opened from the store-balance list
    long long currentDocumentId = 0;       // the document or card an editor works on
    QDate periodStart;                     // date of the expense document of an expense line
    QDate periodEnd;                       // the list window's date: a new stock batch takes it
    QDate documentDate;                    // date of the write-off or receipt document of a line
    QString dayMenuTypeMenuIds;            // "id*.../id*..." menu types of the current day menu
    long long outputsComboId = 0;          // dish category of the outputs by category
    long long outputsTypeEatingId = 0;     // eater type of the outputs by category
    int typeMenuStatus = 0;                // how the current menu type is formed: 1 categories, 2 meals
    // The menu-requirement line shown by the record dialog (codes 45 and 46), and the per-row shares
    // of its quantities (element 0 empty, element n the share in percent of row n).
    long long lineMenuReqId = 0;
    long long lineTypeEatingId = 0;
    long long lineCardId = 0;
    long long lineEatingId = 0;
    long long lineProductId = 0;
    long long lineEaterCount = 0;
    QStringList lineValuesA, lineValuesB, lineValuesC, lineValuesD;
    // The date of the record dialog's date field (today when it opens).
    QDate recordDialogDate;

    // Opening and maintenance of the working database.
    // Set nowhere: the database is always opened exclusively.
    bool multiUserMode = false;
    // True keeps the menu-requirement calculation away from the status bar; the opening clears it.
    bool silentCalculation = false;
    // Parameters of the organisation's legal acts and stay regime (the new-database dialog, the
    // legal-act transition and the default nutrient distribution read them). The regime code is the
    // index 0..10 into the daily-requirement shares; the legal-act codes are 0 for the oldest act.
    int regimeVariant = 0;
    int newSanpin = 0;
    int newSanpinSch = 0;
    // The legal-act transition: the local eater types of one part, "id||name" items each followed by
    // "/*/" (the transition dialog replaces the names by the new act's), and the new act's short names
    // joined by "/*/".
    QString eaterTypeMapping;
    QString newEaterTypeList;
    // The new act's type proposed for each local one, "id||name" items each followed by "/*/": the
    // dialog opens with them chosen.
    QString eaterTypeProposal;

    // Window codes carried between windows.
    int openerWindowCode = 0;          // the window that opened the menu-requirement window
    int searchWindowCode = 0;          // the list the search dialog works on
    int searchDialogWindowCode = -1;   // the code the open search dialog was built for; -1: none built
    bool searchInProgress = false;

    // Values the window router reads and writes.
    long long cardDialogCardId = 0;        // the tech card handed to the tech card editor (0 = new)
    long long cardDialogFilterId = 0;
    long long productDialogProductId = 0;  // the product handed to the product editor (0 = new)
    long long productDialogFilterId = 0;   // the product group a new product starts in
    bool cardDialogHasOwner = false;       // the tech card editor's row dialog is open
    bool cardAddedFromPlanMenu = false;    // the plan-menu's dish choice opened a new tech card
    long long currentTypeEatingId = 0;     // the eater type chosen there
    bool skipListRefresh = false;          // read by a list window when it becomes active again
    bool cardChanged = false;
    QString technologyText;                // the text handed to the technology editor and back
    bool stockShortageFound = false;       // the product calculation found products short in the store
    bool gotoProductMode = false;          // a list asks the products window to position on one product
    long long gotoProductId = 0;           // the product (or, for the dishes window, the card) to position on
    long long gotoProductGroupId = 0;      // its product group (dish category) chosen in the first filter
    long long currentStoreId = 0;          // the store chosen in the store-balance list (STORAGES.IDSS)
    bool expenseFromMenuReq = false;
    QPointer<QWidget> hiddenMenuRequirementWindow;   // loaded hidden by the router for the batch recalculation

    // What the store document editor is opened with and hands back.
    long long normsId = 0;                 // the document a copy is made from
    bool pendingCopy = false;              // the open document is a copy written at opening, not yet confirmed
    long long documentDayMenuId = 0;       // the day menu open in the editor: its new lines and eater-count copies go there
    bool expenseDocCreated = false;        // another window creates an expense through the editor
    bool documentFromBasis = false;        // the document was made from another one: its total is recomputed
    bool documentJustMade = false;         // the document was written just now to be opened: leaving it without
                                           // saving removes it
    bool batchRecalcNeeded = false;        // the batch recalculation leaves out the current day menu
    long long expiredWriteOffId = 0;       // the write-off of expired batches just written

    // Values the list catalogue embeds in its queries (set by the calling window before FillList).
    long long dialogCategoryId = 0;        // dish category chosen in the record dialog
    long long eaterListTypeMenuId = 0;     // menu type of the plan context
    long long presetId3 = 0;               // the tech card whose rows are listed
    long long documentTypeMenuStatus = 0;  // how the current menu type is formed
    long long savedTypeMenuId = 0;         // the menu type just saved
    long long inputCategoryId = 0;         // dish category chosen in the report parameter dialog
    long long inputExcludedCardId = 0;     // tech card to leave out
    long long currentDayMenuId = 0;        // the day menu whose menu-requirements are worked on
    long long lineProductIdForm1 = 0;      // product of the menu-requirement line being replaced
    bool fillListAllStores = false;        // the store list begins with "Все склады"

    // Answers of the report parameter dialog, valid until its next opening overwrites them.
    // (periodStart and periodEnd above are its period answers.)
    QDate inputChosenDate;
    long long inputCardId = -1;            // target dish of a recipe copy
    int inputWithPrices = 0;               // -1 true, 0 false
    QString inputYearText;
    bool fillingInputCombos = false;       // the caller fills the copy-target lists: no refill on change
    long long inputProductId = 0;          // product of a product report (0 for "Все")
    // The store statement's answers, kept from one opening to the next while the program runs.
    QDate stockReportPeriodStart, stockReportPeriodEnd;
    long stockReportStoreIndex = -1;       // position of the chosen store in the dialog's list
    int stockReportWithSums = 0;           // -1 true, 0 false
    int stockReportWithQuantities = 0;
    int turnoverReportCount = 0;           // turnover statements asked for since the program started

    // Menu types handed between the list window, the record dialog and the plan-menu copy routines.
    long long documentTypeMenuId = 0;      // the current document's menu type; the source of an eater-type copy
    long long copySourceTypeMenuId = 0;    // the menu type being copied
    bool typeMenuAddedFromList = false;    // a menu type is being added from its list

    // What a save in the record dialog hands back to the list windows.
    int listRowToSelect = 0;               // raised by every save; the lists reselect their row by it
    long long changedCardId = 0;           // the tech card the lists re-read while cardChanged is set
    bool menuReqModified = false;          // the menu-requirement line was changed

    // Shell state.
    QString mainWindowTitle;
    QString assistantPagePath;
    bool passwordSetMode = false;
    bool analysisOnCurrentMenu = false;

    // The plan-menu being edited or analysed, and the plan-menu line being edited (0 for none).
    long long currentTypeMenuId = 0;
    long long planMenuCellId = 0;
    // The dish, meal and plan day of the plan-menu grid cell last published (a click on a dish, a cut or
    // copy, the dish-selection dialog); 0 for none.
    long long planMenuCardId = 0;
    long long planMenuEatingId = 0;
    long long planMenuDayId = 0;
    // The dish-selection dialog asks before saving a dish that stands within two plan days around.
    bool checkDishRepeats = false;
    bool comboAutoComplete = true;

    // Constant tables of the program (start-up).
    // Share of the daily nutrient requirement, in percent, covered by the organisation's meals, by the
    // stay-regime code 0 to 10.
    std::array<int, 11> dailyRequirementShareByRegime = {75, 75, 95, 95, 100, 90, 25, 60, 40, 50, 30};
    // Meal sets of a day with four, five and six meals ("/" between meals), and six pairs of meals ("*"
    // between pairs).
    std::array<QString, 4> mealSetPatterns = {
        QStringLiteral("ЗАВТРАК/ЗАВТРАК 2/ОБЕД/ПОЛДНИК"),
        QStringLiteral("ЗАВТРАК/ЗАВТРАК 2/ОБЕД/ПОЛДНИК/УЖИН"),
        QStringLiteral("ЗАВТРАК/ЗАВТРАК 2/ОБЕД/ПОЛДНИК/УЖИН/УЖИН 2"),
        QStringLiteral("ЗАВТРАК/ЗАВТРАК 2*ЗАВТРАК/ОБЕД*ЗАВТРАК 2/ОБЕД*ОБЕД/ПОЛДНИК*ПОЛДНИК/УЖИН*УЖИН/УЖИН 2")};
    // Indexes handed by the recipe-collection choice to its dialog.
    std::array<int, 7> dsCollectionIndexes = {0, 1, 2, 3, 4, 5, 6};
};

// The one instance.
AppState& appState();
// Shorthand for appState().currentDatabase.get(); nullptr while no database is open.
db::Database* currentDatabase();
