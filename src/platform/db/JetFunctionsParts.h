#pragma once
// Shared by the Jet functions and the text conversions behind them; not for use outside them.
#include "platform/db/JetFunctions.h"

#include <QDate>

namespace db::jetfunctionparts {

// The day of the week of `d`, counted from `firstDay` (1 Sunday .. 7 Saturday; anything else Sunday).
inline int weekdayOf(const QDate& d, int firstDay)
{
    const int sundayFirst = d.dayOfWeek() % 7 + 1;   // Sunday 1 .. Saturday 7
    if (firstDay < 1 || firstDay > 7) firstDay = 1;
    return (sundayFirst - firstDay + 7) % 7 + 1;
}

}  // namespace db::jetfunctionparts
