#pragma once

#include "platform/db/JetSqlAst.h"
#include "platform/db/JetSqlLexer.h"

namespace db {

// Builds the tree of one Jet statement from its tokens. Raises JetSqlError on text it cannot read, and
// on a statement nested deeper than the limit below: chains of operators (a + b + c ...) are read and
// written without a call per operator, but brackets, functions and subqueries are read and written by
// nested calls, so a deeper statement would overflow the stack.
class JetSqlParser {
public:
    // Brackets, function calls, subqueries, derived tables and operands inside one another; far above
    // what the program writes.
    static constexpr int kMaxNesting = 200;
    // The message of a statement beyond it (the engine's own limits are reported with it too).
    static const QString kTooComplex;
    // Conditions joined by one AND or OR after another (a AND b AND c ...): the engine spends time
    // growing with the square of their number on such a run, so a longer one is refused at once.
    static constexpr int kMaxRun = 1000;
    static const QString kTooManyTerms;   // %1: kMaxRun

    // trackLiterals: number the literals of the text (for statements whose translation is kept as a
    // template); off for stored queries inlined into another statement.
    JetSqlParser(const QString& sql, JetArena& arena, bool trackLiterals = false);
    const std::vector<int>& fixedLiterals() const { return m_fixed; }
    int literalCount() const { return m_literalCount; }
    JetStatement parseStatement();
    // Parses a whole text that must be a SELECT (a stored query).
    JetSelect* parseQuery();

private:
    const JetToken& peek(int ahead = 0) const;
    const JetToken& next();
    bool acceptWord(const char* kw);
    bool acceptSymbol(const char* s);
    void expectWord(const char* kw);
    void expectSymbol(const char* s);
    void skipSemicolons();
    [[noreturn]] void fail(const QString& what) const;
    [[noreturn]] void unexpected() const;
    [[noreturn]] void tooDeep() const;
    [[noreturn]] void tooManyTerms() const;
    // Counts one level of nesting while it lives; refuses one too many.
    class Nested {
    public:
        explicit Nested(JetSqlParser& parser);
        ~Nested() { --m_parser.m_nesting; }
        Nested(const Nested&) = delete;
        Nested& operator=(const Nested&) = delete;

    private:
        JetSqlParser& m_parser;
    };
    // Refuses a tree nested deeper than kMaxNesting, not counting the chains of operators that are
    // written without nested calls; walks it without nested calls itself.
    void checkDepth(const JetStatement& st) const;
    bool isClauseWord(const JetToken& t) const;

    JetSelect* parseSelect();
    JetSelectCore* parseCore();
    std::vector<JetFrom*> parseFromList();
    JetFrom* parseFromItem();
    JetFrom* parseFromPrimary();
    QString parseOptionalAlias();
    QString parseName();
    std::vector<JetOrderItem> parseOrderList();

    JetExpr* parseExpr();
    JetExpr* parseOr();
    JetExpr* parseAnd();
    JetExpr* parseNot();
    JetExpr* parseComparison();
    JetExpr* parseConcat();
    JetExpr* parseAdd();
    JetExpr* parseMod();
    JetExpr* parseIntDiv();
    JetExpr* parseMul();
    JetExpr* parseUnary(bool power = true);   // power: the operand may be a chain of powers
    JetExpr* parsePow();
    JetExpr* parsePrimary();
    JetExpr* binary(const QString& op, JetExpr* a, JetExpr* b);

    QString m_sql;
    std::vector<JetToken> m_tokens;
    size_t m_pos = 0;
    JetArena& m_arena;
    std::vector<int> m_fixed;
    int m_literalCount = 0;
    int m_nesting = 0;
};

} // namespace db
