#pragma once
#include <QVariant>
#include <optional>

// Reads a value as the program's Booleans are stored, with the database layer's own reading: the texts
// "True" and "False" (letter case ignored) or a number, 0 being false and any other number true (-1 in
// the database). Anything else (an empty text, Null, other text) has no Boolean value.
class BooleanText {
public:
    static std::optional<bool> parse(const QVariant& value);
    // The text a toggle is written as: "True" or "False".
    static QString format(bool value);
};
