#pragma once
#include <optional>

// One eater's share of a row's total, the one way a paper or a journal states a figure "for one person":
// the row's own total over its eaters, rounded (halves to even) to the digits its column shows. Never cut
// and never taken from another figure (a recipe's grams), so that the share beside a total is that total's.

// `total` over `eaters`, rounded to `digits` decimals, halves to even; 0 without eaters.
double PerEaterShare(double total, double eaters, int digits);

// One eater's grams of a product whose row holds `quantity` in the product's unit of `gramsPerUnit` grams
// (a unit without grams counts as one gram) for `eaters` eaters, rounded to `digits` decimals.
double PerEaterQuantity(double quantity, double gramsPerUnit, double eaters, int digits);

// A dose: one eater's grams under a tenth of a gram (a vitamin, a spice), which every paper that gives it
// (the vitaminisation journal in milligrams, the menu-requirement's forms in grams) states to the whole
// milligram, so that they read the same dose. Decided on the figure as it stands.
bool IsDose(double grams);
// The decimals of a gram a dose of `grams` is stated to: 3, the milligram; more for a dose under half a
// milligram, which the milligram would show as none, as far as its first digit (at most 6, the microgram).
int DoseDigits(double grams);
// One eater's dose of `totalGrams` given to `eaters`, in grams rounded (halves to even) to its
// DoseDigits; 0 without eaters.
double PerEaterDose(double totalGrams, double eaters);

// One eater's figure of a dish column on the papers that print it per dish beside the dish's quantity
// for all its eaters (the cook's form, No. 299, 0504202): that `quantity` (in the product's unit of
// `gramsPerUnit` grams) over the `eaters`, rounded, never cut; 0 without eaters. In grams to the
// hundredth, a dose to its milligram (DoseDigits); a product counted in its own unit (`inUnits`, pieces,
// `gramsPerUnit` then 1) keeps its figure in that unit, to the hundredth, or the thousandth under 0,05.
double DishPortionFigure(double quantity, double gramsPerUnit, double eaters, bool inUnits = false);

// The digits DishPortionFigure rounds `figure` to.
int DishPortionDigits(double figure, bool inUnits = false);

// One eater's dose of an entry of the vitaminisation journal as the journal states it, in milligrams:
// its total (grams) over its eaters where it holds both, else its dose a person (grams); rounded to the
// dose's digits (DoseDigits), which `digits` gets as decimals of a milligram. None without either.
std::optional<double> JournalDoseMilligrams(std::optional<double> eaters, std::optional<double> totalGrams,
                                            std::optional<double> perEaterGrams, int* digits = nullptr);
