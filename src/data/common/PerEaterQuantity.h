#pragma once

// One eater's share of a row's total, the one way a paper or a journal states a figure "for one person":
// the row's own total over its eaters, rounded (halves to even) to the digits its column shows. Never cut
// and never taken from another figure (a recipe's grams), so that the share beside a total is that total's.

// `total` over `eaters`, rounded to `digits` decimals, halves to even; 0 without eaters.
double PerEaterShare(double total, double eaters, int digits);

// One eater's grams of a product whose row holds `quantity` in the product's unit of `gramsPerUnit` grams
// (a unit without grams counts as one gram) for `eaters` eaters, rounded to `digits` decimals.
double PerEaterQuantity(double quantity, double gramsPerUnit, double eaters, int digits);

// One eater's figure of a dish column on the papers that print it per dish beside the dish's quantity
// for all its eaters (the cook's form, No. 299): that `quantity` (in the product's unit of
// `gramsPerUnit` grams; 1 for a product counted in its own unit, whose figure stays in that unit) over
// the `eaters`, to the hundredth, or to the thousandth where it is under 0,05 (a vitamin's dose, the
// salt of a portion) and the hundredth would show it coarsely; rounded, never cut. 0 without eaters.
double DishPortionFigure(double quantity, double gramsPerUnit, double eaters);

// The digits DishPortionFigure rounds `figure` to: 3 under 0,05, else 2.
int DishPortionDigits(double figure);
