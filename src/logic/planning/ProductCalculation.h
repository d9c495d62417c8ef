#pragma once
#include "logic/planning/AnalysisRows.h"

#include <QDate>

// The products one day menu needs, per product and fed eater type (one portion each: the number of
// eaters does not multiply the need), beside the stock of every store on the day menu's date. The need
// in the product's unit is reckoned as every need of a product for a day is (needs::DayNeeds: the rows
// added up and rounded once by the product's rule), each eater type showing its share of it; the grams
// and the stock come from the stored queries of the "RefR" family, which every run makes anew.

struct ProductCalculationResult {
    AnalysisRows rows;
    QDate date;                   // the day menu's date (the given date when the day menu has none)
    bool stockShortage = false;   // a product with a need has no stock at all
};
// Rebuilds the queries and returns the list of day menu `dayMenuId`, `date` being the fallback date.
ProductCalculationResult ProductCalculationRows(long long dayMenuId, const QDate& date);
