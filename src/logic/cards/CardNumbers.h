#pragma once
#include <QString>

// How the card and product editors read the numbers typed into their boxes, in one place so that the
// box, the save and "Пересчитать" always agree.

// A decimal number typed with a comma or a point ("12,5", "12.5", "-3"); blanks around it ignored.
// False for an empty text or anything else (letters, two separators).
bool ReadDecimal(const QString& text, double& value);

// What a base-weight text holds.
enum class BaseWeightReading {
    Valid,       // a positive whole number of grams
    Zero,        // empty, 0, or no number at all
    Negative,    // a number below zero
    NotWhole,    // a number with a fraction, or a number followed by other characters
};
// Reads the grams the composition boxes refer to: a positive whole number. `grams` is set only for Valid.
BaseWeightReading ReadBaseWeight(const QString& text, int& grams);

// A stored value as a box shows it: decimal comma, no grouping, no trailing zeros; an empty value
// (null) gives "0".
QString BoxNumberText(const QVariant& value);

// amount × 100 / grams and its inverse, rounded to 2 decimals, halves to even.
double PerHundredGrams(double amount, int grams);
double ForGrams(double perHundred, int grams);
// The same for a vitamin or a mineral, whose content may be a few micrograms: kept to the precision
// its column stores (seven significant digits), so 0,000074 mg stays 0,000074.
double VitaminPerHundredGrams(double amount, int grams);
double VitaminForGrams(double perHundred, int grams);
