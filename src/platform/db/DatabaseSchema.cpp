#include "platform/db/DatabaseCoreParts.h"

#include "platform/db/DbError.h"
#include "platform/db/JetValue.h"
#include "platform/db/SchemaSql.h"

#include <QCryptographicHash>

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace db {

using namespace coreparts;

// ---------------------------------------------------------------------------------------------
// Tables, fields and indexes

static const QString kRebuildTable = QStringLiteral("korvel_rebuild");

void DatabaseCore::schemaChanged()
{
    ++m_catalogChanges;
    m_tablesLoaded = false;
    m_tableDefs.clear();
    m_translations.clear();
    m_tableLayouts.clear();
    loadGuarded();
    if (m_watch)
        placeWatchedColumns();
}

void DatabaseCore::loadTableNames()
{
    if (m_tablesLoaded)
        return;
    m_tableNames.clear();
    m_tableOrder.clear();
    m_tableSql.clear();
    Statement st = prepare(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table'"));
    while (st.step()) {
        QString name = columnText(st.get(), 0);
        if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)
            || name.compare(QLatin1String(kQueryTable), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String(kActionTable), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String(kKeptTable), Qt::CaseInsensitive) == 0
            || name.compare(kRebuildTable, Qt::CaseInsensitive) == 0)
            continue;
        const QString folded = foldName(name);
        m_tableNames.insert(folded, name);
        m_tableSql.insert(folded, columnText(st.get(), 1));
        m_tableOrder << name;
    }
    std::sort(m_tableOrder.begin(), m_tableOrder.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    m_tablesLoaded = true;
}

QStringList DatabaseCore::tableNames()
{
    loadTableNames();
    return m_tableOrder;
}

QString DatabaseCore::storedTableName(const QString& name)
{
    loadTableNames();
    return m_tableNames.value(foldName(name));
}

const TableDef& DatabaseCore::tableDef(const QString& name)
{
    QString key = foldName(name);
    auto it = m_tableDefs.constFind(key);
    if (it != m_tableDefs.constEnd())
        return **it;
    QString stored = storedTableName(name);
    if (stored.isEmpty())
        throw DbError(QStringLiteral("Таблица \"%1\" не найдена.").arg(name));
    auto def = std::make_shared<TableDef>(readTableDef(stored));
    m_tableDefs.insert(key, def);
    return *def;
}

TableDef DatabaseCore::readTableDef(const QString& stored)
{
    TableDef def;
    def.name = stored;
    loadTableNames();
    const QString createSql = m_tableSql.value(foldName(stored));
    struct Col {
        QString name, decl;
        bool notNull;
        int pk;
    };
    std::vector<Col> cols;
    {
        Statement st = prepare(QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?)"));
        st.bind(1, stored);
        while (st.step())
            cols.push_back({columnText(st.get(), 0),
                            columnText(st.get(), 1),
                            sqlite3_column_int(st.get(), 2) != 0, sqlite3_column_int(st.get(), 3)});
    }
    int pkCount = int(std::count_if(cols.begin(), cols.end(), [](const Col& c) { return c.pk > 0; }));
    static const QRegularExpression pkName(
        QStringLiteral("CONSTRAINT\\s+(?:\"((?:[^\"]|\"\")*)\"|\\[([^\\]]*)\\]|(\\w+))\\s+PRIMARY\\s+KEY"),
        QRegularExpression::CaseInsensitiveOption);
    QString primaryName;
    auto m = pkName.match(createSql);
    if (m.hasMatch()) {
        primaryName = !m.captured(1).isNull() ? m.captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\""))
                      : !m.captured(2).isNull() ? m.captured(2)
                                                : m.captured(3);
    }
    QString rowidAlias;
    for (const Col& c : cols) {
        FieldDef f;
        f.name = c.name;
        SchemaSql::readDeclaredType(c.decl, f.type, f.size);
        f.required = c.notNull;
        f.attributes = (f.type == DaoType::Text || f.type == DaoType::Memo) ? VariableField : FixedField;
        if (c.pk == 1 && pkCount == 1 && c.decl.trimmed().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0) {
            f.type = DaoType::Long;
            f.size = 4;
            f.attributes = AutoIncrField | FixedField;
            f.required = false;
            rowidAlias = c.name;
        }
        def.fields.push_back(f);
    }
    if (!rowidAlias.isEmpty() && !primaryName.isEmpty()) {
        IndexDef ix;
        ix.name = primaryName;
        ix.fields = QStringLiteral("+") + rowidAlias;
        ix.primary = true;
        ix.unique = true;
        def.indexes.push_back(ix);
    }
    struct RawIndex {
        QString name;
        bool unique;
        QString origin;
    };
    std::vector<RawIndex> raw;
    {
        Statement st = prepare(QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list(?)"));
        st.bind(1, stored);
        while (st.step())
            raw.push_back({columnText(st.get(), 0),
                           sqlite3_column_int(st.get(), 1) != 0,
                           columnText(st.get(), 2)});
    }
    std::reverse(raw.begin(), raw.end());   // the list gives the newest first
    std::vector<IndexDef> others;
    for (const RawIndex& r : raw) {
        IndexDef ix;
        ix.unique = r.unique;
        QStringList parts;
        Statement st = prepare(QStringLiteral("SELECT name, \"desc\" FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno"));
        st.bind(1, r.name);
        while (st.step()) {
            const unsigned char* n = sqlite3_column_text(st.get(), 0);
            if (!n)
                continue;
            parts << (sqlite3_column_int(st.get(), 1) ? QStringLiteral("-") : QStringLiteral("+"))
                         + QString::fromUtf8(reinterpret_cast<const char*>(n));
        }
        ix.fields = parts.join(QLatin1Char(';'));
        if (r.origin == QLatin1String("pk")) {
            ix.name = primaryName.isEmpty() ? QStringLiteral("PrimaryKey") : primaryName;
            ix.primary = true;
            def.indexes.insert(def.indexes.begin(), ix);
            continue;
        }
        bool primary = false;
        ix.name = r.origin == QLatin1String("c") ? SchemaSql::logicalIndexName(stored, r.name, primary) : r.name;
        ix.primary = primary;
        if (primary)
            def.indexes.insert(def.indexes.begin(), ix);
        else
            others.push_back(ix);
    }
    for (const IndexDef& ix : others)
        def.indexes.push_back(ix);
    return def;
}

