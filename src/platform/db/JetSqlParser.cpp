#include "platform/db/JetSqlParser.h"

#include "platform/db/JetSql.h"

namespace db {

const QString JetSqlParser::kTooComplex =
    QStringLiteral("Инструкция SQL слишком сложна: скобки, функции, подзапросы или операции вложены слишком глубоко.");

const QString JetSqlParser::kTooManyTerms =
    QStringLiteral("Инструкция SQL слишком сложна: в ней больше %1 условий, соединённых подряд словом AND или OR.");

namespace {

const char* const kClauseWords[] = {
    "FROM", "WHERE", "GROUP", "HAVING", "ORDER", "UNION", "INTO", "ON", "INNER", "LEFT", "RIGHT", "JOIN",
    "AS", "SET", "AND", "OR", "NOT", "XOR", "EQV", "IMP", "MOD", "LIKE", "IN", "IS", "BETWEEN", "SELECT",
    "VALUES", "BY", "DESC", "ASC", "OUTER", "FULL", "WITH", "PIVOT", "TRANSFORM", "PARAMETERS"};

// Words that cannot start a function call even when "(" follows.
const char* const kNotFunctions[] = {"NOT", "IN", "EXISTS", "AND", "OR", "SELECT", "ON", "XOR", "MOD", "LIKE",
                                     "BETWEEN", "IS", "VALUES", "FROM", "WHERE", "EQV", "IMP"};

} // namespace

JetSqlParser::JetSqlParser(const QString& sql, JetArena& arena, bool trackLiterals)
    : m_sql(sql), m_tokens(JetSqlLexer::tokenize(sql)), m_arena(arena)
{
    for (JetToken& t : m_tokens) {
        if (t.literal >= 0) m_literalCount = t.literal + 1;
        if (!trackLiterals) t.literal = -1;
    }
}

const JetToken& JetSqlParser::peek(int ahead) const
{
    const size_t i = std::min(m_pos + size_t(ahead), m_tokens.size() - 1);
    return m_tokens[i];
}

const JetToken& JetSqlParser::next()
{
    const JetToken& t = m_tokens[m_pos];
    if (m_pos + 1 < m_tokens.size()) ++m_pos;
    return t;
}

bool JetSqlParser::acceptWord(const char* kw)
{
    if (peek().isWord(kw)) { next(); return true; }
    return false;
}

bool JetSqlParser::acceptSymbol(const char* s)
{
    if (peek().isSymbol(s)) { next(); return true; }
    return false;
}

void JetSqlParser::expectWord(const char* kw)
{
    if (!acceptWord(kw))
        fail(QStringLiteral("Ожидалось слово %1").arg(QLatin1String(kw)));
}

void JetSqlParser::expectSymbol(const char* s)
{
    if (!acceptSymbol(s))
        fail(QStringLiteral("Ожидался знак «%1»").arg(QLatin1String(s)));
}

void JetSqlParser::skipSemicolons()
{
    while (acceptSymbol(";")) {}
}

void JetSqlParser::fail(const QString& what) const
{
    const JetToken& t = peek();
    QString near = t.kind == JetToken::End ? QStringLiteral("конец текста")
                                           : QStringLiteral("«%1»").arg(m_sql.mid(t.pos, 20).simplified());
    throw JetSqlError(QStringLiteral("Синтаксическая ошибка в инструкции SQL: %1 (позиция %2, %3).")
                          .arg(what).arg(t.pos + 1).arg(near),
                      m_sql);
}

void JetSqlParser::unexpected() const
{
    fail(QStringLiteral("неожиданный элемент"));
}

void JetSqlParser::tooDeep() const
{
    throw JetSqlError(kTooComplex, m_sql.size() > 200 ? m_sql.left(197) + QStringLiteral("...") : m_sql);
}

JetSqlParser::Nested::Nested(JetSqlParser& parser) : m_parser(parser)
{
    if (++m_parser.m_nesting > kMaxNesting) {
        --m_parser.m_nesting;
        m_parser.tooDeep();
    }
}

void JetSqlParser::checkDepth(const JetStatement& st) const
{
    // Every node of the tree with its level, walked with a list of nodes still to visit.
    struct Node {
        enum Kind { Expr, Select, Core, From } kind;
        const void* p;
        int level;
    };
    std::vector<Node> todo;
    auto push = [&todo](Node::Kind kind, const void* p, int level) {
        if (p) todo.push_back(Node{kind, p, level});
    };
    push(Node::Select, st.select, 1);
    for (const auto& row : st.values)
        for (const JetExpr* e : row) push(Node::Expr, e, 1);
    for (const JetFrom* f : st.from) push(Node::From, f, 1);
    for (const JetAssignment& a : st.assignments) push(Node::Expr, a.value, 1);
    push(Node::Expr, st.where, 1);
    while (!todo.empty()) {
        const Node n = todo.back();
        todo.pop_back();
        if (n.level > kMaxNesting) tooDeep();
        const int next = n.level + 1;
        switch (n.kind) {
        case Node::Expr: {
            const auto* e = static_cast<const JetExpr*>(n.p);
            if (e->kind == JetExpr::Binary && e->op == QLatin1String("&")) {
                // a & b & c is joined into one call: its pieces stand one level down
                for (const JetExpr* a : e->args)
                    push(Node::Expr, a, a->kind == JetExpr::Binary && a->op == QLatin1String("&") ? n.level : next);
            } else if (e->kind == JetExpr::Binary) {
                // the left operand continues the chain on the same level
                push(Node::Expr, e->args[0], e->args[0]->kind == JetExpr::Binary && e->args[0]->op != QLatin1String("&") ? n.level : next);
                push(Node::Expr, e->args[1], next);
            } else {
                for (const JetExpr* a : e->args) push(Node::Expr, a, next);
            }
            push(Node::Select, e->select, next);
            break;
        }
        case Node::Select: {
            const auto* s = static_cast<const JetSelect*>(n.p);
            for (const JetSelectCore* c : s->branches) push(Node::Core, c, next);
            for (const JetOrderItem& o : s->orderBy) push(Node::Expr, o.expr, next);
            break;
        }
        case Node::Core: {
            const auto* c = static_cast<const JetSelectCore*>(n.p);
            for (const JetSelectItem& i : c->items) push(Node::Expr, i.expr, next);
            for (const JetFrom* f : c->from) push(Node::From, f, next);
            push(Node::Expr, c->where, next);
            for (const JetExpr* g : c->groupBy) push(Node::Expr, g, next);
            push(Node::Expr, c->having, next);
            for (const JetOrderItem& o : c->orderBy) push(Node::Expr, o.expr, next);
            break;
        }
        case Node::From: {
            const auto* f = static_cast<const JetFrom*>(n.p);
            push(Node::Select, f->select, next);
            push(Node::From, f->left, next);
            push(Node::From, f->right, next);
            push(Node::Expr, f->on, next);
            break;
        }
        }
    }
}

bool JetSqlParser::isClauseWord(const JetToken& t) const
{
    if (t.kind != JetToken::Word) return false;
    for (const char* w : kClauseWords)
        if (t.isWord(w)) return true;
    return false;
}

JetStatement JetSqlParser::parseStatement()
{
    JetStatement st;
    const JetToken& first = peek();
    if (first.isWord("SELECT") || (first.isSymbol("(") && peek(1).isWord("SELECT"))) {
        st.kind = JetStatement::Select;
        st.select = parseSelect();
    } else if (first.isWord("INSERT")) {
        next();
        expectWord("INTO");
        st.kind = JetStatement::Insert;
        st.table = parseName();
        if (peek().isSymbol("(") && !peek(1).isWord("SELECT")) {
            next();
            do {
                QString col = parseName();
                // t.col in the list of columns
                while (acceptSymbol(".") || acceptSymbol("!")) col = parseName();
                st.insertColumns << col;
            } while (acceptSymbol(","));
            expectSymbol(")");
        }
        if (acceptWord("VALUES")) {
            do {
                expectSymbol("(");
                std::vector<JetExpr*> row;
                do { row.push_back(parseExpr()); } while (acceptSymbol(","));
                expectSymbol(")");
                st.values.push_back(std::move(row));
            } while (acceptSymbol(","));
        } else if (peek().isWord("SELECT") || peek().isSymbol("(")) {
            st.select = parseSelect();
        } else {
            fail(QStringLiteral("ожидалось VALUES или SELECT"));
        }
    } else if (first.isWord("UPDATE")) {
        next();
        st.kind = JetStatement::Update;
        st.from = parseFromList();
        expectWord("SET");
        do {
            JetAssignment a;
            a.target = parsePrimary();
            if (a.target->kind != JetExpr::Column) fail(QStringLiteral("ожидалось имя поля после SET"));
            expectSymbol("=");
            a.value = parseExpr();
            st.assignments.push_back(a);
        } while (acceptSymbol(","));
        if (acceptWord("WHERE")) st.where = parseExpr();
    } else if (first.isWord("DELETE")) {
        next();
        st.kind = JetStatement::Delete;
        if (acceptSymbol("*")) {
        } else if (!peek().isWord("FROM")) {
            st.deleteTarget = parseName();
            if (acceptSymbol(".") || acceptSymbol("!")) expectSymbol("*");
            // DELETE a.*, b.* is not Jet; a single target is enough
        }
        expectWord("FROM");
        st.from = parseFromList();
        if (acceptWord("WHERE")) st.where = parseExpr();
    } else if (first.isWord("TRANSFORM") || first.isWord("PARAMETERS")) {
        fail(QStringLiteral("инструкции %1 не поддерживаются").arg(first.text.toUpper()));
    } else {
        st.kind = JetStatement::Other;
        return st;
    }
    skipSemicolons();
    if (peek().kind != JetToken::End) fail(QStringLiteral("лишний текст после конца инструкции"));
    st.fixedLiterals = m_fixed;
    checkDepth(st);
    return st;
}

JetSelect* JetSqlParser::parseQuery()
{
    if (!(peek().isWord("SELECT") || (peek().isSymbol("(") && peek(1).isWord("SELECT"))))
        fail(QStringLiteral("ожидалась инструкция SELECT"));
    JetSelect* s = parseSelect();
    skipSemicolons();
    if (peek().kind != JetToken::End) fail(QStringLiteral("лишний текст после конца инструкции"));
    JetStatement st;
    st.select = s;
    checkDepth(st);
    return s;
}

JetSelect* JetSqlParser::parseSelect()
{
    const Nested nested(*this);
    JetSelect* sel = m_arena.select();
    for (;;) {
        if (peek().isSymbol("(") && peek(1).isWord("SELECT")) {
            // a parenthesised branch: (SELECT ...) UNION ...
            next();
            JetSelect* inner = parseSelect();
            skipSemicolons();
            expectSymbol(")");
            for (JetSelectCore* c : inner->branches) sel->branches.push_back(c);
            for (const QString& op : inner->unionOps) sel->unionOps.push_back(op);
            if (!inner->orderBy.empty() && !inner->branches.empty())
                inner->branches.back()->orderBy = inner->orderBy;
        } else {
            sel->branches.push_back(parseCore());
        }
        // ";" may end a branch before UNION, or end the text
        size_t save = m_pos;
        skipSemicolons();
        if (peek().isWord("UNION")) {
            next();
            if (acceptWord("ALL")) sel->unionOps.push_back(QStringLiteral("UNION ALL"));
            else {
                acceptWord("DISTINCT");
                sel->unionOps.push_back(QStringLiteral("UNION"));
            }
            continue;
        }
        m_pos = save;
        break;
    }
    // ORDER BY after the last branch orders the whole union
    if (sel->branches.size() > 1 && !sel->branches.back()->orderBy.empty()) {
        sel->orderBy = std::move(sel->branches.back()->orderBy);
        sel->branches.back()->orderBy.clear();
    }
    return sel;
}

JetSelectCore* JetSqlParser::parseCore()
{
    expectWord("SELECT");
    JetSelectCore* c = m_arena.core();
    if (acceptWord("DISTINCT") || acceptWord("DISTINCTROW")) c->distinct = true;
    else acceptWord("ALL");
    if (peek().isWord("TOP") && peek(1).kind == JetToken::Number) {
        next();
        if (peek().literal >= 0) m_fixed.push_back(peek().literal);
        c->top = next().text.toLongLong();
        if (acceptWord("PERCENT")) c->topPercent = true;
    }
    do {
        JetSelectItem item;
        item.expr = parseExpr();
        item.alias = parseOptionalAlias();
        c->items.push_back(item);
    } while (acceptSymbol(","));
    if (acceptWord("INTO")) c->into = parseName();
    if (acceptWord("FROM")) c->from = parseFromList();
    if (acceptWord("WHERE")) c->where = parseExpr();
    if (peek().isWord("GROUP")) {
        next();
        expectWord("BY");
        do { c->groupBy.push_back(parseExpr()); } while (acceptSymbol(","));
    }
    if (acceptWord("HAVING")) c->having = parseExpr();
    if (peek().isWord("ORDER")) {
        next();
        expectWord("BY");
        c->orderBy = parseOrderList();
    }
    return c;
}

std::vector<JetOrderItem> JetSqlParser::parseOrderList()
{
    std::vector<JetOrderItem> list;
    do {
        JetOrderItem o;
        o.expr = parseExpr();
        if (acceptWord("DESC")) o.desc = true;
        else acceptWord("ASC");
        list.push_back(o);
    } while (acceptSymbol(","));
    return list;
}

QString JetSqlParser::parseOptionalAlias()
{
    if (acceptWord("AS")) {
        const JetToken& t = peek();
        if (t.kind == JetToken::String && t.literal >= 0) m_fixed.push_back(t.literal);
        if (t.kind == JetToken::Word || t.kind == JetToken::Bracketed || t.kind == JetToken::String) return next().text;
        fail(QStringLiteral("ожидалось имя после AS"));
    }
    const JetToken& t = peek();
    if (t.kind == JetToken::Bracketed || (t.kind == JetToken::Word && !isClauseWord(t))) return next().text;
    return QString();
}

QString JetSqlParser::parseName()
{
    const JetToken& t = peek();
    if (t.kind == JetToken::Word || t.kind == JetToken::Bracketed) return next().text;
    fail(QStringLiteral("ожидалось имя"));
}

std::vector<JetFrom*> JetSqlParser::parseFromList()
{
    std::vector<JetFrom*> list;
    do { list.push_back(parseFromItem()); } while (acceptSymbol(","));
    return list;
}

JetFrom* JetSqlParser::parseFromItem()
{
    const Nested nested(*this);
    JetFrom* left = parseFromPrimary();
    for (;;) {
        QString type;
        if (peek().isWord("INNER") && peek(1).isWord("JOIN")) { next(); type = QStringLiteral("INNER"); }
        else if (peek().isWord("LEFT") || peek().isWord("RIGHT")) {
            type = next().text.toUpper();
            acceptWord("OUTER");
        } else if (peek().isWord("JOIN")) {
            type = QStringLiteral("INNER");
        } else {
            break;
        }
        expectWord("JOIN");
        JetFrom* j = m_arena.from(JetFrom::Join);
        j->left = left;
        j->joinType = type;
        j->right = parseFromPrimary();
        expectWord("ON");
        j->on = parseExpr();
        left = j;
    }
    return left;
}

JetFrom* JetSqlParser::parseFromPrimary()
{
    if (acceptSymbol("(")) {
        if (peek().isWord("SELECT")) {
            JetFrom* d = m_arena.from(JetFrom::Derived);
            d->select = parseSelect();
            skipSemicolons();
            expectSymbol(")");
            d->alias = parseOptionalAlias();
            return d;
        }
        JetFrom* inner = parseFromItem();
        expectSymbol(")");
        if (inner->kind != JetFrom::Join) {
            const QString a = parseOptionalAlias();
            if (!a.isEmpty()) inner->alias = a;
        }
        return inner;
    }
    JetFrom* t = m_arena.from(JetFrom::Table);
    t->name = parseName();
    // [db].[table] qualifiers are not used; a dotted name keeps its last piece
    while (peek().isSymbol(".") && (peek(1).kind == JetToken::Word || peek(1).kind == JetToken::Bracketed)) {
        next();
        t->name = next().text;
    }
    t->alias = parseOptionalAlias();
    return t;
}

JetExpr* JetSqlParser::binary(const QString& op, JetExpr* a, JetExpr* b)
{
    JetExpr* e = m_arena.expr(JetExpr::Binary);
    e->op = op;
    e->args = {a, b};
    return e;
}

JetExpr* JetSqlParser::parseExpr()
{
    const Nested nested(*this);
    return parseOr();
}

void JetSqlParser::tooManyTerms() const
{
    throw JetSqlError(kTooManyTerms.arg(kMaxRun), m_sql.size() > 200 ? m_sql.left(197) + QStringLiteral("...") : m_sql);
}

JetExpr* JetSqlParser::parseOr()
{
    JetExpr* e = parseAnd();
    int run = 1;
    for (;;) {
        if (acceptWord("OR")) {
            if (++run > kMaxRun) tooManyTerms();
            e = binary(QStringLiteral("OR"), e, parseAnd());
        }
        else if (acceptWord("XOR")) e = binary(QStringLiteral("XOR"), e, parseAnd());
        else if (acceptWord("EQV")) e = binary(QStringLiteral("EQV"), e, parseAnd());
        else if (acceptWord("IMP")) e = binary(QStringLiteral("IMP"), e, parseAnd());
        else return e;
    }
}

JetExpr* JetSqlParser::parseAnd()
{
    JetExpr* e = parseNot();
    for (int run = 2; acceptWord("AND"); ++run) {
        if (run > kMaxRun) tooManyTerms();
        e = binary(QStringLiteral("AND"), e, parseNot());
    }
    return e;
}

JetExpr* JetSqlParser::parseNot()
{
    if (acceptWord("NOT")) {
        const Nested nested(*this);
        JetExpr* e = m_arena.expr(JetExpr::Unary);
        e->op = QStringLiteral("NOT");
        e->args = {parseNot()};
        return e;
    }
    return parseComparison();
}

JetExpr* JetSqlParser::parseComparison()
{
    JetExpr* e = parseConcat();
    // a = b = c compares a truth value with c: a chain of comparisons is nested as deep as it is long,
    // so a long one is refused here at once rather than by the engine after a long while
    int comparisons = 0;
    for (;;) {
        const JetToken& t = peek();
        if (t.kind == JetToken::Symbol
            && (t.text == QLatin1String("=") || t.text == QLatin1String("<>") || t.text == QLatin1String("<")
                || t.text == QLatin1String(">") || t.text == QLatin1String("<=") || t.text == QLatin1String(">="))) {
            if (++comparisons > kMaxNesting)
                tooDeep();
            const QString op = next().text;
            e = binary(op, e, parseConcat());
            continue;
        }
        if (t.isWord("IS")) {
            next();
            JetExpr* n = m_arena.expr(JetExpr::IsNull);
            n->negated = acceptWord("NOT");
            expectWord("NULL");
            n->args = {e};
            e = n;
            continue;
        }
        bool negated = false;
        if (t.isWord("NOT") && (peek(1).isWord("IN") || peek(1).isWord("LIKE") || peek(1).isWord("BETWEEN"))) {
            next();
            negated = true;
        }
        if (acceptWord("IN")) {
            JetExpr* n = m_arena.expr(JetExpr::In);
            n->negated = negated;
            n->args = {e};
            expectSymbol("(");
            if (peek().isWord("SELECT")) {
                n->select = parseSelect();
                skipSemicolons();
            } else {
                do { n->args.push_back(parseExpr()); } while (acceptSymbol(","));
            }
            expectSymbol(")");
            e = n;
            continue;
        }
        if (acceptWord("LIKE")) {
            JetExpr* n = m_arena.expr(JetExpr::Like);
            n->negated = negated;
            n->args = {e, parseConcat()};
            e = n;
            continue;
        }
        if (acceptWord("BETWEEN")) {
            JetExpr* n = m_arena.expr(JetExpr::Between);
            n->negated = negated;
            JetExpr* lo = parseConcat();
            expectWord("AND");
            JetExpr* hi = parseConcat();
            n->args = {e, lo, hi};
            e = n;
            continue;
        }
        if (negated) unexpected();
        return e;
    }
}

JetExpr* JetSqlParser::parseConcat()
{
    JetExpr* e = parseAdd();
    while (acceptSymbol("&")) e = binary(QStringLiteral("&"), e, parseAdd());
    return e;
}

JetExpr* JetSqlParser::parseAdd()
{
    JetExpr* e = parseMod();
    for (;;) {
        if (acceptSymbol("+")) e = binary(QStringLiteral("+"), e, parseMod());
        else if (acceptSymbol("-")) e = binary(QStringLiteral("-"), e, parseMod());
        else return e;
    }
}

JetExpr* JetSqlParser::parseMod()
{
    JetExpr* e = parseIntDiv();
    while (acceptWord("MOD")) e = binary(QStringLiteral("MOD"), e, parseIntDiv());
    return e;
}

JetExpr* JetSqlParser::parseIntDiv()
{
    JetExpr* e = parseMul();
    while (acceptSymbol("\\")) e = binary(QStringLiteral("\\"), e, parseMul());
    return e;
}

JetExpr* JetSqlParser::parseMul()
{
    JetExpr* e = parseUnary();
    for (;;) {
        if (acceptSymbol("*")) e = binary(QStringLiteral("*"), e, parseUnary());
        else if (acceptSymbol("/")) e = binary(QStringLiteral("/"), e, parseUnary());
        else return e;
    }
}

JetExpr* JetSqlParser::parseUnary(bool power)
{
    if (peek().isSymbol("-") || peek().isSymbol("+")) {
        const Nested nested(*this);
        const QString op = next().text;
        JetExpr* inner = parseUnary(power);
        if (op == QLatin1String("+")) return inner;
        if (inner->kind == JetExpr::Number) {
            inner->number = -inner->number;
            inner->op = inner->op.startsWith(u'-') ? inner->op.mid(1) : QStringLiteral("-") + inner->op;
            return inner;
        }
        JetExpr* e = m_arena.expr(JetExpr::Unary);
        e->op = QStringLiteral("-");
        e->args = {inner};
        return e;
    }
    return power ? parsePow() : parsePrimary();
}

JetExpr* JetSqlParser::parsePow()
{
    // a chain of powers is worked out from the left, 2 ^ 3 ^ 2 = (2 ^ 3) ^ 2; an exponent may carry a sign
    JetExpr* e = parsePrimary();
    while (acceptSymbol("^")) e = binary(QStringLiteral("^"), e, parseUnary(false));
    return e;
}

JetExpr* JetSqlParser::parsePrimary()
{
    const JetToken& t = peek();
    switch (t.kind) {
    case JetToken::Number: {
        JetExpr* e = m_arena.expr(JetExpr::Number);
        e->op = t.text;
        e->literal = t.literal;
        e->number = t.text.toDouble();
        next();
        return e;
    }
    case JetToken::String: {
        JetExpr* e = m_arena.expr(JetExpr::String);
        e->op = t.text;
        e->literal = t.literal;
        next();
        return e;
    }
    case JetToken::Date: {
        JetExpr* e = m_arena.expr(JetExpr::Date);
        e->op = t.text;
        e->literal = t.literal;
        next();
        return e;
    }
    case JetToken::Symbol:
        if (t.isSymbol("(")) {
            next();
            if (peek().isWord("SELECT")) {
                JetExpr* e = m_arena.expr(JetExpr::Subquery);
                e->select = parseSelect();
                skipSemicolons();
                expectSymbol(")");
                return e;
            }
            JetExpr* e = parseExpr();
            expectSymbol(")");
            return e;
        }
        if (t.isSymbol("*")) {
            next();
            return m_arena.expr(JetExpr::Star);
        }
        unexpected();
    case JetToken::End:
        fail(QStringLiteral("неожиданный конец текста"));
    case JetToken::Word:
    case JetToken::Bracketed:
        break;
    }

    if (t.kind == JetToken::Word) {
        if (t.isWord("NULL")) { next(); return m_arena.expr(JetExpr::Null); }
        if (t.isWord("TRUE") || t.isWord("YES") || t.isWord("ON")) {
            if (!t.isWord("ON")) {
                next();
                JetExpr* e = m_arena.expr(JetExpr::Bool);
                e->number = -1;
                return e;
            }
        }
        if (t.isWord("FALSE") || t.isWord("NO")) {
            next();
            JetExpr* e = m_arena.expr(JetExpr::Bool);
            e->number = 0;
            return e;
        }
        if (t.isWord("EXISTS") && peek(1).isSymbol("(")) {
            next();
            next();
            JetExpr* e = m_arena.expr(JetExpr::Exists);
            e->select = parseSelect();
            skipSemicolons();
            expectSymbol(")");
            return e;
        }
        if (peek(1).isSymbol("(")) {
            bool keyword = false;
            for (const char* w : kNotFunctions)
                if (t.isWord(w)) keyword = true;
            if (!keyword) {
                JetExpr* e = m_arena.expr(JetExpr::Call);
                e->op = t.text;
                next();
                next();
                if (!peek().isSymbol(")")) {
                    if (acceptWord("DISTINCT")) e->distinct = true;
                    if (peek().isSymbol("*") && peek(1).isSymbol(")")) {
                        next();
                        e->countStar = true;
                    } else {
                        do { e->args.push_back(parseExpr()); } while (acceptSymbol(","));
                    }
                }
                expectSymbol(")");
                return e;
            }
        }
        if (isClauseWord(t)) unexpected();
    }

    // a name, possibly qualified: a.b, [a].[b], a!b, a.[b.c], a.b.c, a.*
    JetExpr* e = m_arena.expr(JetExpr::Column);
    e->parts << t.text;
    e->bracketed.push_back(t.kind == JetToken::Bracketed);
    next();
    while ((peek().isSymbol(".") || peek().isSymbol("!"))) {
        const JetToken& n = peek(1);
        if (n.kind == JetToken::Word || n.kind == JetToken::Bracketed) {
            next();
            e->parts << n.text;
            e->bracketed.push_back(n.kind == JetToken::Bracketed);
            next();
        } else if (n.isSymbol("*")) {
            next();
            next();
            e->kind = JetExpr::Star;
            break;
        } else {
            break;
        }
    }
    return e;
}

} // namespace db
