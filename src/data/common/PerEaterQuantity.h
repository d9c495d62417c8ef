#pragma once

// One eater's share of a row's total, the one way a paper or a journal states a figure "for one person":
// the row's own total over its eaters, rounded (halves to even) to the digits its column shows. Never cut
// and never taken from another figure (a recipe's grams), so that the share beside a total is that total's.

// `total` over `eaters`, rounded to `digits` decimals, halves to even; 0 without eaters.
double PerEaterShare(double total, double eaters, int digits);

// One eater's grams of a product whose row holds `quantity` in the product's unit of `gramsPerUnit` grams
// (a unit without grams counts as one gram) for `eaters` eaters, rounded to `digits` decimals.
double PerEaterQuantity(double quantity, double gramsPerUnit, double eaters, int digits);