static void validateDefinition(const TableDef& def)
{
    if (def.name.trimmed().isEmpty())
        throw DbError(QStringLiteral("Не задано имя таблицы."));
    if (def.fields.empty())
        throw DbError(QStringLiteral("В таблице \"%1\" нет полей.").arg(def.name));
    QSet<QString> names;
    int counters = 0;
    for (const FieldDef& f : def.fields) {
        if (f.name.trimmed().isEmpty())
            throw DbError(QStringLiteral("В таблице \"%1\" есть поле без имени.").arg(def.name));
        if (names.contains(foldName(f.name)))
            throw DbError(QStringLiteral("Поле \"%1\" в таблице \"%2\" повторяется.").arg(f.name, def.name));
        names.insert(foldName(f.name));
        if (f.isAutoIncrement() && ++counters > 1)
            throw DbError(QStringLiteral("В таблице \"%1\" может быть только одно поле-счётчик.").arg(def.name));
        if (f.type == DaoType::Text && (f.size < 0 || f.size > 255))
            throw DbError(QStringLiteral("Размер текстового поля \"%1\" должен быть от 1 до 255.").arg(f.name));
    }
    QSet<QString> indexNames;
    int primaries = 0;
    for (const IndexDef& ix : def.indexes) {
        if (ix.name.trimmed().isEmpty())
            throw DbError(QStringLiteral("В таблице \"%1\" есть индекс без имени.").arg(def.name));
        if (indexNames.contains(foldName(ix.name)))
            throw DbError(QStringLiteral("Индекс \"%1\" в таблице \"%2\" уже есть.").arg(ix.name, def.name));
        indexNames.insert(foldName(ix.name));
        if (ix.primary && ++primaries > 1)
            throw DbError(QStringLiteral("В таблице \"%1\" может быть только один первичный ключ.").arg(def.name));
        QStringList fields = ix.fieldNames();
        if (fields.isEmpty())
            throw DbError(QStringLiteral("У индекса \"%1\" не заданы поля.").arg(ix.name));
        for (const QString& f : fields)
            if (!def.field(f))
                throw DbError(QStringLiteral("Поле \"%1\" индекса \"%2\" не найдено в таблице \"%3\".")
                                  .arg(f, ix.name, def.name));
    }
}

