#pragma once
#include <QString>

// Numbers written into the SQL texts of the calculations: the general form with a decimal point
// whatever the user's locale, up to 7 significant digits for a single-precision value and 15 for a
// double-precision one; whole ids and counts as plain integers.
QString SqlSingle(double value);
QString SqlDouble(double value);
QString SqlInteger(long long value);

class QVariant;
// A value read from the database as a number: Null, empty text and what is not a number count as 0.
double ValueOrZero(const QVariant& value);
