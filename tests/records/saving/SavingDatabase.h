#pragma once
#include "support/TempDir.h"

#include <QString>
#include <QStringList>

namespace db {
class Database;
}

// A working database for one test, made by the program's create and open calls (once per test
// program, then copied), installed as the current database and closed again afterwards.
class SavingDatabase {
public:
    SavingDatabase();
    ~SavingDatabase();
    SavingDatabase(const SavingDatabase&) = delete;
    SavingDatabase& operator=(const SavingDatabase&) = delete;

    db::Database& database();
    void exec(const QString& jetSql);
    void execAll(const QStringList& statements);
    // The text of the first column of every row of `sql`, "|"-joined per row when it has several.
    QStringList rows(const QString& sql);
    // The whole file as SQL text (every table and stored query), to compare before and after a press.
    QString dump();
    QString path() const { return m_path; }

private:
    TempDir m_dir;
    QString m_path;
};
