#include "sql/PastedValueScan.h"

#include <QRegularExpression>

namespace {

struct Literal {
    qsizetype start = 0;   // the opening quote
    qsizetype end = 0;     // just after the closing quote
    QString text;
};

// The string literals of the source, comments skipped. Raw strings and character literals are read
// over, so that a quote in them does not open a literal.
std::vector<Literal> literalsOf(const QString& s)
{
    std::vector<Literal> out;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('/') && i + 1 < n && s.at(i + 1) == QLatin1Char('/')) {
            while (i < n && s.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && s.at(i + 1) == QLatin1Char('*')) {
            const qsizetype close = s.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? n : close + 1;
        } else if (c == QLatin1Char('\'')) {
            ++i;
            while (i < n && s.at(i) != QLatin1Char('\'')) {
                if (s.at(i) == QLatin1Char('\\'))
                    ++i;
                ++i;
            }
        } else if (c == QLatin1Char('R') && i + 1 < n && s.at(i + 1) == QLatin1Char('"')
                   && (i == 0 || !s.at(i - 1).isLetterOrNumber())) {
            const qsizetype open = s.indexOf(QLatin1Char('('), i);
            const QString delimiter = QLatin1Char(')') + s.mid(i + 2, open - i - 2) + QLatin1Char('"');
            const qsizetype close = s.indexOf(delimiter, open);
            Literal l{i + 1, close < 0 ? n : close + delimiter.size(), s.mid(open + 1, close - open - 1)};
            out.push_back(l);
            i = l.end - 1;
        } else if (c == QLatin1Char('"')) {
            Literal l;
            l.start = i;
            ++i;
            while (i < n && s.at(i) != QLatin1Char('"')) {
                if (s.at(i) == QLatin1Char('\\') && i + 1 < n) {
                    l.text += s.at(i + 1) == QLatin1Char('"') ? QStringLiteral("\"") : s.mid(i, 2);
                    i += 2;
                    continue;
                }
                l.text += s.at(i);
                ++i;
            }
            l.end = i + 1;
            out.push_back(l);
        }
    }
    return out;
}

