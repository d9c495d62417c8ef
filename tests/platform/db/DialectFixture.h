#pragma once

// A raw SQLite connection with the Jet functions, a small catalogue of tables and stored queries, and a
// helper that translates a Jet statement, runs it and returns its rows as text.

#include "platform/db/JetSql.h"
#include "platform/db/JetSqlCache.h"

#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <map>

namespace dialect_test {

class FakeCatalog : public db::SqlCatalog {
public:
    std::map<QString, std::vector<db::CatalogColumn>> tables;   // key: lower-case name
    std::map<QString, QString> storedNames;
    std::map<QString, QString> queries;                          // key: lower-case name

    bool isTable(const QString& n) const override { return tables.count(n.toLower()) > 0; }
    bool isQuery(const QString& n) const override { return queries.count(n.toLower()) > 0; }
    QString tableName(const QString& n) const override
    {
        auto it = storedNames.find(n.toLower());
        return it == storedNames.end() ? QString() : it->second;
    }
    std::vector<db::CatalogColumn> tableColumns(const QString& t) const override
    {
        auto it = tables.find(t.toLower());
        return it == tables.end() ? std::vector<db::CatalogColumn>{} : it->second;
    }
    QString querySql(const QString& n) const override
    {
        auto it = queries.find(n.toLower());
        return it == queries.end() ? QString() : it->second;
    }
};

class DialectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(sqlite3_open(":memory:", &m_db), SQLITE_OK);
        db::registerJetFunctions(m_db);
        // as the database layer opens its files: an unknown name is an error, never a text
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    }
    // every statement a test prepared is finalized by then
    void TearDown() override { EXPECT_EQ(sqlite3_close(m_db), SQLITE_OK) << sqlite3_errmsg(m_db); }

    // Creates a table: columns as "name:kind" with kind t(ext) i(nteger) r(eal) d(ate) b(oolean) k(ey counter).
    void table(const QString& name, const QStringList& columns)
    {
        std::vector<db::CatalogColumn> cols;
        QStringList defs;
        for (const QString& c : columns) {
            const QString n = c.section(u':', 0, 0);
            const QString k = c.section(u':', 1, 1);
            db::CatalogColumn cc;
            cc.name = n;
            QString type;
            if (k == QLatin1String("t")) { cc.hint = db::ColumnHint::Text; type = QStringLiteral("TEXT"); }
            else if (k == QLatin1String("i")) { cc.hint = db::ColumnHint::Integer; type = QStringLiteral("INTEGER"); }
            else if (k == QLatin1String("k")) { cc.hint = db::ColumnHint::Integer; type = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"); }
            else if (k == QLatin1String("r")) { cc.hint = db::ColumnHint::Real; type = QStringLiteral("REAL"); }
            else if (k == QLatin1String("d")) { cc.hint = db::ColumnHint::Date; type = QStringLiteral("REAL"); }
            else if (k == QLatin1String("b")) { cc.hint = db::ColumnHint::Boolean; type = QStringLiteral("INTEGER"); }
            cols.push_back(cc);
            defs << QStringLiteral("\"%1\" %2").arg(n, type);
        }
        m_catalog.tables[name.toLower()] = cols;
        m_catalog.storedNames[name.toLower()] = name;
        raw(QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(name, defs.join(QStringLiteral(", "))));
    }

    void query(const QString& name, const QString& jet) { m_catalog.queries[name.toLower()] = jet; }

    void raw(const QString& sql)
    {
        char* err = nullptr;
        const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
        ASSERT_EQ(rc, SQLITE_OK) << (err ? err : "") << "\n" << sql.toStdString();
    }

    db::TranslatedSql translate(const QString& jet, const db::TranslateOptions& o = {})
    {
        if (m_useCache) return *m_cache.translate(jet, m_catalog, o);
        return db::JetSql::translate(jet, m_catalog, o);
    }

    static QString cell(sqlite3_stmt* st, int i)
    {
        switch (sqlite3_column_type(st, i)) {
        case SQLITE_NULL: return QStringLiteral("<Null>");
        case SQLITE_INTEGER: return QString::number(sqlite3_column_int64(st, i));
        case SQLITE_FLOAT: {
            const double d = sqlite3_column_double(st, i);
            return QString::number(d, 'g', 15);
        }
        default: return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
        }
    }

    // Runs a Jet statement; rows joined by ";", values by "|". On an error returns "ERROR: message".
    QString run(const QString& jet, QStringList* names = nullptr)
    {
        db::TranslatedSql t;
        try {
            t = translate(jet);
        } catch (const db::DbError& e) {
            return QStringLiteral("ERROR: ") + e.message();
        }
        std::vector<QVariant> params;
        if (m_useBound) {
            try {
                const db::JetBoundSql b = m_cache.translateBound(jet, m_catalog);
                t = *b.translation;
                params = b.params;
            } catch (const db::DbError& e) {
                return QStringLiteral("ERROR: ") + e.message();
            }
        }
        m_lastSql = t.sql;
        sqlite3_stmt* st = nullptr;
        const QByteArray u = t.sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, u.constData(), int(u.size()), &st, nullptr) != SQLITE_OK)
            return QStringLiteral("ERROR: ") + QString::fromUtf8(sqlite3_errmsg(m_db)) + QStringLiteral(" IN ") + t.sql;
        for (size_t i = 0; i < params.size(); ++i) {
            const QVariant& p = params[i];
            const int k = int(i + 1);
            if (p.typeId() == QMetaType::LongLong) sqlite3_bind_int64(st, k, p.toLongLong());
            else if (p.typeId() == QMetaType::Double) sqlite3_bind_double(st, k, p.toDouble());
            else sqlite3_bind_text(st, k, p.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        }
        QStringList rows;
        int rc;
        const int n = t.kind == db::SqlKind::Select ? t.visibleColumnCount : sqlite3_column_count(st);
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QStringList r;
            for (int i = 0; i < n; ++i) r << cell(st, i);
            rows << r.join(u'|');
        }
        QString result = rows.join(u';');
        if (rc != SQLITE_DONE) result = QStringLiteral("ERROR: ") + QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(st);
        if (names) {
            names->clear();
            for (const auto& c : t.columns) *names << c.name;
        }
        return result;
    }

    // Column names of a SELECT as Jet names them.
    QStringList names(const QString& jet)
    {
        QStringList out;
        for (const auto& c : translate(jet).columns) out << c.name;
        return out;
    }

    sqlite3* m_db = nullptr;
    FakeCatalog m_catalog;
    bool m_useCache = false;
    bool m_useBound = false;   // literals as bound parameters
    db::JetSqlCache m_cache;
    QString m_lastSql;
};

struct Case {
    const char* jet;
    const char* expected;
};

inline std::ostream& operator<<(std::ostream& os, const Case& c)
{
    return os << c.jet;
}

} // namespace dialect_test
