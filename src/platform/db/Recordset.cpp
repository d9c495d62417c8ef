#include "platform/db/Recordset.h"

#include "platform/db/DatabaseCore.h"
#include "platform/db/DbError.h"
#include "platform/db/JetValue.h"
#include "platform/db/SchemaSql.h"

#include <QHash>
#include <QSet>
#include <deque>
#include <cmath>
#include <cstring>
#include <sqlite3.h>

namespace db {

namespace {

// How a column's values are read. YesNoField: a Boolean table field, which Jet never holds as Null.
enum class Reader { Native, Boolean, YesNoField, Whole, Single, Real, Date, Text };

Reader readerFor(DaoType type)
{
    switch (type) {
    case DaoType::Boolean: return Reader::Boolean;
    case DaoType::Byte:
    case DaoType::Integer:
    case DaoType::Long: return Reader::Whole;
    case DaoType::Single: return Reader::Single;
    case DaoType::Currency:
    case DaoType::Double: return Reader::Real;
    case DaoType::Date: return Reader::Date;
    case DaoType::Text:
    case DaoType::Memo: return Reader::Text;
    }
    return Reader::Native;
}

QVariant wholeNumber(qint64 v)
{
    if (v >= INT_MIN && v <= INT_MAX)
        return int(v);
    return v;
}

QVariant readColumn(sqlite3_stmt* st, int col, Reader reader)
{
    int storage = sqlite3_column_type(st, col);
    if (storage == SQLITE_NULL)
        return reader == Reader::YesNoField ? QVariant(0) : QVariant();
    switch (reader) {
    case Reader::Boolean:
    case Reader::YesNoField:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return sqlite3_column_double(st, col) != 0 ? -1 : 0;
        break;
    case Reader::Whole:
        if (storage == SQLITE_INTEGER)
            return wholeNumber(sqlite3_column_int64(st, col));
        if (storage == SQLITE_FLOAT) {
            double d = sqlite3_column_double(st, col);
            if (d == std::trunc(d) && std::fabs(d) < 9e15)
                return wholeNumber(qint64(d));
            return d;
        }
        break;
    case Reader::Single:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return JetValue::singleValue(sqlite3_column_double(st, col));
        break;
    case Reader::Real:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return sqlite3_column_double(st, col);
        break;
    case Reader::Date:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return JetValue::fromJetDate(sqlite3_column_double(st, col));
        if (storage == SQLITE_TEXT) {
            QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)),
                                             sqlite3_column_bytes(st, col));
            if (auto d = JetValue::textToDate(text))
                return JetValue::fromJetDate(*d);
            return text;
        }
        break;
    case Reader::Text:
    case Reader::Native:
        break;
    }
    switch (storage) {
    case SQLITE_INTEGER: return wholeNumber(sqlite3_column_int64(st, col));
    case SQLITE_FLOAT: return sqlite3_column_double(st, col);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)), sqlite3_column_bytes(st, col));
    default:
        return QByteArray(reinterpret_cast<const char*>(sqlite3_column_blob(st, col)), sqlite3_column_bytes(st, col));
    }
}

}  // namespace

struct RecordsetLayout;

struct RecordsetSource {
    QString alias;
    QString table;          // stored name
    int rowidColumn = -1;   // index in the row of the hidden rowid, -1 when not updatable
    QString counterField;   // the table's auto-increment field, if any
    QString key;            // the table's folded name
    std::shared_ptr<DatabaseCore::Reservation> reservation;   // its auto-increment numbers
    // The statement used for the last set of columns written, to skip looking it up again.
    std::vector<int> lastInsertColumns;
    std::shared_ptr<DatabaseCore::CachedStatement> lastInsert;
};

struct RecordsetData {
    std::shared_ptr<DatabaseCore> core;
    QString source;
    RecordsetType type = RecordsetType::Dynaset;
    bool open = true;
    QString sql;            // SQLite text
    std::vector<QVariant> params;   // literals of the statement, bound to ?1, ?2, ...
    QString shown;          // the text shown in errors
    std::vector<std::unique_ptr<Field>> fields;
    std::vector<Reader> readers;
    std::vector<int> columnSource;     // per visible column: index into sources, -1 when read-only
    std::vector<QString> columnTarget; // per visible column: column name in its table
    std::vector<int> targetId;         // per visible column: the same number for the same table column
    std::vector<char> isCounter;       // per visible column: it is its table's auto-increment field
    int targetCount = 0;
    bool repeatedTargets = false;      // some table column shows in more than one result column
    // Rows added through a recordset over one table are read back from it when first needed, so a long
    // run of AddNew keeps no copies of the rows in memory.
    bool lazyAppend = false;
    QString fetchSql;                  // SELECT <columns>, rowid FROM t WHERE rowid = ?
    std::vector<qint64> lazyRowid;     // per row: the row id of a row not read yet, 0 when read
    std::vector<int> scratchColumns;
    std::vector<char> scratchSeen;
    std::vector<int> scratchTargets;
    std::vector<qint64> scratchRowids;
    QByteArray scratchKey;
    std::vector<RecordsetSource> sources;
    std::shared_ptr<const RecordsetLayout> layout;   // the columns and names, shared with other recordsets
    int visible = 0;
    int total = 0;
    std::deque<std::vector<QVariant>> rows;   // a deque: appending never moves the rows already read
    // Forward-only: the statement the rows are read from as the recordset moves on, the rows read so
    // far, and which expression columns have their type from a value.
    std::optional<DatabaseCore::Statement> cursor;
    int rowsRead = 0;
    std::vector<bool> inferred;
    int pos = 0;
    bool onDeleted = false;
    EditMode mode = EditMode::None;
    std::vector<QVariant> buffer;
    std::vector<char> dirty;
    int lastModified = -1;
    bool updatable = false;
    int lastSet = -1;                  // the field set last by name since AddNew / Edit
    std::vector<int> nextSet;          // per field (and one for the start): the field set after it last time
};

