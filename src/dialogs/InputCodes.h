#pragma once
#include <QDate>

// The question codes of the report parameter dialog `ReportParameterDialog`. A caller puts one of them into the
// program-wide `windowCode` before it loads the dialog; the code chooses which frame the dialog shows
// and how its OK collects the answer.
inline constexpr int InputPeriodWithPrices = 0;
inline constexpr int InputChooseFromList = 1;
inline constexpr int InputChooseOpenOrder = 2;
inline constexpr int InputCostingCard = 3;
inline constexpr int InputChoosePlanMenuAlt = 4;
inline constexpr int InputPeriodFromWorkingWeek = 5;
inline constexpr int InputChoosePlanMenu = 6;
inline constexpr int InputChooseEaterType = 7;
inline constexpr int InputMenuRequirementDay = 10;
inline constexpr int InputWorkingDaysPeriod = 11;
inline constexpr int InputChooseStore = 12;
inline constexpr int InputChooseYear = 13;
inline constexpr int InputStockReportOptions = 14;
inline constexpr int InputProductReportOptions = 15;
inline constexpr int InputCopyOptions = 16;
inline constexpr int InputChoosePeriod = 17;

// True for the codes whose answer is the key of the item chosen in the dialog's list.
bool isChooserInputCode(int code);

// The end of a period of ten working days that starts at `start`: with `week` 2 (seven working days)
// simply the ninth day after it; otherwise the tenth working day counted from `start` (which counts
// itself when it is a working day), the working days being Monday to Saturday for `week` 1 and Monday
// to Friday for every other value. An end that falls on a day off moves on to the next working day.
QDate workingDaysPeriodEnd(const QDate& start, int week);
