#pragma once
#include <QDate>

// A seasonal-loss period as the calculations apply it: a range of whole months of one calendar year.
// The day fields of a period are stored and shown only. Months are counted from 0 (January); the
// stored value 12 means January as well. A period whose last month lies before its first month
// covers no day at all. The one reading of periods: the seasonal conversion, the check of
// overlapping periods when one is saved and the copying of periods all go through it.
struct SeasonalPeriod {
    int firstMonth = 0;   // 0..11
    int lastMonth = 0;    // 0..11

    // From the stored month fields (SEZON.MES_N, SEZON.MES_O).
    static SeasonalPeriod fromStored(int storedFirstMonth, int storedLastMonth);

    // True when the period covers no day (its last month lies before its first month).
    bool isEmpty() const { return lastMonth < firstMonth; }
    // True when the calendar day of `date` lies from the first day of the first month to the last day
    // of the last month of the date's own year.
    bool contains(const QDate& date) const;
    // True when the two periods share at least one month.
    bool overlaps(const SeasonalPeriod& other) const;
};