// ---------------------------------------------------------------------------------------------

// A value of the edit buffer as the program sees it: a Date/Time field holds its Jet date number there
// (the form the file stores) and is shown as QDateTime.
static QVariant shownValue(const RecordsetData& d, int index, const QVariant& v)
{
    if (v.typeId() == QMetaType::Double && d.fields[size_t(index)]->type() == DaoType::Date)
        return JetValue::fromJetDate(*static_cast<const double*>(v.constData()));
    return v;
}

static QString unbracket(const QString& name)
{
    QString s = name.trimmed();
    if (!s.contains(QLatin1Char('[')))
        return s;
    s.remove(QLatin1Char('['));
    s.remove(QLatin1Char(']'));
    return s;
}

// What every recordset opened on the same table or statement shares: its SQL, its columns and how they
// are read, which table each column writes to, and the names to find them by. Worked out once per
// table (until the schema changes) and once per kept translation; the prepared statement goes with it.
struct RecordsetLayout {
    struct Column {
        QString name;
        DaoType type = DaoType::Text;
        int size = 0;
        int attributes = 0;
        bool required = false;
    };
    struct Source {
        QString alias;
        QString table;          // stored name
        int rowidColumn = -1;   // index in the row of the hidden rowid, -1 when not updatable
        QString counterField;   // the table's auto-increment field, if any
        QString key;            // the table's folded name
    };
    QString sql;                        // SQLite text
    std::vector<Column> columns;        // the visible ones
    std::vector<Reader> readers;
    std::vector<int> columnSource;
    std::vector<QString> columnTarget;
    std::vector<int> targetId;
    std::vector<char> isCounter;
    int targetCount = 0;
    bool repeatedTargets = false;
    bool lazyAppend = false;
    QString fetchSql;
    std::vector<Source> sources;
    QHash<QString, int> byName;         // folded names
    QHash<QString, int> byExactName;    // names as they are
    int visible = 0;
    int total = 0;
    bool updatable = false;
    mutable std::shared_ptr<DatabaseCore::CachedStatement> statement;
    // Per source: the INSERT and UPDATE texts written so far, by the set of columns they write.
    mutable std::vector<QHash<QByteArray, QString>> insertSql, updateSql;
};

