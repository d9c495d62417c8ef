#pragma once
// Tests of the running program on their own copy of the shipped database (made once per test program by
// the program's own creation call, with the sample documents): the copy is the working database the
// settings name while the test runs; afterwards the setting is what it was before.
#include "platform/core/Settings.h"
#include "support/FreshSettings.h"
#include "support/KeptSetting.h"
#include "support/ShippedDatabase.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>
#include <optional>

class OnAShippedDatabase : public ::testing::Test {
protected:
    TempDir dir;
    // A test on the shipped database starts with a new user's settings, whatever ran before it.
    std::optional<FreshSettings> freshSettings;
    std::optional<KeptSetting> databaseSetting;

    virtual QString shippedFile() const { return ShippedDatabaseFile(); }

    void SetUp() override
    {
        freshSettings.emplace();
        databaseSetting.emplace(QStringLiteral("User"), QStringLiteral("DB"));
        const QString copy = dir.file(QStringLiteral("shipped.db"));
        ASSERT_TRUE(QFile::copy(shippedFile(), copy));
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        SaveSetting(QStringLiteral("User"), QStringLiteral("DB"), copy);
    }
    void TearDown() override
    {
        databaseSetting.reset();
        freshSettings.reset();
    }
};

// The same on the shipped school database (ShippedSchoolDatabase): a school's sample day.
class OnAShippedSchoolDatabase : public OnAShippedDatabase {
protected:
    QString shippedFile() const override { return ShippedSchoolDatabaseFile(); }
};

// The same on a school with kindergarten groups (ShippedBothKindsDatabase): both parts' menus and eater types.
class OnAShippedBothKindsDatabase : public OnAShippedDatabase {
protected:
    QString shippedFile() const override { return ShippedBothKindsDatabaseFile(); }
};

// The same on a kindergarten of 8-10 hours (ShippedEightToTenHoursDatabaseFile): the stay's own ready menu.
class OnAShippedEightToTenHoursDatabase : public OnAShippedDatabase {
protected:
    QString shippedFile() const override { return ShippedEightToTenHoursDatabaseFile(); }
};

// The same on a kindergarten of 24 hours (ShippedTwentyFourHoursDatabaseFile): the stay's own ready menu.
class OnAShippedTwentyFourHoursDatabase : public OnAShippedDatabase {
protected:
    QString shippedFile() const override { return ShippedTwentyFourHoursDatabaseFile(); }
};
