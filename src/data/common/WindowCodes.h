#pragma once
#include <QString>
#include <array>

// Window codes: what a window shows and what kind of record an editor edits. Codes are also stored
// outside the program (settings keys, the search-field table), so each keeps its number.
inline constexpr int KindDishCategories = 0;
inline constexpr int KindProcessingTypes = 1;
inline constexpr int KindDishes = 2;
inline constexpr int KindEaterTypes = 3;
inline constexpr int KindRecipes = 4;
inline constexpr int KindOutputs = 5;
inline constexpr int KindPlanMenu = 6;
inline constexpr int KindMeals = 7;
inline constexpr int KindFoodNorms = 8;
inline constexpr int KindEaterCounts = 9;
inline constexpr int KindProductGroups = 10;
inline constexpr int KindDayMenus = 11;
inline constexpr int KindProducts = 12;
inline constexpr int KindVitamins = 13;
inline constexpr int KindVitaminContents = 14;
inline constexpr int KindReplacements = 15;
inline constexpr int KindVitaminisationJournal = 16;
inline constexpr int KindDayMenuLines = 17;
inline constexpr int KindStoreReturns = 18;
inline constexpr int KindStoreBalances = 19;
inline constexpr int KindOrderLines = 20;
inline constexpr int KindWriteOffLines = 21;
inline constexpr int KindExpense = 22;
inline constexpr int KindReturnLines = 23;
inline constexpr int KindReceipts = 24;
inline constexpr int KindWriteOffs = 25;
inline constexpr int KindExpenseDocuments = 26;
inline constexpr int KindSupplierReturns = 27;
inline constexpr int KindOrders = 28;
inline constexpr int KindSuppliers = 29;
inline constexpr int KindUnits = 30;
inline constexpr int KindPlanDays = 31;
inline constexpr int KindTechCards = 32;
inline constexpr int KindProductCalculation = 33;
inline constexpr int KindOrganisation = 34;
inline constexpr int KindMenuTypes = 35;
inline constexpr int KindUsers = 36;
inline constexpr int KindStores = 37;
inline constexpr int KindPhysiologicalNorms = 38;
inline constexpr int KindPrintOptions = 39;
inline constexpr int KindSearch = 40;
inline constexpr int KindSearchFields = 41;
inline constexpr int KindCurrencies = 42;
inline constexpr int KindRecipeCollections = 43;
inline constexpr int KindMenuRequirements = 44;
inline constexpr int KindMenuRequirementDishes = 45;
inline constexpr int KindMenuRequirementProducts = 46;
inline constexpr int KindMenuRequirementsWork = 47;
inline constexpr int KindMenuRequirementDishesWork = 48;
inline constexpr int KindMenuRequirementProductsWork = 49;
inline constexpr int KindMenuRequirement = 50;
inline constexpr int KindNormsAnalysis = 51;
inline constexpr int KindCategoryOutputs = 51;
inline constexpr int KindFixedPlannedCost = 52;
inline constexpr int KindTechCard = 54;
inline constexpr int KindTotalDishVolumes = 55;
inline constexpr int KindProduct = 56;
inline constexpr int KindSeasonalLosses = 57;
inline constexpr int KindCardPrintOptions = 58;
inline constexpr int KindNutrientDistribution = 59;
inline constexpr int KindDistributionAnalysis = 60;
inline constexpr int KindDishRepetitionAnalysis = 61;
inline constexpr int KindFryingFatTypes = 62;
inline constexpr int KindFryerTypes = 63;
inline constexpr int KindRooms = 64;
inline constexpr int KindRoomEquipment = 65;
inline constexpr int KindEquipment = 66;
inline constexpr int KindNormLines = 67;
inline constexpr int KindFryingFatJournal = 68;
inline constexpr int KindProductsByDishAnalysis = 70;

// Number of window codes (0 to 70) and of title-field entries (0 to 78).
inline constexpr int KindCount = 71;
inline constexpr int KindTitleFieldCount = 79;

// The caption of total dish volumes, shared by the code table (code 55) and the column captions of
// the list and plan-menu windows (with ", г" added).
extern const QString totalDishVolumeCaption;

// The window-code table, indexed by the code. Constant for the whole run.
extern const std::array<QString, KindCount> kindTableNames;        // table of the code's records
extern const std::array<QString, KindCount> kindIdFields;          // key field of that table
extern const std::array<QString, KindCount> kindSingularCaptions;  // caption of one record
extern const std::array<QString, KindCount> kindWindowTitles;      // title of the window listing them
extern const std::array<short, KindTitleFieldCount> kindTitleFieldIndex;   // record-dialog field naming the record

// Safe readers: the empty text (0) for a code outside the table.
QString kindTableName(int code);
QString kindIdField(int code);
QString kindSingularCaption(int code);
QString kindWindowTitle(int code);
