/*
 * Drives ProgramOptionsDialog from its constructor to OK or Cancel and compares three places where
 * options live: the INF and vitamin tables, the stored settings, and appState(). The fixture seeds
 * the tables, blanks some settings and installs counting hooks. A test then changes its starting
 * data before it constructs the dialog, because the controls are filled during construction. OK
 * writes the controls back and calls the hooks; Cancel must leave the data alone. The two
 * OptionsLogic tests need no fixture, since they call the vitamin list and cipher functions
 * directly.
 */
#include "DialogsFixture.h"
#include "support/ScriptedMessages.h"

#include "data/common/AppState.h"
#include "data/common/OnePortionSetting.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/core/Settings.h"
#include "shell/dialogs/SettingCipher.h"
#include "shell/dialogs/ShellHooks.h"
#include "shell/dialogs/ProgramOptionsDialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Both flags start as true, so a flag alone cannot tell a hook called with true from one that was
// not called. The counters settle that, and also catch a second call.
struct OptionsDialog : ::testing::Test {
    DialogsDatabase database;
    bool normsEnabled = true;
    int normsCalls = 0;
    int storeCalls = 0;
    bool storeOn = true;

    void SetUp() override
    {
        // Yes/no columns hold -1 for on and 0 for off. The row therefore starts with norms and
        // store accounting on, VAT off, [5week] at 1 for the six-day week, both legal acts at 3
        // and a timeout of 150. The expectations below rest on these values.
        database.exec(QStringLiteral("INSERT INTO INF (Naim, norms, eatings, [5week], DopRekvizit, Galka, TKlist, NDS, "
                                     "NDS_PR, schab, NewSanpin, NewSanpinSCH, Sezonnost, VestSkl, AvtSpis, TaimOut) "
                                     "VALUES ('Сад', -1, -1, 1, 0, -1, 0, 0, 0, 1, 3, 3, 0, -1, 0, 150)"));
        // B1 belongs to the list that a later act change switches on, while Zn, E and Cu do not.
        // Starting them at -1 makes both directions of that switch visible.
        for (const char* code : {"B1", "Zn", "E", "Cu"})
            database.exec(QStringLiteral("INSERT INTO vitamin (vname, shname, ispCard) VALUES ('x', '%1', -1)")
                              .arg(QLatin1String(code)));
        // Settings can carry over from one test to the next, so these keys are blanked before the
        // dialog reads them.
        for (const char* key : {"tochOkrugl", "Логин", "Пароль", "ШаблонПМ"})
            SaveSetting(QStringLiteral("Settings"), QString::fromUtf8(key), QString());
        // This is program-wide state, not part of the fixture, so it needs a known start. The
        // Cancel test relies on finding 3 again.
        appState().roundingDigits = 3;
        ShellHooks& hooks = shellHooks();
        hooks.setNormsCommandsEnabled = [this](bool on) {
            normsEnabled = on;
            ++normsCalls;
        };
        hooks.switchStore = [this](bool on) {
            storeOn = on;
            ++storeCalls;
        };
    }
    // The hooks capture the fixture's this pointer. They have to be dropped here, before the
    // fixture object is destroyed, or a later dialog would call into freed memory.
    void TearDown() override { shellHooks() = ShellHooks(); }

    // Queries the table on each call, so it sees what the dialog has just written rather than a
    // value from SetUp.
    QVariant inf(const char* field) { return database.value(QStringLiteral("select * from INF"), QLatin1String(field)); }
    int ispCard(const char* code)
    {
        return database.value(QStringLiteral("select * from vitamin where shname='%1'").arg(QLatin1String(code)),
                              QStringLiteral("ispCard")).toInt();
    }
};

}

