#include "platform/db/JetSqlCache.h"
#include "platform/db/ProcessConnections.h"

#include <QSet>

#include <mutex>
#include <optional>

#include "platform/db/JetSqlParser.h"
#include "platform/db/JetSqlWriter.h"

namespace db {

namespace {

// The catalog as the translator sees it, noting every name it asks about as a stored query.
class RecordingCatalog : public SqlCatalog {
public:
    RecordingCatalog(const SqlCatalog& inner, QStringList& reads)
        : m_inner(inner), m_reads(reads), m_seen(reads.cbegin(), reads.cend())
    {
    }
    bool isTable(const QString& name) const override { return m_inner.isTable(name); }
    bool isQuery(const QString& name) const override
    {
        note(name);
        return m_inner.isQuery(name);
    }
    QString tableName(const QString& name) const override { return m_inner.tableName(name); }
    std::vector<CatalogColumn> tableColumns(const QString& table) const override { return m_inner.tableColumns(table); }
    QString querySql(const QString& name) const override
    {
        note(name);
        return m_inner.querySql(name);
    }

private:
    void note(const QString& name) const
    {
        // A set beside the list: a statement naming thousands of sources would otherwise search the
        // list once for each of them.
        const QString folded = name.trimmed().toLower();
        if (!m_seen.contains(folded)) {
            m_seen.insert(folded);
            m_reads << folded;
        }
    }
    const SqlCatalog& m_inner;
    QStringList& m_reads;
    mutable QSet<QString> m_seen;
};


// The translations with their literals as parameters made on every connection of this process, by the
// catalog's signature and the statement's fingerprint: a file opened again, or another with the same
// tables and stored queries, does not translate again what an earlier connection translated. Each
// connection takes its own copy, since it keeps its own things with a translation.
struct SharedTranslation {
    std::shared_ptr<const TranslatedSql> bound;   // null: literals shape the statement
    QStringList reads;
};

class SharedTranslations {
public:
    std::optional<SharedTranslation> find(const QByteArray& key)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_entries.constFind(key);
        if (it == m_entries.constEnd())
            return std::nullopt;
        return *it;
    }
    void keep(const QByteArray& key, SharedTranslation entry)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_entries.size() >= kCapacity)
            m_entries.clear();
        m_entries.insert(key, std::move(entry));
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.clear();
    }

private:
    static constexpr qsizetype kCapacity = 4000;
    std::mutex m_mutex;
    QHash<QByteArray, SharedTranslation> m_entries;
};

SharedTranslations& sharedTranslations()
{
    static SharedTranslations translations;
    return translations;
}

}  // namespace

void forgetSharedTranslations()
{
    sharedTranslations().clear();
}

namespace {

// A copy of `t` without what a connection attached to it.
std::shared_ptr<const TranslatedSql> ownCopy(const std::shared_ptr<const TranslatedSql>& t)
{
    if (!t)
        return nullptr;
    auto copy = std::make_shared<TranslatedSql>(*t);
    copy->recordsetLayout.reset();
    return copy;
}

}  // namespace

const JetValuePlan* JetSqlCache::valuePlan(const QString& jetSql, bool addRowids, const QByteArray& codes) const
{
    const auto& plans = m_valuePlans[addRowids ? 1 : 0];
    const auto it = plans.constFind(jetSql);
    if (it == plans.constEnd())
        return nullptr;
    for (const auto& [forms, plan] : *it)
        if (forms == codes)
            return &plan;
    return nullptr;
}

void JetSqlCache::keepValuePlan(const QString& jetSql, bool addRowids, const QByteArray& codes, JetValuePlan plan)
{
    // Kept apart from the translations' room: a plan holds only its translation, which may go from the
    // translations' maps first and then lives on with its plans.
    if (m_valuePlanCount >= m_capacity) {
        m_valuePlans[0].clear();
        m_valuePlans[1].clear();
        m_valuePlanCount = 0;
    }
    m_valuePlans[addRowids ? 1 : 0][jetSql].emplace_back(codes, std::move(plan));
    ++m_valuePlanCount;
}

void JetSqlCache::clear()
{
    m_signed = false;
    m_valuePlans[0].clear();
    m_valuePlans[1].clear();
    m_valuePlanCount = 0;
    m_templates.clear();
    m_exact.clear();
    m_bound.clear();
    m_templateReads.clear();
    m_exactReads.clear();
    m_boundReads.clear();
}

void JetSqlCache::forgetIn(QHash<QString, std::shared_ptr<const TranslatedSql>>& map, Reads& reads, const QString& name)
{
    for (auto it = reads.begin(); it != reads.end();) {
        if (it->contains(name)) {
            map.remove(it.key());
            it = reads.erase(it);
        } else {
            ++it;
        }
    }
}

