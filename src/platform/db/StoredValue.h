#pragma once
#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

// The one way the program reads a value it took from the file (a recordset's field, a looked-up value)
// as a number, a whole number, a day or a text. Each follows Jet's own conversion (db::JetValue): text
// with either decimal mark, Booleans as -1/0, dates as their date numbers; what cannot be read (Null,
// an empty or non-numeric text) gives the neutral result each one names.

namespace db::stored {

// The value as a number; 0 for Null and for what is not a number.
double number(const QVariant& value);
// The value as a number; nothing for Null and for what is not a number.
std::optional<double> optionalNumber(const QVariant& value);
// The number cut to its whole part (toward zero), as an id or a count is read; 0 for Null and for a
// number that is not finite or lies beyond the whole numbers.
long long whole(const QVariant& value);
// The day of a date value (its time dropped); an invalid date for Null and for what is not a date.
QDate dayOf(const QVariant& value);
// The value as Jet's CStr writes it (decimal comma, dates "dd.MM.yyyy"); "" for Null.
QString text(const QVariant& value);

}  // namespace db::stored