// A table's rows come in key order, as Jet gives them.
static QString tableSelect(const TableDef& def)
{
    QStringList cols;
    for (const FieldDef& f : def.fields)
        cols << SchemaSql::quote(f.name);
    cols << QStringLiteral("rowid");
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QStringLiteral(", ")), SchemaSql::quote(def.name));
    for (const IndexDef& ix : def.indexes) {
        if (!ix.primary)
            continue;
        QStringList order;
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
    QHash<QString, int> targets;
    for (int i = 0; i < l.visible; ++i) {
        int source = l.columnSource[size_t(i)];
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
    l.targetCount = std::max(1, int(targets.size()));
    int writable = 0;
    for (int i = 0; i < l.visible; ++i)
        if (l.columnSource[size_t(i)] >= 0)
            ++writable;
    l.repeatedTargets = writable != int(targets.size());
    if (l.sources.size() == 1 && l.sources[0].rowidColumn == l.visible && l.total == l.visible + 1 && writable == l.visible
        && !l.repeatedTargets && !snapshot) {
        QStringList cols;
        for (int i = 0; i < l.visible; ++i)
            cols << SchemaSql::quote(l.columnTarget[size_t(i)]);
        l.fetchSql = QStringLiteral("SELECT %1, rowid FROM %2 WHERE rowid = ?")
                         .arg(cols.join(QStringLiteral(", ")), SchemaSql::quote(l.sources[0].table));
        l.lazyAppend = true;
    }
    for (int i = 0; i < l.visible; ++i) {
        const QString& name = l.columns[size_t(i)].name;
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
    l.insertSql.resize(l.sources.size());
    l.updateSql.resize(l.sources.size());
}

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
    l.total = l.visible + 1;
    for (const FieldDef& f : def.fields) {
        l.columns.push_back({f.name, f.type, f.size, f.attributes, f.required});
        l.readers.push_back(f.type == DaoType::Boolean ? Reader::YesNoField : readerFor(f.type));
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
    if (tr.recordsetLayout)
        return std::static_pointer_cast<const RecordsetLayout>(tr.recordsetLayout);
    auto layout = std::make_shared<RecordsetLayout>();
    RecordsetLayout& l = *layout;
    l.sql = tr.sql;
    DatabaseCore::Statement st = core.prepare(l.statement, l.sql, text);
    sqlite3_stmt* s = st.get();
    int count = sqlite3_column_count(s);
    if (count == 0)
        throw DbError(QStringLiteral("Набор записей можно открыть только по запросу на выборку."), text);
    bool described = tr.kind == SqlKind::Select && !tr.columns.empty();
    l.visible = described ? std::min(tr.visibleColumnCount > 0 ? tr.visibleColumnCount : int(tr.columns.size()), count) : count;
    l.total = count;
    if (described) {
        for (const SourceTable& t : tr.sources) {
            RecordsetLayout::Source src;
            src.alias = t.alias;
            src.table = t.table.isEmpty() ? QString() : core.storedTableName(t.table);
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
            for (size_t k = 0; k < l.sources.size(); ++k)
                if (!rc->sourceAlias.isEmpty() && l.sources[k].alias.compare(rc->sourceAlias, Qt::CaseInsensitive) == 0) {
                    source = int(k);
                    break;
                }
            table = rc->sourceTable.isEmpty() && source >= 0 ? l.sources[size_t(source)].table : rc->sourceTable;
            column = rc->sourceColumn;
        }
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
                source = matches == 1 ? match : -1;
            }
        }
        DaoType ftype = DaoType::Text;
        int size = 0, attributes = 0;
        bool required = false, typed = false, fromTable = false;
        if (!table.isEmpty() && !column.isEmpty() && core.isTable(table)) {
            const TableDef& def = core.tableDef(table);
            if (const FieldDef* f = def.field(column)) {
                fromTable = true;
                ftype = f->type;
                size = f->size;
                attributes = f->attributes;
                required = f->required;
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
    tr.recordsetLayout = layout;
    return layout;
}

static int findColumn(const RecordsetLayout& d, const QString& input);

// What a recordset of `tableOrSql` opens on: a table by name, a stored query by name or SELECT text.
struct OpenedSource {
    std::shared_ptr<const RecordsetLayout> layout;
    std::vector<QVariant> params;   // literals of the statement, bound to ?1, ?2, ...
    QString shown;                  // the text shown in errors
    bool isTable = false;
};

static OpenedSource resolveSource(DatabaseCore& core, const QString& tableOrSql, RecordsetType type)
{
    OpenedSource out;
    QString text = tableOrSql.trimmed();
    while (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    QString bare = unbracket(text);
    bool isName = !bare.isEmpty() && !text.contains(QLatin1Char(' ')) && !text.contains(QLatin1Char('('));
    if (!isName && !bare.isEmpty() && text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'))
        && text.count(QLatin1Char('[')) == 1)
        isName = true;
    if (isName && !core.isTable(bare) && core.isQuery(bare)) {
        text = core.queryDefSql(bare);
        isName = false;
    }
    if (isName && !core.isTable(bare))
        throw DbError(QStringLiteral("Таблица или запрос \"%1\" не найдены.").arg(bare), tableOrSql);
    out.shown = text;
    out.isTable = isName;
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

std::optional<QVariant> Recordset::firstValue(DatabaseCore& core, const QString& tableOrSql, const QString& field)
{
    const OpenedSource src = resolveSource(core, tableOrSql, RecordsetType::Snapshot);
    const RecordsetLayout& l = *src.layout;
    DatabaseCore::Statement st = core.prepare(l.statement, l.sql, src.shown);
    DatabaseCore::bindParams(st, src.params);
    if (!st.step())
        return std::nullopt;
    const int i = findColumn(l, field);
    if (i < 0)
        throw DbError(QStringLiteral("Поле \"%1\" не найдено в наборе записей.").arg(field), src.shown);
    return readColumn(st.get(), i, l.readers[size_t(i)]);
}

std::optional<std::vector<QVariant>> Recordset::firstRow(DatabaseCore& core, const QString& tableOrSql)
{
    const OpenedSource src = resolveSource(core, tableOrSql, RecordsetType::Snapshot);
    const RecordsetLayout& l = *src.layout;
    DatabaseCore::Statement st = core.prepare(l.statement, l.sql, src.shown);
    DatabaseCore::bindParams(st, src.params);
    if (!st.step())
        return std::nullopt;
    std::vector<QVariant> row;
    row.reserve(size_t(l.visible));
    for (int i = 0; i < l.visible; ++i)
        row.push_back(readColumn(st.get(), i, l.readers[size_t(i)]));
    return row;
}

long long Recordset::countRows(DatabaseCore& core, const QString& tableOrSql)
{
    const OpenedSource src = resolveSource(core, tableOrSql, RecordsetType::Snapshot);
    const RecordsetLayout& l = *src.layout;
    DatabaseCore::Statement st = core.prepare(l.statement, l.sql, src.shown);
    DatabaseCore::bindParams(st, src.params);
    long long rows = 0;
    while (st.step())
        ++rows;
    return rows;
}

Recordset::Recordset(std::shared_ptr<DatabaseCore> core, const QString& tableOrSql, RecordsetType type)
    : d(std::make_unique<RecordsetData>())
{
    d->core = std::move(core);
    d->source = tableOrSql;
    d->type = type;
    OpenedSource src = resolveSource(*d->core, tableOrSql, type);
    if (!src.isTable && type == RecordsetType::Table)
        d->type = RecordsetType::Dynaset;
    d->shown = std::move(src.shown);
    d->params = std::move(src.params);
    std::shared_ptr<const RecordsetLayout> layout = std::move(src.layout);
    const RecordsetLayout& l = *layout;
    d->layout = layout;
    d->sql = l.sql;
    for (const RecordsetLayout::Source& ls : l.sources) {
        RecordsetSource src;
        src.alias = ls.alias;
        src.table = ls.table;
        src.rowidColumn = ls.rowidColumn;
        src.counterField = ls.counterField;
        src.key = ls.key;
        d->sources.push_back(std::move(src));
    }
    d->visible = l.visible;
    d->total = l.total;
    d->fields.reserve(l.columns.size());
    for (int i = 0; i < l.visible; ++i) {
        const RecordsetLayout::Column& c = l.columns[size_t(i)];
        auto field = std::make_unique<Field>(this, i, c.name, c.type, c.size, c.attributes);
        field->m_required = c.required;
        d->fields.push_back(std::move(field));
    }
    d->readers = l.readers;
    d->columnSource = l.columnSource;
    d->columnTarget = l.columnTarget;
    d->targetId = l.targetId;
    d->isCounter = l.isCounter;
    d->targetCount = l.targetCount;
    d->repeatedTargets = l.repeatedTargets;
    d->lazyAppend = l.lazyAppend;
    d->fetchSql = l.fetchSql;
    d->updatable = l.updatable && type != RecordsetType::ForwardOnly;
    requery();
}

Recordset::~Recordset()
{
    close();
}

// Reads the statement's current row; an expression without a declared type takes the type of its
// first value.
std::vector<QVariant> Recordset::readRow(sqlite3_stmt* s)
{
    RecordsetData& d = *this->d;
    std::vector<QVariant> row;
    row.reserve(size_t(d.total));
    for (int i = 0; i < d.total; ++i) {
        Reader r = i < d.visible ? d.readers[size_t(i)] : Reader::Native;
        row.push_back(readColumn(s, i, r));
        if (i < d.visible && r == Reader::Native && !d.inferred[size_t(i)] && row.back().isValid()) {
            Field& f = *d.fields[size_t(i)];
            switch (row.back().typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong: f.m_type = DaoType::Long; f.m_size = 4; break;
            case QMetaType::Double: f.m_type = DaoType::Double; f.m_size = 8; break;
            default: f.m_type = DaoType::Text; f.m_size = 255; break;
            }
            f.m_attributes = f.m_type == DaoType::Text ? VariableField : FixedField;
            d.inferred[size_t(i)] = true;
        }
    }
    return row;
}

// A forward-only recordset's next row in place of the one it holds; none at the end.
void Recordset::readOn()
{
    RecordsetData& d = *this->d;
    d.rows.clear();
    if (d.cursor && d.cursor->step()) {
        d.rows.push_back(readRow(d.cursor->get()));
        ++d.rowsRead;
    } else {
        d.cursor.reset();
    }
    d.pos = 0;
}

void Recordset::requery()
{
    if (!d->open)
        throw DbError(QStringLiteral("Набор записей закрыт."), d->shown);
    d->mode = EditMode::None;
    d->rows.clear();
    d->lazyRowid.clear();
    d->onDeleted = false;
    d->cursor.reset();
    d->rowsRead = 0;
    DatabaseCore::Statement st = d->core->prepare(d->layout->statement, d->sql, d->shown);
    DatabaseCore::bindParams(st, d->params);
    d->inferred.assign(size_t(d->visible), false);
    if (d->type == RecordsetType::ForwardOnly) {
        d->cursor = std::move(st);
        readOn();
        return;
    }
    while (st.step())
        d->rows.push_back(readRow(st.get()));
    d->pos = 0;
}

// The values of row `index`, read from the table first when it is a row added here and not read yet.
static std::vector<QVariant>& rowAt(RecordsetData& d, int index)
{
    std::vector<QVariant>& row = d.rows[size_t(index)];
    if (size_t(index) < d.lazyRowid.size() && d.lazyRowid[size_t(index)] != 0) {
        qint64 rowid = d.lazyRowid[size_t(index)];
        d.lazyRowid[size_t(index)] = 0;
        row.assign(size_t(d.total), QVariant());
        row[size_t(d.visible)] = wholeNumber(rowid);
        DatabaseCore::Statement st = d.core->prepare(d.fetchSql, d.shown);
        sqlite3_bind_int64(st.get(), 1, rowid);
        if (st.step())
            for (int i = 0; i < d.visible; ++i)
                row[size_t(i)] = readColumn(st.get(), i, d.readers[size_t(i)]);
    }
    return row;
}

// ---------------------------------------------------------------------------------------------
// Navigation

bool Recordset::eof() const
{
    return d->pos >= int(d->rows.size());
}

bool Recordset::bof() const
{
    return d->pos < 0 || d->rows.empty();
}

// Ends AddNew/Edit without saving. The buffer keeps its storage for the next AddNew/Edit, which
// overwrites it whole.
static void dropPending(RecordsetData& d)
{
    d.mode = EditMode::None;
}

// A forward-only recordset moves only to the next row.
static void requireScrolling(const RecordsetData& d)
{
    if (d.type == RecordsetType::ForwardOnly)
        throw DbError(QStringLiteral("Набор записей читается только вперед: перейти можно лишь к следующей записи."), d.shown);
}

void Recordset::moveFirst()
{
    requireScrolling(*d);
    dropPending(*d);
    d->onDeleted = false;
    d->pos = 0;
}

void Recordset::moveLast()
{
    requireScrolling(*d);
    dropPending(*d);
    d->onDeleted = false;
    d->pos = d->rows.empty() ? 0 : int(d->rows.size()) - 1;
}

void Recordset::moveNext()
{
    dropPending(*d);
    if (d->type == RecordsetType::ForwardOnly) {
        if (!d->rows.empty())
            readOn();
        return;
    }
    if (d->onDeleted) {
        d->onDeleted = false;
        return;
    }
    if (d->pos < int(d->rows.size()))
        ++d->pos;
}

void Recordset::movePrevious()
{
    requireScrolling(*d);
    dropPending(*d);
    d->onDeleted = false;
    if (d->pos >= 0)
        --d->pos;
    if (d->rows.empty())
        d->pos = 0;
}

void Recordset::move(int rows)
{
    if (rows != 1)
        requireScrolling(*d);
    else if (d->type == RecordsetType::ForwardOnly)
        return moveNext();
    dropPending(*d);
    d->onDeleted = false;
    long long p = (long long)d->pos + rows;
    d->pos = int(std::clamp<long long>(p, -1, (long long)d->rows.size()));
}

int Recordset::recordCount() const
{
    if (d->type == RecordsetType::ForwardOnly)
        return d->rowsRead;
    return int(d->rows.size());
}

void Recordset::setAbsolutePosition(int position)
{
    requireScrolling(*d);
    if (position < 0 || position >= int(d->rows.size()))
        throw DbError(QStringLiteral("Нет записи с номером %1.").arg(position + 1), d->shown);
    dropPending(*d);
    d->onDeleted = false;
    d->pos = position;
}

// ---------------------------------------------------------------------------------------------
// Fields

int Recordset::fieldCount() const
{
    return d->visible;
}

static int findColumn(const RecordsetLayout& d, const QString& input)
{
    if (d.visible <= 32) {
        for (int i = 0; i < d.visible; ++i)
            if (d.columns[size_t(i)].name == input)
                return i;
    } else {
        auto exact = d.byExactName.constFind(input);
        if (exact != d.byExactName.constEnd())
            return *exact;
    }
    QString name = unbracket(input);
    auto it = d.byName.constFind(foldName(name));
    if (it != d.byName.constEnd())
        return *it;
    int dot = int(name.lastIndexOf(QLatin1Char('.')));
    if (dot < 0)
        dot = int(name.lastIndexOf(QLatin1Char('!')));
    if (dot >= 0) {
        // "alias.field" also finds a column whose bare name is unique.
        QString bare = foldName(name.mid(dot + 1));
        it = d.byName.constFind(bare);
        if (it != d.byName.constEnd())
            return *it;
        name = name.mid(dot + 1);
    }
    // A bare name finds a unique "alias.field" column.
    QString suffix = QLatin1Char('.') + foldName(name);
    int found = -1;
    for (int i = 0; i < d.visible; ++i)
        if (foldName(d.columns[size_t(i)].name).endsWith(suffix)) {
            if (found >= 0)
                return -1;
            found = i;
        }
    return found;
}

static int findField(const RecordsetData& d, const QString& input)
{
    return findColumn(*d.layout, input);
}

bool Recordset::hasField(const QString& name) const
{
    return findField(*d, name) >= 0;
}

QStringList Recordset::fieldNames() const
{
    QStringList names;
    for (int i = 0; i < d->visible; ++i)
        names << d->fields[size_t(i)]->name();
    return names;
}

Field& Recordset::field(int index)
{
    if (index < 0 || index >= d->visible)
        throw DbError(QStringLiteral("Нет поля с номером %1.").arg(index), d->shown);
    return *d->fields[size_t(index)];
}

const Field& Recordset::field(int index) const
{
    return const_cast<Recordset*>(this)->field(index);
}

Field& Recordset::field(const QString& name)
{
    int i = findField(*d, name);
    if (i < 0)
        throw DbError(QStringLiteral("Поле \"%1\" не найдено в наборе записей.").arg(name), d->shown);
    return *d->fields[size_t(i)];
}

const Field& Recordset::field(const QString& name) const
{
    return const_cast<Recordset*>(this)->field(name);
}

QVariant Recordset::value(int index) const
{
    return field(index).value();
}

QVariant Recordset::value(const QString& name) const
{
    return field(name).value();
}

// Exact equality of two names, without the general comparison's overhead.
static inline bool sameText(const QString& a, const QString& b)
{
    return a.size() == b.size()
           && (a.constData() == b.constData()
               || std::memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(QChar)) == 0);
}

void Recordset::setValue(const QString& name, const QVariant& value)
{
    // a row is usually filled field after field in the same order each time: the field that followed
    // the previous one last time is tried first
    if (d->nextSet.size() != size_t(d->visible) + 1)
        d->nextSet.assign(size_t(d->visible) + 1, -1);
    int& predicted = d->nextSet[size_t(d->lastSet < 0 ? d->visible : d->lastSet)];
    int i = predicted;
    if (i < 0 || !sameText(d->fields[size_t(i)]->name(), name)) {
        i = findField(*d, name);
        if (i >= 0)
            predicted = i;
    }
    d->lastSet = i;
    if (i < 0)
        throw DbError(QStringLiteral("Поле \"%1\" не найдено в наборе записей.").arg(name), d->shown);
    setFieldValue(i, value);
}

void Recordset::setValue(int index, const QVariant& value)
{
    field(index).setValue(value);
}

QVariant Recordset::fieldValue(int index) const
{
    if (!d->open)
        throw DbError(QStringLiteral("Набор записей закрыт."), d->shown);
    if (d->mode == EditMode::AddNew && !d->dirty[size_t(index)] && !d->isCounter[size_t(index)])
        return QVariant();
    if (d->mode != EditMode::None)
        return shownValue(*d, index, d->buffer[size_t(index)]);
    if (d->onDeleted || d->pos < 0 || d->pos >= int(d->rows.size()))
        throw DbError(QStringLiteral("Нет текущей записи."), d->shown);
    return rowAt(*d, d->pos)[size_t(index)];
}

void Recordset::setFieldValue(int index, const QVariant& value)
{
    if (!d->open)
        throw DbError(QStringLiteral("Набор записей закрыт."), d->shown);
    const Field& f = *d->fields[size_t(index)];
    if (d->mode == EditMode::None)
        throw DbError(QStringLiteral("Изменить поле \"%1\" можно только после AddNew или Edit.").arg(f.name()), d->shown);
    if (d->columnSource[size_t(index)] < 0)
        throw DbError(QStringLiteral("Поле \"%1\" нельзя изменить.").arg(f.name()), d->shown);
    QVariant& slot = d->buffer[size_t(index)];
    // the usual assignments that need no conversion are written in place
    const int typeId = value.typeId();
    if (typeId == QMetaType::Int && f.type() == DaoType::Long)
        slot.setValue(*static_cast<const int*>(value.constData()));
    else if (typeId == QMetaType::Double && f.type() == DaoType::Double)
        slot.setValue(*static_cast<const double*>(value.constData()));
    else if (typeId == QMetaType::Double && f.type() == DaoType::Date) {
        const double date = *static_cast<const double*>(value.constData());
        if (!(date >= -657434.0 && date <= 2958466.0))
            slot = JetValue::convertForStorage(value, f.type(), f.size(), f.name());   // raises the error
        slot.setValue(JetValue::roundJetDate(date));
    } else {
        slot = JetValue::convertForStorage(value, f.type(), f.size(), f.name());
    }
    d->dirty[size_t(index)] = 1;
}

// ---------------------------------------------------------------------------------------------
// Updating

bool Recordset::isUpdatable() const
{
    return d->updatable;
}

EditMode Recordset::editMode() const
{
    return d->mode;
}

static void requireUpdatable(const RecordsetData& d)
{
    if (!d.open)
        throw DbError(QStringLiteral("Набор записей закрыт."), d.shown);
    if (!d.updatable)
        throw DbError(QStringLiteral("Набор записей нельзя изменять."), d.shown);
}

void Recordset::addNew()
{
    requireUpdatable(*d);
    dropPending(*d);
    // A new row holds only what is assigned to it (dirty) and the reserved key: the buffer keeps the
    // previous row's values, unread, so that a run of AddNew does not clear every field each time.
    if (d->buffer.size() != size_t(d->visible))
        d->buffer.assign(size_t(d->visible), QVariant());
    d->dirty.assign(size_t(d->visible), 0);
    d->lastSet = -1;
    // The key of the new row is known before Update, as Jet hands it out at AddNew: the first column
    // showing a source's auto-increment field gets it; other counter columns stay Null.
    std::vector<char>& given = d->scratchSeen;
    given.assign(d->sources.size(), 0);
    for (int i = 0; i < d->visible; ++i) {
        if (!d->isCounter[size_t(i)])
            continue;
        const int s = d->columnSource[size_t(i)];
        RecordsetSource* src = s >= 0 ? &d->sources[size_t(s)] : nullptr;
        if (!src || src->rowidColumn < 0 || src->counterField.isEmpty() || given[size_t(s)]) {
            d->buffer[size_t(i)] = QVariant();
            continue;
        }
        given[size_t(s)] = 1;
        if (!src->reservation)
            src->reservation = d->core->reservation(src->key);
        d->buffer[size_t(i)].setValue(int(d->core->reserveAutoNumber(src->table, *src->reservation)));
    }
    d->mode = EditMode::AddNew;
}

void Recordset::edit()
{
    requireUpdatable(*d);
    if (d->onDeleted || d->pos < 0 || d->pos >= int(d->rows.size()))
        throw DbError(QStringLiteral("Нет текущей записи."), d->shown);
    const auto& row = rowAt(*d, d->pos);
    d->buffer.assign(row.begin(), row.begin() + d->visible);
    d->dirty.assign(size_t(d->visible), 0);
    d->lastSet = -1;
    d->mode = EditMode::Edit;
}

void Recordset::cancelUpdate()
{
    dropPending(*d);
}

// Columns of one source to write: dirty ones (the last of repeated columns wins), plus the reserved key.
// `key` names the set of columns, to find the statement made for the same set before.
static const std::vector<int>& columnsToWrite(RecordsetData& d, int source, bool adding)
{
    std::vector<int>& cols = d.scratchColumns;
    cols.clear();
    if (!d.repeatedTargets) {
        for (int i = 0; i < d.visible; ++i) {
            if (d.columnSource[size_t(i)] != source)
                continue;
            if (d.dirty[size_t(i)] || (adding && d.isCounter[size_t(i)] && d.buffer[size_t(i)].isValid()))
                cols.push_back(i);
        }
    } else {
        std::vector<char>& seen = d.scratchSeen;
        seen.assign(size_t(d.targetCount), 0);
        for (int i = d.visible - 1; i >= 0; --i) {
            if (d.columnSource[size_t(i)] != source)
                continue;
            bool counter = adding && d.isCounter[size_t(i)] && d.buffer[size_t(i)].isValid();
            if (!d.dirty[size_t(i)] && !counter)
                continue;
            int t = d.targetId[size_t(i)];
            if (seen[size_t(t)])
                continue;
            seen[size_t(t)] = 1;
            cols.push_back(i);
        }
        std::reverse(cols.begin(), cols.end());
    }
    return cols;
}

// The set of columns as a key of the statements made for it.
static void keyOf(const std::vector<int>& cols, QByteArray& key)
{
    key.resize(qsizetype(cols.size() * 2));
    char* k = key.data();
    for (size_t n = 0; n < cols.size(); ++n) {
        k[2 * n] = char(cols[n] & 0xff);
        k[2 * n + 1] = char((cols[n] >> 8) & 0xff);
    }
}

static qint64 insertRow(RecordsetData& d, int source)
{
    RecordsetSource& src = d.sources[size_t(source)];
    const std::vector<int>& cols = columnsToWrite(d, source, true);
    DatabaseCore::CachedStatement* last = src.lastInsert.get();
    if (cols == src.lastInsertColumns && last && last->stmt && !last->inUse && d.core->isOpen()) {
        // The statement of the previous row, used in place (the common run of AddNew/Update).
        struct Loan {
            DatabaseCore::CachedStatement* s;
            ~Loan()
            {
                sqlite3_reset(s->stmt);
                s->inUse = false;
            }
        } loan{last};
        last->inUse = true;
        int n = 1;
        for (int c : cols)
            DatabaseCore::bindValue(last->stmt, n++, d.buffer[size_t(c)]);
        qint64 changesBefore = d.core->totalChanges();
        DatabaseCore::stepStatement(last->stmt, d.shown);
        qint64 rowid = sqlite3_last_insert_rowid(d.core->handle());
        if (src.reservation)
            d.core->noteInsert(*src.reservation, rowid, changesBefore);
        return rowid;
    }
    QByteArray& key = d.scratchKey;
    keyOf(cols, key);
    QString& sql = d.layout->insertSql[size_t(source)][key];
    if (sql.isEmpty()) {
        if (cols.empty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(SchemaSql::quote(src.table));
        } else {
            QStringList names, marks;
            for (int c : cols) {
                names << SchemaSql::quote(d.columnTarget[size_t(c)]);
                marks << QStringLiteral("?");
            }
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(SchemaSql::quote(src.table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        }
    }
    DatabaseCore::Statement st = d.core->prepare(sql, d.shown);
    src.lastInsertColumns = cols;
    src.lastInsert = st.cached();
    int n = 1;
    for (int c : cols)
        st.bind(n++, d.buffer[size_t(c)]);
    qint64 changesBefore = d.core->totalChanges();
    st.step();
    qint64 rowid = sqlite3_last_insert_rowid(d.core->handle());
    if (src.reservation)
        d.core->noteInsert(*src.reservation, rowid, changesBefore);
    return rowid;
}

void Recordset::update()
{
    if (!d->open)
        throw DbError(QStringLiteral("Набор записей закрыт."), d->shown);
    if (d->mode == EditMode::None)
        throw DbError(QStringLiteral("Update без AddNew или Edit."), d->shown);
    std::vector<int>& targets = d->scratchTargets;
    targets.clear();
    for (size_t s = 0; s < d->sources.size(); ++s) {
        if (d->sources[s].rowidColumn < 0)
            continue;
        bool any = false;
        for (int i = 0; i < d->visible; ++i)
            if (d->columnSource[size_t(i)] == int(s) && d->dirty[size_t(i)])
                any = true;
        if (any)
            targets.push_back(int(s));
    }
    bool several = targets.size() > 1;
    if (several)
        d->core->exec(QStringLiteral("SAVEPOINT korvel_rs"));
    try {
        if (d->mode == EditMode::AddNew) {
            if (targets.empty()) {
                for (size_t s = 0; s < d->sources.size(); ++s)
                    if (d->sources[s].rowidColumn >= 0) {
                        targets.push_back(int(s));
                        break;
                    }
            }
            std::vector<qint64>& rowids = d->scratchRowids;
            rowids.clear();
            for (int s : targets)
                rowids.push_back(insertRow(*d, s));
            bool atEnd = d->pos >= int(d->rows.size());
            if (d->lazyAppend && rowids.size() == 1) {
                d->rows.emplace_back();
                if (d->lazyRowid.size() + 1 == d->rows.size())
                    d->lazyRowid.push_back(rowids.front());
                else {
                    d->lazyRowid.resize(d->rows.size(), 0);
                    d->lazyRowid.back() = rowids.front();
                }
                d->lastModified = int(d->rows.size()) - 1;
                if (atEnd)
                    d->pos = int(d->rows.size());
                if (several)
                    d->core->exec(QStringLiteral("RELEASE korvel_rs"));
                dropPending(*d);
                return;
            }
            std::vector<QVariant> row = std::move(d->buffer);
            for (int i = 0; i < d->visible; ++i)
                row[size_t(i)] = d->dirty[size_t(i)] || d->isCounter[size_t(i)] ? shownValue(*d, i, row[size_t(i)]) : QVariant();
            row.resize(size_t(d->total));
            for (size_t k = 0; k < targets.size(); ++k) {
                int s = targets[k];
                qint64 rowid = rowids[k];
                const RecordsetSource& src = d->sources[size_t(s)];
                row[size_t(src.rowidColumn)] = wholeNumber(rowid);
                for (int i = 0; i < d->visible; ++i) {
                    if (d->columnSource[size_t(i)] != s)
                        continue;
                    const Field& f = *d->fields[size_t(i)];
                    if (!row[size_t(i)].isValid() && f.type() == DaoType::Boolean)
                        row[size_t(i)] = 0;
                    if (!row[size_t(i)].isValid() && d->isCounter[size_t(i)])
                        row[size_t(i)] = wholeNumber(rowid);
                }
            }
            d->rows.push_back(std::move(row));
            if (!d->lazyRowid.empty())
                d->lazyRowid.resize(d->rows.size(), 0);
            d->lastModified = int(d->rows.size()) - 1;
            if (atEnd)
                d->pos = int(d->rows.size());
        } else {
            auto& row = rowAt(*d, d->pos);
            for (int s : targets) {
                RecordsetSource& src = d->sources[size_t(s)];
                QVariant rowid = row[size_t(src.rowidColumn)];
                if (!rowid.isValid()) {
                    // The row of an outer join has nothing in this table yet: the values make one.
                    row[size_t(src.rowidColumn)] = wholeNumber(insertRow(*d, s));
                    continue;
                }
                std::vector<int> cols = columnsToWrite(*d, s, false);
                QByteArray key;
                keyOf(cols, key);
                QString& sql = d->layout->updateSql[size_t(s)][key];
                if (sql.isEmpty()) {
                    QStringList sets;
                    for (int c : cols)
                        sets << SchemaSql::quote(d->columnTarget[size_t(c)]) + QStringLiteral(" = ?");
                    sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                              .arg(SchemaSql::quote(src.table), sets.join(QStringLiteral(", ")));
                }
                DatabaseCore::Statement st = d->core->prepare(sql);
                int n = 1;
                for (int c : cols)
                    st.bind(n++, d->buffer[size_t(c)]);
                st.bind(n, rowid);
                st.step();
                if (sqlite3_changes(d->core->handle()) == 0)
                    throw DbError(QStringLiteral("Запись была удалена."), d->shown);
                // Other rows showing the same record of this table show the new values too.
                for (auto& other : d->rows) {
                    if (&other == &row || other.empty() || other[size_t(src.rowidColumn)] != rowid)
                        continue;
                    for (int c : cols)
                        other[size_t(c)] = shownValue(*d, c, d->buffer[size_t(c)]);
                }
            }
            for (int i = 0; i < d->visible; ++i)
                if (d->dirty[size_t(i)])
                    row[size_t(i)] = shownValue(*d, i, d->buffer[size_t(i)]);
            d->lastModified = d->pos;
        }
        if (several)
            d->core->exec(QStringLiteral("RELEASE korvel_rs"));
    } catch (...) {
        if (several)
            sqlite3_exec(d->core->handle(), "ROLLBACK TO korvel_rs; RELEASE korvel_rs", nullptr, nullptr, nullptr);
        throw;
    }
    dropPending(*d);
}

void Recordset::deleteRecord()
{
    requireUpdatable(*d);
    dropPending(*d);
    if (d->onDeleted || d->pos < 0 || d->pos >= int(d->rows.size()))
        throw DbError(QStringLiteral("Нет текущей записи."), d->shown);
    // Over a join the row goes from the table whose records each appear once (the "many" side).
    int target = -1;
    int writableSources = 0;
    for (size_t s = 0; s < d->sources.size(); ++s)
        if (d->sources[s].rowidColumn >= 0) {
            ++writableSources;
            if (target < 0)
                target = int(s);
        }
    if (writableSources > 1)
        target = -1;
    for (size_t s = 0; s < d->sources.size() && target < 0; ++s) {
        int col = d->sources[s].rowidColumn;
        if (col < 0)
            continue;
        QSet<qint64> ids;
        bool unique = true;
        for (const auto& row : d->rows) {
            if (!row[size_t(col)].isValid())
                continue;
            qint64 id = row[size_t(col)].toLongLong();
            if (ids.contains(id)) {
                unique = false;
                break;
            }
            ids.insert(id);
        }
        if (unique || d->sources.size() == 1)
            target = int(s);
    }
    if (target < 0)
        for (size_t s = 0; s < d->sources.size() && target < 0; ++s)
            if (d->sources[s].rowidColumn >= 0)
                target = int(s);
    const RecordsetSource& src = d->sources[size_t(target)];
    QVariant rowid = rowAt(*d, d->pos)[size_t(src.rowidColumn)];
    if (rowid.isValid()) {
        DatabaseCore::Statement st =
            d->core->prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(SchemaSql::quote(src.table)));
        st.bind(1, rowid);
        st.step();
    }
    d->rows.erase(d->rows.begin() + d->pos);
    if (size_t(d->pos) < d->lazyRowid.size())
        d->lazyRowid.erase(d->lazyRowid.begin() + d->pos);
    d->onDeleted = true;
}

void Recordset::close()
{
    if (!d || !d->open)
        return;
    dropPending(*d);
    d->rows.clear();
    d->lazyRowid.clear();
    d->cursor.reset();
    d->open = false;
}

bool Recordset::isOpen() const
{
    return d->open;
}

RecordsetType Recordset::type() const
{
    return d->type;
}

QString Recordset::source() const
{
    return d->source;
}

}  // namespace db
