#include "data/views/LikePattern.h"

#include <vector>

LikePattern::LikePattern(const QString& pattern)
{
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        Token t{Token::Literal, c};
        if (c == u'?') {
            t.kind = Token::AnyOne;
        } else if (c == u'*') {
            t.kind = Token::AnyRun;
        } else if (c == u'#') {
            t.kind = Token::Digit;
        } else if (c == u'[') {
            const int close = pattern.indexOf(u']', i + 1);
            if (close < 0) {
                // An unclosed bracket stands for itself.
                t.kind = Token::Literal;
            } else {
                QString body = pattern.mid(i + 1, close - i - 1);
                t.kind = Token::Set;
                if (body.startsWith(u'!')) {
                    t.negated = true;
                    body.remove(0, 1);
                }
                for (int k = 0; k < body.size(); ++k) {
                    if (k + 2 < body.size() && body.at(k + 1) == u'-') {
                        t.ranges.append({body.at(k), body.at(k + 2)});
                        k += 2;
                    } else {
                        t.singles.append(body.at(k));
                    }
                }
                i = close;
            }
        }
        m_tokens.append(t);
    }
}

bool LikePattern::tokenMatches(const Token& t, QChar c) const
{
    switch (t.kind) {
    case Token::Literal:
        return c == t.ch;
    case Token::AnyOne:
        return true;
    case Token::Digit:
        return c >= u'0' && c <= u'9';
    case Token::Set: {
        bool in = t.singles.contains(c);
        for (const auto& r : t.ranges)
            in = in || (c >= r.first && c <= r.second);
        return in != t.negated;
    }
    case Token::AnyRun:
        return true;
    }
    return false;
}

bool LikePattern::matches(const QString& text) const
{
    // Table of reachable (token, character) positions, so long runs of "*" stay linear per token.
    const int n = static_cast<int>(text.size());
    std::vector<char> reach(n + 1, 0), next(n + 1, 0);
    reach[0] = 1;
    for (const Token& t : m_tokens) {
        std::fill(next.begin(), next.end(), 0);
        if (t.kind == Token::AnyRun) {
            bool any = false;
            for (int j = 0; j <= n; ++j) {
                any = any || reach[j];
                next[j] = any;
            }
        } else {
            for (int j = 0; j < n; ++j) {
                if (reach[j] && tokenMatches(t, text.at(j)))
                    next[j + 1] = 1;
            }
        }
        reach.swap(next);
    }
    return reach[n] != 0;
}
