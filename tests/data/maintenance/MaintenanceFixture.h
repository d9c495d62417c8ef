#pragma once
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "support/TempDir.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <utility>

// A database file in a temporary folder, made by the create and open calls, and the small helpers the
// maintenance tests use to look into it and to turn it into the file of an older program version.
class MaintenanceFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Puts a current file at path(): a copy of one made by the create call and the open call (made once
    // per test program); fails the test when either call fails.
    void makeCurrentFile();
    std::unique_ptr<db::Database> open() const;
    QString path() const { return m_dir.file(QStringLiteral("revoded.db")); }

    // A file as an older program left it: the given later tables and columns are dropped and the stamp
    // is set to 10.5.3.
    void dropTables(db::Database& database, const QStringList& tables);
    void dropColumns(db::Database& database, const QString& table, const QStringList& columns);
    void setStamp(db::Database& database, const QVariant& major, const QVariant& minor, const QVariant& revision);

    // Adds one row; returns its key (the first field).
    static QVariant insert(db::Database& database, const QString& table,
                           std::initializer_list<std::pair<const char*, QVariant>> values);

    // Reading.
    static QVariant value(db::Database& database, const QString& sql, const QString& field = QStringLiteral("v"));
    static long long count(db::Database& database, const QString& sql);
    static QVariantList column(db::Database& database, const QString& sql, const QString& field);
    static QString fieldName(db::Database& database, const QString& table, const QString& field);   // "" when absent
    static db::DaoType fieldType(db::Database& database, const QString& table, const QString& field);
    // Everything a file holds (tables, fields, indexes, every row) as one text, for before/after checks.
    static QString dump(db::Database& database);

    TempDir m_dir;
};

// Keeps what the status reporter was told.
class RecordingReporter : public StatusReporter {
public:
    RecordingReporter() { StatusReporter::install(this); }
    ~RecordingReporter() override { StatusReporter::install(nullptr); }
    void setStatusText(const QString& text) override { texts << text; }
    void setProgressRange(int max) override { ranges << max; }
    void setProgressValue(int value) override { values << value; }

    QStringList texts;
    QList<int> ranges;
    QList<int> values;
};
