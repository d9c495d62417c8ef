/*
 * Checks how the program password is stored, verified, replaced and removed, first through
 * ProgramPassword and then through PasswordDialog in its check and set modes. Both work on one
 * setting, User/Passw, where an empty value means that no password is set. In set mode OK opens a
 * second, modal confirmation dialog, so the setPassword helper has to arrange its answer before it
 * clicks OK. Message boxes are answered by ScriptedMessages, which must exist before the click
 * that raises them.
 */
#include "DialogsFixture.h"
#include "support/ScriptedMessages.h"

#include "platform/core/Settings.h"
#include "shell/dialogs/ProgramPassword.h"
#include "shell/dialogs/PasswordDialog.h"
#include "shell/dialogs/PasswordConfirmationDialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The setting outlives a test, so it is blanked on both sides: before, for a known start, and
// after, so that later tests do not meet a password.
struct PasswordDialogs : ::testing::Test {
    void SetUp() override { SaveSetting(QStringLiteral("User"), QStringLiteral("Passw"), QString()); }
    void TearDown() override { SaveSetting(QStringLiteral("User"), QStringLiteral("Passw"), QString()); }
};

// Types `first` into a set-mode dialog, answers the confirmation with `second` (or cancels it when
// `second` is null) and presses OK.
void setPassword(PasswordDialog& dialog, const QString& first, const QString& second)
{
    // insert() replaces a selection and otherwise adds at the cursor. The field must therefore be
    // empty or fully selected for the entry to equal `first`.
    dialog.txtPassword->insert(first);
    // Has to be registered before the OK click below, because that click opens the confirmation
    // and does not return until it is closed.
    onNextModal([second](QWidget* modal) {
        auto* confirm = qobject_cast<PasswordConfirmationDialog*>(modal);
        ASSERT_NE(confirm, nullptr);
        EXPECT_EQ(confirm->windowTitle(), QStringLiteral("Подтверждение пароля"));
        // Null and empty differ here: QString() cancels the confirmation, while QStringLiteral("")
        // confirms with an empty entry, which is how a password is removed.
        if (second.isNull()) {
            confirm->cmdCancel->click();
            return;
        }
        confirm->txtPassword->insert(second);
        confirm->cmdOK->click();
    });
    dialog.cmdOK->click();
}

}

