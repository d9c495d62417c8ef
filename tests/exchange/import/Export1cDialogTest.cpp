/*
 * Checks how the 1C export dialog carries the period and the six document kinds from one opening
 * to the next. OK writes them to the program's settings and sets dialogResult to 1, a new dialog
 * reads them back, and Cancel leaves the stored choice alone. The VestSkl flag in the database
 * decides which kinds can be ticked, so the tests set it before they build a dialog.
 */
#include "exchange/import/Export1cDialog.h"
#include "lists/ListTestDatabase.h"
#include "data/common/AppState.h"
#include "platform/core/Settings.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The update has no WHERE clause, so it sets the flag in every row of INF.
void setStoreAccounting(ListTestDatabase& database, bool on)
{
    database.exec({QStringLiteral("UPDATE INF SET VestSkl=%1").arg(on ? QStringLiteral("True") : QStringLiteral("False"))});
}

}  // namespace

TEST(Export1cDialog, FirstOpeningTicksEverythingAndOkKeepsTheChoiceForTheNext)
{
    ListTestDatabase database;
    setStoreAccounting(database, true);
    // Choices stored by an earlier run would hide the first-opening defaults, which are all kinds
    // ticked and today's date.
    for (int i = 0; i < 6; ++i)
        DeleteSetting(appExeName(), QStringLiteral("Settings"), QStringLiteral("Ch1(%1)").arg(i));
    DeleteSetting(appExeName(), QStringLiteral("Settings"), QStringLiteral("PeriodS"));
    DeleteSetting(appExeName(), QStringLiteral("Settings"), QStringLiteral("PeriodPo"));
    {
        Export1cDialog dialog;
        EXPECT_EQ(dialog.periodStart().date(), QDate::currentDate());
        for (int i = 0; i < 6; ++i) {
            EXPECT_TRUE(dialog.kind(i).isChecked()) << i;
            EXPECT_TRUE(dialog.kind(i).isEnabled()) << i;
        }
        dialog.periodStart().setDate(QDate(2026, 2, 1));
        dialog.periodEnd().setDate(QDate(2026, 1, 31));   // an end before the start is kept as it is
        dialog.kind(2).setChecked(false);
        appState().dialogResult = 0;
        dialog.okButton().click();
        EXPECT_EQ(appState().dialogResult, 1);
    }
    {
        // A new object shares nothing with the first, so these values can come only from the
        // settings.
        Export1cDialog dialog;
        EXPECT_EQ(dialog.periodStart().date(), QDate(2026, 2, 1));
        EXPECT_EQ(dialog.periodEnd().date(), QDate(2026, 1, 31));
        EXPECT_FALSE(dialog.kind(2).isChecked());
        dialog.kind(0).setChecked(false);
        dialog.periodStart().setDate(QDate(2025, 1, 1));
        dialog.cancelButton().click();   // stores nothing
    }
    // The third opening still shows what OK stored, not the 2025 date and the cleared kind 0 that
    // were cancelled.
    Export1cDialog dialog;
    EXPECT_EQ(dialog.periodStart().date(), QDate(2026, 2, 1));
    EXPECT_TRUE(dialog.kind(0).isChecked());
}

// Kind 4 is the only one left enabled; the others are disabled and unticked.
TEST(Export1cDialog, WithoutStoreAccountingOnlyMenuRequirementsCanBeChosen)
{
    ListTestDatabase database;
    setStoreAccounting(database, false);
    Export1cDialog dialog;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(dialog.kind(i).isEnabled(), i == 4) << i;
        if (i != 4) {
            EXPECT_FALSE(dialog.kind(i).isChecked()) << i;
        }
    }
    dialog.okButton().click();
    // OK writes disabled kinds as well, storing "0" for an unticked kind and "1" for a ticked one.
    EXPECT_EQ(GetSetting(QStringLiteral("Settings"), QStringLiteral("Ch1(0)")), QStringLiteral("0"));
    EXPECT_EQ(GetSetting(QStringLiteral("Settings"), QStringLiteral("Ch1(4)")), QStringLiteral("1"));
}
