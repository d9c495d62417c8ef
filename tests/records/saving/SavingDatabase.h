#pragma once
#include "support/TemplateDatabase.h"

#include <QString>
#include <QStringList>

// A working database for one saving-rule test.
class SavingDatabase : public TemplateDatabase {
public:
    // The text of the first column of every row of `sql`, "|"-joined per row when it has several.
    QStringList rows(const QString& sql);
    // The whole file as SQL text (every table and stored query), to compare before and after a press.
    QString dump();
};
