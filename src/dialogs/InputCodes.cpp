#include "dialogs/InputCodes.h"

bool isChooserInputCode(int code)
{
    switch (code) {
    case InputChooseFromList:
    case InputChooseOpenOrder:
    case InputChoosePlanMenuAlt:
    case InputChoosePlanMenu:
    case InputChooseStore:
        return true;
    default:
        return false;
    }
}

namespace {

bool isWorkingDay(const QDate& day, int week)
{
    const int weekday = day.dayOfWeek();   // 1 Monday .. 7 Sunday
    if (week == 1)
        return weekday <= 6;
    return weekday <= 5;
}

}  // namespace

QDate workingDaysPeriodEnd(const QDate& start, int week)
{
    if (!start.isValid())
        return start;
    if (week == 2)
        return start.addDays(9);
    // Counts days from the start, leaving out the days off among them, until ten working days are
    // covered; the end then steps past any day off it lands on.
    int skipped = 0;
    QDate end = start;
    int i = 0;
    while (start.daysTo(end) + 1 - skipped < 10) {
        if (!isWorkingDay(start.addDays(i), week))
            ++skipped;
        end = end.addDays(1);
        ++i;
    }
    while (!isWorkingDay(end, week))
        end = end.addDays(1);
    return end;
}
