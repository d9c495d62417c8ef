#pragma once
#include <QString>

class QDate;

// Values written into the text of a Jet SQL statement: numbers in the general form with a decimal point
// whatever the user's locale, dates as #MM/dd/yyyy#. Every query that writes a number or a date into
// its text uses these, so a statement reads the same wherever it was built.

// A single-precision value: up to 7 significant digits ("0.1", "1.5E+20"); -0 as "0".
QString SqlSingle(double value);
// A double-precision value: up to 15 significant digits; -0 as "0".
QString SqlDouble(double value);
// A whole id or count as a plain integer.
QString SqlInteger(long long value);
// A date as a Jet date literal, "#MM/dd/yyyy#" (the time of day is not written).
QString SqlDate(const QDate& date);
