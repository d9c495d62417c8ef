#pragma once
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The program's whole schema in a fresh working database for one test (created once per test program
// through the program's own creation, then copied), with the fryer-fat tables that schema lacks.
class EditingDatabase {
public:
    EditingDatabase();
    ~EditingDatabase();
    EditingDatabase(const EditingDatabase&) = delete;
    EditingDatabase& operator=(const EditingDatabase&) = delete;

    // Runs statements in one transaction; a failing one fails the test.
    void run(const QStringList& statements);
    // One number of a query ("SELECT Count(*) ...").
    long long number(const QString& sql);

private:
    QTemporaryDir m_folder;
};
