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
    int literal = -1;    // String / Number / Date: its ordinal among the statement's literals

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

    // One literal of a statement as the fingerprint finds it.
    struct Literal {
        char kind = 0;      // 'S' text, 'I' whole number, 'R' other number, 'D' date
        int start = 0;      // raw text with its quotes or hashes
        int length = 0;
    };
    // The statement with every literal replaced by a marker of its kind, and the literals in order: two
    // statements differing only in their literals share the key. False when the text cannot be read
    // (the full tokenizer then reports the error). A `lead` other than null starts the key. The key's
    // buffer is kept from call to call.
    static bool fingerprint(const QString& sql, QString& key, std::vector<Literal>& literals, QChar lead = QChar());
    // The value of a literal found by fingerprint(): text without quotes (doubled quotes undone), the
    // number as written, the date text between the hashes.
    static QString literalValue(const QString& sql, const Literal& literal);
};

} // namespace db
