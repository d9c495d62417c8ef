#include "sql/PastedValueScan.h"

#include <gtest/gtest.h>

// The scan finds a value pasted into SQL text however it is pasted, and leaves alone the names and
// Jet expressions a statement is built from, and the values given as parameters.
TEST(PastedValueScan, FindsValuesPastedIntoSqlTextAndNothingElse)
{
    struct Case { const char* source; bool pasted; };
    const Case cases[] = {
        {R"~(db.execute(QStringLiteral("delete from products where id=%1").arg(id));)~", true},
        {R"~(db.execute(QStringLiteral("delete from products where id = ") + QString::number(id));)~", true},
        {R"~(q = "select * from t where name = '%1'";)~", true},
        {R"~(q = "select * from t where name like \"%1*\"";)~", true},
        {R"~(q = QStringLiteral("select * from t where d >= #%1#").arg(day);)~", true},
        {R"~(q = QStringLiteral("select * from t where d between %1 and %2").arg(a, b);)~", true},
        {R"~(q = QStringLiteral("insert into t (a, b) values (%1, %2)").arg(a, b);)~", true},
        {R"~(q = QStringLiteral("select * from t where id in (%1)").arg(ids);)~", true},
        {R"~(q = QStringLiteral("update t set a = a + %1 where id = ?").arg(n);)~", true},
        {R"~(q = QStringLiteral(" and s.id_store=") + SqlInteger(store);)~", true},
        {R"~(q = QStringLiteral("id=") + SqlInteger(store);)~", true},
        {R"~(q = QStringLiteral("select * from t where id = ") % QString::number(id);)~", true},
        {R"~(q = QStringLiteral("select * from t where id = "); q += QString::number(id);)~", true},
        {R"~(const char* const kDelete = "DELETE t.* From t WHERE t.idm="; db.execute(kDelete + QString::number(id));)~", true},
        {R"~(q = QStringLiteral("select * from t where name=\"") + name + QStringLiteral("\"");)~", true},
        // values joined through a call onto a piece of a statement that alone reads as no SQL
        {R"~(v = DbLookupValue(QStringLiteral("select * from ") + table + QStringLiteral(" where ") + numberField + QStringLiteral("=\"") + SqlEscape(candidate) + QStringLiteral("\" and ") + inYear, field);)~", true},
        {R"~(return dateField + QStringLiteral(" >= #01/01/") + QString::number(y) + QStringLiteral("# and ") + dateField + QStringLiteral(" < #01/01/") + QString::number(y + 1) + QStringLiteral("#");)~", true},
        // names, expressions and bound values
        {R"~(db.execute(QStringLiteral("delete from products where id = ?"), {id});)~", false},
        {R"~(q = QStringLiteral("select * from %1 where id = ?").arg(table);)~", false},
        {R"~(q = QStringLiteral("update %1 set %2 = ? where id = ?").arg(table, field);)~", false},
        {R"~(q = QStringLiteral("select a.* from t a inner join %1 b on a.id = %1.id_t").arg(table);)~", false},
        {R"~(q = QStringLiteral("select * from t where ") + condition + QStringLiteral(" order by id");)~", false},
        {R"~(q = QStringLiteral("select * from t where a = ") + QStringLiteral("b");)~", false},
        {R"~(q = QStringLiteral("select %1 from t where x is null").arg(fields);)~", false},
        {R"~(// select * from t where id = %1
            q = QStringLiteral("select * from t");)~", false},
        {R"~(msg = QStringLiteral("Осталось %1 из %2").arg(a, b);)~", false},
        {R"~(q = QStringLiteral("select * from t where id = " "?");)~", false},
        {R"~(q = QStringLiteral("select * from t where a = ") % QStringLiteral("b");)~", false},
        {R"~(xml += QStringLiteral("</t></si>"); xml += QStringLiteral("<v>") + value;)~", false},
        {R"~(if (word == QLatin1String("BETWEEN")) parseRange();)~", false},
        {R"~(q = QStringLiteral("select * from ") + table + QStringLiteral(" where ") + numberField + QStringLiteral("=?");)~", false},
        {R"~(return dateField + QStringLiteral(" >= ? and ") + dateField + QStringLiteral(" < ?");)~", false},
        {R"~(msg = QStringLiteral("Выдано: ") + QString::number(n); q = QStringLiteral("select * from t where id = ?");)~", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!FindPastedValues(QString::fromUtf8(c.source)).empty(), c.pasted) << c.source;
}
