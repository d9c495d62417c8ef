#include "platform/db/RecordsetParts.h"

#include "platform/db/DbError.h"
#include "platform/db/JetParameters.h"
#include "platform/db/StoredValue.h"

#include <climits>
#include <cstring>

namespace db {

// ---------------------------------------------------------------------------------------------
// Opening and reading

static int findColumn(const RecordsetLayout& d, const QString& input);

// Runs `read` on the statement `src` opens; an error names the statement with its values written in.
template <class Read>
static auto readOpened(const OpenedSource& src, const std::vector<QVariant>& values, Read read)
{
    try {
        return read();
    } catch (DbError& e) {
        if (!values.empty())
            DatabaseCore::nameWithValues(e, src.shown, values);
        throw;
    }
}

std::optional<QVariant> Recordset::firstValue(DatabaseCore& core, const QString& tableOrSql, const QString& field,
                                              const std::vector<QVariant>& values)
{
    const OpenedSource src = resolveSource(core, tableOrSql, RecordsetType::Snapshot, values);
    return readOpened(src, values, [&]() -> std::optional<QVariant> {
    const RecordsetLayout& l = *src.layout;
    DatabaseCore::Statement st = core.prepare(l.statement, l.sql, src.shown);
    DatabaseCore::bindParams(st, src.params);
    if (!st.step())
        return std::nullopt;
    const int i = findColumn(l, field);
    if (i < 0)
        throw DbError(QStringLiteral("Поле \"%1\" не найдено в наборе записей.").arg(field), src.shown);
    return readColumn(st.get(), i, l.readers[size_t(i)]);
    });
}

std::optional<std::vector<QVariant>> Recordset::firstRow(DatabaseCore& core, const QString& tableOrSql,
                                                         const std::vector<QVariant>& values)
{
    const OpenedSource src = resolveSource(core, tableOrSql, RecordsetType::Snapshot, values);
    return readOpened(src, values, [&]() -> std::optional<std::vector<QVariant>> {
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
    });
}

long long Recordset::countRows(DatabaseCore& core, const QString& tableOrSql, const std::vector<QVariant>& values)
{
    const OpenedSource src = resolveSource(core, tableOrSql, RecordsetType::Snapshot, values);
    return readOpened(src, values, [&]() -> long long {
    const RecordsetLayout& l = *src.layout;
    DatabaseCore::Statement st = core.prepare(l.statement, l.sql, src.shown);
    DatabaseCore::bindParams(st, src.params);
    long long rows = 0;
    while (st.step())
        ++rows;
    return rows;
    });
}

void Recordset::eachRow(DatabaseCore& core, const QString& tableOrSql, const std::function<void(const RowValues&)>& each,
                        const std::vector<QVariant>& values)
{
    const OpenedSource src = resolveSource(core, tableOrSql, RecordsetType::Snapshot, values);
    readOpened(src, values, [&] {
    const RecordsetLayout& l = *src.layout;
    DatabaseCore::Statement st = core.prepare(l.statement, l.sql, src.shown);
    DatabaseCore::bindParams(st, src.params);
    const RowValues row(st.get(), l);
    while (st.step())
        each(row);
    });
}

QVariant RowValues::value(int column) const
{
    if (column < 0 || column >= m_layout.visible)
        throw DbError(QStringLiteral("Нет поля с номером %1.").arg(column + 1), m_layout.sql);
    return readColumn(m_statement, column, m_layout.readers[size_t(column)]);
}

// A number the engine holds as one is read as it stands where the recordset would read it so too (a
// Boolean or Single field, and every text, take the recordset's own reading).
static bool plainNumber(sqlite3_stmt* st, int column, Reader reader)
{
    const int storage = sqlite3_column_type(st, column);
    return (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
           && (reader == Reader::Native || reader == Reader::Whole || reader == Reader::Real);
}

double RowValues::number(int column) const
{
    if (column >= 0 && column < m_layout.visible && plainNumber(m_statement, column, m_layout.readers[size_t(column)]))
        return sqlite3_column_double(m_statement, column);
    if (column >= 0 && column < m_layout.visible && sqlite3_column_type(m_statement, column) == SQLITE_NULL
        && m_layout.readers[size_t(column)] != Reader::YesNoField)
        return 0;
    return stored::number(value(column));
}

long long RowValues::whole(int column) const
{
    if (column >= 0 && column < m_layout.visible && plainNumber(m_statement, column, m_layout.readers[size_t(column)])) {
        const double n = sqlite3_column_type(m_statement, column) == SQLITE_INTEGER ? double(sqlite3_column_int64(m_statement, column))
                                                                                    : sqlite3_column_double(m_statement, column);
        return std::isfinite(n) && std::abs(n) < 9.2e18 ? static_cast<long long>(n) : 0;
    }
    return stored::whole(value(column));
}

std::optional<double> RowValues::dateNumber(int column) const
{
    return JetValue::toDateNumber(value(column));
}

QString RowValues::text(int column) const
{
    return JetValue::toText(value(column));
}

QDate RowValues::day(int column) const
{
    if (column >= 0 && column < m_layout.visible) {
        const int storage = sqlite3_column_type(m_statement, column);
        const Reader reader = m_layout.readers[size_t(column)];
        if (storage == SQLITE_NULL && reader != Reader::YesNoField)
            return QDate();
        if ((storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            && (reader == Reader::Native || reader == Reader::Whole || reader == Reader::Real || reader == Reader::Date))
            return JetValue::fromJetDate(sqlite3_column_double(m_statement, column)).date();
    }
    return stored::dayOf(value(column));
}

Recordset::Recordset(std::shared_ptr<DatabaseCore> core, const QString& tableOrSql, RecordsetType type,
                     const std::vector<QVariant>& values)
    : d(std::make_unique<RecordsetData>())
{
    d->core = std::move(core);
    d->source = tableOrSql;
    d->sourceValues = values;
    d->type = type;
    OpenedSource src = resolveSource(*d->core, tableOrSql, type, values);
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
    try {
        requery();
    } catch (DbError& e) {
        if (!values.empty())
            DatabaseCore::nameWithValues(e, d->shown, values);
        throw;
    }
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
    else if (typeId == QMetaType::LongLong && f.type() == DaoType::Long && *static_cast<const qlonglong*>(value.constData()) >= INT_MIN
             && *static_cast<const qlonglong*>(value.constData()) <= INT_MAX)
        slot.setValue(int(*static_cast<const qlonglong*>(value.constData())));   // as the conversion gives it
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
    return d->sourceValues.empty() ? d->source : FillJetParameters(d->source, d->sourceValues);
}

}  // namespace db
