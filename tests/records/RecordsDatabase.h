#pragma once
#include "support/TempDir.h"

#include <QString>
#include <QStringList>

// A working database for one test: a copy of a file made once per test program by the create and open
// calls (every table, one INF row), installed as the program's current database. The opening values of
// the record dialog are reset when it goes.
class RecordsDatabase {
public:
    RecordsDatabase();
    ~RecordsDatabase();
    RecordsDatabase(const RecordsDatabase&) = delete;
    RecordsDatabase& operator=(const RecordsDatabase&) = delete;

    // Runs Jet SQL statements in one transaction; a failing one fails the test.
    void execAll(const QStringList& statements);
    // The first column of the first row of `sql` as text ("" for no row).
    QString value(const QString& sql);
    QString path() const { return m_path; }

private:
    TempDir m_dir;
    QString m_path;
};

// Resets the program-wide opening values of the record dialog.
void ResetOpeningValues();

class QWidget;
// Sets the opening values for a record of `code`: 0 a new one, else the record `id` (a copy of it).
void OpenRecord(int code, long long id = 0, bool copy = false);
// Types `text` (Cyrillic too) into `w`, which gets the focus first.
void TypeInto(QWidget* w, const QString& text);
