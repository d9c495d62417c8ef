#include "platform/db/RecordsetParts.h"

#include "platform/db/DbError.h"
#include "platform/db/SchemaSql.h"

#include <QSet>

#include <cstdlib>

namespace db {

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
// `engineKey` is a key column left to the engine, which numbers the row the same (-1: none).
static const std::vector<int>& columnsToWrite(RecordsetData& d, int source, bool adding, int engineKey = -1)
{
    std::vector<int>& cols = d.scratchColumns;
    cols.clear();
    if (!d.repeatedTargets) {
        for (int i = 0; i < d.visible; ++i) {
            if (d.columnSource[size_t(i)] != source || i == engineKey)
                continue;
            if (d.dirty[size_t(i)] || (adding && d.isCounter[size_t(i)] && d.buffer[size_t(i)].isValid()))
                cols.push_back(i);
        }
    } else {
        std::vector<char>& seen = d.scratchSeen;
        seen.assign(size_t(d.targetCount), 0);
        for (int i = d.visible - 1; i >= 0; --i) {
            if (d.columnSource[size_t(i)] != source || i == engineKey)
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

// The row watch's value of the row about to be inserted from the buffer, where the recordset knows it as
// the engine will store it (a whole number or nothing written to the watched column); -1 otherwise.
static int ownWatchedInsert(RecordsetData& d, RecordsetSource& src, const std::vector<int>& cols, long long& value)
{
    DatabaseCore& core = *d.core;
    if (!core.rowWatch())
        return -1;
    if (src.watchFound != core.watchGeneration()) {
        src.watchFound = core.watchGeneration();
        src.watchedColumn = -1;
        src.watchedWrittenFor.clear();
        QString column;
        src.watchedSlot = core.watchedColumnOf(src.table, column);
        if (src.watchedSlot >= 0)
            for (int i = 0; i < d.visible; ++i)
                if (d.columnSource[size_t(i)] == int(&src - d.sources.data()) && d.columnTarget[size_t(i)].compare(column, Qt::CaseInsensitive) == 0)
                    src.watchedColumn = i;
    }
    if (src.watchedSlot < 0 || src.watchedColumn < 0)
        return -1;
    // Written only from its own column (a column shown twice writes its last): a column left out
    // takes the table's default, which only the engine knows.
    if (cols.empty() || cols != src.watchedWrittenFor) {
        src.watchedWritten = -1;
        for (int c : cols)
            if (d.columnTarget[size_t(c)].compare(d.columnTarget[size_t(src.watchedColumn)], Qt::CaseInsensitive) == 0)
                src.watchedWritten = c;
        src.watchedWrittenFor = cols;
    }
    const int written = src.watchedWritten;
    if (written < 0)
        return -1;
    const QVariant& v = d.buffer[size_t(written)];
    constexpr long long kExact = 1LL << 53;   // stored the same whatever the column's affinity
    if (v.typeId() == QMetaType::UnknownType || (v.typeId() != QMetaType::Int && v.typeId() != QMetaType::Double && v.isNull()))
        value = 0;
    else if (v.typeId() == QMetaType::Int)
        value = *static_cast<const int*>(v.constData());
    else if (v.typeId() == QMetaType::LongLong && std::llabs(*static_cast<const qlonglong*>(v.constData())) < kExact)
        value = *static_cast<const qlonglong*>(v.constData());
    else
        return -1;
    return src.watchedSlot;
}

// Steps the insert, telling the row watch of the row itself where it knows the watched value.
static void stepInsert(RecordsetData& d, RecordsetSource& src, const std::vector<int>& cols, sqlite3_stmt* stmt)
{
    long long value = 0;
    const int watched = ownWatchedInsert(d, src, cols, value);
    if (watched < 0) {
        DatabaseCore::stepStatement(stmt, d.shown);
        return;
    }
    d.core->beginOwnInsert(watched);
    try {
        DatabaseCore::stepStatement(stmt, d.shown);
    } catch (...) {
        d.core->abandonOwnInsert();
        throw;
    }
    d.core->endOwnInsert(value);
}

// The column holding the new row's reserved key where it is the very number the engine gives the row
// when the key is left out: the engine then appends the row without first looking for the key; -1 otherwise.
static int keyLeftToEngine(RecordsetData& d, const RecordsetSource& src, int source)
{
    const DatabaseCore::Reservation* r = src.reservation.get();
    if (d.mode != EditMode::AddNew || !r || r->engineNext <= 0 || r->totalChanges != d.core->totalChanges())
        return -1;
    for (int i = 0; i < d.visible; ++i) {
        if (d.columnSource[size_t(i)] != source || !d.isCounter[size_t(i)])
            continue;
        const QVariant& v = d.buffer[size_t(i)];
        // Assigned by the caller, or shown twice: written as it stands.
        if (d.dirty[size_t(i)] || v.typeId() != QMetaType::Int)
            return -1;
        return *static_cast<const int*>(v.constData()) == r->engineNext && !d.repeatedTargets ? i : -1;
    }
    return -1;
}

// After an insert that left the key to the engine: the row takes the number it was shown at AddNew,
// should the engine have given another.
static qint64 keepReservedKey(RecordsetData& d, const RecordsetSource& src, int engineKey, qint64 rowid)
{
    if (engineKey < 0)
        return rowid;
    const qint64 reserved = *static_cast<const int*>(d.buffer[size_t(engineKey)].constData());
    if (rowid == reserved)
        return rowid;
    DatabaseCore::Statement st =
        d.core->prepare(QStringLiteral("UPDATE %1 SET rowid = ? WHERE rowid = ?").arg(SchemaSql::quote(src.table)), d.shown);
    sqlite3_bind_int64(st.get(), 1, reserved);
    sqlite3_bind_int64(st.get(), 2, rowid);
    st.step();
    src.reservation->engineNext = 0;
    return reserved;
}

static qint64 insertRow(RecordsetData& d, int source)
{
    RecordsetSource& src = d.sources[size_t(source)];
    const int engineKey = keyLeftToEngine(d, src, source);
    const std::vector<int>& cols = columnsToWrite(d, source, true, engineKey);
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
        stepInsert(d, src, cols, last->stmt);
        qint64 rowid = keepReservedKey(d, src, engineKey, sqlite3_last_insert_rowid(d.core->handle()));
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
    stepInsert(d, src, cols, st.get());
    qint64 rowid = keepReservedKey(d, src, engineKey, sqlite3_last_insert_rowid(d.core->handle()));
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
    // (begun outside any transaction, the savepoint commits at its release: the kept figures' stamp is
    // raised first where the rows written call for it)
    const bool commits = several && sqlite3_get_autocommit(d->core->handle()) != 0;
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
                if (commits)
                    d->core->raiseStampIfDue();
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
        if (commits)
            d->core->raiseStampIfDue();
        if (several)
            d->core->exec(QStringLiteral("RELEASE korvel_rs"));
    } catch (...) {
        if (several) {
            sqlite3_exec(d->core->handle(), "ROLLBACK TO korvel_rs; RELEASE korvel_rs", nullptr, nullptr, nullptr);
            d->core->savepointUndone();
        }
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

}  // namespace db
