#include "data/common/PerEaterQuantity.h"

#include "platform/db/JetValue.h"

#include <cmath>

double PerEaterShare(double total, double eaters, int digits)
{
    if (eaters == 0)
        return 0.0;
    return db::JetValue::roundHalfEven(total / eaters, digits);
}

double PerEaterQuantity(double quantity, double gramsPerUnit, double eaters, int digits)
{
    return PerEaterShare(quantity * (gramsPerUnit > 0 ? gramsPerUnit : 1.0), eaters, digits);
}

bool IsDose(double grams)
{
    // Read to the millionth, so that a figure worked out as 0,1 less a trace is no dose.
    const double figure = std::abs(db::JetValue::roundHalfEven(grams, 6));
    return figure != 0 && figure < 0.1;
}

int DoseDigits(double grams)
{
    int digits = 3;
    while (digits < 6 && db::JetValue::roundHalfEven(grams, digits) == 0)
        ++digits;
    return digits;
}

double PerEaterDose(double totalGrams, double eaters)
{
    if (eaters == 0)
        return 0.0;
    return PerEaterShare(totalGrams, eaters, DoseDigits(db::JetValue::roundHalfEven(totalGrams / eaters, 6)));
}

int DishPortionDigits(double figure, bool inUnits)
{
    if (inUnits)
        return figure != 0 && std::abs(figure) < 0.05 ? 3 : 2;
    return IsDose(figure) ? DoseDigits(figure) : 2;
}

double DishPortionFigure(double quantity, double gramsPerUnit, double eaters, bool inUnits)
{
    if (eaters == 0)
        return 0.0;
    const double exact = db::JetValue::roundHalfEven(quantity * (gramsPerUnit > 0 ? gramsPerUnit : 1.0) / eaters, 6);
    return PerEaterQuantity(quantity, gramsPerUnit, eaters, DishPortionDigits(exact, inUnits));
}

std::optional<double> JournalDoseMilligrams(std::optional<double> eaters, std::optional<double> totalGrams,
                                            std::optional<double> perEaterGrams, int* digits)
{
    std::optional<double> grams;
    if (eaters && *eaters > 0 && totalGrams)
        grams = PerEaterDose(*totalGrams, *eaters);
    else if (perEaterGrams)
        grams = PerEaterDose(*perEaterGrams, 1);
    if (!grams)
        return std::nullopt;
    const int places = DoseDigits(*grams) - 3;
    if (digits)
        *digits = places;
    return db::JetValue::roundHalfEven(*grams * 1000, places);
}
