/*
 * Turns a table name, a saved query or SQL text into the column description a recordset works
 * from. resolveSource decides which of these it was given and passes it to tableLayout or
 * selectLayout; both fill in the columns and their source tables, then call finishLayout for
 * everything that depends on them. A finished layout is stored, for a table in a slot of the
 * DatabaseCore and for a SELECT on its translation, so later openings skip the work. Parameter
 * values stay outside it, in the OpenedSource of each opening. A column can be written only if its
 * source table is known and the hidden rowid of that table is in the result.
 */
#include "platform/db/RecordsetParts.h"

#include "platform/db/DbError.h"
#include "platform/db/JetParameters.h"
#include "platform/db/SchemaSql.h"

#include <QHash>

#include <algorithm>

namespace db {

// ---------------------------------------------------------------------------------------------
// Layouts: the columns of a table or statement, worked out once and shared

// A table's rows come in key order, as Jet gives them.
static QString tableSelect(const TableDef& def)
{
    QStringList cols;
    for (const FieldDef& f : def.fields)
        cols << SchemaSql::quote(f.name);
    // The rowid goes after the fields, so its index equals the field count; tableLayout relies on
    // this when it sets rowidColumn.
    cols << QStringLiteral("rowid");
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QStringLiteral(", ")), SchemaSql::quote(def.name));
    for (const IndexDef& ix : def.indexes) {
        if (!ix.primary)
            continue;
        QStringList order;
        // Index fields are separated by semicolons, each with an optional sign for its direction:
        // "Year;-No" gives ORDER BY Year, No DESC, with the names quoted. A table without a
        // primary index gets no ORDER BY.
        for (QString part : ix.fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            bool desc = part.startsWith(QLatin1Char('-'));
            if (desc || part.startsWith(QLatin1Char('+')))
                part = part.mid(1);
            order << SchemaSql::quote(part) + (desc ? QStringLiteral(" DESC") : QString());
        }
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
        break;
    }
    return sql;
}

// The parts of a layout that follow from its columns: which table column each writes, the counter
// columns, the read-back of added rows, the names.
static void finishLayout(RecordsetLayout& l, bool snapshot)
{
    // Maps source number plus folded column name to an id, so that result columns writing the same
    // table column share one. For SELECT a, b, a over one table the ids are 0, 1, 0.
    QHash<QString, int> targets;
    for (int i = 0; i < l.visible; ++i) {
        int source = l.columnSource[size_t(i)];
        // Columns that cannot be written also get id 0, the same as the first real target, so
        // columnSource must be checked before the id means anything.
        int id = 0;
        bool counter = false;
        if (source >= 0) {
            QString t = QString::number(source) + QLatin1Char('.') + foldName(l.columnTarget[size_t(i)]);
            id = targets.value(t, -1);
            if (id < 0) {
                id = int(targets.size());
                targets.insert(t, id);
            }
            counter = l.columnTarget[size_t(i)].compare(l.sources[size_t(source)].counterField, Qt::CaseInsensitive) == 0;
        }
        l.targetId.push_back(id);
        l.isCounter.push_back(counter ? 1 : 0);
    }
    // At least 1, even when no column can be written.
    l.targetCount = std::max(1, int(targets.size()));
    int writable = 0;
    for (int i = 0; i < l.visible; ++i)
        if (l.columnSource[size_t(i)] >= 0)
            ++writable;
    // In the a, b, a example three columns are writable but there are two targets, so the layout
    // is marked as having repeated targets.
    l.repeatedTargets = writable != int(targets.size());
    // Reading a row back by rowid is possible only when the result is exactly the columns of one
    // table followed by its rowid. An expression, a join, a second hidden column or a repeated
    // column rules it out, because the single-table query below could not reproduce such a row.
    if (l.sources.size() == 1 && l.sources[0].rowidColumn == l.visible && l.total == l.visible + 1 && writable == l.visible
        && !l.repeatedTargets && !snapshot) {
        QStringList cols;
        for (int i = 0; i < l.visible; ++i)
            cols << SchemaSql::quote(l.columnTarget[size_t(i)]);
        // Same column order as the main SELECT, rowid last, so a row fetched this way has the same
        // shape as the others.
        l.fetchSql = QStringLiteral("SELECT %1, rowid FROM %2 WHERE rowid = ?")
                         .arg(cols.join(QStringLiteral(", ")), SchemaSql::quote(l.sources[0].table));
        l.lazyAppend = true;
    }
    for (int i = 0; i < l.visible; ++i) {
        const QString& name = l.columns[size_t(i)].name;
        // The first column of a name wins in both maps. If two joined tables both give a column
        // named ID, the name finds the one further left and the other is reachable only by index.
        if (!l.byExactName.contains(name))
            l.byExactName.insert(name, i);
        QString key = foldName(name);
        if (!l.byName.contains(key))
            l.byName.insert(key, i);
        if (l.columnSource[size_t(i)] >= 0)
            l.updatable = true;
    }
    if (snapshot)
        l.updatable = false;
    // One entry per source, so both lists can be indexed with the numbers held in columnSource.
    l.insertSql.resize(l.sources.size());
    l.updateSql.resize(l.sources.size());
}

