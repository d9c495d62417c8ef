#include "platform/db/JetSqlWriterParts.h"

#include "platform/db/DaoType.h"

namespace db {

using namespace writerparts;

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

} // namespace db
