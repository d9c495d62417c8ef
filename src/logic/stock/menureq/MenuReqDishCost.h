#pragma once
#include "logic/stock/StoreDocumentHooks.h"

#include <QDate>

#include <vector>

// The cost of one dish line: the products of one portion of a dish (its recipe expanded through its
// nested dishes) or of one eater of a menu-requirement line, priced at the products' planned prices
// or at the price of each product's last approved receipt up to a date. The product rows of a recipe go
// into the stored query "cc2", which is replaced on every call; no other stored query is touched. Both work on the working database and
// pass over what the database refuses: a step that fails leaves the sum as far as it got, and a dish
// without product rows costs 0.

// The cost at planned prices. From the recipe (`fromSavedLines` false) `output` grams of `cardId` are
// priced; from saved lines the products of the dish's lines of menu-requirement `menuRequirementId`
// and eater type `typeEatingId` for one eater, read from the work copy (MENUTR_POINT1) when
// `fromWorkTables`, else from the saved lines (MENUTR_POINT). With `applySeasonalLoss` and seasonal
// losses switched on, each recipe quantity is rescaled to the season of `onDate` and the sum is not
// rounded; menu-requirement lines already carry the season and are priced as they stand. Otherwise
// each product's amount and the sum are rounded to the program's rounding digits.
float DishCostByPlannedPrice(long long cardId, double output, bool applySeasonalLoss, const QDate& onDate,
                             bool fromSavedLines, long long menuRequirementId, long long typeEatingId, bool fromWorkTables);

// The cost at each product's last approved receipt up to the end of `onDate`, only batches of store
// `storeId` (0: every store) counting: the highest price per gram among the batches received on that
// last day (LatestReceiptPrices).
// A product never received by then adds nothing. From the recipe as above (seasonal losses applied when
// switched on); from saved lines (MENUTR_POINT only) the gross grams per eater of the first meal met.
// Each product's amount is rounded to the program's rounding digits.
float DishCostByLastReceipt(long long storeId, long long cardId, double output, const QDate& onDate, bool fromSavedLines,
                            long long menuRequirementId, long long typeEatingId);

// The same from the recipe for many portions at once (a day menu's lines): each distinct portion is
// expanded once, and each product's price is read once for all of them, so that the cost follows the
// portions and their products, not the store's history. In the order of `portions`.
std::vector<float> DishCostsByLastReceipt(long long storeId, const std::vector<DishPortion>& portions, const QDate& onDate);