// Snapshot and updatable layouts of one table are stored under different keys, since they differ
// in rowidColumn and columnSource. The slot is held by reference until the end, so nothing called
// in between may move or remove it. It is filled last, so an exception on the way leaves it empty
// and the next opening tries again.
static std::shared_ptr<const RecordsetLayout> tableLayout(DatabaseCore& core, const QString& bare, bool snapshot)
{
    std::shared_ptr<const void>& slot = core.tableLayout(foldName(bare) + (snapshot ? QStringLiteral("|s") : QStringLiteral("|d")));
    if (slot)
        return std::static_pointer_cast<const RecordsetLayout>(slot);
    auto layout = std::make_shared<RecordsetLayout>();
    RecordsetLayout& l = *layout;
    const TableDef& def = core.tableDef(bare);
    l.sql = tableSelect(def);
    RecordsetLayout::Source src;
    src.alias = def.name;
    src.table = def.name;
    src.key = foldName(def.name);
    src.rowidColumn = snapshot ? -1 : int(def.fields.size());
    int counter = SchemaSql::counterField(def);
    if (counter >= 0)
        src.counterField = def.fields[size_t(counter)].name;
    l.sources.push_back(src);
    l.visible = int(def.fields.size());
    // The rowid is counted for a snapshot too: tableSelect always reads it, even though
    // rowidColumn is then -1.
    l.total = l.visible + 1;
    for (const FieldDef& f : def.fields) {
        l.columns.push_back({f.name, f.type, f.size, f.attributes, f.required});
        l.readers.push_back(f.type == DaoType::Boolean ? Reader::YesNoField : readerFor(f.type));
        // Source 0 is the only one, the table itself; -1 makes the column read-only.
        l.columnSource.push_back(snapshot ? -1 : 0);
        l.columnTarget.push_back(f.name);
    }
    finishLayout(l, snapshot);
    slot = layout;
    return layout;
}

