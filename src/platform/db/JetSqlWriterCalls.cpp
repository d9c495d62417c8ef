#include "platform/db/JetSqlWriterParts.h"

namespace db {

using namespace writerparts;

// ---------------------------------------------------------------------------------------------
// Function calls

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

} // namespace db