void DatabaseCore::createTable(const TableDef& input)
{
    TableDef def = input;
    def.name = def.name.trimmed();
    validateDefinition(def);
    if (!storedTableName(def.name).isEmpty())
        throw DbError(QStringLiteral("Таблица \"%1\" уже существует.").arg(def.name));
    if (isQuery(def.name))
        throw DbError(QStringLiteral("Имя \"%1\" уже занято сохранённым запросом.").arg(def.name));
    atomically([&] {
        for (const QString& sql : SchemaSql::createTable(def, def.name))
            exec(sql);
    });
    schemaChanged();
}

void DatabaseCore::dropTable(const QString& name)
{
    QString stored = storedTableName(name);
    if (stored.isEmpty())
        throw DbError(QStringLiteral("Таблица \"%1\" не найдена.").arg(name));
    exec(QStringLiteral("DROP TABLE ") + SchemaSql::quote(stored));
    if (auto r = m_reservations.value(foldName(stored)))
        *r = Reservation();
    schemaChanged();
}

static const FieldDef& requireField(const TableDef& def, const QString& field)
{
    const FieldDef* f = def.field(field);
    if (!f)
        throw DbError(QStringLiteral("Поле \"%1\" не найдено в таблице \"%2\".").arg(field, def.name));
    return *f;
}

void DatabaseCore::renameField(const QString& table, const QString& from, const QString& to)
{
    TableDef def = tableDef(table);
    const FieldDef& f = requireField(def, from);
    QString target = to.trimmed();
    if (target.isEmpty())
        throw DbError(QStringLiteral("Не задано новое имя поля."));
    const FieldDef* existing = def.field(target);
    if (existing && existing != &f)
        throw DbError(QStringLiteral("Поле \"%1\" в таблице \"%2\" уже есть.").arg(target, def.name));
    if (f.name == target)
        return;
    exec(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
             .arg(SchemaSql::quote(def.name), SchemaSql::quote(f.name), SchemaSql::quote(target)));
    schemaChanged();
}

void DatabaseCore::addField(const QString& table, const FieldDef& field)
{
    TableDef def = tableDef(table);
    if (def.field(field.name))
        throw DbError(QStringLiteral("Поле \"%1\" в таблице \"%2\" уже есть.").arg(field.name, def.name));
    TableDef grown = def;
    grown.fields.push_back(field);
    validateDefinition(grown);
    if (field.isAutoIncrement() || field.required) {
        QStringList sourceOf;
        for (const FieldDef& f : def.fields)
            sourceOf << f.name;
        sourceOf << QString();
        rebuildTable(def.name, grown, sourceOf);
        return;
    }
    QString sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                      .arg(SchemaSql::quote(def.name), SchemaSql::quote(field.name), SchemaSql::declaredType(field));
    if (field.type == DaoType::Boolean)
        sql += QStringLiteral(" DEFAULT 0");
    exec(sql);
    schemaChanged();
}

void DatabaseCore::dropField(const QString& table, const QString& field)
{
    TableDef def = tableDef(table);
    const FieldDef& f = requireField(def, field);
    for (const IndexDef& ix : def.indexes)
        if (ix.fieldNames().contains(f.name, Qt::CaseInsensitive))
            throw DbError(QStringLiteral("Поле \"%1\" входит в индекс \"%2\" таблицы \"%3\"; сначала удалите индекс.")
                              .arg(f.name, ix.name, def.name));
    if (def.fields.size() == 1)
        throw DbError(QStringLiteral("Нельзя удалить единственное поле таблицы \"%1\".").arg(def.name));
    if (f.isAutoIncrement()) {
        TableDef shrunk = def;
        QStringList sourceOf;
        shrunk.fields.erase(shrunk.fields.begin() + shrunk.fieldIndex(f.name));
        for (const FieldDef& g : shrunk.fields)
            sourceOf << g.name;
        rebuildTable(def.name, shrunk, sourceOf);
        return;
    }
    exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(SchemaSql::quote(def.name), SchemaSql::quote(f.name)));
    schemaChanged();
}