// A text that reads as a piece of SQL: one of its words is a statement's keyword.
bool isSql(const QString& text)
{
    static const QRegularExpression keyword(
        QStringLiteral("\\b(select|update|insert|delete|where|from|values|set|and|or|in|between|like|order by|group by|having|join)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression comparison(QStringLiteral("\\w\\s*(=|<>|<=|>=|<|>)\\s*$"));
    // a piece of XML (a closing tag ends in `>`) or a lone keyword a parser compares against
    static const QRegularExpression markup(QStringLiteral("</|/>|^<\\w"));
    static const QRegularExpression loneWord(QStringLiteral("^\\s*[A-Za-z]+\\s*$"));
    if (markup.match(text).hasMatch() || loneWord.match(text).hasMatch())
        return false;
    return keyword.match(text).hasMatch() || comparison.match(text).hasMatch();
}

// True when `before` (the SQL text before a place) leaves that place where a value goes.
bool valueGoesAfter(const QString& before)
{
    const QString t = before.trimmed();
    if (t.isEmpty())
        return false;
    // a quote or a hash opened right before the place: a text or a date written in
    if (before.endsWith(QLatin1Char('\'')) || before.endsWith(QLatin1Char('"')) || before.endsWith(QLatin1Char('#'))) {
        const QChar q = before.back();
        return before.count(q) % 2 == 1;
    }
    static const QRegularExpression operatorAtEnd(QStringLiteral("(=|<>|<|>|\\+|-|\\*|/|\\bmod)$"),
                                                  QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression wordAtEnd(QStringLiteral("\\b(like|between|and|or|not|top|step|is)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (operatorAtEnd.match(t).hasMatch())
        return true;
    if (wordAtEnd.match(t).hasMatch()) {
        // "and" joins two conditions as well: a value only between BETWEEN and its bounds, or after an
        // operator that the comparison itself ends with
        if (t.endsWith(QLatin1String("and"), Qt::CaseInsensitive) || t.endsWith(QLatin1String("or"), Qt::CaseInsensitive))
            return QRegularExpression(QStringLiteral("\\bbetween\\s+[^()]*$"), QRegularExpression::CaseInsensitiveOption)
                .match(t.left(t.lastIndexOf(QLatin1Char(' ')) + 1)).hasMatch();
        return !t.endsWith(QLatin1String("is"), Qt::CaseInsensitive);
    }
    // inside the brackets of IN (...) or VALUES (...)
    static const QRegularExpression listOpen(QStringLiteral("\\b(in|values)\\s*\\(([^()]*)$"), QRegularExpression::CaseInsensitiveOption);
    if ((t.endsWith(QLatin1Char('(')) || t.endsWith(QLatin1Char(','))) && listOpen.match(t).hasMatch())
        return true;
    return false;
}

int lineAt(const QString& s, qsizetype pos)
{
    return int(QStringView(s).left(pos).count(QLatin1Char('\n'))) + 1;
}

// What follows a literal, skipping blanks and the closing of QStringLiteral(…) / QLatin1String(…).
QString following(const QString& s, qsizetype from)
{
    qsizetype i = from;
    while (i < s.size() && (s.at(i).isSpace() || s.at(i) == QLatin1Char(')')))
        ++i;
    return s.mid(i, 200);
}

// Where each C++ statement of the source ends (a `;`, `{` or `}` outside literals and comments), so
// that the literals of one statement can be read together.
std::vector<qsizetype> statementEnds(const QString& s, const std::vector<Literal>& literals)
{
    std::vector<qsizetype> ends;
    size_t next = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (next < literals.size() && i == literals[next].start) {
            i = literals[next].end - 1;
            ++next;
            continue;
        }
        const QChar c = s.at(i);
        if (c == QLatin1Char('/') && i + 1 < s.size() && (s.at(i + 1) == QLatin1Char('/') || s.at(i + 1) == QLatin1Char('*'))) {
            const qsizetype close = s.at(i + 1) == QLatin1Char('/') ? s.indexOf(QLatin1Char('\n'), i) : s.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? s.size() : close;
            continue;
        }
        if (c == QLatin1Char(';') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            ends.push_back(i);
    }
    ends.push_back(s.size());
    return ends;
}

// The code between two literals of one statement that only closes the first and opens the second
// (`) + QStringLiteral(`): they are one piece of text.
bool onlyJoins(const QString& code)
{
    static const QRegularExpression join(
        QStringLiteral("^[\\s)+%(]*(QStringLiteral|QLatin1String|QString::fromLatin1|QString::fromUtf8|u|L|u8)?[\\s(]*$"));
    return join.match(code).hasMatch();
}

}  // namespace

std::vector<PastedValue> FindPastedValues(const QString& source)
{
    std::vector<PastedValue> found;
    static const QRegularExpression placeholder(QStringLiteral("%\\d+"));
    static const QRegularExpression literalNext(
        QStringLiteral("^[+%]\\s*(QStringLiteral|QLatin1String|QString::fromLatin1|QString::fromUtf8|u|L|\")\\s*\\(?\\s*\""));
    static const QRegularExpression adjacentLiteral(QStringLiteral("^(u|L|u8)?\""));
    const std::vector<Literal> literals = literalsOf(source);
    const std::vector<qsizetype> ends = statementEnds(source, literals);
    // The statement of each literal, and whether any literal of it reads as SQL: the pieces of one
    // statement are read as one text, so a piece that alone looks like no SQL (`"=\""`, `" >= #01/01/"`)
    // is still seen where a value is joined onto it through a call.
    std::vector<size_t> statementOf(literals.size());
    std::vector<bool> sqlStatement(ends.size(), false);
    for (size_t i = 0, e = 0; i < literals.size(); ++i) {
        while (ends[e] < literals[i].start)
            ++e;
        statementOf[i] = e;
        if (isSql(literals[i].text))
            sqlStatement[e] = true;
    }
    QString joined;   // the text of the statement's literals so far, code that is no join written as a name
    for (size_t i = 0; i < literals.size(); ++i) {
        const Literal& l = literals[i];
        if (i == 0 || statementOf[i] != statementOf[i - 1])
            joined.clear();
        else
            joined += onlyJoins(source.mid(literals[i - 1].end, l.start - literals[i - 1].end)) ? QString() : QStringLiteral(" x ");
        joined += l.text;
        if (!sqlStatement[statementOf[i]])
            continue;
        if (!isSql(l.text)) {
            // a piece of an SQL statement joined on to what comes before it (an argument of a call that
            // makes a piece of text is a text of its own): a value joined on after it is pasted as well
            static const QRegularExpression joinedOn(
                QStringLiteral("[+%]\\s*(QStringLiteral|QLatin1String|QString::fromLatin1|QString::fromUtf8)?\\s*\\(?\\s*(u|L|u8)?$"));
            const qsizetype from = i == 0 || statementOf[i] != statementOf[i - 1] ? std::max<qsizetype>(0, l.start - 200) : literals[i - 1].end;
            if (joinedOn.match(source.mid(from, l.start - from)).hasMatch() && valueGoesAfter(joined)) {
                const QString next = following(source, l.end);
                if (!literalNext.match(next).hasMatch() && !adjacentLiteral.match(next).hasMatch())
                    found.push_back({lineAt(source, l.start), l.text});
            }
            continue;
        }
        bool pasted = false;
        // .arg() places inside the literal
        for (auto it = placeholder.globalMatch(l.text); it.hasNext() && !pasted;) {
            const auto m = it.next();
            // "%1.id_product": a table's alias, a name
            const QChar after = m.capturedEnd() < l.text.size() ? l.text.at(m.capturedEnd()) : QChar();
            pasted = after != QLatin1Char('.') && after != QLatin1Char(']') && valueGoesAfter(l.text.left(m.capturedStart()));
        }
        // a literal ending where a value goes and not continued by another literal: whatever fills the
        // place is joined on at run time (`+`, QStringBuilder's `%`, a later `+=`, or a constant of a
        // table of statements read elsewhere)
        if (!pasted && valueGoesAfter(l.text)) {
            const QString next = following(source, l.end);
            pasted = !literalNext.match(next).hasMatch() && !adjacentLiteral.match(next).hasMatch();
        }
        if (pasted)
            found.push_back({lineAt(source, l.start), l.text});
    }
    return found;
}
