#include "platform/db/JetLike.h"

#include "platform/db/JetCollation.h"

namespace db {

JetLike::JetLike(const QString& pattern)
{
    const QByteArray u = pattern.toUtf8();
    compile(JetCollation::folded(u.constData(), int(u.size())));
}

JetLike::JetLike(const char* utf8Pattern, int length)
{
    compile(JetCollation::folded(utf8Pattern, length));
}

QString JetLike::literal(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('#') || c == QLatin1Char('['))
            out += QLatin1Char('[') + c + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

void JetLike::compile(const std::u32string& p)
{
    for (size_t i = 0; i < p.size(); ++i) {
        Item it;
        const char32_t c = p[i];
        if (c == U'*') {
            if (!m_items.empty() && m_items.back().kind == Item::AnyRun) continue;
            it.kind = Item::AnyRun;
        } else if (c == U'?') {
            it.kind = Item::Any;
        } else if (c == U'#') {
            it.kind = Item::Digit;
        } else if (c == U'[') {
            const size_t close = p.find(U']', i + 1);
            if (close == std::u32string::npos) {   // an unclosed [ stands for itself
                it.c = c;
            } else {
                size_t j = i + 1;
                it.kind = Item::Set;
                if (j < close && p[j] == U'!') { it.negated = true; ++j; }
                if (j == close && !it.negated) {   // [] matches nothing in VB; take it as empty text
                    i = close;
                    continue;
                }
                while (j < close) {
                    char32_t lo = p[j], hi = p[j];
                    if (j + 2 < close && p[j + 1] == U'-') { hi = p[j + 2]; j += 3; }
                    else ++j;
                    it.ranges.push_back({lo, hi});
                }
                i = close;
            }
        } else {
            it.c = c;
        }
        m_items.push_back(std::move(it));
    }
}

bool JetLike::one(const Item& it, char32_t c) const
{
    switch (it.kind) {
    case Item::Char: return it.c == c;
    case Item::Any: return true;
    case Item::Digit: return c >= U'0' && c <= U'9';
    case Item::Set: {
        bool in = false;
        const unsigned w = JetCollation::weight(c);
        for (const auto& [lo, hi] : it.ranges)
            if (w >= JetCollation::weight(lo) && w <= JetCollation::weight(hi)) { in = true; break; }
        return in != it.negated;
    }
    case Item::AnyRun: return true;
    }
    return false;
}

bool JetLike::match(const std::u32string& t) const
{
    // two-pointer matching with backtracking to the last *
    size_t ti = 0, pi = 0;
    size_t starP = std::string::npos, starT = 0;
    const size_t np = m_items.size();
    while (ti < t.size()) {
        if (pi < np && m_items[pi].kind == Item::AnyRun) {
            starP = pi++;
            starT = ti;
        } else if (pi < np && one(m_items[pi], t[ti])) {
            ++pi;
            ++ti;
        } else if (starP != std::string::npos) {
            pi = starP + 1;
            ti = ++starT;
        } else {
            return false;
        }
    }
    while (pi < np && m_items[pi].kind == Item::AnyRun) ++pi;
    return pi == np;
}

bool JetLike::matches(const QString& text) const
{
    const QByteArray u = text.toUtf8();
    return matches(u.constData(), int(u.size()));
}

bool JetLike::matches(const char* utf8, int length) const
{
    return match(JetCollation::folded(utf8, length));
}

} // namespace db
