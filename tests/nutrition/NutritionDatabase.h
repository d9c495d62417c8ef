#pragma once
#include "support/TemplateDatabase.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <utility>

// A working database with the program's full schema for one test, the reference rows of the
// calculations emptied.
class NutritionDatabase : public TemplateDatabase {
public:
    NutritionDatabase();

    // The field "v" of the first row of `sql`.
    QVariant value(const QString& sql, const QString& field = QStringLiteral("v"))
    {
        return TemplateDatabase::value(sql, field);
    }
    // The lines the action log received since this database was made.
    QStringList newLogLines() const;

private:
    qint64 m_logStart = 0;
};