TEST_F(PasswordDialogs, StoredAsADerivedKeyAndCheckedWithTheSameTrimming)
{
    EXPECT_FALSE(ProgramPassword::isSet());
    EXPECT_TRUE(ProgramPassword::store(QStringLiteral("  Секрет1 ")));
    const QString stored = GetSetting(QStringLiteral("User"), QStringLiteral("Passw"));
    EXPECT_FALSE(stored.contains(QStringLiteral("Секрет1")));
    // The iteration count is written into the stored text after the scheme name, so the expected
    // prefix is built from kIterations and follows a change of that constant.
    EXPECT_TRUE(stored.startsWith(QStringLiteral("pbkdf2-sha256$%1$").arg(ProgramPassword::kIterations)));
    EXPECT_GE(ProgramPassword::kIterations, 100000);

    struct Case {
        const char* typed;
        bool passes;
    };
    // Outer spaces are ignored on checking as on storing. Case still matters, a shortened password
    // fails, and an empty entry does not pass while a password is set.
    const Case cases[] = {
        {"Секрет1", true}, {"  Секрет1", true}, {"Секрет1   ", true}, {"секрет1", false}, {"Секрет", false}, {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgramPassword::check(QString::fromUtf8(c.typed)), c.passes) << c.typed;

    // The same password stored twice gets two different salts.
    ProgramPassword::store(QStringLiteral("Секрет1"));
    EXPECT_NE(GetSetting(QStringLiteral("User"), QStringLiteral("Passw")), stored);
    // Three spaces trim to nothing, so store() returns false and also removes the password that
    // was set just before.
    EXPECT_FALSE(ProgramPassword::store(QStringLiteral("   ")));
    EXPECT_FALSE(ProgramPassword::isSet());
}

TEST_F(PasswordDialogs, AnOlderHashIsAcceptedOnceAndReplacedByADerivedKey)
{
    const QString old = ProgramPassword::oldHashed(QStringLiteral("Секрет1"), QStringLiteral("00ff"));
    SaveSetting(QStringLiteral("User"), QStringLiteral("Passw"), old);
    // A wrong password leaves the older form as it is.
    EXPECT_FALSE(ProgramPassword::check(QStringLiteral("секрет1")));
    EXPECT_EQ(GetSetting(QStringLiteral("User"), QStringLiteral("Passw")), old);
    // A correct entry against the older form passes and rewrites the setting as a side effect of
    // check(). The next checks then run against the new form.
    EXPECT_TRUE(ProgramPassword::check(QStringLiteral(" Секрет1 ")));
    const QString now = GetSetting(QStringLiteral("User"), QStringLiteral("Passw"));
    EXPECT_TRUE(now.startsWith(QStringLiteral("pbkdf2-sha256$")));
    EXPECT_TRUE(ProgramPassword::check(QStringLiteral("Секрет1")));
    EXPECT_FALSE(ProgramPassword::check(QStringLiteral("Секрет2")));
    // A stored text of neither form lets nobody in.
    SaveSetting(QStringLiteral("User"), QStringLiteral("Passw"), QStringLiteral("md5$xx$yy"));
    EXPECT_FALSE(ProgramPassword::check(QStringLiteral("Секрет1")));
    ProgramPassword::store(QString());
}

TEST_F(PasswordDialogs, CheckModeRetriesUntilTheRightPassword)
{
    ProgramPassword::store(QStringLiteral("abc"));
    // The argument selects the mode: false asks for the existing password, true sets a new one.
    PasswordDialog dialog(false);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Korvel"));
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Неверный пароль, введите заново!"));
        // Differs from the stored "abc" only in case, so this also shows that the dialog does not
        // fold case.
        QTest::keyClicks(dialog.txtPassword, QStringLiteral("ABC"));
        dialog.cmdOK->click();
        EXPECT_EQ(msgs.requests().front().icon, MsgIcon::Error);
    }
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.Ok);
    // After a refusal the whole entry is selected, so the user's next typing replaces it.
    EXPECT_EQ(dialog.txtPassword->selectedText(), QStringLiteral("ABC"));

    dialog.txtPassword->setText(QStringLiteral(" abc "));
    dialog.cmdOK->click();
    EXPECT_TRUE(dialog.Ok);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(PasswordDialogs, CheckModeCancelLeavesOkFalse)
{
    ProgramPassword::store(QStringLiteral("abc"));
    PasswordDialog dialog(false);
    dialog.show();
    dialog.cmdCancel->click();
    // Ok is what tells a passed check from a closed window, so Cancel has to leave it false.
    EXPECT_FALSE(dialog.Ok);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(PasswordDialogs, SetModeStoresOnlyAConfirmedPassword)
{
    {
        PasswordDialog dialog(true);
        dialog.show();
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Пароль установлен."));
        // The two entries differ only in their outer spaces and must count as equal, because the
        // password is stored trimmed.
        setPassword(dialog, QStringLiteral("новый "), QStringLiteral(" новый"));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(ProgramPassword::check(QStringLiteral("новый")));

    {
        PasswordDialog dialog(true);
        dialog.show();
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Повторный ввод неверен."));
        setPassword(dialog, QStringLiteral("другой"), QStringLiteral("другое"));
        // A mismatch keeps the dialog open with the entry selected for another try. The password
        // from the first block stays in force, as the last check shows.
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.txtPassword->selectedText(), QStringLiteral("другой"));
    }
    EXPECT_TRUE(ProgramPassword::check(QStringLiteral("новый")));
}

TEST_F(PasswordDialogs, CancelledConfirmationNeverStoresEvenAfterAnEarlierUse)
{
    PasswordDialog dialog(true);
    dialog.show();
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Повторный ввод неверен."));
        setPassword(dialog, QStringLiteral("раз"), QStringLiteral("два"));
    }
    // The confirmation left "два" behind; a first entry equal to it with a cancelled confirmation
    // must not be stored.
    dialog.txtPassword->clear();
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Повторный ввод неверен."));
        // The null second argument makes the helper press Cancel, and the dialog reports that with
        // the same message as a mismatch.
        setPassword(dialog, QStringLiteral("два"), QString());
    }
    EXPECT_FALSE(ProgramPassword::isSet());
}

TEST_F(PasswordDialogs, BothEntriesEmptyRemoveThePassword)
{
    ProgramPassword::store(QStringLiteral("abc"));
    PasswordDialog dialog(true);
    dialog.show();
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Пароль снят."));
    // The first entry inserts nothing. The second is empty but not null, so the confirmation is
    // accepted and the old password is removed.
    setPassword(dialog, QString(), QStringLiteral(""));
    EXPECT_FALSE(ProgramPassword::isSet());
    // With no password set, runCheck() lets the user through; no answer for a dialog has been
    // prepared here.
    EXPECT_TRUE(PasswordDialog::runCheck());
}
