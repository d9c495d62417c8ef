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

int DishPortionDigits(double figure)
{
    return figure != 0 && std::abs(figure) < 0.05 ? 3 : 2;
}

double DishPortionFigure(double quantity, double gramsPerUnit, double eaters)
{
    if (eaters == 0)
        return 0.0;
    const double exact = quantity * (gramsPerUnit > 0 ? gramsPerUnit : 1.0) / eaters;
    return PerEaterQuantity(quantity, gramsPerUnit, eaters, DishPortionDigits(db::JetValue::roundHalfEven(exact, 6)));
}
