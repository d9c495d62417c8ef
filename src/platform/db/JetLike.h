#pragma once

#include <QString>
#include <string>
#include <vector>

namespace db {

// Jet's and VB's Like: * any run, ? one character, # one digit, [abc] [a-z] one of, [!a-z] none of;
// letter case ignored, Cyrillic included. A pattern is compiled once and matched many times.
class JetLike {
public:
    explicit JetLike(const QString& pattern);
    JetLike(const char* utf8Pattern, int length);

    bool matches(const QString& text) const;
    bool matches(const char* utf8, int length) const;

    static bool matches(const QString& text, const QString& pattern) { return JetLike(pattern).matches(text); }
    // A pattern that matches `text` itself: the characters the pattern reads as wildcards (* ? # [)
    // stand in brackets, so what a user types to search for is searched for.
    static QString literal(const QString& text);

private:
    struct Item {
        enum Kind { Char, Any, AnyRun, Digit, Set } kind = Char;
        char32_t c = 0;
        bool negated = false;
        std::vector<std::pair<char32_t, char32_t>> ranges;
    };
    void compile(const std::u32string& p);
    bool one(const Item& it, char32_t c) const;
    bool match(const std::u32string& text) const;

    std::vector<Item> m_items;
};

} // namespace db