void DatabaseCore::changeFieldType(const QString& table, const QString& field, DaoType type, int size)
{
    TableDef def = tableDef(table);
    int index = def.fieldIndex(field);
    if (index < 0)
        requireField(def, field);
    TableDef changed = def;
    FieldDef& f = changed.fields[size_t(index)];
    f.type = type;
    f.size = type == DaoType::Text ? (size > 0 ? size : 255) : daoTypeSize(type);
    f.attributes = (type == DaoType::Text || type == DaoType::Memo) ? VariableField : FixedField;
    validateDefinition(changed);
    QStringList sourceOf;
    for (const FieldDef& g : def.fields)
        sourceOf << g.name;
    rebuildTable(def.name, changed, sourceOf, index);
}

void DatabaseCore::createIndex(const QString& table, const IndexDef& input)
{
    TableDef def = tableDef(table);
    IndexDef index = input;
    index.name = index.name.trimmed();
    if (index.primary)
        index.unique = true;
    // Field names as stored.
    QStringList parts;
    for (QString part : index.fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        part = part.trimmed();
        QString mark = part.startsWith(QLatin1Char('-')) ? QStringLiteral("-") : QStringLiteral("+");
        if (part.startsWith(QLatin1Char('-')) || part.startsWith(QLatin1Char('+')))
            part = part.mid(1).trimmed();
        parts << mark + requireField(def, part).name;
    }
    index.fields = parts.join(QLatin1Char(';'));
    TableDef grown = def;
    grown.indexes.push_back(index);
    validateDefinition(grown);
    if (index.primary && SchemaSql::primaryInTable(grown, index)) {
        QStringList sourceOf;
        for (const FieldDef& f : def.fields)
            sourceOf << f.name;
        rebuildTable(def.name, grown, sourceOf);
        return;
    }
    exec(SchemaSql::createIndex(def.name, index, grown));
    schemaChanged();
}

void DatabaseCore::dropIndex(const QString& table, const QString& name)
{
    TableDef def = tableDef(table);
    const IndexDef* ix = def.index(name);
    if (!ix)
        throw DbError(QStringLiteral("Индекс \"%1\" не найден в таблице \"%2\".").arg(name, def.name));
    if (ix->primary && SchemaSql::primaryInTable(def, *ix)) {
        TableDef shrunk = def;
        shrunk.indexes.erase(shrunk.indexes.begin() + (ix - def.indexes.data()));
        QStringList sourceOf;
        for (const FieldDef& f : def.fields)
            sourceOf << f.name;
        rebuildTable(def.name, shrunk, sourceOf);
        return;
    }
    exec(QStringLiteral("DROP INDEX ") + SchemaSql::quote(SchemaSql::physicalIndexName(def.name, *ix, def)));
    schemaChanged();
}

void DatabaseCore::rebuildTable(const QString& table, const TableDef& input, const QStringList& sourceOf,
                                int convertField)
{
    TableDef def = input;
    def.name = table;
    atomically([&] {
        QString old = SchemaSql::quote(table);
        QString tmp = SchemaSql::quote(kRebuildTable);
        exec(QStringLiteral("DROP TABLE IF EXISTS ") + tmp);
        qint64 sequence = -1;
        {
            Statement st = prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'sqlite_sequence'"));
            if (st.step()) {
                st.release();
                Statement seq = prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"));
                seq.bind(1, table);
                if (seq.step())
                    sequence = sqlite3_column_int64(seq.get(), 0);
            }
        }
        QStringList statements = SchemaSql::createTable(def, kRebuildTable);
        exec(statements.front());
        QStringList to, from;
        bool hasCounter = SchemaSql::counterField(def) >= 0;
        if (!hasCounter) {
            to << QStringLiteral("rowid");
            from << QStringLiteral("rowid");
        }
        for (size_t i = 0; i < def.fields.size(); ++i) {
            if (size_t(i) < size_t(sourceOf.size()) && !sourceOf[int(i)].isEmpty()) {
                to << SchemaSql::quote(def.fields[i].name);
                from << SchemaSql::quote(sourceOf[int(i)]);
            }
        }
        exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                 .arg(tmp, to.join(QStringLiteral(", ")), from.join(QStringLiteral(", ")), old));
        if (convertField >= 0) {
            const FieldDef& f = def.fields[size_t(convertField)];
            Statement read = prepare(QStringLiteral("SELECT rowid, %1 FROM %2").arg(SchemaSql::quote(sourceOf[convertField]), old));
            Statement write = prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(tmp, SchemaSql::quote(f.name)));
            while (read.step()) {
                QVariant v;
                sqlite3_stmt* r = read.get();
                switch (sqlite3_column_type(r, 1)) {
                case SQLITE_INTEGER: v = qint64(sqlite3_column_int64(r, 1)); break;
                case SQLITE_FLOAT: v = sqlite3_column_double(r, 1); break;
                case SQLITE_TEXT: v = columnText(r, 1); break;
                default: break;
                }
                const FieldDef& before = tableDef(table).fields[size_t(convertField)];
                if (before.type == DaoType::Date && v.isValid() && v.typeId() != QMetaType::QString)
                    v = JetValue::fromJetDate(v.toDouble());
                else if (before.type == DaoType::Boolean && v.isValid() && f.type != DaoType::Boolean
                         && (f.type == DaoType::Text || f.type == DaoType::Memo))
                    v = v.toLongLong() != 0 ? -1 : 0;
                else if (before.type == DaoType::Single && v.isValid() && v.typeId() != QMetaType::QString
                         && (f.type == DaoType::Text || f.type == DaoType::Memo))
                    v = JetValue::numberToText(v.toDouble(), true);   // a Single reads as its 7 digits
                QVariant converted = JetValue::convertForField(v, f.type, f.size, f.name);
                write.bind(1, converted);
                sqlite3_bind_int64(write.get(), 2, sqlite3_column_int64(r, 0));
                write.step();
                sqlite3_reset(write.get());
            }
        }
        exec(QStringLiteral("DROP TABLE ") + old);
        exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(tmp, old));
        for (const QString& sql : SchemaSql::createTable(def, table).mid(1))
            exec(sql);
        if (sequence >= 0) {
            Statement update = prepare(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?1) WHERE name = ?2"));
            update.bind(1, sequence);
            update.bind(2, table);
            update.step();
            update.release();
            if (sqlite3_changes(m_db) == 0 && hasCounter) {
                Statement insert = prepare(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?1, ?2)"));
                insert.bind(1, table);
                insert.bind(2, sequence);
                insert.step();
            }
        }
        schemaChanged();
    });
}

