#include "platform/db/JetSqlWriterParts.h"

#include "platform/db/JetValue.h"

#include <QDate>
#include <QTime>

#include <cmath>

namespace db {

using namespace writerparts;

namespace {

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

bool isNumericHint(ColumnHint h)
{
    return h == ColumnHint::Integer || h == ColumnHint::Real || h == ColumnHint::Boolean || h == ColumnHint::Date;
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
            // (looked up by name: a list of thousands of items stays as quick per item as a short one)
            const QString key = parts[0].toCaseFolded();
            if (s->orderByContext)
                if (const auto output = s->outputNames.constFind(key); output != s->outputNames.cend()) {
                    Value v;
                    v.sql = quoteName(output->first);
                    v.hint = output->second;
                    return v;
                }
            if (const auto alias = s->itemAliases.constFind(key); alias != s->itemAliases.cend()) {
                Value v;
                v.sql = u'(' + alias->first + u')';
                v.hint = alias->second;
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