TEST_F(OptionsDialog, LoadShowsTheStoredOptions)
{
    // The dialog deciphers this setting on load, so the test has to store it enciphered for the
    // edit to show p@ss.
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("Пароль"), EncryptSettingText(QStringLiteral("p@ss")));
    SaveSetting(QStringLiteral("User"), QStringLiteral("zapretPlM"), QStringLiteral("1"));
    // Differs from the 3 of SetUp while tochOkrugl is blank, which shows that the spin box takes
    // its value from appState().
    appState().roundingDigits = 4;
    ProgramOptionsDialog dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Параметры"));
    EXPECT_TRUE(dlg.sixDayWeekOption->isChecked());
    EXPECT_TRUE(dlg.useNormsCheck->isChecked());
    EXPECT_TRUE(dlg.dishOutputsCheck->isChecked());
    EXPECT_FALSE(dlg.cardRequisitesCheck->isChecked());
    EXPECT_TRUE(dlg.lockPlanMenuCheck->isChecked());
    EXPECT_TRUE(dlg.storeAccountingCheck->isChecked());
    // Write-off can be chosen only while store accounting is on; the OK test shows the box locked
    // once accounting is switched off.
    EXPECT_TRUE(dlg.noAutoWriteOffCheck->isEnabled());
    // NDS is 0, so the rate is locked and left blank instead of showing the stored 0.
    EXPECT_FALSE(dlg.vatRateEdit->isEnabled());
    EXPECT_TRUE(dlg.vatRateEdit->text().isEmpty());
    EXPECT_EQ(dlg.requirementTemplateCombo->selectedKey(-1), 1);
    EXPECT_EQ(dlg.kindergartenActCombo->currentText(), QStringLiteral("СанПиН 2.3/2.4.3590-20"));
    EXPECT_EQ(dlg.updateTimeoutEdit->text(), QStringLiteral("150"));
    EXPECT_EQ(dlg.updatePasswordEdit->text(), QStringLiteral("p@ss"));
    EXPECT_EQ(dlg.roundingDigitsSpin->value(), 4);
    // isHidden() is used because the dialog has not been shown: isVisible() would be false for its
    // children whatever the dialog decided. With act 3 the box is hidden; with act 1 it appears,
    // as OlderLegalActIsKeptWithoutMessage checks.
    EXPECT_TRUE(dlg.dishTotalsCheck->isHidden());
    EXPECT_EQ(appState().newSanpin, 3);
}

// The box shows what the menu-requirement forms will print: a setting never written, or holding no
// number, prints one portion too.
TEST_F(OptionsDialog, OnePortionBoxAgreesWithTheForms)
{
    struct Case {
        const char* stored;
        bool on;
    };
    // Only a stored number equal to 0 switches the option off. So "2" counts as on just like "1",
    // and the empty and non-numeric texts fall back to on.
    for (const Case& c : {Case{"", true}, Case{"abc", true}, Case{"0", false}, Case{"1", true}, Case{"2", true}}) {
        SCOPED_TRACE(c.stored);
        SaveSetting(QStringLiteral("User"), QStringLiteral("ChOdin"), QString::fromUtf8(c.stored));
        ProgramOptionsDialog dlg;
        EXPECT_EQ(dlg.onePortionCheck->isChecked(), c.on);
        // Both readers of the setting are held to the same expectation, so a change to the parsing
        // in one of them alone fails here.
        EXPECT_EQ(OnePortionSetting() != 0, c.on);
    }
}

