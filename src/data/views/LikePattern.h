#pragma once
#include <QList>
#include <QPair>
#include <QString>

// A text pattern with the wildcards of the program's search: "?" any one character, "*" any run of
// characters (also none), "#" one digit, "[...]" one character of a set of characters and ranges
// ("[а-я]"), "[!...]" one character not in the set; every other character stands for itself. The
// pattern must cover the whole text. Letter case counts; callers lower-case both sides.
class LikePattern {
public:
    explicit LikePattern(const QString& pattern);
    bool matches(const QString& text) const;

private:
    struct Token {
        enum Kind { Literal, AnyOne, AnyRun, Digit, Set } kind;
        QChar ch;
        bool negated = false;
        QString singles;                       // set members
        QList<QPair<QChar, QChar>> ranges;     // set ranges
    };
    bool tokenMatches(const Token& t, QChar c) const;
    QList<Token> m_tokens;
};
