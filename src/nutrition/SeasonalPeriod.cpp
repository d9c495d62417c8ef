/*
 * Brings stored months to the range 0..11 and compares periods by month number alone, ignoring day
 * and year.
 */
#include "nutrition/SeasonalPeriod.h"

namespace {

int storedMonth(int month)
{
    return month == 12 ? 0 : month;
}

}  // namespace

SeasonalPeriod SeasonalPeriod::fromStored(int storedFirstMonth, int storedLastMonth)
{
    return {storedMonth(storedFirstMonth), storedMonth(storedLastMonth)};
}

bool SeasonalPeriod::contains(const QDate& date) const
{
    if (!date.isValid() || isEmpty())
        return false;
    // QDate counts months from 1: March gives 2.
    const int month = date.month() - 1;
    return month >= firstMonth && month <= lastMonth;
}

bool SeasonalPeriod::overlaps(const SeasonalPeriod& other) const
{
    if (isEmpty() || other.isEmpty())
        return false;
    // Both ends are inclusive: 0..2 and 2..4 overlap.
    return firstMonth <= other.lastMonth && other.firstMonth <= lastMonth;
}