// The layout of a SELECT, from its translation and its prepared statement.
static std::shared_ptr<const RecordsetLayout> selectLayout(DatabaseCore& core, const TranslatedSql& tr, const QString& text,
                                                           bool wantRowids, bool snapshot)
{
    // The stored layout has no key for wantRowids or snapshot, so one translation must always come
    // with the same flags. resolveSource sees to this by giving translate the same !snapshot it
    // passes here.
    if (tr.recordsetLayout)
        return std::static_pointer_cast<const RecordsetLayout>(tr.recordsetLayout);
    auto layout = std::make_shared<RecordsetLayout>();
    RecordsetLayout& l = *layout;
    l.sql = tr.sql;
    DatabaseCore::Statement st = core.prepare(l.statement, l.sql, text);
    sqlite3_stmt* s = st.get();
    int count = sqlite3_column_count(s);
    // A statement without result columns returns no rows. This is what stops statements of kind
    // Other that are not queries, which resolveSource lets through.
    if (count == 0)
        throw DbError(QStringLiteral("Набор записей можно открыть только по запросу на выборку."), text);
    bool described = tr.kind == SqlKind::Select && !tr.columns.empty();
    // Columns past the visible ones are hidden. With 5 result columns and a visibleColumnCount of
    // 3, columns 3 and 4 are hidden and can carry rowids. Without a description from the
    // translation every column is visible and there are no sources, so nothing can be written.
    l.visible = described ? std::min(tr.visibleColumnCount > 0 ? tr.visibleColumnCount : int(tr.columns.size()), count) : count;
    l.total = count;
    if (described) {
        for (const SourceTable& t : tr.sources) {
            RecordsetLayout::Source src;
            src.alias = t.alias;
            src.table = t.table.isEmpty() ? QString() : core.storedTableName(t.table);
            // A rowid counts only if it lies among the hidden columns: in the example above index
            // 3 or 4 is accepted, while 2 or 5 gives -1 and makes the source read-only.
            src.rowidColumn = (wantRowids && !src.table.isEmpty() && t.rowidColumn >= l.visible && t.rowidColumn < count)
                                  ? t.rowidColumn : -1;
            if (!src.table.isEmpty()) {
                src.key = foldName(src.table);
                const TableDef& def = core.tableDef(src.table);
                int counter = SchemaSql::counterField(def);
                if (counter >= 0)
                    src.counterField = def.fields[size_t(counter)].name;
            }
            l.sources.push_back(src);
        }
    }
    for (int i = 0; i < l.visible; ++i) {
        const ResultColumn* rc = described && size_t(i) < tr.columns.size() ? &tr.columns[size_t(i)] : nullptr;
        QString name = rc ? rc->name : QString::fromUtf8(sqlite3_column_name(s, i));
        QString table, column;
        int source = -1;
        if (rc && !rc->sourceColumn.isEmpty()) {
            // The alias identifies the source rather than the table name, because a table joined
            // to itself appears twice under different aliases.
            for (size_t k = 0; k < l.sources.size(); ++k)
                if (!rc->sourceAlias.isEmpty() && l.sources[k].alias.compare(rc->sourceAlias, Qt::CaseInsensitive) == 0) {
                    source = int(k);
                    break;
                }
            table = rc->sourceTable.isEmpty() && source >= 0 ? l.sources[size_t(source)].table : rc->sourceTable;
            column = rc->sourceColumn;
        }
        // Where the translation names no source column, SQLite is asked for the origin. It returns
        // null for an expression, which then stays without table and source.
        if (column.isEmpty()) {
            const char* t = sqlite3_column_table_name(s, i);
            const char* c = sqlite3_column_origin_name(s, i);
            if (t && c) {
                table = QString::fromUtf8(t);
                column = QString::fromUtf8(c);
                int match = -1, matches = 0;
                for (size_t k = 0; k < l.sources.size(); ++k)
                    if (l.sources[k].table.compare(table, Qt::CaseInsensitive) == 0) {
                        match = int(k);
                        ++matches;
                    }
                // The origin gives the table but not the alias. If the table occurs twice among
                // the sources, the right one cannot be told, so the column becomes read-only; its
                // type is still taken from the table below.
                source = matches == 1 ? match : -1;
            }
        }
        DaoType ftype = DaoType::Text;
        int size = 0, attributes = 0;
        bool required = false, typed = false, fromTable = false;
        // The type comes from the first of these that knows it: the table definition, the hint of
        // the translation, the declared type reported by SQLite. If none does, the column is
        // described as Text of size 0 and read with Reader::Native.
        if (!table.isEmpty() && !column.isEmpty() && core.isTable(table)) {
            const TableDef& def = core.tableDef(table);
            if (const FieldDef* f = def.field(column)) {
                fromTable = true;
                ftype = f->type;
                size = f->size;
                attributes = f->attributes;
                required = f->required;
                // The names as the table definition spells them replace those from the query, so
                // the write target uses the stored spelling.
                column = f->name;
                table = def.name;
                typed = true;
            }
        }
        if (!typed && rc && rc->hint == ColumnHint::Date) {
            ftype = DaoType::Date;
            typed = true;
        } else if (!typed && rc && rc->hint == ColumnHint::Boolean) {
            ftype = DaoType::Boolean;
            typed = true;
        }
        if (!typed) {
            if (const char* decl = sqlite3_column_decltype(s, i)) {
                SchemaSql::readDeclaredType(QString::fromUtf8(decl), ftype, size);
                typed = true;
            }
        }
        if (typed) {
            if (ftype != DaoType::Text)
                size = size ? size : daoTypeSize(ftype);
            if (!attributes)
                attributes = (ftype == DaoType::Text || ftype == DaoType::Memo) ? VariableField : FixedField;
        }
        // Writing needs the rowid to find the row, and the column must belong to the very table
        // its source stands for.
        bool writable = source >= 0 && l.sources[size_t(source)].rowidColumn >= 0 && !column.isEmpty()
                        && l.sources[size_t(source)].table.compare(table, Qt::CaseInsensitive) == 0;
        l.columns.push_back({name, ftype, size, attributes, required});
        // Over one table a Yes/No field is never Null (Jet stores No); over an outer join it may be.
        bool tableField = fromTable && l.sources.size() <= 1;
        l.readers.push_back(!typed ? Reader::Native
                             : ftype == DaoType::Boolean && tableField ? Reader::YesNoField
                                                                       : readerFor(ftype));
        l.columnSource.push_back(writable ? source : -1);
        l.columnTarget.push_back(writable ? column : QString());
    }
    finishLayout(l, snapshot);
    // Stored only once complete, so a failure above leaves no partial layout behind.
    tr.recordsetLayout = layout;
    return layout;
}