TEST_F(OptionsDialog, OkSavesWithoutUpdateServiceLoginAndPassword)
{
    ProgramOptionsDialog dlg;
    dlg.show();
    dlg.sevenDayWeekOption->setChecked(true);
    dlg.cardRequisitesCheck->setChecked(true);
    dlg.vatCheck->setChecked(true);
    // Ticking VAT puts 18 into the blank rate field, and the user may then overwrite it.
    EXPECT_EQ(dlg.vatRateEdit->text(), QStringLiteral("18"));
    // A decimal comma must be understood: "10,5" has to reach NDS_PR as the number 10.5, neither
    // cut to 10 nor refused.
    dlg.vatRateEdit->setText(QStringLiteral("10,5"));
    // An emptied timeout must not be saved as 0 or null; INF still holds 150 after OK.
    dlg.updateTimeoutEdit->clear();
    dlg.useNormsCheck->setChecked(false);
    dlg.storeAccountingCheck->setChecked(false);
    // Switching store accounting off ticks and locks this box. That is why AvtSpis is expected to
    // change from 0 to -1 below, although the test never clicks it.
    EXPECT_TRUE(dlg.noAutoWriteOffCheck->isChecked());
    EXPECT_FALSE(dlg.noAutoWriteOffCheck->isEnabled());
    dlg.roundingDigitsSpin->setValue(2);
    dlg.categoryTemplateCheck->setChecked(false);
    dlg.OKButton->click();

    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(inf("5week").toInt(), 2);
    EXPECT_EQ(inf("DopRekvizit").toInt(), -1);
    EXPECT_EQ(inf("NDS").toInt(), -1);
    EXPECT_DOUBLE_EQ(inf("NDS_PR").toDouble(), 10.5);
    EXPECT_EQ(inf("TaimOut").toInt(), 150);
    EXPECT_EQ(inf("norms").toInt(), 0);
    EXPECT_EQ(inf("VestSkl").toInt(), 0);
    EXPECT_EQ(inf("AvtSpis").toInt(), -1);
    EXPECT_EQ(GetSetting(QStringLiteral("Settings"), QStringLiteral("tochOkrugl")), QStringLiteral("2"));
    EXPECT_EQ(appState().roundingDigits, 2);
    EXPECT_EQ(GetSetting(QStringLiteral("Settings"), QStringLiteral("ШаблонПМ")), QStringLiteral("0"));
    EXPECT_EQ(GetSetting(QStringLiteral("User"), QStringLiteral("sumBludOb")), QStringLiteral("1"));
    // The untouched password is blank and has to be stored as blank, which works because
    // EncryptSettingText returns an empty text for an empty one.
    EXPECT_EQ(GetSetting(QStringLiteral("Settings"), QStringLiteral("Пароль")), QString());
    // OK reports each changed mode to the shell once, with the new state as the argument.
    EXPECT_EQ(normsCalls, 1);
    EXPECT_FALSE(normsEnabled);
    EXPECT_EQ(storeCalls, 1);
    EXPECT_FALSE(storeOn);
}

TEST_F(OptionsDialog, PasswordIsStoredEnciphered)
{
    ProgramOptionsDialog dlg;
    dlg.updateLoginEdit->setText(QStringLiteral("sad17"));
    dlg.updatePasswordEdit->setText(QStringLiteral("Пароль-1"));
    dlg.OKButton->click();
    const QString stored = GetSetting(QStringLiteral("Settings"), QStringLiteral("Пароль"));
    // The three checks belong together: something was stored, it is not the typed text, and it
    // deciphers back to it. The login, by contrast, is stored as typed.
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_NE(stored, QStringLiteral("Пароль-1"));
    EXPECT_EQ(DecryptSettingText(stored), QStringLiteral("Пароль-1"));
    EXPECT_EQ(GetSetting(QStringLiteral("Settings"), QStringLiteral("Логин")), QStringLiteral("sad17"));
}

TEST_F(OptionsDialog, CancelChangesNeitherSettingsNorPrecision)
{
    // The 1 differs from the 3 in appState() and from the 5 entered below, so the precision check
    // would also notice a Cancel that took its value from this key.
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("Округление"), QStringLiteral("1"));
    ProgramOptionsDialog dlg;
    dlg.show();
    dlg.roundingDigitsSpin->setValue(5);
    dlg.fiveDayWeekOption->setChecked(true);
    dlg.CancelButton->click();
    EXPECT_EQ(appState().roundingDigits, 3);
    EXPECT_EQ(GetSetting(QStringLiteral("Settings"), QStringLiteral("tochOkrugl")), QString());
    EXPECT_EQ(inf("5week").toInt(), 1);
    EXPECT_EQ(storeCalls, 0);
}

