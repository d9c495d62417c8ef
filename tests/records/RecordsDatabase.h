#pragma once
#include "support/TemplateDatabase.h"

#include <QString>
#include <QStringList>

// A working database for one records test (every table, one INF row); the opening values of the record
// dialog are reset when it comes and when it goes.
class RecordsDatabase : public TemplateDatabase {
public:
    RecordsDatabase();
    ~RecordsDatabase();

    // The first column of the first row of `sql` as text ("" for no row).
    QString value(const QString& sql);
};

// Resets the program-wide opening values of the record dialog.
void ResetOpeningValues();

class QWidget;
// Sets the opening values for a record of `code`: 0 a new one, else the record `id` (a copy of it).
void OpenRecord(int code, long long id = 0, bool copy = false);
// Types `text` (Cyrillic too) into `w`, which gets the focus first.
void TypeInto(QWidget* w, const QString& text);
