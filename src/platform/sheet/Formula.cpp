#include "platform/sheet/Formula.h"

#include <cmath>
#include <utility>

namespace {

// Local function names the print forms write, with their stored names.
struct FunctionName {
    const char16_t* local;
    const char* stored;
};
const FunctionName kFunctions[] = {
    {u"СУММ", "SUM"},
};

QString storedFunctionName(const QString& local)
{
    const QString upper = local.toUpper();
    for (const FunctionName& f : kFunctions) {
        if (upper == QString::fromUtf16(f.local) || upper == QLatin1String(f.stored))
            return QLatin1String(f.stored);
    }
    return {};
}

QString localFunctionName(const QString& stored)
{
    for (const FunctionName& f : kFunctions) {
        if (stored.compare(QLatin1String(f.stored), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(f.local);
    }
    return stored;
}

bool isNameChar(QChar ch)
{
    return ch.isLetterOrNumber() || ch == u'_' || ch == u'.' || ch == u'$' || ch == u'\\';
}

// "$B$7" → row, column and absolute flags.
bool readCell(QStringView t, int* row, int* col, bool* absRow, bool* absCol)
{
    if (!parseCellAddress(t, row, col))
        return false;
    *absCol = t.startsWith(u'$');
    *absRow = t.sliced(1).contains(u'$');
    return true;
}

// "$B" → column; "$7" → row.
bool readColumnOnly(QStringView t, int* col, bool* abs)
{
    *abs = t.startsWith(u'$');
    *col = columnFromLetters(*abs ? t.sliced(1) : t);
    return *col > 0;
}

bool readRowOnly(QStringView t, int* row, bool* abs)
{
    *abs = t.startsWith(u'$');
    bool ok = false;
    *row = (*abs ? t.sliced(1) : t).toInt(&ok);
    return ok && *row >= 1 && *row <= kSheetMaxRow;
}

class A1Lexer {
public:
    explicit A1Lexer(const QString& text) : s(text) {}

    std::optional<std::vector<FormulaToken>> run()
    {
        while (i < s.size()) {
            if (!step())
                return std::nullopt;
        }
        return out;
    }

private:
    QChar at(qsizetype k) const { return k < s.size() ? s.at(k) : QChar(); }

    // An operand that is a reference, possibly with a sheet prefix already read.
    bool readReference(const QString& sheet)
    {
        qsizetype j = i;
        while (j < s.size() && isNameChar(s.at(j)))
            ++j;
        const QString first = s.mid(i, j - i);
        FormulaToken t;
        t.kind = FormulaToken::Ref;
        t.ref.sheet = sheet;
        FormulaRef& r = t.ref;
        if (at(j) == u':') {
            qsizetype k = j + 1;
            while (k < s.size() && isNameChar(s.at(k)))
                ++k;
            const QString second = s.mid(j + 1, k - j - 1);
            if (readCell(first, &r.row1, &r.col1, &r.absRow1, &r.absCol1)
                && readCell(second, &r.row2, &r.col2, &r.absRow2, &r.absCol2)) {
                r.shape = FormulaRef::Area;
            } else if (readColumnOnly(first, &r.col1, &r.absCol1) && readColumnOnly(second, &r.col2, &r.absCol2)) {
                r.shape = FormulaRef::WholeColumns;
                r.row1 = 1;
                r.row2 = kSheetMaxRow;
            } else if (readRowOnly(first, &r.row1, &r.absRow1) && readRowOnly(second, &r.row2, &r.absRow2)) {
                r.shape = FormulaRef::WholeRows;
                r.col1 = 1;
                r.col2 = kSheetMaxColumn;
            } else {
                return false;
            }
            i = k;
        } else {
            if (!readCell(first, &r.row1, &r.col1, &r.absRow1, &r.absCol1))
                return false;
            r.row2 = r.row1;
            r.col2 = r.col1;
            i = j;
        }
        out.push_back(t);
        return true;
    }

    void push(FormulaToken::Kind kind, qsizetype from, qsizetype to)
    {
        out.push_back({kind, s.mid(from, to - from), {}});
        i = to;
    }

    bool step()
    {
        const QChar ch = s.at(i);
        if (ch.isSpace()) {
            qsizetype j = i;
            while (j < s.size() && s.at(j).isSpace())
                ++j;
            push(FormulaToken::Space, i, j);
            return true;
        }
        if (ch == u'"') {
            qsizetype j = i + 1;
            while (j < s.size()) {
                if (s.at(j) == u'"') {
                    if (at(j + 1) == u'"') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            if (j >= s.size())
                return false;
            push(FormulaToken::String, i, j + 1);
            return true;
        }
        if (ch == u'\'') {
            QString sheet;
            qsizetype j = i + 1;
            while (j < s.size()) {
                if (s.at(j) == u'\'') {
                    if (at(j + 1) == u'\'') {
                        sheet.append(u'\'');
                        j += 2;
                        continue;
                    }
                    break;
                }
                sheet.append(s.at(j++));
            }
            if (at(j + 1) != u'!')
                return false;
            i = j + 2;
            return readReference(sheet);
        }
        if (ch == u'#') {
            static const char* const errors[] = {"#REF!", "#N/A", "#DIV/0!", "#VALUE!", "#NAME?", "#NUM!", "#NULL!"};
            for (const char* e : errors) {
                const QLatin1String code(e);
                if (QStringView(s).sliced(i).startsWith(code, Qt::CaseInsensitive)) {
                    push(FormulaToken::ErrorValue, i, i + code.size());
                    return true;
                }
            }
            return false;
        }
        if (ch.isDigit() || (ch == u'.' && at(i + 1).isDigit()) || ch == u'$' || isNameChar(ch)) {
            qsizetype j = i;
            while (j < s.size() && isNameChar(s.at(j)))
                ++j;
            const QString word = s.mid(i, j - i);
            if (at(j) == u'!')
                return readSheetPrefixed(word, j);
            if (at(j) == u'(' && !word.isEmpty() && word.at(0).isLetter()) {
                out.push_back({FormulaToken::Function, word.toUpper(), {}});
                i = j;
                return true;
            }
            if (ch.isDigit() || ch == u'.') {
                if (at(j) == u':' && readReference(QString()))
                    return true;
                return readNumber();
            }
            if (readReference(QString()))
                return true;
            const QString upper = word.toUpper();
            push(upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE") ? FormulaToken::Bool
                                                                                   : FormulaToken::Name,
                 i, j);
            return true;
        }
        switch (ch.unicode()) {
        case u'(': push(FormulaToken::Open, i, i + 1); return true;
        case u')': push(FormulaToken::Close, i, i + 1); return true;
        case u',': push(FormulaToken::Separator, i, i + 1); return true;
        case u'<':
        case u'>':
            push(FormulaToken::Operator, i, (at(i + 1) == u'=' || (ch == u'<' && at(i + 1) == u'>')) ? i + 2 : i + 1);
            return true;
        case u'+': case u'-': case u'*': case u'/': case u'^': case u'&': case u'=': case u'%':
            push(FormulaToken::Operator, i, i + 1);
            return true;
        default:
            push(FormulaToken::Other, i, i + 1);
            return true;
        }
    }

    bool readSheetPrefixed(const QString& sheet, qsizetype bang)
    {
        i = bang + 1;
        return readReference(sheet);
    }

    bool readNumber()
    {
        qsizetype j = i;
        while (j < s.size() && (s.at(j).isDigit() || s.at(j) == u'.'))
            ++j;
        if (j < s.size() && (s.at(j) == u'E' || s.at(j) == u'e')) {
            qsizetype k = j + 1;
            if (at(k) == u'+' || at(k) == u'-')
                ++k;
            if (at(k).isDigit()) {
                while (k < s.size() && s.at(k).isDigit())
                    ++k;
                j = k;
            }
        }
        push(FormulaToken::Number, i, j);
        return true;
    }

    const QString& s;
    qsizetype i = 0;
    std::vector<FormulaToken> out;
};

// One half of an R1C1 reference at `*j`: the letter `letter` (in any case) followed by a number (a
// fixed row or column), by a bracketed signed offset from the host cell's (relative), or by nothing
// (the host cell's own, relative). Advances past it.
bool readR1C1Part(const QString& s, qsizetype* j, QChar letter, int host, int max, int* value, bool* absolute)
{
    qsizetype k = *j;
    if (k >= s.size() || s.at(k).toUpper() != letter)
        return false;
    ++k;
    auto digits = [&](bool* ok) {
        const qsizetype from = k;
        while (k < s.size() && s.at(k).isDigit())
            ++k;
        const int v = s.mid(from, k - from).toInt(ok);
        *ok = *ok && k > from;
        return v;
    };
    bool ok = false;
    if (k < s.size() && s.at(k).isDigit()) {
        *value = digits(&ok);
        *absolute = true;
    } else if (k < s.size() && s.at(k) == u'[') {
        ++k;
        const bool negative = k < s.size() && s.at(k) == u'-';
        if (negative || (k < s.size() && s.at(k) == u'+'))
            ++k;
        const int offset = digits(&ok);
        if (!ok || k >= s.size() || s.at(k) != u']')
            return false;
        ++k;
        *value = host + (negative ? -offset : offset);
        *absolute = false;
    } else {
        *value = host;
        *absolute = false;
        ok = true;
    }
    // A relative part needs a host cell to count from.
    if (!ok || (!*absolute && host < 1) || *value < 1 || *value > max)
        return false;
    *j = k;
    return true;
}

// Reads "R7C9", "RC[-3]" or "R[1]C" at `i` (letters in any case) seen from the cell at (hostRow,
// hostCol); advances past it.
bool readR1C1(const QString& s, qsizetype* i, int hostRow, int hostCol, int* row, int* col, bool* absRow, bool* absCol)
{
    qsizetype j = *i;
    if (!readR1C1Part(s, &j, u'R', hostRow, kSheetMaxRow, row, absRow)
        || !readR1C1Part(s, &j, u'C', hostCol, kSheetMaxColumn, col, absCol))
        return false;
    *i = j;
    return true;
}

// Checks the token list is a well-formed expression (balanced, operands where operands belong).
class Shape {
public:
    explicit Shape(const std::vector<FormulaToken>& t) : toks(t) {}
    bool ok()
    {
        skip();
        if (pos >= toks.size())
            return false;
        return expr() && (skip(), pos == toks.size());
    }

private:
    void skip()
    {
        while (pos < toks.size() && toks[pos].kind == FormulaToken::Space)
            ++pos;
    }
    bool expr()
    {
        if (!unary())
            return false;
        for (;;) {
            skip();
            if (pos < toks.size() && toks[pos].kind == FormulaToken::Operator && toks[pos].text != QLatin1String("%")) {
                ++pos;
                if (!unary())
                    return false;
            } else {
                return true;
            }
        }
    }
    bool unary()
    {
        skip();
        while (pos < toks.size() && toks[pos].kind == FormulaToken::Operator
               && (toks[pos].text == QLatin1String("-") || toks[pos].text == QLatin1String("+"))) {
            ++pos;
            skip();
        }
        if (!primary())
            return false;
        skip();
        while (pos < toks.size() && toks[pos].kind == FormulaToken::Operator && toks[pos].text == QLatin1String("%")) {
            ++pos;
            skip();
        }
        return true;
    }
    bool primary()
    {
        if (pos >= toks.size())
            return false;
        const FormulaToken& t = toks[pos];
        switch (t.kind) {
        case FormulaToken::Number:
        case FormulaToken::String:
        case FormulaToken::Bool:
        case FormulaToken::ErrorValue:
        case FormulaToken::Ref:
        case FormulaToken::Name:
            ++pos;
            return true;
        case FormulaToken::Open:
            ++pos;
            if (++depth > Formula::kMaxNesting || !expr())
                return false;
            --depth;
            skip();
            return pos < toks.size() && toks[pos++].kind == FormulaToken::Close;
        case FormulaToken::Function:
            ++pos;
            if (++depth > Formula::kMaxNesting)
                return false;
            if (pos >= toks.size() || toks[pos++].kind != FormulaToken::Open)
                return false;
            skip();
            if (pos < toks.size() && toks[pos].kind == FormulaToken::Close) {
                ++pos;
                --depth;
                return true;
            }
            for (;;) {
                if (!expr())
                    return false;
                skip();
                if (pos >= toks.size())
                    return false;
                if (toks[pos].kind == FormulaToken::Close) {
                    ++pos;
                    --depth;
                    return true;
                }
                if (toks[pos++].kind != FormulaToken::Separator)
                    return false;
            }
        default:
            return false;
        }
    }
    const std::vector<FormulaToken>& toks;
    size_t pos = 0;
    int depth = 0;
};

QString refToA1(const FormulaRef& r)
{
    QString out;
    if (!r.sheet.isEmpty()) {
        bool plain = true;
        for (QChar ch : r.sheet)
            plain = plain && (ch.isLetterOrNumber() || ch == u'_');
        plain = plain && !r.sheet.at(0).isDigit();
        if (plain) {
            out = r.sheet;
        } else {
            QString q = r.sheet;
            q.replace(QLatin1String("'"), QLatin1String("''"));
            out = QLatin1Char('\'') + q + QLatin1Char('\'');
        }
        out += QLatin1Char('!');
    }
    if (r.broken)
        return out + QStringLiteral("#REF!");
    auto col = [](int c, bool abs) { return (abs ? QStringLiteral("$") : QString()) + columnLetters(c); };
    auto row = [](int rr, bool abs) { return (abs ? QStringLiteral("$") : QString()) + QString::number(rr); };
    switch (r.shape) {
    case FormulaRef::Cell: return out + col(r.col1, r.absCol1) + row(r.row1, r.absRow1);
    case FormulaRef::Area:
        return out + col(r.col1, r.absCol1) + row(r.row1, r.absRow1) + QLatin1Char(':') + col(r.col2, r.absCol2)
            + row(r.row2, r.absRow2);
    case FormulaRef::WholeRows: return out + row(r.row1, r.absRow1) + QLatin1Char(':') + row(r.row2, r.absRow2);
    case FormulaRef::WholeColumns: return out + col(r.col1, r.absCol1) + QLatin1Char(':') + col(r.col2, r.absCol2);
    }
    return out;
}

QString r1c1Part(QChar letter, int value, bool abs, int host)
{
    if (abs)
        return letter + QString::number(value);
    if (value == host)
        return QString(letter);
    return letter + QLatin1Char('[') + QString::number(value - host) + QLatin1Char(']');
}

QString refToR1C1(const FormulaRef& r, int row, int col)
{
    QString out;
    if (!r.sheet.isEmpty())
        out = QLatin1Char('\'') + r.sheet + QStringLiteral("'!");
    if (r.broken)
        return out + QStringLiteral("#ССЫЛКА!");
    auto cell = [&](int rr, bool ar, int cc, bool ac) {
        return r1c1Part(u'R', rr, ar, row) + r1c1Part(u'C', cc, ac, col);
    };
    switch (r.shape) {
    case FormulaRef::Cell: return out + cell(r.row1, r.absRow1, r.col1, r.absCol1);
    case FormulaRef::Area:
        return out + cell(r.row1, r.absRow1, r.col1, r.absCol1) + QLatin1Char(':') + cell(r.row2, r.absRow2, r.col2, r.absCol2);
    case FormulaRef::WholeRows:
        return out + r1c1Part(u'R', r.row1, r.absRow1, row) + QLatin1Char(':') + r1c1Part(u'R', r.row2, r.absRow2, row);
    case FormulaRef::WholeColumns:
        return out + r1c1Part(u'C', r.col1, r.absCol1, col) + QLatin1Char(':') + r1c1Part(u'C', r.col2, r.absCol2, col);
    }
    return out;
}

} // namespace

std::optional<Formula> Formula::fromA1(const QString& text)
{
    if (text.size() > kMaxTextLength)
        return std::nullopt;
    auto tokens = A1Lexer(text).run();
    if (!tokens)
        return std::nullopt;
    Formula f;
    f.m_tokens = std::move(*tokens);
    return f;
}

std::optional<Formula> Formula::fromLocalR1C1(const QString& text, int row, int col)
{
    std::vector<FormulaToken> out;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar ch = text.at(i);
        if (ch.isSpace()) {
            ++i;
            continue;
        }
        FormulaToken t;
        int r1 = 0, c1 = 0;
        bool absR1 = true, absC1 = true;
        if (readR1C1(text, &i, row, col, &r1, &c1, &absR1, &absC1)) {
            t.kind = FormulaToken::Ref;
            t.ref = {FormulaRef::Cell, {}, r1, c1, r1, c1, absR1, absC1, absR1, absC1, false};
            qsizetype j = i;
            while (j < text.size() && text.at(j).isSpace())
                ++j;
            if (j < text.size() && text.at(j) == u':') {
                ++j;
                while (j < text.size() && text.at(j).isSpace())
                    ++j;
                int r2 = 0, c2 = 0;
                bool absR2 = true, absC2 = true;
                if (!readR1C1(text, &j, row, col, &r2, &c2, &absR2, &absC2))
                    return std::nullopt;
                t.ref.shape = FormulaRef::Area;
                // The corners in order, each keeping whether it is fixed.
                if (r2 < r1) {
                    std::swap(r1, r2);
                    std::swap(absR1, absR2);
                }
                if (c2 < c1) {
                    std::swap(c1, c2);
                    std::swap(absC1, absC2);
                }
                t.ref.row1 = r1;
                t.ref.row2 = r2;
                t.ref.col1 = c1;
                t.ref.col2 = c2;
                t.ref.absRow1 = absR1;
                t.ref.absRow2 = absR2;
                t.ref.absCol1 = absC1;
                t.ref.absCol2 = absC2;
                i = j;
            }
            out.push_back(t);
            continue;
        }
        if (ch.isLetter()) {
            qsizetype j = i;
            while (j < text.size() && text.at(j).isLetterOrNumber())
                ++j;
            qsizetype k = j;
            while (k < text.size() && text.at(k).isSpace())
                ++k;
            const QString name = storedFunctionName(text.mid(i, j - i));
            if (name.isEmpty() || k >= text.size() || text.at(k) != u'(')
                return std::nullopt;
            out.push_back({FormulaToken::Function, name, {}});
            i = j;
            continue;
        }
        if (ch.isDigit()) {
            qsizetype j = i;
            while (j < text.size() && text.at(j).isDigit())
                ++j;
            if (j + 1 < text.size() && (text.at(j) == u',' || text.at(j) == u'.') && text.at(j + 1).isDigit()) {
                ++j;
                while (j < text.size() && text.at(j).isDigit())
                    ++j;
            }
            QString number = text.mid(i, j - i);
            number.replace(QLatin1Char(','), QLatin1Char('.'));
            out.push_back({FormulaToken::Number, number, {}});
            i = j;
            continue;
        }
        switch (ch.unicode()) {
        case u'(': t.kind = FormulaToken::Open; break;
        case u')': t.kind = FormulaToken::Close; break;
        case u';': t.kind = FormulaToken::Separator; break;
        case u'+': case u'-': case u'*': case u'/': t.kind = FormulaToken::Operator; break;
        default: return std::nullopt;
        }
        t.text = t.kind == FormulaToken::Separator ? QStringLiteral(",") : QString(ch);
        out.push_back(t);
        ++i;
    }
    if (!Shape(out).ok())
        return std::nullopt;
    Formula f;
    f.m_tokens = std::move(out);
    return f;
}

QString Formula::toA1() const
{
    QString out;
    for (const FormulaToken& t : m_tokens)
        out += t.kind == FormulaToken::Ref ? refToA1(t.ref) : t.text;
    return out;
}

QString Formula::toLocalR1C1(int row, int col) const
{
    QString out = QStringLiteral("=");
    for (const FormulaToken& t : m_tokens) {
        switch (t.kind) {
        case FormulaToken::Ref: out += refToR1C1(t.ref, row, col); break;
        case FormulaToken::Function: out += localFunctionName(t.text); break;
        case FormulaToken::Separator: out += QLatin1Char(';'); break;
        case FormulaToken::Number: out += QString(t.text).replace(QLatin1Char('.'), QLatin1Char(',')); break;
        default: out += t.text; break;
        }
    }
    return out;
}

