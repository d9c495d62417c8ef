#include "platform/db/JetSqlCache.h"

#include "platform/db/JetSqlParser.h"
#include "platform/db/JetSqlWriter.h"

namespace db {

void JetSqlCache::clear()
{
    m_templates.clear();
    m_exact.clear();
}

void JetSqlCache::makeRoom()
{
    if (m_templates.size() + m_exact.size() >= m_capacity) clear();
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
    const bool readable = JetSqlLexer::fingerprint(jetSql, m_key, m_literals);
    if (readable) {
        m_key.prepend(optionMark);
        auto it = m_templates.constFind(m_key);
        if (it != m_templates.constEnd()) return instantiate(**it, jetSql, m_literals);
    }
    const QString exactKey = optionMark + jetSql;
    auto ex = m_exact.constFind(exactKey);
    if (ex != m_exact.constEnd()) return *ex;

    if (readable) {
        JetArena arena;
        JetSqlParser parser(jetSql, arena, true);
        const JetStatement st = parser.parseStatement();
        if (st.kind != JetStatement::Other && size_t(parser.literalCount()) == m_literals.size()) {
            JetSqlWriter writer(catalog, jetSql, options, true);
            const TranslatedSql shape = writer.write(st);
            if (st.fixedLiterals.empty() && writer.fixedLiterals().empty()) {
                makeRoom();
                auto stored = std::make_shared<const TranslatedSql>(shape);
                m_templates.insert(m_key, stored);
                return instantiate(*stored, jetSql, m_literals);
            }
        }
    }
    makeRoom();
    auto result = std::make_shared<const TranslatedSql>(JetSql::translate(jetSql, catalog, options));
    m_exact.insert(exactKey, result);
    return result;
}

} // namespace db
