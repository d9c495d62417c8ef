#pragma once
#include <QString>
#include <optional>

// The three ways the saving rules read a number the user typed. Each rule names the one it uses; they
// differ on purpose, and a rule that reads a field with one reader must not check it with another.

// As the database converts text on writing: either "," or "." as the decimal mark, blanks ignored,
// the whole text must be a number. std::nullopt when it is not one (the empty text included).
std::optional<double> localeNumber(const QString& text);

// Every "," taken as "."; then the number at the start of the text as far as it forms one, 0 when
// the text does not begin with a number ("12,5 кг" gives 12.5, "abc" 0).
double leadingNumber(const QString& text);

// The number at the start of the text with "." as the only decimal mark ("12,5" gives 12, "0.5" 0.5);
// blanks are skipped, 0 when the text does not begin with a number.
double leadingPointNumber(const QString& text);
