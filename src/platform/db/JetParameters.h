#pragma once
#include <QString>
#include <QVariant>
#include <vector>

namespace db {

// The values of a statement's `?` marks, in their order. Ids, numbers, dates and texts reach a
// statement this way, never pasted into its text by the caller: the layer writes each as the literal
// of its type, and the statement cache turns the literals into SQLite parameters, so every statement of
// one shape shares one prepared statement.
using SqlParams = std::vector<QVariant>;

// The statement with each `?` mark (outside texts, names in brackets and dates; a `?` inside a text
// is the LIKE wildcard) replaced by its value:
// Null as Null, a Boolean as True/False, whole numbers as written, a double at 15 significant digits and
// a float at 7 (as a Double and a Single field keep them), a QDate as #MM/dd/yyyy#, a QDateTime with its
// time, a text between double quotes with its double quotes doubled. Throws DbError, naming the
// statement, when the marks and the values differ in number or a value is of no type a statement holds.
QString FillJetParameters(const QString& jetSql, const SqlParams& params);

// The bracketed marks of a list of `count` values, as IN takes them: "(?,?,?)"; "()" for none.
QString ParameterList(qsizetype count);

// The bracketed marks of an IN list of `ids`, "(?,?,?)", the ids added to `params` in their order. An
// empty list stands as the one id 0, which no row has, so that `x in (…)` finds nothing (do not use it
// for NOT IN).
template <class Ids>
QString IdParameterList(const Ids& ids, SqlParams& params)
{
    if (ids.empty()) {
        params.push_back(0);
        return QStringLiteral("(?)");
    }
    for (long long id : ids)
        params.push_back(id);
    return ParameterList(qsizetype(ids.size()));
}

}  // namespace db
