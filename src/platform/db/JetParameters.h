#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <utility>
#include <vector>

namespace db {

// The values of a statement's `?` marks, in their order. Ids, numbers, dates and texts reach a
// statement this way, never pasted into its text by the caller. The layer binds each to the SQLite
// parameter that stands where its literal would (a text's words, quotes and marks are never SQL); the
// text is translated once for every run of it, and every statement of one shape shares one prepared
// statement. Where a literal shapes the statement (TOP n) the value is written into the text.
using SqlParams = std::vector<QVariant>;

// The statement with each `?` mark (outside texts, names in brackets and dates; a `?` inside a text
// is the LIKE wildcard) replaced by its value:
// Null as Null, a Boolean as True/False, whole numbers as written, a double at 15 significant digits and
// a float at 7 (as a Double and a Single field keep them), a QDate as #MM/dd/yyyy#, a QDateTime with its
// time, a text between double quotes with its double quotes doubled. Throws DbError, naming the
// statement, when the marks and the values differ in number or a value is of no type a statement holds.
QString FillJetParameters(const QString& jetSql, const SqlParams& params);

// The same, telling where each value's literal stands in the result (from, length), for the layer that
// binds the values in place of the literals.
QString FillJetParameters(const QString& jetSql, const SqlParams& params, std::vector<std::pair<qsizetype, qsizetype>>& spans);

// What a statement's values come to when they are bound, not written into its text: for each value the
// form its literal takes (a code: 'N' Null, 'T'/'F' True/False, 'I' whole, 'R' with a fraction, 'E' with an
// exponent, each in lower case when negative and written in brackets, 'D' a date, 'S' a text) and what
// the literal's SQLite parameter would hold (the literal's digits without the sign, the date's Jet
// number, the text itself; nothing for Null, True and False). Two statements of the same text whose
// values have the same codes read alike but for their literals. False when a value has no such form
// (no finite number, a date outside the years a date literal holds, a type no statement takes): its
// literal is then only pasted into the text.
bool BoundParameterForms(const SqlParams& params, QByteArray& codes, std::vector<QVariant>& bound);

// The bracketed marks of a list of `count` values, as IN takes them: "(?,?,?)"; "()" for none.
QString ParameterList(qsizetype count);

// The number of marks an IN list of `count` ids is written with: the count itself up to 4, then the
// next power of two, and past 1024 the next multiple of 1024. A statement's text, and so its prepared
// statement, follows its number of marks: lists of every length would each make their own and push the
// hot ones out of the connection's cache, where a few fixed lengths stay prepared.
qsizetype IdListLength(qsizetype count);

// The bracketed marks of an IN list of `ids`, "(?,?,?)", the ids added to `params` in their order and
// the list filled up to IdListLength with the last id again, which matches (or, under NOT IN, leaves
// out) nothing the list does not already. An empty list stands as the one id 0, which no row has, so
// that `x in (…)` finds nothing (do not use it for NOT IN). `atLeast` fills a shorter list up to that
// many marks, so that the parts of one long list (ForEachIdPart) all make the one statement.
template <class Ids>
QString IdParameterList(const Ids& ids, SqlParams& params, qsizetype atLeast = 0)
{
    if (ids.empty()) {
        params.push_back(0);
        return QStringLiteral("(?)");
    }
    long long last = 0;
    for (long long id : ids) {
        params.push_back(id);
        last = id;
    }
    const qsizetype length = std::max(IdListLength(qsizetype(ids.size())), atLeast);
    for (qsizetype i = qsizetype(ids.size()); i < length; ++i)
        params.push_back(last);
    return ParameterList(length);
}

// The ids `ids` `perStatement` at a time (a thousand unless said), each part for one statement with an
// IN list of them: a file's ids may be many more than one statement binds.
template <class Each>
void ForEachIdPart(const QList<long long>& ids, Each&& each, qsizetype perStatement = 1000)
{
    for (qsizetype at = 0; at < ids.size(); at += perStatement)
        each(ids.mid(at, perStatement));
}

}  // namespace db
