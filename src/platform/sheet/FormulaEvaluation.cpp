#include "platform/sheet/Formula.h"

#include <cmath>

namespace {

// Evaluation of the arithmetic and sums of a form.
class Evaluator {
public:
    Evaluator(const std::vector<FormulaToken>& t, FormulaContext& c, const QString& sheet)
        : toks(t), ctx(c), own(sheet)
    {
    }

    std::optional<CellValue> run()
    {
        auto v = expr();
        if (tooDeep)
            return CellValue::error(QStringLiteral("#VALUE!"));
        skip();
        if (!v || pos != toks.size())
            return std::nullopt;
        return v;
    }

private:
    void skip()
    {
        while (pos < toks.size() && toks[pos].kind == FormulaToken::Space)
            ++pos;
    }
    bool isOp(const char* op)
    {
        skip();
        return pos < toks.size() && toks[pos].kind == FormulaToken::Operator && toks[pos].text == QLatin1String(op);
    }
    QString sheetOf(const FormulaRef& r) const { return r.sheet.isEmpty() ? own : r.sheet; }

    static std::optional<double> asNumber(const CellValue& v)
    {
        if (v.kind == CellValue::Empty)
            return 0.0;
        if (v.kind == CellValue::Number || v.kind == CellValue::Boolean)
            return v.number;
        if (v.kind == CellValue::Text) {
            bool ok = false;
            const double d = QString(v.text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
            if (ok)
                return d;
        }
        return std::nullopt;
    }

    // Applies an arithmetic operator with the spreadsheet's error rules.
    static CellValue arith(const CellValue& a, const CellValue& b, QChar op)
    {
        if (a.kind == CellValue::Error)
            return a;
        if (b.kind == CellValue::Error)
            return b;
        const auto x = asNumber(a);
        const auto y = asNumber(b);
        if (!x || !y)
            return CellValue::error(QStringLiteral("#VALUE!"));
        switch (op.unicode()) {
        case u'+': return CellValue::fromNumber(*x + *y);
        case u'-': return CellValue::fromNumber(*x - *y);
        case u'*': return CellValue::fromNumber(*x * *y);
        case u'/':
            if (*y == 0)
                return CellValue::error(QStringLiteral("#DIV/0!"));
            return CellValue::fromNumber(*x / *y);
        case u'^': return CellValue::fromNumber(std::pow(*x, *y));
        default: return CellValue::error(QStringLiteral("#VALUE!"));
        }
    }

    std::optional<CellValue> expr()
    {
        auto left = term();
        while (left) {
            if (isOp("+") || isOp("-")) {
                const QChar op = toks[pos++].text.at(0);
                auto right = term();
                if (!right)
                    return std::nullopt;
                left = arith(*left, *right, op);
            } else if (isOp("&")) {
                ++pos;
                auto right = term();
                if (!right)
                    return std::nullopt;
                left = CellValue::fromText(left->toText() + right->toText());
            } else {
                break;
            }
        }
        return left;
    }
    std::optional<CellValue> term()
    {
        auto left = power();
        while (left && (isOp("*") || isOp("/"))) {
            const QChar op = toks[pos++].text.at(0);
            auto right = power();
            if (!right)
                return std::nullopt;
            left = arith(*left, *right, op);
        }
        return left;
    }
    std::optional<CellValue> power()
    {
        auto left = unary();
        while (left && isOp("^")) {
            ++pos;
            auto right = unary();
            if (!right)
                return std::nullopt;
            left = arith(*left, *right, u'^');
        }
        return left;
    }
    // Every nesting (a sign, a parenthesis, a function's argument) passes here once: past the limit
    // the evaluation unwinds with nothing and run() gives the error value.
    std::optional<CellValue> unary()
    {
        if (depth >= Formula::kMaxNesting) {
            tooDeep = true;
            return std::nullopt;
        }
        ++depth;
        auto v = signedOperand();
        --depth;
        return v;
    }
    std::optional<CellValue> signedOperand()
    {
        if (isOp("-")) {
            ++pos;
            auto v = unary();
            if (!v)
                return std::nullopt;
            return arith(CellValue::fromNumber(0), *v, u'-');
        }
        if (isOp("+")) {
            ++pos;
            return unary();
        }
        auto v = primary();
        while (v && isOp("%")) {
            ++pos;
            v = arith(*v, CellValue::fromNumber(100), u'/');
        }
        return v;
    }
    std::optional<CellValue> primary()
    {
        skip();
        if (pos >= toks.size())
            return std::nullopt;
        const FormulaToken& t = toks[pos++];
        switch (t.kind) {
        case FormulaToken::Number: {
            bool ok = false;
            const double d = t.text.toDouble(&ok);
            return ok ? std::optional<CellValue>(CellValue::fromNumber(d)) : std::nullopt;
        }
        case FormulaToken::String: {
            QString s = t.text.mid(1, t.text.size() - 2);
            s.replace(QLatin1String("\"\""), QLatin1String("\""));
            return CellValue::fromText(s);
        }
        case FormulaToken::Bool: return CellValue::fromBool(t.text.toUpper() == QLatin1String("TRUE"));
        case FormulaToken::ErrorValue: return CellValue::error(t.text.toUpper());
        case FormulaToken::Ref:
            if (t.ref.broken)
                return CellValue::error(QStringLiteral("#REF!"));
            if (t.ref.shape != FormulaRef::Cell)
                return CellValue::error(QStringLiteral("#VALUE!"));
            return ctx.cellValue(sheetOf(t.ref), t.ref.row1, t.ref.col1);
        case FormulaToken::Open: {
            auto v = expr();
            skip();
            if (!v || pos >= toks.size() || toks[pos++].kind != FormulaToken::Close)
                return std::nullopt;
            return v;
        }
        case FormulaToken::Function:
            if (t.text == QLatin1String("SUM"))
                return sum();
            return std::nullopt;
        default: return std::nullopt;
        }
    }

    // The argument at `pos` when it is one bare reference, else nothing.
    const FormulaToken* bareReference()
    {
        skip();
        size_t p = pos;
        if (p >= toks.size() || toks[p].kind != FormulaToken::Ref)
            return nullptr;
        ++p;
        while (p < toks.size() && toks[p].kind == FormulaToken::Space)
            ++p;
        if (p < toks.size() && (toks[p].kind == FormulaToken::Separator || toks[p].kind == FormulaToken::Close))
            return &toks[pos];
        return nullptr;
    }

    std::optional<CellValue> sum()
    {
        if (pos >= toks.size() || toks[pos++].kind != FormulaToken::Open)
            return std::nullopt;
        double total = 0;
        std::optional<CellValue> error;
        skip();
        if (pos < toks.size() && toks[pos].kind == FormulaToken::Close) {
            ++pos;
            return CellValue::fromNumber(0);
        }
        for (;;) {
            if (const FormulaToken* ref = bareReference()) {
                ++pos;
                if (ref->ref.broken) {
                    error = CellValue::error(QStringLiteral("#REF!"));
                } else {
                    ctx.visitRange(sheetOf(ref->ref), ref->ref.range(), [&](const CellValue& v) {
                        if (v.kind == CellValue::Number)
                            total += v.number;
                        else if (v.kind == CellValue::Error && !error)
                            error = v;
                    });
                }
            } else {
                auto v = expr();
                if (!v)
                    return std::nullopt;
                if (v->kind == CellValue::Error) {
                    if (!error)
                        error = v;
                } else if (const auto d = asNumber(*v)) {
                    total += *d;
                } else if (!error) {
                    error = CellValue::error(QStringLiteral("#VALUE!"));
                }
            }
            skip();
            if (pos >= toks.size())
                return std::nullopt;
            const FormulaToken& sep = toks[pos++];
            if (sep.kind == FormulaToken::Close)
                break;
            if (sep.kind != FormulaToken::Separator)
                return std::nullopt;
        }
        if (error)
            return error;
        return CellValue::fromNumber(total);
    }

    const std::vector<FormulaToken>& toks;
    FormulaContext& ctx;
    QString own;
    size_t pos = 0;
    int depth = 0;
    bool tooDeep = false;
};

} // namespace

std::optional<CellValue> Formula::evaluate(FormulaContext& context, const QString& ownSheet) const
{
    return Evaluator(m_tokens, context, ownSheet).run();
}
