#include "platform/db/JetSqlWriter.h"

#include <QHash>
#include <QSet>

#include "platform/db/JetSqlParser.h"
#include "platform/db/JetValue.h"

#include <QDate>
#include <QTime>

#include <cmath>

namespace db {

namespace {

QString quoteName(const QString& name)
{
    QString out;
    out.reserve(name.size() + 2);
    out += u'"';
    for (QChar c : name) {
        if (c == u'"') out += u'"';
        out += c;
    }
    out += u'"';
    return out;
}

QString quoteText(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'\'';
    for (QChar c : text) {
        if (c == u'\'') out += u'\'';
        out += c;
    }
    out += u'\'';
    return out;
}

QString numberSql(double v)
{
    if (v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(qint64(v));
    return QString::number(v, 'g', 17);
}

// A number written in the statement that no number holds (1e400).
QString overflowMessage(const QString& literal)
{
    return QStringLiteral("Переполнение: число %1 вне допустимого диапазона.").arg(literal);
}

bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

const QString kCollate = QStringLiteral(" COLLATE JETTEXT");

bool isTextHint(ColumnHint h)
{
    return h == ColumnHint::Text;
}

bool isNumericHint(ColumnHint h)
{
    return h == ColumnHint::Integer || h == ColumnHint::Real || h == ColumnHint::Boolean || h == ColumnHint::Date;
}

ColumnHint mergeHints(ColumnHint a, ColumnHint b, bool bIsNull)
{
    if (bIsNull) return a;
    if (a == b) return a;
    if (a == ColumnHint::None) return ColumnHint::None;
    if ((a == ColumnHint::Integer || a == ColumnHint::Boolean) && b == ColumnHint::Real) return ColumnHint::Real;
    if (a == ColumnHint::Real && (b == ColumnHint::Integer || b == ColumnHint::Boolean)) return ColumnHint::Real;
    if ((a == ColumnHint::Integer && b == ColumnHint::Boolean) || (a == ColumnHint::Boolean && b == ColumnHint::Integer))
        return ColumnHint::Integer;
    return ColumnHint::None;
}

bool isNullExpr(const JetExpr* e)
{
    return e->kind == JetExpr::Null;
}

} // namespace

JetSqlWriter::JetSqlWriter(const SqlCatalog& catalog, const QString& sql, const TranslateOptions& options, bool templated)
    : m_catalog(catalog), m_sql(sql), m_options(options), m_template(templated)
{
}

QString JetSqlWriter::marker(int literal) const
{
    return QChar(kMarkerStart) + QString::number(literal) + QChar(kMarkerEnd);
}

QString JetSqlWriter::renderLiteral(char kind, const QString& value, const QString& statement)
{
    switch (kind) {
    case 'S': return quoteText(value);
    case 'I':
    case 'R':
        if (!std::isfinite(value.toDouble()))
            throw JetSqlError(overflowMessage(value), statement);
        return value;
    case 'D': {
        const auto d = parseDateLiteral(value);
        if (!d) throw JetSqlError(QStringLiteral("Неверная дата #%1# в инструкции SQL.").arg(value), statement);
        return *d < 0 ? u'(' + numberSql(*d) + u')' : numberSql(*d);
    }
    default: return value;
    }
}

void JetSqlWriter::fail(const QString& message) const
{
    throw JetSqlError(message, m_sql);
}

// ---------------------------------------------------------------------------------------------
// Date literals

std::optional<double> JetSqlWriter::parseDateLiteral(const QString& raw)
{
    QString text = raw.simplified();
    if (text.isEmpty()) return std::nullopt;
    QString datePart = text;
    QString timePart;
    const int space = text.indexOf(u' ');
    if (text.contains(u':')) {
        if (space < 0) { timePart = text; datePart.clear(); }
        else {
            const int colon = text.indexOf(u':');
            if (colon < space) { timePart = text; datePart.clear(); }
            else { datePart = text.left(space); timePart = text.mid(space + 1); }
        }
    } else if (space >= 0) {
        return std::nullopt;
    }
    double result = 0;
    if (!datePart.isEmpty()) {
        QStringList p;
        bool iso = false;
        if (datePart.contains(u'/')) p = datePart.split(u'/');
        else if (datePart.contains(u'-')) { p = datePart.split(u'-'); iso = p.size() == 3 && p[0].size() == 4; }
        else if (datePart.contains(u'.')) p = datePart.split(u'.');
        if (p.size() != 3) return std::nullopt;
        bool ok1, ok2, ok3;
        int a = p[0].toInt(&ok1), b = p[1].toInt(&ok2), c = p[2].toInt(&ok3);
        if (!ok1 || !ok2 || !ok3) return std::nullopt;
        int y, m, d;
        if (iso) { y = a; m = b; d = c; }
        else if (datePart.contains(u'.')) { d = a; m = b; y = c; }
        else if (a > 12 && b <= 12) { d = a; m = b; y = c; }   // Jet reads day first when month fails
        else { m = a; d = b; y = c; }
        if (!iso && y < 100) y += y < 30 ? 2000 : 1900;
        const QDate date(y, m, d);
        if (!date.isValid()) return std::nullopt;
        result = JetValue::toJetDate(date);
    }
    if (!timePart.isEmpty()) {
        QString t = timePart.trimmed().toUpper();
        bool pm = false, am = false;
        if (t.endsWith(QLatin1String("PM"))) { pm = true; t.chop(2); }
        else if (t.endsWith(QLatin1String("AM"))) { am = true; t.chop(2); }
        const QStringList p = t.trimmed().split(u':');
        if (p.size() < 2 || p.size() > 3) return std::nullopt;
        bool ok1, ok2, ok3 = true;
        int h = p[0].toInt(&ok1), mi = p[1].toInt(&ok2), s = p.size() == 3 ? p[2].toInt(&ok3) : 0;
        if (!ok1 || !ok2 || !ok3) return std::nullopt;
        if (pm && h < 12) h += 12;
        if (am && h == 12) h = 0;
        const QTime time(h, mi, s);
        if (!time.isValid()) return std::nullopt;
        const double frac = JetValue::toJetTime(time);
        result = result < 0 ? result - frac : result + frac;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Names

const JetSqlWriter::Col* JetSqlWriter::findCol(const Source& s, const QString& name)
{
    for (const Col& c : s.cols)
        if (same(c.name, name)) return &c;
    return nullptr;
}

QString JetSqlWriter::ref(const Source& s, const Col& c)
{
    if (s.alias.isEmpty()) return quoteName(c.name);
    return quoteName(s.alias) + u'.' + quoteName(c.name);
}

QString JetSqlWriter::paren(const Value& v)
{
    if (v.atomic) return v.sql;
    return u'(' + v.sql + u')';
}

QString JetSqlWriter::balancedRun(const QStringList& operands, qsizetype from, qsizetype to, const QString& op)
{
    if (to - from < kLongRun) {
        QString text = operands[from];
        for (qsizetype i = from + 1; i < to; ++i) {
            text += op;
            text += operands[i];
        }
        return text;
    }
    const qsizetype middle = from + (to - from) / 2;
    return u'(' + balancedRun(operands, from, middle, op) + u')' + op + u'(' + balancedRun(operands, middle, to, op) + u')';
}

QString JetSqlWriter::chained(Value& left, char chain, const QString& op, const Value& right)
{
    // The text of a chain is taken over and added to, not copied, so a chain of n operators is
    // written in time proportional to its length.
    QString text = left.chain == chain ? std::move(left.sql) : paren(left);
    text += op;
    text += paren(right);
    return text;
}

const JetSqlWriter::Source* JetSqlWriter::findSource(const QString& alias, Scope& scope) const
{
    for (Scope* s = &scope; s; s = s->parent)
        for (const Source& src : s->sources)
            if (!src.alias.isEmpty() && same(src.alias, alias)) return &src;
    return nullptr;
}

std::optional<JetSqlWriter::Value> JetSqlWriter::resolve(const QStringList& parts, Scope& scope)
{
    auto make = [](const Source& s, const Col& c) {
        Value v;
        v.sql = ref(s, c);
        v.hint = c.hint;
        v.col = &c;
        v.qualifier = s.alias;
        return v;
    };
    if (parts.size() == 1) {
        const QString& name = parts[0];
        for (Scope* s = &scope; s; s = s->parent) {
            bool unknownSource = false;
            const Source* found = nullptr;
            const Col* col = nullptr;
            int count = 0;
            for (const Source& src : s->sources) {
                if (const Col* c = findCol(src, name)) {
                    if (!found) { found = &src; col = c; }
                    ++count;
                }
                if (!src.known) unknownSource = true;
            }
            if (count == 1 && !unknownSource) return make(*found, *col);
            // a name several sources have is left bare: SQLite reports it as ambiguous, as Jet does
            if (count > 1 || unknownSource) return std::nullopt;
        }
        return std::nullopt;
    }
    const QString& q = parts[0];
    const QString rest = parts.mid(1).join(u'.');
    // q is a source alias: its column `rest`, or the one column it named "x.rest" (Jet reads qq.ename
    // from a query whose column is "qa.ename")
    if (const Source* src = findSource(q, scope)) {
        if (const Col* c = findCol(*src, rest)) return make(*src, *c);
        const Col* suffixed = nullptr;
        int count = 0;
        for (const Col& c : src->cols)
            if (c.name.size() > rest.size() + 1 && c.name.endsWith(rest, Qt::CaseInsensitive)
                && c.name[c.name.size() - rest.size() - 1] == u'.') {
                suffixed = &c;
                ++count;
            }
        if (count == 1) return make(*src, *suffixed);
        return std::nullopt;
    }
    // a column literally named "q.rest" (the output of a stored query or derived table)
    const QString dotted = parts.join(u'.');
    for (Scope* s = &scope; s; s = s->parent)
        for (const Source& src : s->sources)
            if (const Col* c = findCol(src, dotted)) return make(src, *c);
    // q names a table used under another alias
    for (Scope* s = &scope; s; s = s->parent)
        for (const Source& src : s->sources)
            if (!src.table.isEmpty() && same(src.table, q))
                if (const Col* c = findCol(src, rest)) return make(src, *c);
    // Jet tolerates a qualifier that is not in scope when the bare name is unique, or when one source
    // is a query whose column was written with that qualifier (p.id selected from cc, read as p.id)
    for (Scope* s = &scope; s; s = s->parent) {
        const Source* found = nullptr;
        const Col* col = nullptr;
        int count = 0;
        const Source* byOrigin = nullptr;
        const Col* originCol = nullptr;
        int originCount = 0;
        for (const Source& src : s->sources)
            if (const Col* c = findCol(src, rest)) {
                found = &src;
                col = c;
                ++count;
                if (!c->origin.isEmpty() && same(c->origin, q)) { byOrigin = &src; originCol = c; ++originCount; }
            }
        if (count == 1) return make(*found, *col);
        if (originCount == 1) return make(*byOrigin, *originCol);
        if (count > 1) break;
    }
    return std::nullopt;
}

JetSqlWriter::Value JetSqlWriter::column(const JetExpr* e, Scope& scope)
{
    QStringList parts;
    // [t.tip]: an alias and a field in one pair of brackets, unless a column is named so
    if (e->parts.size() == 1 && e->bracketed[0] && e->parts[0].contains(u'.')) {
        if (auto v = resolve(e->parts, scope)) return *v;
        parts = e->parts[0].split(u'.');
    } else {
        parts = e->parts;
    }
    if (auto v = resolve(parts, scope)) return *v;
    if (parts.size() == 1) {
        for (Scope* s = &scope; s; s = s->parent) {
            if (s->orderByContext)
                for (const auto& [name, hint] : s->outputNames)
                    if (same(name, parts[0])) {
                        Value v;
                        v.sql = quoteName(name);
                        v.hint = hint;
                        return v;
                    }
            for (auto it = s->itemAliases.rbegin(); it != s->itemAliases.rend(); ++it)
                if (same(it->first, parts[0])) {
                    Value v;
                    v.sql = u'(' + it->second.first + u')';
                    v.hint = it->second.second;
                    return v;
                }
        }
        // a bare name finds the one column a query or derived table named "x.name" (ORDER BY id over a
        // query whose column is "prihod.id")
        for (Scope* s = &scope; s; s = s->parent) {
            const Source* found = nullptr;
            const Col* col = nullptr;
            int count = 0;
            bool unknownSource = false;
            const QString& name = parts[0];
            for (const Source& src : s->sources) {
                if (!src.known) unknownSource = true;
                for (const Col& c : src.cols)
                    if (c.name.size() > name.size() + 1 && c.name.endsWith(name, Qt::CaseInsensitive)
                        && c.name[c.name.size() - name.size() - 1] == u'.') {
                        found = &src;
                        col = &c;
                        ++count;
                    }
            }
            if (unknownSource || count > 1) break;
            if (count == 1) {
                Value v;
                v.sql = ref(*found, *col);
                v.hint = col->hint;
                v.col = col;
                v.qualifier = found->alias;
                return v;
            }
        }
    }
    Value v;
    if (parts.size() == 3) {
        v.sql = quoteName(parts[0]) + u'.' + quoteName(parts[1] + u'.' + parts[2]);
    } else {
        QStringList q;
        for (const QString& p : parts) q << quoteName(p);
        v.sql = q.join(u'.');
    }
    return v;
}

// ---------------------------------------------------------------------------------------------
// Expressions

QString JetSqlWriter::textOf(const Value& v)
{
    switch (v.hint) {
    case ColumnHint::Text:
    case ColumnHint::Integer: return v.sql;
    case ColumnHint::Date: return QStringLiteral("jet_datetext(") + v.sql + u')';
    default: return QStringLiteral("jet_cstr(") + v.sql + u')';
    }
}

QString JetSqlWriter::condition(const JetExpr* e, Scope& scope)
{
    return expr(e, scope).sql;
}

JetSqlWriter::Value JetSqlWriter::comparison(const QString& op, Value va, Value vb)
{
    // a text written against a date is read as a date, as Jet does (SQLite works the constant out once)
    if (va.hint == ColumnHint::Date && vb.textLiteral) {
        vb.sql = QStringLiteral("jet_todate(") + vb.sql + u')';
        vb.hint = ColumnHint::Date;
        vb.textLiteral = false;
    } else if (vb.hint == ColumnHint::Date && va.textLiteral) {
        va.sql = QStringLiteral("jet_todate(") + va.sql + u')';
        va.hint = ColumnHint::Date;
        va.textLiteral = false;
    }
    Value out;
    out.hint = ColumnHint::Boolean;
    out.atomic = false;
    const bool text = isTextHint(va.hint) || isTextHint(vb.hint) || va.textLiteral || vb.textLiteral;
    out.sql = paren(va) + u' ' + op + u' ' + paren(vb);
    if (text && !(isNumericHint(va.hint) && isNumericHint(vb.hint))) out.sql += kCollate;
    return out;
}

JetSqlWriter::Value JetSqlWriter::binary(const QString& op, Value a, const Value& b)
{
    if (op == QLatin1String("=") || op == QLatin1String("<>") || op == QLatin1String("<") || op == QLatin1String(">")
        || op == QLatin1String("<=") || op == QLatin1String(">="))
        return comparison(op, a, b);
    Value v;
    v.atomic = false;
    if (op == QLatin1String("AND") || op == QLatin1String("OR")) {
        v.chain = op == QLatin1String("AND") ? 'A' : 'O';
        v.sql = chained(a, v.chain, u' ' + op + u' ', b);
        v.hint = ColumnHint::Boolean;
    } else if (op == QLatin1String("XOR")) {
        v.sql = QStringLiteral("(%1 <> 0) <> (%2 <> 0)").arg(paren(a), paren(b));
        v.hint = ColumnHint::Boolean;
    } else if (op == QLatin1String("EQV")) {
        v.sql = QStringLiteral("(%1 <> 0) = (%2 <> 0)").arg(paren(a), paren(b));
        v.hint = ColumnHint::Boolean;
    } else if (op == QLatin1String("IMP")) {
        v.sql = QStringLiteral("NOT %1 OR %2").arg(paren(a), paren(b));
        v.hint = ColumnHint::Boolean;
    } else if (op == QLatin1String("+")) {
        if (isTextHint(a.hint) && isTextHint(b.hint)) {
            v.sql = chained(a, '|', QStringLiteral(" || "), b);
            v.hint = ColumnHint::Text;
            v.chain = '|';
        } else {
            v.sql = chained(a, '+', QStringLiteral(" + "), b);
            v.chain = '+';
            if (a.hint == ColumnHint::Date || b.hint == ColumnHint::Date) dateResult(v);
            else if (a.hint == ColumnHint::Real || b.hint == ColumnHint::Real) v.hint = ColumnHint::Real;
            else if (isNumericHint(a.hint) && isNumericHint(b.hint)) v.hint = ColumnHint::Integer;
        }
    } else if (op == QLatin1String("-")) {
        v.sql = chained(a, '+', QStringLiteral(" - "), b);
        v.chain = '+';
        if (a.hint == ColumnHint::Date && b.hint != ColumnHint::Date) dateResult(v);
        else if (a.hint == ColumnHint::Date) v.hint = ColumnHint::Real;
        else if (a.hint == ColumnHint::Real || b.hint == ColumnHint::Real) v.hint = ColumnHint::Real;
        else if (isNumericHint(a.hint) && isNumericHint(b.hint)) v.hint = ColumnHint::Integer;
    } else if (op == QLatin1String("*")) {
        v.sql = chained(a, '*', QStringLiteral(" * "), b);
        v.chain = '*';
        if (a.hint == ColumnHint::Integer && b.hint == ColumnHint::Integer) v.hint = ColumnHint::Integer;
        else if (isNumericHint(a.hint) && isNumericHint(b.hint)) v.hint = ColumnHint::Real;
    } else if (op == QLatin1String("/")) {
        // Jet always divides in real numbers
        const bool real = a.hint == ColumnHint::Real || b.hint == ColumnHint::Real;
        if (!real) {
            a.sql = QStringLiteral("CAST(") + a.sql + QStringLiteral(" AS REAL)");
            a.atomic = true;
        }
        v.sql = chained(a, '*', QStringLiteral(" / "), b);
        v.chain = '*';
        v.hint = ColumnHint::Real;
    } else if (op == QLatin1String("\\")) {
        v.sql = QStringLiteral("jet_intdiv(%1, %2)").arg(a.sql, b.sql);
        v.hint = ColumnHint::Integer;
        v.atomic = true;
    } else if (op == QLatin1String("MOD")) {
        v.sql = QStringLiteral("jet_mod(%1, %2)").arg(a.sql, b.sql);
        v.hint = ColumnHint::Integer;
        v.atomic = true;
    } else if (op == QLatin1String("^")) {
        v.sql = QStringLiteral("pow(%1, %2)").arg(a.sql, b.sql);
        v.hint = ColumnHint::Real;
        v.atomic = true;
    } else {
        fail(QStringLiteral("Неизвестный оператор %1.").arg(op));
    }
    return v;
}

void JetSqlWriter::dateResult(Value& v)
{
    // a date moved beyond the years a date holds (#12/31/9999# + 1) is an overflow, as in Jet
    v.sql = QStringLiteral("jet_cdate(") + v.sql + u')';
    v.hint = ColumnHint::Date;
    v.atomic = true;
    v.chain = 0;
}

JetSqlWriter::Value JetSqlWriter::expr(const JetExpr* e, Scope& scope)
{
    Value v;
    switch (e->kind) {
    case JetExpr::Number:
        if (!std::isfinite(e->number)) fail(overflowMessage(e->op));
        if (m_template && e->literal >= 0)
            v.sql = (e->op.startsWith(u'-') ? QStringLiteral("-") : QString()) + marker(e->literal);
        else
            v.sql = e->op;
        v.hint = (e->op.contains(u'.') || e->op.contains(u'e') || e->op.contains(u'E')) ? ColumnHint::Real
                                                                                            : ColumnHint::Integer;
        if (e->op.startsWith(u'-')) v.atomic = false;
        return v;
    case JetExpr::String:
        v.sql = m_template && e->literal >= 0 ? marker(e->literal) : quoteText(e->op);
        v.hint = ColumnHint::Text;
        v.textLiteral = true;
        return v;
    case JetExpr::Null:
        v.sql = QStringLiteral("NULL");
        return v;
    case JetExpr::Bool:
        v.sql = e->number != 0 ? QStringLiteral("-1") : QStringLiteral("0");
        v.hint = ColumnHint::Boolean;
        v.atomic = e->number == 0;
        return v;
    case JetExpr::Date: {
        const auto d = parseDateLiteral(e->op);
        if (!d) fail(QStringLiteral("Неверная дата #%1# в инструкции SQL.").arg(e->op));
        v.hint = ColumnHint::Date;
        if (m_template && e->literal >= 0) {
            v.sql = marker(e->literal);
            return v;
        }
        v.sql = numberSql(*d);
        v.atomic = *d >= 0;
        return v;
    }
    case JetExpr::Column:
        return column(e, scope);
    case JetExpr::Star:
        fail(QStringLiteral("Знак * допустим только в списке полей SELECT."));
    case JetExpr::Unary: {
        const Value a = expr(e->args[0], scope);
        v.atomic = false;
        if (e->op == QLatin1String("NOT")) {
            v.sql = QStringLiteral("NOT ") + paren(a);
            v.hint = ColumnHint::Boolean;
        } else {
            v.sql = QStringLiteral("- ") + paren(a);
            v.hint = a.hint == ColumnHint::Boolean ? ColumnHint::Integer : a.hint;
        }
        return v;
    }
    case JetExpr::Binary: {
        if (e->op == QLatin1String("&")) {
            // flatten a & b & c into one call
            std::vector<const JetExpr*> operands;
            std::vector<const JetExpr*> stack{e};
            while (!stack.empty()) {
                const JetExpr* x = stack.back();
                stack.pop_back();
                if (x->kind == JetExpr::Binary && x->op == QLatin1String("&")) {
                    stack.push_back(x->args[1]);
                    stack.push_back(x->args[0]);
                } else {
                    operands.push_back(x);
                }
            }
            QStringList parts;
            for (const JetExpr* x : operands) {
                const Value a = expr(x, scope);
                parts << (a.hint == ColumnHint::Date ? QStringLiteral("jet_datetext(") + a.sql + u')' : a.sql);
            }
            v.sql = QStringLiteral("jet_concat(") + parts.join(QStringLiteral(", ")) + u')';
            v.hint = ColumnHint::Text;
            return v;
        }
        // A chain a + b - c ... leans left in the tree: its spine is walked without a call per operator,
        // so a long chain costs no stack.
        std::vector<const JetExpr*> spine;
        const JetExpr* x = e;
        for (; x->kind == JetExpr::Binary && x->op != QLatin1String("&"); x = x->args[0])
            spine.push_back(x);
        Value acc = expr(x, scope);
        for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
            const QString& op = (*it)->op;
            auto run = it;
            if (op == QLatin1String("AND") || op == QLatin1String("OR"))
                while (std::next(run) != spine.rend() && (*std::next(run))->op == op) ++run;
            if (run - it + 1 < kLongRun) {
                acc = binary(op, std::move(acc), expr((*it)->args[1], scope));
                continue;
            }
            // A long run of one logical operator (a AND b AND c ...) is written as a balanced tree of
            // brackets, so that it stays far below the engine's limit on the depth of an expression.
            QStringList operands{paren(acc)};
            for (; it != std::next(run); ++it)
                operands << paren(expr((*it)->args[1], scope));
            --it;
            acc = Value();
            acc.sql = balancedRun(operands, 0, operands.size(), u' ' + op + u' ');
            acc.hint = ColumnHint::Boolean;
            acc.atomic = false;
        }
        return acc;
    }
    case JetExpr::IsNull: {
        const Value a = expr(e->args[0], scope);
        v.sql = paren(a) + (e->negated ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
        v.hint = ColumnHint::Boolean;
        v.atomic = false;
        return v;
    }
    case JetExpr::In: {
        const Value a = expr(e->args[0], scope);
        bool text = isTextHint(a.hint);
        QString list;
        if (e->select) {
            const SelectOut sub = writeSelect(e->select, &scope, false);
            if (!sub.cols.empty() && isTextHint(sub.cols[0].hint)) text = true;
            list = sub.sql;
        } else {
            QStringList items;
            for (size_t i = 1; i < e->args.size(); ++i) {
                const Value x = expr(e->args[i], scope);
                if (x.textLiteral || isTextHint(x.hint)) text = true;
                items << x.sql;
            }
            list = items.join(QStringLiteral(", "));
        }
        if (isNumericHint(a.hint)) text = false;
        v.sql = paren(a) + (text ? kCollate : QString()) + (e->negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN ("))
                + list + u')';
        v.hint = ColumnHint::Boolean;
        v.atomic = false;
        return v;
    }
    case JetExpr::Between: {
        const Value a = expr(e->args[0], scope);
        const Value lo = expr(e->args[1], scope);
        const Value hi = expr(e->args[2], scope);
        const bool text = !isNumericHint(a.hint) && (isTextHint(a.hint) || lo.textLiteral || hi.textLiteral);
        v.sql = paren(a) + (text ? kCollate : QString()) + (e->negated ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN "))
                + paren(lo) + QStringLiteral(" AND ") + paren(hi);
        v.hint = ColumnHint::Boolean;
        v.atomic = false;
        return v;
    }
    case JetExpr::Like: {
        const Value a = expr(e->args[0], scope);
        const Value p = expr(e->args[1], scope);
        v.sql = QStringLiteral("jet_like(%1, %2)").arg(textOf(a), p.sql);
        if (e->negated) { v.sql = QStringLiteral("NOT ") + v.sql; v.atomic = false; }
        v.hint = ColumnHint::Boolean;
        return v;
    }
    case JetExpr::Subquery: {
        const SelectOut sub = writeSelect(e->select, &scope, false);
        if (!sub.cols.empty()) v.hint = sub.cols[0].hint;
        if (sub.singleRow || sub.cols.empty()) {
            v.sql = u'(' + sub.sql + u')';
            return v;
        }
        // Jet refuses a subquery used as a value when it finds more than one row
        v.sql = QStringLiteral("(SELECT CASE WHEN count(*) > 1 THEN jet_raise('%1') ELSE min(%2) END FROM (SELECT * FROM (%3) LIMIT 2))")
                    .arg(QStringLiteral("Вложенный запрос может вернуть не более одной записи."), quoteName(sub.cols[0].name), sub.sql);
        return v;
    }
    case JetExpr::Exists: {
        const SelectOut sub = writeSelect(e->select, &scope, false);
        v.sql = QStringLiteral("EXISTS (") + sub.sql + u')';
        v.hint = ColumnHint::Boolean;
        return v;
    }
    case JetExpr::Call:
        return call(e, scope);
    }
    return v;
}

JetSqlWriter::Value JetSqlWriter::call(const JetExpr* e, Scope& scope)
{
    QString name = e->op.toUpper();
    if (name.endsWith(u'$')) name.chop(1);   // Left$, Mid$, Format$ ... are the text forms of the same functions
    const auto& args = e->args;
    const size_t n = args.size();
    auto need = [&](size_t lo, size_t hi) {
        if (n < lo || n > hi)
            fail(QStringLiteral("Неверное число аргументов функции %1.").arg(e->op));
    };
    auto arg = [&](size_t i) { return expr(args[i], scope); };
    auto simple = [&](const char* fn, ColumnHint hint) {
        QStringList a;
        for (size_t i = 0; i < n; ++i) a << arg(i).sql;
        Value v;
        v.sql = QLatin1String(fn) + u'(' + a.join(QStringLiteral(", ")) + u')';
        v.hint = hint;
        return v;
    };
    Value v;

    if (name == QLatin1String("IIF")) {
        need(2, 3);
        const Value c = arg(0);
        const Value a = arg(1);
        Value b;
        if (n > 2) b = arg(2);
        else b.sql = QStringLiteral("NULL");
        const bool aNull = isNullExpr(args[1]);
        const bool bNull = n < 3 || isNullExpr(args[2]);
        v.sql = QStringLiteral("CASE WHEN %1 THEN %2 ELSE %3 END").arg(c.sql, a.sql, b.sql);
        v.hint = aNull ? b.hint : mergeHints(a.hint, b.hint, bNull);
        return v;
    }
    if (name == QLatin1String("SWITCH")) {
        if (n < 2 || n % 2) fail(QStringLiteral("Неверное число аргументов функции Switch."));
        QString s = QStringLiteral("CASE");
        ColumnHint hint = ColumnHint::None;
        bool first = true;
        for (size_t i = 0; i < n; i += 2) {
            const Value c = arg(i), x = arg(i + 1);
            s += QStringLiteral(" WHEN ") + c.sql + QStringLiteral(" THEN ") + x.sql;
            if (!isNullExpr(args[i + 1])) { hint = first ? x.hint : mergeHints(hint, x.hint, false); first = false; }
        }
        v.sql = s + QStringLiteral(" END");
        v.hint = hint;
        return v;
    }
    if (name == QLatin1String("CHOOSE")) {
        need(2, 64);
        QString s = QStringLiteral("CASE jet_fix(") + arg(0).sql + u')';
        for (size_t i = 1; i < n; ++i) s += QStringLiteral(" WHEN %1 THEN %2").arg(i).arg(arg(i).sql);
        v.sql = s + QStringLiteral(" END");
        return v;
    }
    if (name == QLatin1String("ISNULL")) {
        need(1, 1);
        v.sql = u'(' + paren(arg(0)) + QStringLiteral(" IS NULL)");
        v.hint = ColumnHint::Boolean;
        return v;
    }
    if (name == QLatin1String("NZ")) {
        need(1, 2);
        const Value a = arg(0);
        if (n == 2) {
            const Value b = arg(1);
            v.sql = QStringLiteral("COALESCE(%1, %2)").arg(a.sql, b.sql);
            v.hint = mergeHints(a.hint, b.hint, false);
        } else {
            v.sql = QStringLiteral("COALESCE(%1, %2)").arg(a.sql, isTextHint(a.hint) ? QStringLiteral("''") : QStringLiteral("0"));
            v.hint = a.hint;
        }
        return v;
    }
    if (name == QLatin1String("ROUND")) { need(1, 2); return simple("jet_round", ColumnHint::Real); }
    if (name == QLatin1String("INT")) { need(1, 1); return simple("jet_int", ColumnHint::Real); }
    if (name == QLatin1String("FIX")) { need(1, 1); return simple("jet_fix", ColumnHint::Real); }
    if (name == QLatin1String("CINT")) {
        need(1, 1);
        return simple("jet_cint", ColumnHint::Integer);
    }
    if (name == QLatin1String("CLNG")) { need(1, 1); return simple("jet_clng", ColumnHint::Integer); }
    if (name == QLatin1String("CBYTE")) { need(1, 1); return simple("jet_cbyte", ColumnHint::Integer); }
    if (name == QLatin1String("HEX")) { need(1, 1); return simple("jet_hex", ColumnHint::Text); }
    if (name == QLatin1String("OCT")) { need(1, 1); return simple("jet_oct", ColumnHint::Text); }
    if (name == QLatin1String("CSNG")) { need(1, 1); return simple("jet_csng", ColumnHint::Real); }
    if (name == QLatin1String("CDBL") || name == QLatin1String("CCUR") || name == QLatin1String("CDEC")) {
        need(1, 1);
        return simple("jet_cdbl", ColumnHint::Real);
    }
    if (name == QLatin1String("CBOOL")) { need(1, 1); return simple("jet_cbool", ColumnHint::Boolean); }
    if (name == QLatin1String("CSTR")) {
        need(1, 1);
        v.sql = textOf(arg(0));
        v.hint = ColumnHint::Text;
        return v;
    }
    if (name == QLatin1String("CDATE") || name == QLatin1String("CVDATE")) { need(1, 1); return simple("jet_cdate", ColumnHint::Date); }
    if (name == QLatin1String("DATEVALUE")) { need(1, 1); return simple("jet_datevalue", ColumnHint::Date); }
    if (name == QLatin1String("TIMEVALUE")) { need(1, 1); return simple("jet_timevalue", ColumnHint::Date); }
    if (name == QLatin1String("VAL")) { need(1, 1); return simple("jet_val", ColumnHint::Real); }
    if (name == QLatin1String("STR")) { need(1, 1); return simple("jet_str", ColumnHint::Text); }
    if (name == QLatin1String("FORMAT")) {
        need(1, 2);
        const Value a = arg(0);
        if (n == 1) {
            v.sql = textOf(a);
        } else {
            v.sql = QStringLiteral("jet_format(%1, %2, %3)")
                        .arg(a.sql, arg(1).sql, a.hint == ColumnHint::Date ? QStringLiteral("1") : QStringLiteral("0"));
        }
        v.hint = ColumnHint::Text;
        return v;
    }
    if (name == QLatin1String("INSTR")) {
        need(2, 4);
        if (n == 2) v.sql = QStringLiteral("jet_instr(1, %1, %2)").arg(textOf(arg(0)), textOf(arg(1)));
        else v.sql = QStringLiteral("jet_instr(%1, %2, %3)").arg(arg(0).sql, textOf(arg(1)), textOf(arg(2)));
        v.hint = ColumnHint::Integer;
        return v;
    }
    if (name == QLatin1String("LEFT")) {
        need(2, 2);
        v.sql = QStringLiteral("substr(%1, 1, %2)").arg(textOf(arg(0)), arg(1).sql);
        v.hint = ColumnHint::Text;
        return v;
    }
    if (name == QLatin1String("RIGHT")) {
        need(2, 2);
        v.sql = QStringLiteral("jet_right(%1, %2)").arg(textOf(arg(0)), arg(1).sql);
        v.hint = ColumnHint::Text;
        return v;
    }
    if (name == QLatin1String("MID")) {
        need(2, 3);
        if (n == 2) v.sql = QStringLiteral("substr(%1, %2)").arg(textOf(arg(0)), arg(1).sql);
        else v.sql = QStringLiteral("substr(%1, %2, %3)").arg(textOf(arg(0)), arg(1).sql, arg(2).sql);
        v.hint = ColumnHint::Text;
        return v;
    }
    if (name == QLatin1String("LEN")) {
        need(1, 1);
        v.sql = QStringLiteral("length(%1)").arg(textOf(arg(0)));
        v.hint = ColumnHint::Integer;
        return v;
    }
    if (name == QLatin1String("TRIM") || name == QLatin1String("LTRIM") || name == QLatin1String("RTRIM")) {
        need(1, 1);
        v.sql = name.toLower() + u'(' + textOf(arg(0)) + QStringLiteral(", ' ')");
        v.hint = ColumnHint::Text;
        return v;
    }
    if (name == QLatin1String("UCASE") || name == QLatin1String("UPPER")) {
        need(1, 1);
        v.sql = QStringLiteral("jet_ucase(%1)").arg(textOf(arg(0)));
        v.hint = ColumnHint::Text;
        return v;
    }
    if (name == QLatin1String("LCASE") || name == QLatin1String("LOWER")) {
        need(1, 1);
        v.sql = QStringLiteral("jet_lcase(%1)").arg(textOf(arg(0)));
        v.hint = ColumnHint::Text;
        return v;
    }
    if (name == QLatin1String("SPACE")) { need(1, 1); return simple("jet_space", ColumnHint::Text); }
    if (name == QLatin1String("REPLACE")) {
        need(3, 3);
        v.sql = QStringLiteral("replace(%1, %2, %3)").arg(textOf(arg(0)), textOf(arg(1)), textOf(arg(2)));
        v.hint = ColumnHint::Text;
        return v;
    }
    if (name == QLatin1String("DATE")) { need(0, 0); return simple("jet_date", ColumnHint::Date); }
    if (name == QLatin1String("NOW")) { need(0, 0); return simple("jet_now", ColumnHint::Date); }
    if (name == QLatin1String("TIME")) { need(0, 0); return simple("jet_time", ColumnHint::Date); }
    if (name == QLatin1String("DATESERIAL")) { need(3, 3); return simple("jet_dateserial", ColumnHint::Date); }
    if (name == QLatin1String("TIMESERIAL")) { need(3, 3); return simple("jet_timeserial", ColumnHint::Date); }
    if (name == QLatin1String("DATEADD")) { need(3, 3); return simple("jet_dateadd", ColumnHint::Date); }
    if (name == QLatin1String("DATEDIFF")) { need(3, 5); return simple("jet_datediff", ColumnHint::Integer); }
    if (name == QLatin1String("DATEPART")) { need(2, 4); return simple("jet_datepart", ColumnHint::Integer); }
    if (name == QLatin1String("YEAR")) { need(1, 1); return simple("jet_year", ColumnHint::Integer); }
    if (name == QLatin1String("MONTH")) { need(1, 1); return simple("jet_month", ColumnHint::Integer); }
    if (name == QLatin1String("DAY")) { need(1, 1); return simple("jet_day", ColumnHint::Integer); }
    if (name == QLatin1String("HOUR")) { need(1, 1); return simple("jet_hour", ColumnHint::Integer); }
    if (name == QLatin1String("MINUTE")) { need(1, 1); return simple("jet_minute", ColumnHint::Integer); }
    if (name == QLatin1String("SECOND")) { need(1, 1); return simple("jet_second", ColumnHint::Integer); }
    if (name == QLatin1String("WEEKDAY")) { need(1, 2); return simple("jet_weekday", ColumnHint::Integer); }
    if (name == QLatin1String("ABS")) {
        need(1, 1);
        const Value a = arg(0);
        v.sql = QStringLiteral("abs(%1)").arg(a.sql);
        v.hint = a.hint == ColumnHint::Integer ? ColumnHint::Integer : ColumnHint::Real;
        return v;
    }
    if (name == QLatin1String("SGN")) { need(1, 1); return simple("jet_sgn", ColumnHint::Integer); }
    if (name == QLatin1String("SQR")) { need(1, 1); return simple("sqrt", ColumnHint::Real); }

    // aggregates
    const bool isCount = name == QLatin1String("COUNT");
    if (isCount || name == QLatin1String("SUM") || name == QLatin1String("AVG") || name == QLatin1String("MIN")
        || name == QLatin1String("MAX") || name == QLatin1String("FIRST") || name == QLatin1String("LAST")
        || name == QLatin1String("STDEV") || name == QLatin1String("VAR")) {
        ++scope.aggregates;
        if (isCount && e->countStar) {
            v.sql = QStringLiteral("count(*)");
            v.hint = ColumnHint::Integer;
            return v;
        }
        need(1, 1);
        const Value a = arg(0);
        const QString distinct = e->distinct ? QStringLiteral("DISTINCT ") : QString();
        if (isCount) {
            v.sql = QStringLiteral("count(") + distinct + a.sql + u')';
            v.hint = ColumnHint::Integer;
        } else if (name == QLatin1String("MIN") || name == QLatin1String("MAX")) {
            v.sql = name.toLower() + u'(' + distinct + paren(a) + (isTextHint(a.hint) ? kCollate : QString()) + u')';
            v.hint = a.hint;
        } else if (name == QLatin1String("SUM")) {
            v.sql = QStringLiteral("sum(") + distinct + a.sql + u')';
            v.hint = a.hint == ColumnHint::Integer || a.hint == ColumnHint::Boolean ? ColumnHint::Integer : ColumnHint::Real;
        } else if (name == QLatin1String("AVG")) {
            v.sql = QStringLiteral("avg(") + distinct + a.sql + u')';
            v.hint = ColumnHint::Real;
        } else if (name == QLatin1String("FIRST") || name == QLatin1String("LAST")) {
            v.sql = QStringLiteral("jet_") + name.toLower() + u'(' + a.sql + u')';
            v.hint = a.hint;
        } else {
            v.sql = QStringLiteral("jet_") + name.toLower() + u'(' + a.sql + u')';
            v.hint = ColumnHint::Real;
        }
        return v;
    }

    // anything else is passed on as written
    QStringList a;
    for (size_t i = 0; i < n; ++i) a << arg(i).sql;
    v.sql = e->op + u'(' + a.join(QStringLiteral(", ")) + u')';
    return v;
}

// ---------------------------------------------------------------------------------------------
// SELECT

JetSqlWriter::SelectOut JetSqlWriter::inlineQuery(const QString& name)
{
    const QString key = name.toLower();
    if (m_inlining.count(key))
        fail(QStringLiteral("Запрос «%1» ссылается сам на себя.").arg(name));
    if (auto done = m_inlined.find(key); done != m_inlined.end())
        return done->second;
    if (m_depth > 32) fail(QStringLiteral("Слишком глубокая вложенность запросов."));
    const QString text = m_catalog.querySql(name);
    JetArena arena;
    JetSqlParser parser(text, arena);
    JetSelect* sel = nullptr;
    try {
        sel = parser.parseQuery();
    } catch (const JetSqlError& e) {
        fail(QStringLiteral("Ошибка в сохранённом запросе «%1»: %2").arg(name, e.message()));
    }
    m_inlining.insert(key);
    ++m_depth;
    SelectOut out = writeSelect(sel, nullptr, false);
    --m_depth;
    m_inlining.erase(key);
    m_inlined.emplace(key, out);
    return out;
}

void JetSqlWriter::collectSources(const JetFrom* f, Scope& scope)
{
    switch (f->kind) {
    case JetFrom::Join:
        collectSources(f->left, scope);
        collectSources(f->right, scope);
        return;
    case JetFrom::Derived: {
        Source s;
        s.alias = f->alias;
        s.known = true;
        ++m_depth;
        const SelectOut sub = writeSelect(f->select, nullptr, false);
        --m_depth;
        m_fromSql[f] = sub.sql;
        s.cols = sub.cols;
        for (Col& c : s.cols) { c.table.clear(); c.tableColumn.clear(); }
        scope.sources.push_back(std::move(s));
        return;
    }
    case JetFrom::Table: {
        Source s;
        s.alias = f->alias.isEmpty() ? f->name : f->alias;
        if (m_catalog.isTable(f->name)) {
            s.table = m_catalog.tableName(f->name);
            if (s.table.isEmpty()) s.table = f->name;
            if (f->alias.isEmpty()) s.alias = s.table;
            for (const CatalogColumn& c : m_catalog.tableColumns(s.table))
                s.cols.push_back(Col{c.name, c.hint, s.table, c.name, QString(), c.daoType, c.size});
            s.known = !s.cols.empty();
            m_tableSql[f] = quoteName(s.table) + QStringLiteral(" AS ") + quoteName(s.alias);
        } else if (m_catalog.isQuery(f->name)) {
            const SelectOut sub = inlineQuery(f->name);
            m_fromSql[f] = sub.sql;
            s.cols = sub.cols;
            for (Col& c : s.cols) { c.table.clear(); c.tableColumn.clear(); }
            s.known = true;
        }
        scope.sources.push_back(std::move(s));
        return;
    }
    }
}

QString JetSqlWriter::fromText(const JetFrom* f, Scope& scope)
{
    switch (f->kind) {
    case JetFrom::Join: {
        QString left = fromText(f->left, scope);
        QString right = fromText(f->right, scope);
        if (f->right->kind == JetFrom::Join) right = u'(' + right + u')';
        const QString type = f->joinType == QLatin1String("INNER") ? QStringLiteral(" INNER JOIN ")
                             : f->joinType == QLatin1String("LEFT") ? QStringLiteral(" LEFT JOIN ")
                                                                     : QStringLiteral(" RIGHT JOIN ");
        return left + type + right + QStringLiteral(" ON ") + condition(f->on, scope);
    }
    case JetFrom::Derived: {
        auto known = m_fromSql.find(f);
        QString sub;
        if (known != m_fromSql.end()) {
            sub = known->second;
            m_fromSql.erase(known);
        } else {
            ++m_depth;
            sub = writeSelect(f->select, nullptr, false).sql;
            --m_depth;
        }
        return u'(' + sub + u')' + (f->alias.isEmpty() ? QString() : QStringLiteral(" AS ") + quoteName(f->alias));
    }
    case JetFrom::Table: {
        const QString alias = f->alias.isEmpty() ? QString() : f->alias;
        auto table = m_tableSql.find(f);
        if (table != m_tableSql.end()) {
            const QString text = table->second;
            m_tableSql.erase(table);
            return text;
        }
        if (m_catalog.isTable(f->name)) {
            QString stored = m_catalog.tableName(f->name);
            if (stored.isEmpty()) stored = f->name;
            return quoteName(stored) + QStringLiteral(" AS ") + quoteName(alias.isEmpty() ? stored : alias);
        }
        if (m_catalog.isQuery(f->name)) {
            auto known = m_fromSql.find(f);
            QString sub;
            if (known != m_fromSql.end()) {
                sub = known->second;
                m_fromSql.erase(known);
            } else {
                sub = inlineQuery(f->name).sql;
            }
            return u'(' + sub + QStringLiteral(") AS ") + quoteName(alias.isEmpty() ? f->name : alias);
        }
        return quoteName(f->name) + (alias.isEmpty() ? QString() : QStringLiteral(" AS ") + quoteName(alias));
    }
    }
    return QString();
}

JetSqlWriter::SelectOut JetSqlWriter::writeSelect(const JetSelect* sel, Scope* outer, bool top)
{
    if (sel->branches.size() == 1) return writeCore(sel->branches[0], outer, top, true);

    const std::vector<Target>* itemTargets = m_itemTargets;
    m_itemTargets = nullptr;
    SelectOut out;
    QString sql;
    for (size_t i = 0; i < sel->branches.size(); ++i) {
        const JetSelectCore* b = sel->branches[i];
        // an ORDER BY inside a branch only matters together with TOP
        const bool keepOrder = b->top >= 0 && !b->orderBy.empty();
        // UNION (without ALL) compares rows as Jet does: text in letter case ignored
        bool distinctUnion = false;
        for (const QString& op : sel->unionOps)
            if (op == QLatin1String("UNION")) distinctUnion = true;
        m_collateItems = distinctUnion;
        m_itemTargets = itemTargets;
        SelectOut part = writeCore(b, outer, false, keepOrder);
        m_collateItems = false;
        if (i == 0) {
            out.cols = part.cols;
            out.result = part.result;
        } else {
            for (size_t k = 0; k < out.cols.size() && k < part.cols.size(); ++k) {
                if (out.cols[k].hint != part.cols[k].hint) {
                    const bool nullish = part.cols[k].hint == ColumnHint::None;
                    if (!nullish) out.cols[k].hint = mergeHints(out.cols[k].hint, part.cols[k].hint, false);
                }
                out.cols[k].table.clear();
                out.cols[k].tableColumn.clear();
            }
            sql += u' ' + sel->unionOps[i - 1] + u' ';
        }
        if (keepOrder || b->top >= 0) sql += QStringLiteral("SELECT * FROM (") + part.sql + u')';
        else sql += part.sql;
    }
    for (size_t k = 0; k < out.result.size() && k < out.cols.size(); ++k) {
        out.result[k].hint = out.cols[k].hint;
        out.result[k].sourceAlias.clear();
        out.result[k].sourceTable.clear();
        out.result[k].sourceColumn.clear();
    }
    if (!sel->orderBy.empty()) {
        Scope scope;
        scope.parent = outer;
        Source s;
        s.known = true;
        s.cols = out.cols;
        scope.sources.push_back(s);
        QStringList terms;
        for (const JetOrderItem& o : sel->orderBy) {
            QString t;
            if (o.expr->kind == JetExpr::Number) {
                t = o.expr->op;
                if (o.expr->literal >= 0) m_fixed.push_back(o.expr->literal);
            } else {
                const Value v = expr(o.expr, scope);
                t = paren(v) + (isTextHint(v.hint) ? kCollate : QString());
            }
            terms << t + (o.desc ? QStringLiteral(" DESC") : QString());
        }
        sql = QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") ORDER BY ") + terms.join(QStringLiteral(", "));
    }
    out.sql = sql;
    return out;
}

JetSqlWriter::SelectOut JetSqlWriter::writeCore(const JetSelectCore* core, Scope* outer, bool top, bool withOrderBy)
{
    if (core->topPercent) fail(QStringLiteral("TOP … PERCENT не поддерживается."));
    const bool collateItems = m_collateItems;
    m_collateItems = false;   // not for subqueries of this SELECT
    const std::vector<Target>* itemTargets = m_itemTargets;
    m_itemTargets = nullptr;
    Scope scope;
    scope.parent = outer;
    for (const JetFrom* f : core->from) collectSources(f, scope);
    QStringList fromParts;
    for (const JetFrom* f : core->from) fromParts << fromText(f, scope);

    struct Item {
        QString sql;
        ColumnHint hint = ColumnHint::None;
        QString name;
        bool named = false;       // explicit alias
        bool isColumn = false;
        QString qualifier;
        QString sourceAlias;      // the source a plain column comes from, as the SQLite text names it
        const Col* col = nullptr;
    };
    std::vector<Item> items;
    int exprNumber = 1000;
    for (const JetSelectItem& it : core->items) {
        const JetExpr* e = it.expr;
        if (e->kind == JetExpr::Star) {
            const bool all = e->parts.isEmpty();
            bool matched = false;
            for (const Source& s : scope.sources) {
                if (!all) {
                    const QString q = e->parts.join(u'.');
                    if (!(same(s.alias, q) || (!s.table.isEmpty() && same(s.table, q)))) continue;
                }
                matched = true;
                if (!s.known) {
                    // columns unknown: let SQLite expand them
                    Item x;
                    x.sql = s.alias.isEmpty() ? QStringLiteral("*") : quoteName(s.alias) + QStringLiteral(".*");
                    x.name = QString();
                    items.push_back(x);
                    continue;
                }
                for (const Col& c : s.cols) {
                    Item x;
                    x.sql = ref(s, c);
                    x.hint = c.hint;
                    x.name = c.name;
                    x.isColumn = true;
                    x.qualifier = s.alias;
                    x.sourceAlias = s.alias;
                    x.col = &c;
                    items.push_back(x);
                }
            }
            if (!all && !matched) fail(QStringLiteral("Неизвестный источник «%1» в %1.*.").arg(e->parts.join(u'.')));
            continue;
        }
        const Value v = expr(e, scope);
        Item x;
        x.sql = v.sql;
        x.hint = v.hint;
        // a condition shown as a value is -1/0 in Jet, 1/0 in SQLite
        const bool predicate =
            e->kind == JetExpr::IsNull || e->kind == JetExpr::In || e->kind == JetExpr::Between || e->kind == JetExpr::Like
            || e->kind == JetExpr::Exists
            || (e->kind == JetExpr::Binary && v.hint == ColumnHint::Boolean)
            || (e->kind == JetExpr::Unary && e->op == QLatin1String("NOT"))
            || (e->kind == JetExpr::Call && e->op.compare(QLatin1String("IsNull"), Qt::CaseInsensitive) == 0);
        if (predicate) x.sql = QStringLiteral("-(") + v.sql + u')';
        if (!it.alias.isEmpty()) {
            x.name = it.alias;
            x.named = true;
            scope.itemAliases.push_back({it.alias, {v.sql, v.hint}});
        } else if (v.col) {
            x.name = v.col->name;
            x.isColumn = true;
            // an unqualified name keeps its bare name; a qualified one may become "alias.field"
            x.qualifier = e->parts.size() >= 2 ? e->parts[0] : QString();
            if (e->parts.size() == 1 && e->bracketed[0] && e->parts[0].contains(u'.') && !same(v.col->name, e->parts[0]))
                x.qualifier = e->parts[0].section(u'.', 0, 0);
        } else if (e->kind == JetExpr::Column) {
            x.name = e->parts.last();
        } else {
            x.name = QStringLiteral("Expr%1").arg(exprNumber++);
        }
        x.col = v.col;
        x.sourceAlias = v.qualifier;
        items.push_back(x);
    }
    // Jet names a column that more than one item shares "alias.field"
    // DAO's rule: a field that more than one source of this SELECT has is named "alias.field", after the
    // source it was taken from
    // How many sources have each column name, counted once for the SELECT: a count per item would walk
    // every source for every item, which grows with the square of the FROM list.
    QHash<QString, int> sharing;
    bool counted = false;
    for (Item& x : items) {
        if (x.named || !x.isColumn || !x.col || x.sourceAlias.isEmpty()) continue;
        if (!counted) {
            for (const Source& src : scope.sources) {
                QSet<QString> names;
                for (const Col& c : src.cols)
                    if (const QString key = c.name.toCaseFolded(); !names.contains(key)) {
                        names.insert(key);
                        ++sharing[key];
                    }
            }
            counted = true;
        }
        if (sharing.value(x.col->name.toCaseFolded()) > 1) x.name = x.sourceAlias + u'.' + x.col->name;
    }
    // duplicates after the rule would be named name:1 by SQLite inside derived tables; keep them apart
    SelectOut out;
    QStringList select;
    size_t position = 0;
    for (Item& x : items) {
        if (x.name.isEmpty()) { select << x.sql; itemTargets = nullptr; continue; }   // columns unknown from here
        QString s = x.sql;
        if (itemTargets && position < itemTargets->size()) {
            Value v;
            v.sql = s;
            v.hint = x.hint;
            s = assigned(v, (*itemTargets)[position]);
        }
        ++position;
        if ((core->distinct || collateItems) && isTextHint(x.hint)) s = (x.col ? s : u'(' + s + u')') + kCollate;
        select << s + QStringLiteral(" AS ") + quoteName(x.name);
        Col c;
        c.name = x.name;
        c.hint = x.hint;
        c.origin = x.isColumn ? x.qualifier : QString();
        if (x.col) { c.table = x.col->table; c.tableColumn = x.col->tableColumn; }
        out.cols.push_back(c);
        ResultColumn r;
        r.name = x.name;
        r.hint = x.hint;
        if (x.col && !x.col->table.isEmpty()) {
            r.sourceAlias = x.sourceAlias.isEmpty() ? x.col->table : x.sourceAlias;
            r.sourceTable = x.col->table;
            r.sourceColumn = x.col->tableColumn;
        }
        out.result.push_back(r);
        scope.outputNames.push_back({x.name, x.hint});
    }
    const bool grouped = !core->groupBy.empty() || scope.aggregates > 0 || core->distinct;
    if (top && m_options.addRowids && !grouped) {
        int k = 0;
        for (const Source& s : scope.sources) {
            if (s.table.isEmpty()) continue;
            SourceTable st;
            st.alias = s.alias;
            st.table = s.table;
            st.rowidColumn = int(out.cols.size()) + k;
            select << quoteName(s.alias) + QStringLiteral(".rowid AS ") + quoteName(QStringLiteral("__rowid%1").arg(k));
            out.sources.push_back(st);
            ++k;
        }
    } else {
        for (const Source& s : scope.sources) {
            SourceTable st;
            st.alias = s.alias;
            st.table = s.table;
            out.sources.push_back(st);
        }
    }

    QString sql = QStringLiteral("SELECT ");
    if (core->distinct) sql += QStringLiteral("DISTINCT ");
    sql += select.join(QStringLiteral(", "));
    if (!fromParts.isEmpty()) sql += QStringLiteral(" FROM ") + fromParts.join(QStringLiteral(", "));
    if (core->where) sql += QStringLiteral(" WHERE ") + condition(core->where, scope);
    if (!core->groupBy.empty()) {
        QStringList g;
        for (const JetExpr* e : core->groupBy) {
            const Value v = expr(e, scope);
            g << paren(v) + (isTextHint(v.hint) ? kCollate : QString());
        }
        sql += QStringLiteral(" GROUP BY ") + g.join(QStringLiteral(", "));
    }
    if (core->having) sql += QStringLiteral(" HAVING ") + condition(core->having, scope);
    if (withOrderBy && !core->orderBy.empty()) {
        scope.orderByContext = true;
        QStringList terms;
        for (const JetOrderItem& o : core->orderBy) {
            QString t;
            if (o.expr->kind == JetExpr::Number) {
                t = o.expr->op;
                if (o.expr->literal >= 0) m_fixed.push_back(o.expr->literal);
            } else {
                const Value v = expr(o.expr, scope);
                t = paren(v) + (isTextHint(v.hint) ? kCollate : QString());
            }
            terms << t + (o.desc ? QStringLiteral(" DESC") : QString());
        }
        sql += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    } else if (withOrderBy && core->distinct && core->top < 0) {
        // Jet hands DISTINCT rows back sorted on all their columns
        QStringList terms;
        for (int i = 1; i <= int(select.size()); ++i) terms << QString::number(i);
        sql += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    } else if (core->top >= 0 && scope.sources.size() == 1 && !scope.sources[0].table.isEmpty() && !grouped) {
        // TOP without ORDER BY takes rows in table order
        sql += QStringLiteral(" ORDER BY ") + quoteName(scope.sources[0].alias) + QStringLiteral(".rowid");
    }
    if (core->top >= 0) sql += QStringLiteral(" LIMIT %1").arg(core->top);
    out.sql = sql;
    out.singleRow = (core->groupBy.empty() && scope.aggregates > 0) || (core->top >= 0 && core->top <= 1);
    return out;
}

// ---------------------------------------------------------------------------------------------
// INSERT / UPDATE / DELETE

QString JetSqlWriter::literalFor(const JetExpr* e, const Target& target, Scope& scope)
{
    return assigned(expr(e, scope), target);
}

QString JetSqlWriter::assigned(const Value& v, const Target& target)
{
    // a value stored into a column is converted as Jet converts on assignment
    QString sql = v.sql;
    QString field = target.name;
    field.replace(u'\'', QLatin1String("''"));
    // the column's type, or the widest one its kind of value stands for when the type is not known
    int type = target.daoType;
    if (type == 0)
        type = int(target.hint == ColumnHint::Integer ? DaoType::Long
                   : target.hint == ColumnHint::Real  ? DaoType::Double
                                                      : DaoType::Date);
    // a column copied into a column of its own type needs nothing; a whole number into a Double neither
    const bool sameType = v.col && v.col->daoType == type;
    const bool wholeIntoDouble = v.hint == ColumnHint::Integer && type == int(DaoType::Double);
    switch (target.hint) {
    case ColumnHint::Date:
    case ColumnHint::Integer:
    case ColumnHint::Real:
        // a text that is no number, a number out of the field's range (a whole number beyond a Long, a
        // date beyond the year 9999) is refused naming the value and the field; Single keeps single
        // precision and Currency four decimals, as the recordsets store them
        if (!sameType && !wholeIntoDouble)
            sql = QStringLiteral("jet_store(%1, %2, '%3')").arg(sql, QString::number(type), field);
        break;
    case ColumnHint::Boolean:
        // a Yes/No field holds -1 or 0: any other number is Yes, Null is No
        sql = QStringLiteral("jet_tobool(%1, '%2')").arg(sql, field);
        break;
    case ColumnHint::Text:
        // numbers and dates become text as Jet writes them (decimal comma, dd.MM.yyyy)
        if (v.hint == ColumnHint::Real || v.hint == ColumnHint::None)
            sql = QStringLiteral("jet_cstr(") + sql + u')';
        else if (v.hint == ColumnHint::Date)
            sql = QStringLiteral("jet_datetext(") + sql + u')';
        // a Text(n) column refuses a longer text, naming the field
        if (target.size > 0 && v.hint != ColumnHint::Integer && v.hint != ColumnHint::Boolean)
            sql = QStringLiteral("jet_fit(") + sql + QStringLiteral(", %1, '").arg(target.size) + field + QStringLiteral("')");
        break;
    default:
        break;
    }
    return sql;
}

void JetSqlWriter::leaves(const JetFrom* f, std::vector<const JetFrom*>& out, std::vector<const JetExpr*>& ons) const
{
    if (f->kind == JetFrom::Join) {
        leaves(f->left, out, ons);
        leaves(f->right, out, ons);
        ons.push_back(f->on);
    } else {
        out.push_back(f);
    }
}

int JetSqlWriter::sourceNamed(const Scope& scope, const QString& name)
{
    for (size_t i = 0; i < scope.sources.size(); ++i)
        if (same(scope.sources[i].alias, name) || same(scope.sources[i].table, name)) return int(i);
    return -1;
}

JetSqlWriter::Source& JetSqlWriter::modifiedTable(Scope& scope, const std::vector<const JetFrom*>& from, size_t index,
                                                  const QString& notATable) const
{
    Source& ts = scope.sources[index];
    if (ts.table.isEmpty()) {
        if (from[index]->kind != JetFrom::Table || m_catalog.isQuery(from[index]->name)) fail(notATable);
        ts.table = from[index]->name;   // not in the catalogue: SQLite reports the missing table
    }
    return ts;
}

TranslatedSql JetSqlWriter::writeInsert(const JetStatement& st)
{
    TranslatedSql out;
    out.kind = SqlKind::Insert;
    QString table = m_catalog.tableName(st.table);
    if (table.isEmpty()) table = st.table;
    out.targetTable = table;
    const std::vector<CatalogColumn> cols = m_catalog.tableColumns(table);
    QStringList names;
    std::vector<Target> targets;
    auto targetOf = [&](const QString& name) {
        for (const CatalogColumn& c : cols)
            if (same(c.name, name)) return Target{c.name, c.hint, c.daoType, c.size};
        return Target{name, ColumnHint::None, 0, 0};
    };
    if (!st.insertColumns.isEmpty()) {
        for (const QString& c : st.insertColumns) {
            targets.push_back(targetOf(c));
            names << quoteName(targets.back().name);
        }
    } else {
        for (const CatalogColumn& c : cols) targets.push_back(Target{c.name, c.hint, c.daoType, c.size});
    }
    QString sql = QStringLiteral("INSERT INTO ") + quoteName(table);
    if (!names.isEmpty()) sql += QStringLiteral(" (") + names.join(QStringLiteral(", ")) + u')';
    Scope scope;
    if (st.select) {
        m_itemTargets = &targets;
        sql += u' ' + writeSelect(st.select, nullptr, false).sql;
        m_itemTargets = nullptr;
    } else {
        QStringList rows;
        for (const auto& row : st.values) {
            QStringList vals;
            for (size_t i = 0; i < row.size(); ++i)
                vals << literalFor(row[i], i < targets.size() ? targets[i] : Target{}, scope);
            rows << u'(' + vals.join(QStringLiteral(", ")) + u')';
        }
        sql += QStringLiteral(" VALUES ") + rows.join(QStringLiteral(", "));
    }
    out.sql = sql;
    return out;
}

TranslatedSql JetSqlWriter::writeUpdate(const JetStatement& st)
{
    TranslatedSql out;
    out.kind = SqlKind::Update;
    std::vector<const JetFrom*> ls;
    std::vector<const JetExpr*> ons;
    for (const JetFrom* f : st.from) leaves(f, ls, ons);
    Scope scope;
    for (const JetFrom* f : ls) collectSources(f, scope);

    // the updated table: the one the first SET names, else the first source
    size_t target = 0;
    if (ls.size() > 1 && !st.assignments.empty()) {
        const JetExpr* t = st.assignments[0].target;
        QStringList parts = t->parts;
        if (parts.size() == 1 && parts[0].contains(u'.')) parts = parts[0].split(u'.');
        if (parts.size() >= 2) {
            if (const int i = sourceNamed(scope, parts[0]); i >= 0) target = size_t(i);
        } else {
            // an unqualified field: the source that has it
            for (size_t i = 0; i < scope.sources.size(); ++i)
                if (findCol(scope.sources[i], parts[0])) { target = i; break; }
        }
    }
    Source& ts = modifiedTable(scope, ls, target, QStringLiteral("Обновлять можно только таблицу."));
    out.targetTable = ts.table;
    QString sql = QStringLiteral("UPDATE ") + quoteName(ts.table);
    if (!same(ts.alias, ts.table)) sql += QStringLiteral(" AS ") + quoteName(ts.alias);
    QStringList sets;
    for (const JetAssignment& a : st.assignments) {
        QStringList parts = a.target->parts;
        if (parts.size() == 1 && parts[0].contains(u'.') && !findCol(ts, parts[0])) parts = parts[0].split(u'.');
        const QString name = parts.size() >= 2 && !findCol(ts, parts.join(u'.')) ? parts.mid(1).join(u'.') : parts.join(u'.');
        const Col* c = findCol(ts, name);
        sets << quoteName(c ? c->name : name) + QStringLiteral(" = ")
                    + literalFor(a.value, c ? Target{c->name, c->hint, c->daoType, c->size} : Target{}, scope);
    }
    sql += QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
    QStringList others;
    for (size_t i = 0; i < ls.size(); ++i)
        if (i != target) others << fromText(ls[i], scope);
    if (!others.isEmpty()) sql += QStringLiteral(" FROM ") + others.join(QStringLiteral(", "));
    QStringList conds;
    for (const JetExpr* on : ons) conds << u'(' + condition(on, scope) + u')';
    if (st.where) conds << u'(' + condition(st.where, scope) + u')';
    if (!conds.isEmpty()) sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
    out.sql = sql;
    return out;
}

TranslatedSql JetSqlWriter::writeDelete(const JetStatement& st)
{
    TranslatedSql out;
    out.kind = SqlKind::Delete;
    std::vector<const JetFrom*> ls;
    std::vector<const JetExpr*> ons;
    for (const JetFrom* f : st.from) leaves(f, ls, ons);
    Scope scope;
    for (const JetFrom* f : ls) collectSources(f, scope);
    size_t target = 0;
    if (!st.deleteTarget.isEmpty()) {
        const int i = sourceNamed(scope, st.deleteTarget);
        if (i < 0) fail(QStringLiteral("Таблица «%1» не указана в предложении FROM.").arg(st.deleteTarget));
        target = size_t(i);
    }
    Source& ts = modifiedTable(scope, ls, target, QStringLiteral("Удалять записи можно только из таблицы."));
    out.targetTable = ts.table;
    if (ls.size() == 1) {
        QString sql = QStringLiteral("DELETE FROM ") + quoteName(ts.table);
        if (!same(ts.alias, ts.table)) sql += QStringLiteral(" AS ") + quoteName(ts.alias);
        if (st.where) sql += QStringLiteral(" WHERE ") + condition(st.where, scope);
        out.sql = sql;
        return out;
    }
    // delete with a join: the rows of the target that the join finds
    QStringList fromParts;
    for (const JetFrom* f : st.from) fromParts << fromText(f, scope);
    QString inner = QStringLiteral("SELECT ") + quoteName(ts.alias) + QStringLiteral(".rowid FROM ")
                    + fromParts.join(QStringLiteral(", "));
    if (st.where) inner += QStringLiteral(" WHERE ") + condition(st.where, scope);
    out.sql = QStringLiteral("DELETE FROM ") + quoteName(ts.table) + QStringLiteral(" WHERE rowid IN (") + inner + u')';
    return out;
}

TranslatedSql JetSqlWriter::write(const JetStatement& st)
{
    switch (st.kind) {
    case JetStatement::Select: {
        const JetSelectCore* first = st.select->branches.front();
        SelectOut s = writeSelect(st.select, nullptr, first->into.isEmpty());
        TranslatedSql out;
        out.columns = s.result;
        out.visibleColumnCount = int(s.result.size());
        out.sources = s.sources;
        if (!first->into.isEmpty()) {
            out.kind = SqlKind::SelectInto;
            out.targetTable = first->into;
            out.selectSql = s.sql;
            out.sql = QStringLiteral("CREATE TABLE ") + quoteName(first->into) + QStringLiteral(" AS ") + s.sql;
        } else {
            out.kind = SqlKind::Select;
            out.sql = s.sql;
        }
        return out;
    }
    case JetStatement::Insert: return writeInsert(st);
    case JetStatement::Update: return writeUpdate(st);
    case JetStatement::Delete: return writeDelete(st);
    case JetStatement::Other: break;
    }
    TranslatedSql out;
    out.kind = SqlKind::Other;
    out.sql = m_sql;
    return out;
}

} // namespace db
