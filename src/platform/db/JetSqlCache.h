#pragma once

#include "platform/db/JetSql.h"
#include "platform/db/JetSqlLexer.h"

#include <QHash>
#include <QVariant>
#include <memory>

namespace db {

// Translations kept for reuse. Statements that differ only in their literals (the usual
// "... WHERE id = 17" built by the program) share one translation: the literals are put into it,
// so a repeated statement shape is not parsed again. Clear it whenever tables or columns change;
// when one stored query changes, forgetReadersOf() drops only the translations that read it (directly
// or through other stored queries), so the rest stay ready.
// A translation whose literals are SQL parameters ?1, ?2, ... with the values to bind to them.
struct JetBoundSql {
    std::shared_ptr<const TranslatedSql> translation;   // sql / selectSql with ?N for the N-th literal
    std::vector<QVariant> params;   // qint64 / double / QString (dates as Jet date numbers, double)
};

class JetSqlCache {
public:
    explicit JetSqlCache(int capacity = 2000) : m_capacity(capacity) {}

    std::shared_ptr<const TranslatedSql> translate(const QString& jetSql, const SqlCatalog& catalog,
                                                   const TranslateOptions& options = {});
    // The same, with the literals left as parameters, so that the prepared statement serves every
    // statement of the shape. params is empty when the statement has no shareable shape.
    JetBoundSql translateBound(const QString& jetSql, const SqlCatalog& catalog, const TranslateOptions& options = {});
    void clear();
    // Drops the translations that looked the name up as a stored query (letter case ignored).
    void forgetReadersOf(const QString& queryName);
    int size() const { return int(m_templates.size() + m_exact.size()); }

private:
    std::shared_ptr<const TranslatedSql> instantiate(const TranslatedSql& shape, const QString& jetSql,
                                                     const std::vector<JetSqlLexer::Literal>& literals) const;
    QString render(const QString& templ, const QString& jetSql, const std::vector<JetSqlLexer::Literal>& literals) const;
    void makeRoom();
    // The shape of a statement with markers for its literals, or null when its literals shape the result.
    std::shared_ptr<const TranslatedSql> shapeOf(const QString& jetSql, const SqlCatalog& catalog,
                                                 const TranslateOptions& options);
    static QString parameterized(const QString& templ);

    // The stored-query names each cached translation looked up, by the key of its map entry.
    using Reads = QHash<QString, QStringList>;
    static void forgetIn(QHash<QString, std::shared_ptr<const TranslatedSql>>& map, Reads& reads, const QString& name);

    int m_capacity;
    Reads m_templateReads;
    Reads m_exactReads;
    Reads m_boundReads;
    QStringList m_lastReads;   // the names the last translation looked up
    QHash<QString, std::shared_ptr<const TranslatedSql>> m_templates;   // by fingerprint; sql holds markers
    QHash<QString, std::shared_ptr<const TranslatedSql>> m_exact;       // by text, when literals shape the result
    QHash<QString, std::shared_ptr<const TranslatedSql>> m_bound;       // by fingerprint; sql holds ?N
    QString m_key;
    std::vector<JetSqlLexer::Literal> m_literals;
};

} // namespace db
