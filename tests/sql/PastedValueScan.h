#pragma once
#include <QString>
#include <vector>

// Finds, in C++ source text, the pieces of SQL text built to take a runtime value: a `%1` of .arg()
// standing where a value goes (after a comparison, in quotes or hashes, in a VALUES or IN list), or a
// string literal ending in such a place and continued with `+` by something that is not a literal.
// Names of tables and fields built into the text (after FROM, INTO, UPDATE, a dot, in a field list)
// are not values and are not found.
struct PastedValue {
    int line = 0;        // 1-based line of the literal
    QString literal;     // the literal's text, without its quotes
};

std::vector<PastedValue> FindPastedValues(const QString& source);
