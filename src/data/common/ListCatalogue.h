#pragma once
#include <QString>
#include <QVariant>
#include <vector>

class ListTarget;
class QDate;

// List ids: entries of the list catalogue (0 to 62, a query with its key and shown fields) and fixed
// lists of coded items. Record-dialog field descriptors and windows name their lists by these ids.
inline constexpr int ListNone = -1;
inline constexpr int ListDishCategories = 0;
inline constexpr int ListEaterTypes = 1;
inline constexpr int ListProductGroups = 2;
inline constexpr int ListUnits = 3;
inline constexpr int ListProcessingTypes = 4;
inline constexpr int ListShelfLifeUnits = 5;
inline constexpr int ListSuppliers = 6;
inline constexpr int ListProducts = 7;
inline constexpr int ListStockedProducts = 8;
inline constexpr int ListMeals = 9;
inline constexpr int ListDishes = 10;
inline constexpr int ListCurrentMenuDays = 11;
inline constexpr int ListNormGroups = 12;
inline constexpr int ListMenuTypeDays = 13;
inline constexpr int ListVitaminsAndPreparations = 14;
inline constexpr int ListStockBatches = 15;
inline constexpr int ListUserRoles = 16;
inline constexpr int ListOpenOrders = 17;
inline constexpr int ListEaterTypesAlt = 18;
inline constexpr int ListMenuTypes = 19;
inline constexpr int ListMenuGrouping = 20;
inline constexpr int ListCategoryDishes = 21;
inline constexpr int ListMenuEaterTypes = 22;
inline constexpr int ListRecipeComponents = 23;
inline constexpr int ListRecipeComment = 24;
inline constexpr int ListRoundingPrecision = 25;
inline constexpr int ListStores = 26;
inline constexpr int ListMenuTypesByStatus = 27;
inline constexpr int ListDishNames = 28;
inline constexpr int ListSearchDirections = 29;
inline constexpr int ListSearchFields = 30;
inline constexpr int ListMainMark = 32;
inline constexpr int ListDietMenuTypes = 33;
inline constexpr int ListDishRecords = 34;
inline constexpr int ListSetDishes = 35;
inline constexpr int ListSetCategoryDishes = 36;
inline constexpr int ListDishesOfCategory = 37;
inline constexpr int ListCollectionShortNames = 38;
inline constexpr int ListDayMenus = 39;
inline constexpr int ListShortageFilter = 40;
inline constexpr int ListMenuRequirementEaterTypes = 41;
inline constexpr int ListDayMenuRequirements = 42;
inline constexpr int ListProductReplacements = 43;
inline constexpr int ListMealOrCategory = 44;
inline constexpr int ListDishesOfCategoryExcept = 45;
inline constexpr int ListRecipeComponentsExcept = 46;
inline constexpr int ListProductsExcept = 49;
inline constexpr int ListEaterTypesExcept = 51;
inline constexpr int ListMenuDishes = 52;
inline constexpr int ListMenuCategoryDishes = 53;
inline constexpr int ListMenuDishCategories = 54;
inline constexpr int ListCurrentMenuDaysExcept = 55;
inline constexpr int ListFryingFatTypes = 56;
inline constexpr int ListFryerTypes = 57;
inline constexpr int ListRooms = 58;
inline constexpr int ListEquipment = 59;
inline constexpr int ListEaterTypesFiltered = 60;
inline constexpr int ListOtherMenuTypesByStatus = 61;
inline constexpr int ListDepartments = 62;
inline constexpr int ListMenuRequirementForms = 101;
inline constexpr int ListMonthDays = 102;
inline constexpr int ListMonths = 103;
inline constexpr int ListLegalActs = 250;
inline constexpr int ListInstitutionKinds = 251;
inline constexpr int ListPriceBasisWithCards = 252;
inline constexpr int ListSeasons = 253;
inline constexpr int ListPriceBasis = 254;
inline constexpr int ListWeightBasis = 255;

// What FillListSql gives of an entry.
inline constexpr int ListSqlQuery = 0;
inline constexpr int ListSqlKeyField = 1;
inline constexpr int ListSqlShownField = 2;

// The catalogue entry of `listType` (0 to 62): its query text (part 0), key field name (part 1) or
// shown field name (part 2), with the program-wide values it embeds taken as they are now. A null text
// for an id outside 0 to 62; an empty text for any other part.
QString FillListSql(int listType, int part, int id1 = 0, int id2 = 0, const QString& filter = QString());

// The query of the same entry with the values it takes standing as `?` marks, and those values in
// their order; an empty text for an id outside 0 to 62 or an entry without a query. `filter` is a
// condition's text (" and (...)") written into the query as it is.
struct ListStatement {
    QString sql;
    std::vector<QVariant> params;
};
ListStatement FillListStatement(int listType, int id1 = 0, int id2 = 0, const QString& filter = QString());

// Fills a combo box or list box with list `listType`: a fixed list, or the rows of the catalogue's
// query (each item the shown field's text, its item data the key). `keepItems` false clears the control
// first. `useExtra` passes `id2` and `filter` on to the catalogue (else 0 and ""). Errors add no items.
// List 15 has no query here: the store lines fill it from the batch-balance service.
void FillList(ListTarget& ctl, int listType, bool keepItems = false, int id1 = 0, bool useExtra = false,
              int id2 = 0, const QString& filter = QString());

