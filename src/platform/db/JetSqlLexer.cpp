#include "platform/db/JetSqlLexer.h"

#include "platform/db/JetSql.h"

#include <algorithm>
#include <array>

namespace db {

namespace {

// The ASCII characters of names: letters, digits, "_", "$" and "@".
constexpr auto kAsciiNameChars = [] {
    std::array<bool, 128> table{};
    for (char16_t c = u'a'; c <= u'z'; ++c)
        table[c] = true;
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        table[c] = true;
    for (char16_t c = u'0'; c <= u'9'; ++c)
        table[c] = true;
    table[u'_'] = table[u'$'] = table[u'@'] = true;
    return table;
}();

inline bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return kAsciiNameChars[u];
    return c.isLetterOrNumber() || c == u'№';
}

bool isAllDigits(const QString& s, int from, int to)
{
    for (int i = from; i < to; ++i)
        if (!s[i].isDigit()) return false;
    return to > from;
}

// The run [from, to) of name characters starts with a digit: true when it reads as a number
// (digits, or 1e5 / 1E+5 written without a fraction), false when it is a name (5week).
bool readsAsNumber(const QString& sql, int from, int to)
{
    if (isAllDigits(sql, from, to)) return true;
    if (to <= from) return false;
    const int n = sql.size();
    int k = from;
    while (k < to && sql[k].isDigit()) ++k;
    if (k < to && (sql[k] == u'e' || sql[k] == u'E') && k > from) {
        if (k + 1 == to && to < n && (sql[to] == u'+' || sql[to] == u'-') && to + 1 < n && sql[to + 1].isDigit())
            return true;
        if (isAllDigits(sql, k + 1, to)) return true;
    }
    return false;
}

// The end of the number written at from: digits, a fraction, an exponent. real tells whether it has
// a fraction or an exponent.
int numberEnd(const QString& sql, int from, bool& real)
{
    const int n = sql.size();
    real = false;
    int j = from;
    while (j < n && sql[j].isDigit()) ++j;
    if (j < n && sql[j] == u'.') {
        real = true;
        ++j;
        while (j < n && sql[j].isDigit()) ++j;
    }
    if (j < n && (sql[j] == u'e' || sql[j] == u'E')) {
        int k = j + 1;
        if (k < n && (sql[k] == u'+' || sql[k] == u'-')) ++k;
        if (k < n && sql[k].isDigit()) {
            while (k < n && sql[k].isDigit()) ++k;
            j = k;
            real = true;
        }
    }
    return j;
}

} // namespace

std::vector<JetToken> JetSqlLexer::tokenize(const QString& sql)
{
    std::vector<JetToken> out;
    out.reserve(sql.size() / 3 + 4);
    const int n = sql.size();
    int i = 0;
    int literals = 0;
    auto fail = [&](const QString& what) { throw JetSqlError(what, sql); };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) { ++i; continue; }
        JetToken t;
        t.pos = i;
        if (c == u'\'' || c == u'"') {
            const QChar q = c;
            QString value;
            int j = i + 1;
            bool closed = false;
            while (j < n) {
                if (sql[j] == q) {
                    if (j + 1 < n && sql[j + 1] == q) { value += q; j += 2; continue; }
                    closed = true;
                    ++j;
                    break;
                }
                value += sql[j++];
            }
            if (!closed) fail(QStringLiteral("Незакрытая строка в выражении SQL (позиция %1).").arg(i + 1));
            t.kind = JetToken::String;
            t.text = value;
            i = j;
        } else if (c == u'[') {
            const int close = sql.indexOf(u']', i + 1);
            if (close < 0) fail(QStringLiteral("Незакрытая скобка [ в выражении SQL (позиция %1).").arg(i + 1));
            t.kind = JetToken::Bracketed;
            t.text = sql.mid(i + 1, close - i - 1);
            i = close + 1;
        } else if (c == u'#') {
            const int close = sql.indexOf(u'#', i + 1);
            if (close < 0) fail(QStringLiteral("Незакрытая дата #…# в выражении SQL (позиция %1).").arg(i + 1));
            t.kind = JetToken::Date;
            t.text = sql.mid(i + 1, close - i - 1).trimmed();
            i = close + 1;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && sql[i + 1].isDigit()
                                   && (out.empty() || !(out.back().kind == JetToken::Word
                                                        || out.back().kind == JetToken::Bracketed
                                                        || out.back().isSymbol(")"))))) {
            int j = i;
            while (j < n && isNameChar(sql[j])) ++j;
            if (c != u'.' && !readsAsNumber(sql, i, j)) {
                t.kind = JetToken::Word;
                t.text = sql.mid(i, j - i);
                i = j;
            } else {
                bool real = false;
                j = numberEnd(sql, i, real);
                t.kind = JetToken::Number;
                t.text = sql.mid(i, j - i);
                i = j;
            }
        } else if (isNameChar(c)) {
            int j = i;
            while (j < n && isNameChar(sql[j])) ++j;
            t.kind = JetToken::Word;
            t.text = sql.mid(i, j - i);
            i = j;
        } else {
            t.kind = JetToken::Symbol;
            const QChar d = i + 1 < n ? sql[i + 1] : QChar();
            if ((c == u'<' && (d == u'=' || d == u'>')) || (c == u'>' && d == u'=') || (c == u'!' && d == u'=')) {
                t.text = QString(c) + d;
                if (t.text == QLatin1String("!=")) t.text = QStringLiteral("<>");
                i += 2;
            } else if (QStringLiteral("(),;.!*/\\+-&^=<>?:").contains(c)) {
                t.text = QString(c);
                ++i;
            } else {
                fail(QStringLiteral("Недопустимый знак «%1» в выражении SQL (позиция %2).").arg(c).arg(i + 1));
            }
        }
        if (t.kind == JetToken::String || t.kind == JetToken::Number || t.kind == JetToken::Date) t.literal = literals++;
        out.push_back(std::move(t));
    }
    JetToken end;
    end.kind = JetToken::End;
    end.pos = n;
    out.push_back(end);
    return out;
}

