#include "platform/db/JetSqlWriterParts.h"

#include <QHash>
#include <QSet>

namespace db {

using namespace writerparts;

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
            scope.itemAliases.insert(it.alias.toCaseFolded(), {v.sql, v.hint});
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
        if (const QString key = x.name.toCaseFolded(); !scope.outputNames.contains(key))
            scope.outputNames.insert(key, {x.name, x.hint});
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

} // namespace db
