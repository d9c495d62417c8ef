#pragma once
#include "support/TemplateDatabase.h"

#include <QDate>

// A working database for the print tests, with the tables the prints read emptied, and small writers
// for their rows.
class PrintDatabase : public TemplateDatabase {
public:
    PrintDatabase();

    long long group(const QString& name);
    long long unit(const QString& name);
    long long product(const QString& name, long long unit, long long group, int ruleOkr = 3);
    long long vitamin(const QString& shortName, bool inCalculations = true);
    void content(long long product, long long vitamin, const QVariant& quantity);
    long long batch(long long product, long long unit, double cost);
    void organisation(const QVariant& name, const QVariant& surname, const QVariant& firstName, const QVariant& patronymic);
};
