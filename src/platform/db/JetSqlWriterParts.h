#pragma once
// Shared by the files that make up JetSqlWriter (expressions, function calls, SELECT, changing
// statements); not for use outside them.
#include "platform/db/JetSqlParser.h"
#include "platform/db/JetSqlWriter.h"

#include <QString>

namespace db::writerparts {

inline QString quoteName(const QString& name)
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

inline bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

inline const QString kCollate = QStringLiteral(" COLLATE JETTEXT");

inline bool isTextHint(ColumnHint h)
{
    return h == ColumnHint::Text;
}

inline ColumnHint mergeHints(ColumnHint a, ColumnHint b, bool bIsNull)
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

inline bool isNullExpr(const JetExpr* e)
{
    return e->kind == JetExpr::Null;
}

}  // namespace db::writerparts
