#pragma once
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A working database with the program's whole schema for one test: a copy of a database created once
// per test program through the program's own creation and verification, opened as the working
// database; closed again when the object goes.
class ListTestDatabase {
public:
    ListTestDatabase();
    ~ListTestDatabase();
    ListTestDatabase(const ListTestDatabase&) = delete;
    ListTestDatabase& operator=(const ListTestDatabase&) = delete;

    QString path() const { return m_path; }
    // Runs Jet statements in one transaction; a failing one fails the test.
    void exec(const QStringList& statements);
    // The values of one column of a query, as texts.
    QStringList column(const QString& sql, const QString& field);

private:
    QTemporaryDir m_dir;
    QString m_path;
};
