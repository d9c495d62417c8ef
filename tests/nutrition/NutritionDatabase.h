#pragma once
#include "support/TempDir.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <utility>

// A working database with the program's full schema for one test, installed as the current database
// and removed afterwards. The file is made once per test program by the create and open calls; every
// test gets a copy with the reference rows of the calculations emptied.
class NutritionDatabase {
public:
    NutritionDatabase();
    ~NutritionDatabase();
    NutritionDatabase(const NutritionDatabase&) = delete;
    NutritionDatabase& operator=(const NutritionDatabase&) = delete;

    void exec(const QString& jetSql);
    void execAll(const QStringList& statements);
    // Adds one row and returns its key (the first field).
    QVariant insert(const QString& table, std::initializer_list<std::pair<const char*, QVariant>> values);
    QVariant value(const QString& sql, const QString& field = QStringLiteral("v"));
    long long count(const QString& sql);
    // The lines the action log received since this database was made.
    QStringList newLogLines() const;
    QString path() const { return m_dir.file(QStringLiteral("work.db")); }

private:
    TempDir m_dir;
    qint64 m_logStart = 0;
};
