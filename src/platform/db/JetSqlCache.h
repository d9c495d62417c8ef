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

// How the values given beside a statement with `?` marks are bound to its kept translation: for each
// SQLite parameter ?N, the value given (its index) or the text's own literal (its value). A plan without
// a translation: the values are written into the text as literals and the text translated as such.
struct JetValuePlan {
    std::shared_ptr<const TranslatedSql> translation;
    std::vector<int> value;            // per ?N: the index of the value given, -1 for the text's own literal
    std::vector<QVariant> literal;     // per ?N: the value of the text's own literal
};

class JetSqlCache {
public:
    explicit JetSqlCache(int capacity = 2000) : m_capacity(capacity) {}

    std::shared_ptr<const TranslatedSql> translate(const QString& jetSql, const SqlCatalog& catalog,
                                                   const TranslateOptions& options = {});
    // The same, with the literals left as parameters, so that the prepared statement serves every
    // statement of the shape. params is empty when the statement has no shareable shape.
    JetBoundSql translateBound(const QString& jetSql, const SqlCatalog& catalog, const TranslateOptions& options = {});
    // The plan kept for the statement `jetSql` (with `?` marks) and values of the forms `codes` (see
    // BoundParameterForms), or null.
    const JetValuePlan* valuePlan(const QString& jetSql, bool addRowids, const QByteArray& codes) const;
    void keepValuePlan(const QString& jetSql, bool addRowids, const QByteArray& codes, JetValuePlan plan);
    void clear();
    // Drops the translations that looked the name up as a stored query (letter case ignored).
    void forgetReadersOf(const QString& queryName);
    int size() const { return int(m_templates.size() + m_exact.size()); }
    // The value of a literal found by JetSqlLexer::fingerprint() as it is bound in place of the literal.
    static QVariant boundValue(const QString& jetSql, const JetSqlLexer::Literal& literal);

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
    // By statement text (one map with the hidden rowids, one without), the plans for its forms of values.
    QHash<QString, std::vector<std::pair<QByteArray, JetValuePlan>>> m_valuePlans[2];
    int m_valuePlanCount = 0;
    // The catalog's signature, asked for again after every change of the catalog (see SqlCatalog).
    QByteArray m_signature;
    bool m_signed = false;
};

} // namespace db
