#pragma once
#include "support/TempDir.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <utility>

namespace db {
class Database;
}

// The template file itself (made on first use, then shared): for a fixture that copies and opens it in
// its own way. `opens` and `emptiedTables` as for TemplateDatabase below.
QString TemplateDatabaseFile(int opens, const QStringList& emptiedTables);
// The reference books a package fills, and a new database with them emptied, into which a test loads
// a package.
const QStringList& ReferenceBookTables();
QString EmptyReferenceBooksTemplate();

// A working database for one test: a copy of a template file that the program's own create and open
// calls make once per test program, installed as the program's current database (exclusively, as the
// program opens it) and closed when the test ends. A test directory's fixture derives from it and adds
// the rows its tests start from.
class TemplateDatabase {
public:
    // `opens`: how often the template is opened after the creating open (each open runs the maintenance
    // steps); `emptiedTables`: tables whose rows creation writes and the tests do not want. Templates
    // with the same settings are made once.
    explicit TemplateDatabase(int opens = 1, const QStringList& emptiedTables = {});
    // A copy of the given template file.
    explicit TemplateDatabase(const QString& templateFile);
    ~TemplateDatabase();
    TemplateDatabase(const TemplateDatabase&) = delete;
    TemplateDatabase& operator=(const TemplateDatabase&) = delete;

    QString path() const { return m_path; }
    db::Database& database();
    // Closes and opens the copy again, as a later run of the program would find it.
    void reopen();
    // Runs a Jet SQL statement; a failing one fails the test.
    void exec(const QString& jetSql);
    // Runs the statements in one transaction; a failing one fails the test.
    void execAll(const QStringList& statements);
    // Adds one row and returns its key (the first field).
    QVariant insert(const QString& table, std::initializer_list<std::pair<const char*, QVariant>> values);
    // The field `field` of the first row of `sql`; an invalid value for no row.
    QVariant value(const QString& sql, const QString& field);
    // The number of rows `sql` gives.
    long long count(const QString& sql);
    // The rows of every table but `leftOut`, as text, to compare before and after a write.
    QString dump(const QStringList& leftOut = {});

private:
    TempDir m_dir;
    QString m_path;
};
