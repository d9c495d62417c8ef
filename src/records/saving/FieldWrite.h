#pragma once
#include "records/saving/SaveSequence.h"

#include <QString>
#include <QVariant>
#include <optional>

// Writing the dialog's fields into the record's columns, and the values handed back to the opener.

// Every field into its column by its control type: text trimmed (Null when empty), a list's key (0
// without a selection), a check box -1/0 (grayed is 0), a date as it is, a time as "hh:mm:ss"; with
// the exceptions of recipe rows, food norms, day-menu lines, store lines and the vitamin fields. A text
// its column cannot take ends the press with the format message naming the field.
StepResult writeFieldValues(SaveContext& ctx);

// The ids kept for the next add, the flag of a new tech card, and the key of an added row.
StepResult setOpenerPresets(SaveContext& ctx);

// A recipe weight typed for a dish weight, as stored per 100 g of output: weight × 100 ÷ dish weight,
// to 2 decimals (to 4 when 2 give 0), halves to the even digit. The dish weight is read as the check
// of the dish weight reads it (decimal comma or point); std::nullopt when it is not above 0. An empty
// weight counts as 0.
std::optional<double> weightPer100g(const QString& dishWeightText, const QString& weightText);

// The trimmed-text value of a text control: its text without blanks at either end, Null when empty.
QVariant trimmedTextValue(const QString& text);