void JetSqlCache::forgetReadersOf(const QString& queryName)
{
    const QString name = queryName.trimmed().toLower();
    // Stored queries change seldom: the plans go whole, and are made again from the translations kept.
    m_signed = false;
    m_valuePlans[0].clear();
    m_valuePlans[1].clear();
    m_valuePlanCount = 0;
    forgetIn(m_templates, m_templateReads, name);
    forgetIn(m_exact, m_exactReads, name);
    forgetIn(m_bound, m_boundReads, name);
}

void JetSqlCache::makeRoom()
{
    if (m_templates.size() + m_exact.size() + m_bound.size() >= m_capacity) clear();
}

QString JetSqlCache::parameterized(const QString& templ)
{
    // Literals that stand in the translation once each and in their order become plain "?" marks:
    // the engine numbers those as they come, where it looks every numbered one up in a list of the
    // names, which for a list of a thousand ids costs more than the rest of the statement's preparing.
    const int n = templ.size();
    bool inOrder = true;
    for (int i = 0, next = 0; i < n && inOrder; ++i) {
        if (templ[i].unicode() != JetSqlWriter::kMarkerStart) continue;
        int j = i + 1;
        int index = 0;
        while (j < n && templ[j].unicode() != JetSqlWriter::kMarkerEnd) index = index * 10 + templ[j++].digitValue();
        inOrder = index == next++;
        i = j;
    }
    QString out;
    out.reserve(templ.size());
    for (int i = 0; i < n; ++i) {
        if (templ[i].unicode() != JetSqlWriter::kMarkerStart) { out += templ[i]; continue; }
        int j = i + 1;
        int index = 0;
        while (j < n && templ[j].unicode() != JetSqlWriter::kMarkerEnd) index = index * 10 + templ[j++].digitValue();
        out += inOrder ? QString(u'?') : u'?' + QString::number(index + 1);
        i = j;
    }
    return out;
}

std::shared_ptr<const TranslatedSql> JetSqlCache::shapeOf(const QString& jetSql, const SqlCatalog& catalog,
                                                          const TranslateOptions& options)
{
    JetArena arena;
    JetSqlParser parser(jetSql, arena, true);
    const JetStatement st = parser.parseStatement();
    if (st.kind == JetStatement::Other || size_t(parser.literalCount()) != m_literals.size()) return nullptr;
    m_lastReads.clear();
    RecordingCatalog recording(catalog, m_lastReads);
    JetSqlWriter writer(recording, jetSql, options, true);
    TranslatedSql shape = writer.write(st);
    if (!st.fixedLiterals.empty() || !writer.fixedLiterals().empty()) return nullptr;
    return std::make_shared<const TranslatedSql>(std::move(shape));
}

JetBoundSql JetSqlCache::translateBound(const QString& jetSql, const SqlCatalog& catalog, const TranslateOptions& options)
{
    JetBoundSql out;
    const QChar optionMark = options.addRowids ? u'R' : u'-';
    if (!JetSqlLexer::fingerprint(jetSql, m_key, m_literals, optionMark) || m_literals.empty()) {
        out.translation = translate(jetSql, catalog, options);
        return out;
    }
    std::shared_ptr<const TranslatedSql> bound;
    auto it = m_bound.constFind(m_key);
    if (it != m_bound.constEnd()) {
        bound = *it;
    } else {
        const QString key = m_key;   // shapeOf may not change it, but keep the key apart from the scratch
        if (!m_signed) {
            m_signature = catalog.signature();
            m_signed = true;
        }
        QByteArray sharedKey;
        std::optional<SharedTranslation> shared;
        if (!m_signature.isEmpty()) {
            sharedKey = m_signature + QByteArray(reinterpret_cast<const char*>(key.utf16()), key.size() * 2);
            shared = sharedTranslations().find(sharedKey);
        }
        if (shared) {
            bound = ownCopy(shared->bound);
            m_lastReads = shared->reads;
        } else {
            const std::vector<JetSqlLexer::Literal> literals = m_literals;
            m_lastReads.clear();
            std::shared_ptr<const TranslatedSql> shape = shapeOf(jetSql, catalog, options);
            m_literals = literals;
            if (shape) {
                auto t = std::make_shared<TranslatedSql>(*shape);
                t->sql = parameterized(shape->sql);
                if (!shape->selectSql.isEmpty()) t->selectSql = parameterized(shape->selectSql);
                bound = t;
            }
            if (!sharedKey.isEmpty())
                sharedTranslations().keep(sharedKey, SharedTranslation{ownCopy(bound), m_lastReads});
        }
        makeRoom();
        m_bound.insert(key, bound);   // a null entry: literals shape this statement
        if (!m_lastReads.isEmpty())
            m_boundReads.insert(key, m_lastReads);
    }
    if (!bound) {
        out.translation = translate(jetSql, catalog, options);
        return out;
    }
    out.translation = bound;
    out.params.reserve(m_literals.size());
    for (const JetSqlLexer::Literal& l : m_literals)
        out.params.push_back(boundValue(jetSql, l));
    return out;
}

