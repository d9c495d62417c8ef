#pragma once
#include <QString>

// Numbers of the calculations' SQL: the statements are written with the formatters of
// data/common/SqlLiterals.h; values read back from the database with ValueOrZero.
#include "data/common/SqlLiterals.h"

class QVariant;
// A value read from the database as a number: Null, empty text and what is not a number count as 0.
double ValueOrZero(const QVariant& value);