OpenedSource resolveSource(DatabaseCore& core, const QString& tableOrSql, RecordsetType type, const std::vector<QVariant>& values)
{
    OpenedSource out;
    QString text = tableOrSql.trimmed();
    while (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    QString bare = unbracket(text);
    bool isName = !bare.isEmpty() && !text.contains(QLatin1Char(' ')) && !text.contains(QLatin1Char('('));
    // Brackets allow a name with spaces: [Order Details] is a name, while [a b].[c d] has two
    // opening brackets and is treated as SQL.
    if (!isName && !bare.isEmpty() && text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'))
        && text.count(QLatin1Char('[')) == 1)
        isName = true;
    if (!values.empty()) {
        // A name is looked up with its values written in, as any text with marks that is not a SELECT.
        if (isName)
            return resolveSource(core, FillJetParameters(tableOrSql, values), type);
        const bool snapshot = type == RecordsetType::Snapshot || type == RecordsetType::ForwardOnly;
        try {
            auto tr = core.translate(text, values, !snapshot, out.shown);
            if (tr->kind != SqlKind::Select && tr->kind != SqlKind::Other)
                throw DbError(QStringLiteral("Набор записей можно открыть только по запросу на выборку."), out.shown);
            out.params = std::move(tr.params);
            // The layout is shared through the translation, while the parameters moved out above
            // belong to this opening alone.
            out.layout = selectLayout(core, *tr.sql, out.shown, !snapshot, snapshot);
        } catch (DbError& e) {
            // The exception is caught by reference, so what is changed in it here is still there
            // when it is thrown on.
            DatabaseCore::nameWithValues(e, text, values, tableOrSql);
            throw;
        }
        return out;
    }
    // A table takes precedence over a saved query of the same name. The query is replaced by its
    // SQL, and from here on is handled as if that text had been passed in.
    if (isName && !core.isTable(bare) && core.isQuery(bare)) {
        text = core.queryDefSql(bare);
        isName = false;
    }
    if (isName && !core.isTable(bare))
        throw DbError(QStringLiteral("Таблица или запрос \"%1\" не найдены.").arg(bare), tableOrSql);
    out.shown = text;
    out.isTable = isName;
    // Forward-only counts as a snapshot: both are read-only, so no rowids are requested for them.
    const bool snapshot = type == RecordsetType::Snapshot || type == RecordsetType::ForwardOnly;
    if (isName) {
        out.layout = tableLayout(core, bare, snapshot);
    } else {
        auto tr = core.translate(text, !snapshot);
        if (tr->kind != SqlKind::Select && tr->kind != SqlKind::Other)
            throw DbError(QStringLiteral("Набор записей можно открыть только по запросу на выборку."), text);
        out.params = std::move(tr.params);
        out.layout = selectLayout(core, *tr.sql, text, !snapshot, snapshot);
    }
    return out;
}

}  // namespace db