TEST_F(OptionsDialog, LegalActChangeShowsOneMessageAndSwitchesTheVitaminList)
{
    ProgramOptionsDialog dlg;
    dlg.kindergartenActCombo->selectKey(4);
    dlg.schoolActCombo->selectKey(4);
    {
        // The message appears inside click(), so the expected text has to be registered first.
        // Both acts change here, yet only one message is expected.
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("При смене правового акта суточные нормы питания не изменяются."));
        dlg.OKButton->click();
    }
    EXPECT_EQ(inf("NewSanpin").toInt(), 4);
    EXPECT_EQ(inf("NewSanpinSCH").toInt(), 4);
    EXPECT_EQ(appState().newSanpin, 4);
    // SetUp inserted only B1 of these 13 codes, so the save has to handle codes the fixture did
    // not supply as well as switch on one that was already there.
    for (const char* code : {"B1", "B2", "C", "Fe", "Ca", "A", "Mg", "D", "K", "P", "I", "Se", "F"})
        EXPECT_EQ(ispCard(code), -1) << code;
    for (const char* code : {"Zn", "E", "Cu"})
        EXPECT_EQ(ispCard(code), 0) << code;
    EXPECT_EQ(database.value(QStringLiteral("select * from vitamin where shname='Se'"), QStringLiteral("vname")).toString(),
              QStringLiteral("Селен"));
    // B1 existed before the save. A count of 1 shows that its row was updated and not inserted a
    // second time.
    EXPECT_EQ(database.value(QStringLiteral("select count(*) as n from vitamin where shname='B1'"), QStringLiteral("n")).toInt(), 1);
}

TEST_F(OptionsDialog, OlderLegalActIsKeptWithoutMessage)
{
    database.exec(QStringLiteral("UPDATE INF SET NewSanpin = 1"));
    SaveSetting(QStringLiteral("User"), QStringLiteral("sumBludOb"), QStringLiteral("0"));
    ProgramOptionsDialog dlg;
    // Act 1 has no entry in the combo, so nothing is selected. OK must treat that as "unchanged"
    // and keep the 1 in INF, leaving the vitamin flags as they were.
    EXPECT_EQ(dlg.kindergartenActCombo->currentIndex(), -1);
    EXPECT_FALSE(dlg.dishTotalsCheck->isHidden());
    EXPECT_FALSE(dlg.dishTotalsCheck->isChecked());
    dlg.OKButton->click();
    EXPECT_EQ(inf("NewSanpin").toInt(), 1);
    EXPECT_EQ(ispCard("Zn"), -1);
}

TEST(OptionsLogic, VitaminListsOfLegalActPairs)
{
    // Both arguments decide the list: 3 gives 15 codes with 0 but 13 with 1. Some pairs have no
    // list at all and return an empty one.
    EXPECT_EQ(ProgramOptions::vitaminCodes(3, 0).size(), 15);
    EXPECT_EQ(ProgramOptions::vitaminCodes(3, 0).first(), QStringLiteral("Zn"));
    EXPECT_EQ(ProgramOptions::vitaminCodes(3, 1).size(), 13);
    EXPECT_EQ(ProgramOptions::vitaminCodes(4, 3).size(), 13);
    EXPECT_EQ(ProgramOptions::vitaminCodes(1, 3).size(), 13);
    EXPECT_TRUE(ProgramOptions::vitaminCodes(4, 0).isEmpty());
    EXPECT_TRUE(ProgramOptions::vitaminCodes(2, 4).isEmpty());
}

TEST(OptionsLogic, SettingCipherRoundTrip)
{
    EXPECT_EQ(EncryptSettingText(QString()), QString());
    EXPECT_EQ(DecryptSettingText(QString()), QString());
    // The samples cover a single character, Cyrillic text with a trailing space, and punctuation.
    // The round trip must be exact, so the cipher may not trim.
    for (const QString& text : {QStringLiteral("a"), QStringLiteral("Пароль с пробелом "), QStringLiteral("x1y2z3!@#")}) {
        const QString enc = EncryptSettingText(text);
        EXPECT_NE(enc, text);
        EXPECT_EQ(DecryptSettingText(enc), text);
    }
    // Text that is not valid cipher output gives an empty string, so a damaged setting shows as a
    // blank password and not as garbage.
    EXPECT_EQ(DecryptSettingText(QStringLiteral("не шифр")), QString());
    EXPECT_EQ(DecryptSettingText(QStringLiteral("QUJDREVGRw==")), QString());
}
