#include "nutrition/NormTolerance.h"

#include "platform/db/JetValue.h"

bool OutsideNormTolerance(double amount, double norm)
{
    if (norm == 0)
        return amount > 0;
    const double percent = db::JetValue::roundHalfEven(amount / norm * 100, 2);
    return percent > 100 + kNormTolerancePercent || percent < 100 - kNormTolerancePercent;
}
