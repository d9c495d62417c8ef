#pragma once
#include "logic/planning/AnalysisRows.h"

#include <QString>

// The products of a plan-menu by dish: every product its dishes hold, directly or through nested dishes
// (work table VREMANPROD: product, plan day, dish, plan-menu dish above a nested one), and for one
// product the days and dishes it stands in.

// The expansion text: the products written in the plan-menu's dishes, then one part per nested dish
// reached from a plan-menu dish (a dish already on its path is not expanded again). Left in
// nutritionState().accumulatedSql and returned.
QString BuildPlanDishProductsSql(long long typeMenuId);
// Stores `text` as pieces "zap" + number, each cut after the last ";" within the first 7300
// characters; returns the number of pieces.
int StoreDishProductPieces(QString text);
// Rebuilds VREMANPROD for the plan-menu in one transaction and returns the product list: name and id,
// by name.
AnalysisRows ProductsByDishRows(long long typeMenuId);
// The days and dishes of product `productId`: day, plan-menu dish, nested dish (a blank for none) and
// the hidden day, parent and dish ids, by day and dish name.
AnalysisRows ProductDishRows(long long productId, QString* listSql = nullptr);
