#pragma once
#include "support/TempDir.h"

#include <QString>
#include <QStringList>

// A fresh working database for one test, installed as the program's current database and removed
// again afterwards. `createTables` creates the tables the common routines read, with the columns they use.
class WorkingDatabase {
public:
    WorkingDatabase();
    ~WorkingDatabase();
    WorkingDatabase(const WorkingDatabase&) = delete;
    WorkingDatabase& operator=(const WorkingDatabase&) = delete;

    void createTables();
    void exec(const QString& jetSql);
    void execAll(const QStringList& statements);

private:
    TempDir m_dir;
};
