#pragma once
#include "support/TemplateDatabase.h"

#include <QDate>

// A working database as a user finds it after the first start: made by the program's own creation
// (schema, the shipped kindergarten collection with its plan-menus, the organisation's default
// parameters) with the sample documents of `ShippedDatabase::kSampleDay`: a day menu, its approved
// menu-requirement and expense, an order, an approved receipt, a write-off and a journal entry. The
// file is made once per test program; every test gets its own copy. The store routines are wired as
// the program wires them at start.
class ShippedDatabase : public TemplateDatabase {
public:
    static inline const QDate kSampleDay{2026, 9, 1};

    ShippedDatabase();

    // The sample day menu (the only one the new file holds).
    long long sampleDayMenu();
    // Its approved menu-requirement and the expense made from it.
    long long sampleMenuRequirement();
    long long sampleExpense();
    // The opening values with which the store document editor opens the sample day menu, its hint about
    // eater counts turned off at an earlier opening.
    void openSampleDayMenuNext();

protected:
    explicit ShippedDatabase(const QString& file);
};

// The same for a school: the shipped collection loaded for a school only (no kindergarten menu, eater or
// dish), its ready plan-menu filled, and the sample documents on the school's first plan day with 15
// eaters of each school eater type: the day menu, its approved menu-requirement and expense.
class ShippedSchoolDatabase : public ShippedDatabase {
public:
    ShippedSchoolDatabase();
};

// The same for a school with kindergarten groups: the first start's both parts, each with the shipped
// collection and its ready plan-menus; the sample documents on the kindergarten's first plan day.
class ShippedBothKindsDatabase : public ShippedDatabase {
public:
    ShippedBothKindsDatabase();
};

// The template files themselves.
QString ShippedDatabaseFile();
QString ShippedSchoolDatabaseFile();
QString ShippedBothKindsDatabaseFile();
// A kindergarten whose children stay 8-10 hours, made by the same creation call: the stay's own ready
// plan-menu (its package beside the kindergarten's) filled, no sample documents.
QString ShippedEightToTenHoursDatabaseFile();
// The same for a kindergarten whose children stay 24 hours: the stay's own ready menu.
QString ShippedTwentyFourHoursDatabaseFile();