// ---------------------------------------------------------------------------------------------
// SqlCatalog

bool DatabaseCore::isTable(const QString& name) const
{
    return !const_cast<DatabaseCore*>(this)->storedTableName(name).isEmpty();
}

QByteArray DatabaseCore::signature() const
{
    const_cast<DatabaseCore*>(this)->loadTableNames();
    QCryptographicHash digest(QCryptographicHash::Sha256);
    const auto add = [&digest](const QString& text) {
        digest.addData(QByteArrayView(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
        digest.addData(QByteArrayView("\0\0", 2));
    };
    QStringList tables = m_tableSql.keys();
    tables.sort();
    for (const QString& table : tables) {
        add(table);
        add(m_tableNames.value(table));
        add(m_tableSql.value(table));
    }
    digest.addData(QByteArrayView("\1", 1));
    QStringList queries = m_queries.keys();
    queries.sort();
    for (const QString& query : queries) {
        add(query);
        add(m_queries.value(query).name);
        add(m_queries.value(query).sql);
    }
    return digest.result();
}

bool DatabaseCore::isQuery(const QString& name) const
{
    return m_queries.contains(foldName(name));
}

QString DatabaseCore::tableName(const QString& name) const
{
    return const_cast<DatabaseCore*>(this)->storedTableName(name);
}

std::vector<CatalogColumn> DatabaseCore::tableColumns(const QString& table) const
{
    std::vector<CatalogColumn> out;
    if (!isTable(table))
        return out;
    const TableDef& def = const_cast<DatabaseCore*>(this)->tableDef(table);
    for (const FieldDef& f : def.fields) {
        ColumnHint hint = ColumnHint::None;
        switch (f.type) {
        case DaoType::Text:
        case DaoType::Memo: hint = ColumnHint::Text; break;
        case DaoType::Date: hint = ColumnHint::Date; break;
        case DaoType::Boolean: hint = ColumnHint::Boolean; break;
        case DaoType::Byte:
        case DaoType::Integer:
        case DaoType::Long: hint = ColumnHint::Integer; break;
        default: hint = ColumnHint::Real; break;
        }
        out.push_back({f.name, hint, int(f.type), f.type == DaoType::Text ? f.size : 0});
    }
    return out;
}

QString DatabaseCore::querySql(const QString& name) const
{
    auto it = m_queries.constFind(foldName(name));
    return it == m_queries.constEnd() ? QString() : it->sql;
}

}  // namespace db
