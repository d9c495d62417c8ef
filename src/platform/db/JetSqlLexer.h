#pragma once

#include <QString>
#include <vector>

namespace db {

// One token of a Jet SQL text.
struct JetToken {
    enum Kind {
        End,
        Word,       // a bare name or keyword (letters, digits, '_', '№'; may start with a digit: 5week)
        Bracketed,  // [a name] without the brackets
        String,     // a text literal, quotes removed and doubled quotes undone
        Number,     // a numeric literal as written
        Date,       // #...# literal, text between the hashes (trimmed)
        Symbol      // an operator or punctuation: ( ) , ; . ! * / \ + - & ^ = < > <= >= <> ?
    };
    Kind kind = End;
    QString text;
    int pos = 0;         // offset in the statement

    bool isSymbol(const char* s) const { return kind == Symbol && text == QLatin1String(s); }
    // True for a bare word equal to `kw` (ASCII keyword, letter case ignored).
    bool isWord(const char* kw) const
    {
        return kind == Word && text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }
};

// Splits Jet SQL into tokens. Raises JetSqlError on an unterminated literal or name.
class JetSqlLexer {
public:
    static std::vector<JetToken> tokenize(const QString& sql);
};

} // namespace db