QVariant JetSqlCache::boundValue(const QString& jetSql, const JetSqlLexer::Literal& l)
{
    switch (l.kind) {
    case 'S': return JetSqlLexer::literalValue(jetSql, l);
    case 'I': {
        // A number is read where it stands in the text.
        const QStringView value = QStringView(jetSql).mid(l.start, l.length);
        bool ok = false;
        const qint64 v = value.toLongLong(&ok);
        return ok ? QVariant(v) : QVariant(value.toDouble());
    }
    case 'R': return QStringView(jetSql).mid(l.start, l.length).toDouble();
    case 'D': {
        const QString value = JetSqlLexer::literalValue(jetSql, l);
        const auto d = JetSqlWriter::parseDateLiteral(value);
        if (!d) throw JetSqlError(QStringLiteral("Неверная дата #%1# в инструкции SQL.").arg(value), jetSql);
        return *d;
    }
    }
    return QVariant();
}

QString JetSqlCache::render(const QString& templ, const QString& jetSql,
                            const std::vector<JetSqlLexer::Literal>& literals) const
{
    QString out;
    out.reserve(templ.size() + jetSql.size());
    const int n = templ.size();
    int from = 0;
    for (int i = 0; i < n; ++i) {
        if (templ[i].unicode() != JetSqlWriter::kMarkerStart) continue;
        out += QStringView(templ).mid(from, i - from);
        int j = i + 1;
        int index = 0;
        while (j < n && templ[j].unicode() != JetSqlWriter::kMarkerEnd) index = index * 10 + templ[j++].digitValue();
        const JetSqlLexer::Literal& l = literals[size_t(index)];
        if (l.kind == 'S' || l.kind == 'D')
            out += JetSqlWriter::renderLiteral(l.kind, JetSqlLexer::literalValue(jetSql, l), jetSql);
        else
            out += QStringView(jetSql).mid(l.start, l.length);
        i = j;
        from = j + 1;
    }
    out += QStringView(templ).mid(from);
    return out;
}

std::shared_ptr<const TranslatedSql> JetSqlCache::instantiate(const TranslatedSql& shape, const QString& jetSql,
                                                              const std::vector<JetSqlLexer::Literal>& literals) const
{
    auto t = std::make_shared<TranslatedSql>(shape);
    t->sql = render(shape.sql, jetSql, literals);
    if (!shape.selectSql.isEmpty()) t->selectSql = render(shape.selectSql, jetSql, literals);
    return t;
}

std::shared_ptr<const TranslatedSql> JetSqlCache::translate(const QString& jetSql, const SqlCatalog& catalog,
                                                            const TranslateOptions& options)
{
    const QChar optionMark = options.addRowids ? u'R' : u'-';
    const bool readable = JetSqlLexer::fingerprint(jetSql, m_key, m_literals, optionMark);
    if (readable) {
        auto it = m_templates.constFind(m_key);
        if (it != m_templates.constEnd()) return instantiate(**it, jetSql, m_literals);
    }
    const QString exactKey = optionMark + jetSql;
    auto ex = m_exact.constFind(exactKey);
    if (ex != m_exact.constEnd()) return *ex;

    // A statement without literals of its own has nothing to share with others: its shape is its text.
    if (readable && !m_literals.empty()) {
        if (auto shape = shapeOf(jetSql, catalog, options)) {
            makeRoom();
            m_templates.insert(m_key, shape);
            if (!m_lastReads.isEmpty())
                m_templateReads.insert(m_key, m_lastReads);
            return instantiate(*shape, jetSql, m_literals);
        }
    }
    makeRoom();
    m_lastReads.clear();
    RecordingCatalog recording(catalog, m_lastReads);
    auto result = std::make_shared<const TranslatedSql>(JetSql::translate(jetSql, recording, options));
    m_exact.insert(exactKey, result);
    if (!m_lastReads.isEmpty())
        m_exactReads.insert(exactKey, m_lastReads);
    return result;
}

} // namespace db
