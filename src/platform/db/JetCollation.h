#pragma once

#include <QString>
#include <string>

namespace db {

// Jet's text comparison on a Russian system: letter case ignored (Cyrillic as Latin), Russian
// alphabetical order (Ё right after Е). Equal texts in other letter case compare equal.
class JetCollation {
public:
    // Compares two UTF-8 texts; <0, 0 or >0.
    static int compare(const char* a, int aLength, const char* b, int bLength);
    static int compare(const QString& a, const QString& b);

    // The letter a code point compares as (case folded).
    static char32_t fold(char32_t c);
    // Sort weight of a folded code point.
    static unsigned weight(char32_t folded);
    // Decodes one UTF-8 code point at p (p < end), advancing p. Malformed bytes are taken as they are.
    static char32_t decode(const unsigned char*& p, const unsigned char* end);
    // UTF-8 text to folded code points.
    static std::u32string folded(const char* text, int length);
    // The text's sort weights, one a character: two keys compare (as sequences) as `compare` compares
    // their texts, so a list sorted many times over is weighed once.
    static std::u32string sortKey(const QString& text);
};

} // namespace db