bool JetSqlLexer::fingerprint(const QString& sql, QString& key, std::vector<Literal>& literals, QChar lead)
{
    literals.clear();
    const int n = sql.size();
    // A literal of one character becomes a marker of two: the key is at most twice the text, and the lead.
    key.resize(2 * n + 1);
    QChar* const begin = key.data();
    QChar* out = begin;
    const QChar* const text = sql.constData();
    auto copy = [&out, text](int from, int length) {
        std::copy(text + from, text + from + length, out);
        out += length;
    };
    auto marker = [&out](char16_t kind) {
        *out++ = QChar(1);
        *out++ = QChar(kind);
    };
    if (!lead.isNull())
        *out++ = lead;
    int i = 0;
    // what the previous token was: a name, a bracketed name or ")" make a following "." a separator
    bool afterName = false;
    while (i < n) {
        const QChar c = text[i];
        if (c.isSpace()) { *out++ = c; ++i; continue; }
        if (c == u'\'' || c == u'"') {
            int j = i + 1;
            bool closed = false;
            while (j < n) {
                if (text[j] == c) {
                    if (j + 1 < n && text[j + 1] == c) { j += 2; continue; }
                    closed = true;
                    ++j;
                    break;
                }
                ++j;
            }
            if (!closed) return false;
            literals.push_back({'S', i, j - i});
            marker(u'S');
            i = j;
            afterName = false;
        } else if (c == u'[') {
            const int close = sql.indexOf(u']', i + 1);
            if (close < 0) return false;
            copy(i, close - i + 1);
            i = close + 1;
            afterName = true;
        } else if (c == u'#') {
            const int close = sql.indexOf(u'#', i + 1);
            if (close < 0) return false;
            literals.push_back({'D', i, close - i + 1});
            marker(u'D');
            i = close + 1;
            afterName = false;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && text[i + 1].isDigit() && !afterName)) {
            int j = i;
            while (j < n && isNameChar(text[j])) ++j;
            if (c != u'.' && !readsAsNumber(sql, i, j)) {
                copy(i, j - i);
                i = j;
                afterName = true;
                continue;
            }
            bool real = false;
            j = numberEnd(sql, i, real);
            literals.push_back({real ? 'R' : 'I', i, j - i});
            marker(real ? u'R' : u'I');
            i = j;
            afterName = false;
        } else if (isNameChar(c)) {
            int j = i;
            while (j < n && isNameChar(text[j])) ++j;
            copy(i, j - i);
            i = j;
            afterName = true;
        } else {
            *out++ = c;
            afterName = c == u')';
            ++i;
        }
    }
    key.truncate(int(out - begin));
    return true;
}

QString JetSqlLexer::literalValue(const QString& sql, const Literal& l)
{
    switch (l.kind) {
    case 'S': {
        const QChar q = sql[l.start];
        QString v;
        v.reserve(l.length);
        for (int i = l.start + 1; i < l.start + l.length - 1; ++i) {
            v += sql[i];
            if (sql[i] == q) ++i;
        }
        return v;
    }
    case 'D': return sql.mid(l.start + 1, l.length - 2).trimmed();
    default: return sql.mid(l.start, l.length);
    }
}

} // namespace db
