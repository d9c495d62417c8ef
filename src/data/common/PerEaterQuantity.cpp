#include "data/common/PerEaterQuantity.h"

#include "platform/db/JetValue.h"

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
