/*
 * Checks the support letter from its plain rules up to a letter received over SMTP. The first
 * tests call the address, phone, body and attachment functions directly. The others build the
 * dialog on a fixture, fill its widgets and click its buttons. Mail settings reach the dialog
 * through the saved configuration file, so configure() has to run before OK is pressed. Expected
 * message boxes are queued in ScriptedMessages before the click that raises them. The outcome is
 * then read from the loopback server, the recorded status texts, the stored settings and the
 * dialog's own state.
 */
#include "DialogsFixture.h"
#include "platform/mail/LoopbackSmtpServer.h"
#include "support/ScriptedMessages.h"

#include "data/common/AppState.h"
#include "platform/core/Folders.h"
#include "platform/core/Settings.h"
#include "platform/core/StatusReporter.h"
#include "shell/dialogs/SupportLetter.h"
#include "shell/dialogs/SupportLetterDialog.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Keeps the status texts in the order they arrive, so a test can look for one in the middle of a
// sending or compare the last one. Progress calls are dropped.
class StatusRecorder : public StatusReporter {
public:
    QStringList texts;
    void setStatusText(const QString& text) override { texts << text; }
    void setProgressRange(int) override {}
    void setProgressValue(int) override {}
};

// Gives a dialog test a known start: no mail configuration, blank remembered fields and no log
// files. A test that wants sending to work calls configure() itself.
struct SupportLetterDialogTest : ::testing::Test {
    StatusRecorder status;
    TempDir files;

    void SetUp() override
    {
        StatusReporter::install(&status);
        // Without this file OK ends in "отправка почты не настроена", which several tests rely on
        // as their starting state.
        QFile::remove(MailConfig::defaultPath());
        // The dialog stores the user's fields when OK is pressed, and these settings outlive a
        // test. Left alone, the name and address of one test would still be there in the next.
        for (const char* key : {"mailTPNaim", "mailTPmail", "mailTPlogin", "mailOrTelTPmail"})
            SaveSetting(QStringLiteral("User"), QLatin1String(key), QString());
        // An existing log is added to the letter's attachments, so one left behind would change
        // what a later test sends.
        QFile::remove(Folders::dataFile(QStringLiteral("logger")));
        QFile::remove(Folders::dataFile(QStringLiteral("logger_backup")));
    }
    void TearDown() override
    {
        // The installed reporter is a member of the fixture and dies with it, so the pointer has
        // to be withdrawn first.
        StatusReporter::install(nullptr);
        QFile::remove(MailConfig::defaultPath());
    }

    // Writes a configuration that points at a loopback server on the given port. The account and
    // the mailbox differ on purpose: the first becomes the envelope sender and the second the
    // recipient, so a mix-up of the two would show.
    void configure(quint16 port)
    {
        MailConfig c;
        c.server = QStringLiteral("127.0.0.1");
        c.port = port;
        c.ssl = false;
        c.insecure = true;   // the loopback server has no TLS
        c.account = QStringLiteral("korvel@example.ru");
        c.password = QStringLiteral("pw");
        c.mailbox = QStringLiteral("help@example.ru");
        c.save();
    }

    // Fills what OK requires, with an e-mail address as the contact. The subject and the
    // attachments stay as the dialog set them. The mixed case of the address matters, since a test
    // checks that it is stored unchanged.
    void fill(SupportLetterDialog& d)
    {
        d.senderNameEdit->setText(QStringLiteral("Иванова Мария Петровна"));
        d.replyAddressEdit->setText(QStringLiteral("Cook@Sad17.ru"));
        d.siteLoginEdit->setText(QStringLiteral("sad17"));
        d.messageEdit->setPlainText(QStringLiteral("Не печатается меню-требование.\nПомогите."));
    }
};

}

// The list is split at semicolons and the first bad address supplies the reason. One trailing
// semicolon is accepted, but an empty entry in the middle is refused as too short, with nothing
// before the colon.
TEST(SupportLetterRules, EveryAddressOfAListIsChecked)
{
    struct Case {
        const char* address;
        bool valid;
        const char* reason;
    };
    // The cases also fix the order of the checks. "abc" has no @ yet is called too short, so
    // length comes first. "garbage!" also has no @ but is refused for its characters, so these
    // come before the search for @ and the dot. "cook.sad17@ru" has both signs, but a dot in front
    // of the @ does not count.
    const Case cases[] = {
        {"cook@sad17.ru", true, ""},
        {"COOK@SAD17.RU", true, ""},
        {"cook@sad17.ru;zav@sad17.ru;", true, ""},
        {"a@b.ru", false, "a@b.ru: Слишком короткая!"},
        {"повар@sad17.ru", false, "повар@sad17.ru: Встречаются невалидные символы!"},
        {"cook.sad17@ru", false, "cook.sad17@ru: Отсутствуют @ или .!"},
        {"cook@sad@17.ru", false, "cook@sad@17.ru: Очень много @!"},
        {"cook@sad17..ru", false, "cook@sad17..ru: Невалидная электронная почта!"},
        {".cook@sad17.ru", false, ".cook@sad17.ru: Невалидная электронная почта!"},
        {"cook@.sad17ru", false, "cook@.sad17ru: Невалидная электронная почта!"},
        {"cook@sad17.abcdefghijk", false, "cook@sad17.abcdefghijk: Суффикс слишком длинный!"},
        {"cook@sad17.r", false, "cook@sad17.r: Суффикс слишком короткий!"},
        {"garbage;cook@sad17.ru", false, "garbage: Отсутствуют @ или .!"},
        {"abc;cook@sad17.ru", false, "abc: Слишком короткая!"},
        {"cook@sad17.ru;garbage!", false, "garbage!: Встречаются невалидные символы!"},
        {"cook@sad17.ru;;zav@sad17.ru", false, ": Слишком короткая!"},
    };
    for (const Case& c : cases) {
        // Starting from a non-empty text proves that the reason is overwritten for a valid list
        // too, where it has to come back empty.
        QString reason = QStringLiteral("stale");
        EXPECT_EQ(SupportLetter::IsValidEmailAddress(QString::fromUtf8(c.address), &reason), c.valid) << c.address;
        EXPECT_EQ(reason, QString::fromUtf8(c.reason)) << c.address;
    }
}

TEST(SupportLetterRules, PhoneNumbers)
{
    struct Case {
        const char* phone;
        bool valid;
    };
    // The short form needs a digit before the 3-2-2 groups: "1123-45-67" passes and "123-45-67"
    // does not. The last case ends in a line break, which a regular expression closed with a bare
    // $ would let through.
    const Case cases[] = {
        {"8(495)123-45-67", true}, {"84951234567", true}, {"8(495)1234567", true}, {"123-45-67", false},
        {"1123-45-67", true},      {"+7(495)1234567", false}, {"8 495 123 45 67", false}, {"8(495)12-345-67", false},
        {"", false},               {"8(495)123-45-67\n", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SupportLetter::IsValidPhone(QString::fromUtf8(c.phone)), c.valid) << c.phone;
}

TEST(SupportLetterRules, BodyAndAttachments)
{
    TempDir dir;
    SupportLetter::Fields f;
    f.fullName = QStringLiteral("Иванова");
    f.login = QStringLiteral("sad17");
    // Selects the phone label in the body; the contact itself is written after it as given.
    f.byPhone = true;
    f.contact = QStringLiteral("84951234567");
    f.text = QStringLiteral("строка 1\r\nстрока 2");
    const QString body = SupportLetter::composeBody(f);
    EXPECT_TRUE(body.startsWith(QStringLiteral("Программа: Korvel Версии:")));
    EXPECT_TRUE(body.contains(QStringLiteral("\r\nФИО пользователя: Иванова\r\nЛогин пользователя: sad17\r\n"
                                             "Телефон для обратной связи: 84951234567\r\nТекст сообщения: \r\nстрока 1")));

    QFile a(dir.file(QStringLiteral("a.txt")));
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    a.close();
    QFile log(Folders::dataFile(QStringLiteral("logger")));
    // Opening for writing is enough to create the file. Both it and a.txt stay empty, so the check
    // below shows that existence counts and not size.
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.close();
    // One unused row, one path that does not exist and one real file. Only the real file is to be
    // sent, followed by the log, which is added without being picked.
    f.attachments = {QString(), dir.file(QStringLiteral("gone.txt")), a.fileName()};
    EXPECT_TRUE(SupportLetter::attachmentMissing(f));
    EXPECT_EQ(SupportLetter::attachmentsToSend(f), (QStringList{a.fileName(), log.fileName()}));
    QFile::remove(log.fileName());
}

TEST_F(SupportLetterDialogTest, RequiredFieldsAreNamedByTheirCurrentLabel)
{
    SupportLetterDialog d;
    d.show();
    EXPECT_EQ(d.subjectEdit->text(), QStringLiteral("Korvel"));
    EXPECT_TRUE(d.replyOptions[0]->isChecked());
    fill(d);
    // Switching to the phone option renames the contact label, and the refusal below has to quote
    // the new name, including its leading "! ".
    d.replyOptions[1]->click();
    EXPECT_EQ(d.replyAddressLabel->text(), QStringLiteral("! Телефон для обратной связи"));
    // Blanks alone count as an empty field, so the required-field message comes up and not the one
    // about a bad phone number.
    d.replyAddressEdit->setText(QStringLiteral("   "));
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Необходимо обязательно заполнить поле \"! Телефон для обратной связи\"."));
    d.Ok->click();
    EXPECT_EQ(d.focusWidget(), d.replyAddressEdit);
    EXPECT_TRUE(d.isVisible());
}

// Goes through both kinds of contact in one dialog. The e-mail refusal carries the reason from the
// address check, naming the bad entry; the phone refusal has no reason to add, so its text ends
// after the full stop and a space.
TEST_F(SupportLetterDialogTest, BadContactIsRefusedWithTheReason)
{
    SupportLetterDialog d;
    d.show();
    fill(d);
    d.replyAddressEdit->setText(QStringLiteral("мусор;cook@sad17.ru"));
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Сообщение не отправлено. Введенная электронная почта некорректна. мусор: Слишком короткая!"));
        d.Ok->click();
    }
    d.replyOptions[1]->click();
    d.replyAddressEdit->setText(QStringLiteral("+7 495 123"));
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Сообщение не отправлено. Введенный номер телефона некорректен. "));
    d.Ok->click();
    EXPECT_TRUE(d.isVisible());
}

// Follows the keyboard through one dialog that stays open after each failed OK. The steps depend
// on each other: focus and button states carry over from one to the next.
TEST_F(SupportLetterDialogTest, CtrlEnterInTheMessageTextNeverSends)
{
    SupportLetterDialog d;
    d.show();
    d.activateWindow();
    fill(d);
    d.messageEdit->setFocus();
    // setPlainText leaves the cursor at the start. Without this move the line break from
    // Ctrl+Enter would land before the text, and the check of the last character would fail.
    d.messageEdit->moveCursor(QTextCursor::End);
    QTest::keyClick(d.messageEdit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.messageEdit->toPlainText().endsWith(QLatin1Char('\n')));
    // Enter walks the fields; Enter in the message text goes on to OK.
    d.subjectEdit->setFocus();
    QTest::keyClick(d.subjectEdit, Qt::Key_Return);
    EXPECT_EQ(d.focusWidget(), d.senderNameEdit);
    d.messageEdit->setFocus();
    QTest::keyClick(d.messageEdit, Qt::Key_Return);
    EXPECT_EQ(d.focusWidget(), d.Ok);
    // Enter on OK is OK.
    {
        // No mail configuration exists here, so this message is the sign that OK really ran, with
        // no letter sent.
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Сообщение не отправлено: отправка почты не настроена"));
        QTest::keyClick(d.Ok, Qt::Key_Return);
    }
    // Ctrl+Enter in any other field runs OK; Esc is Отмена.
    d.senderNameEdit->setFocus();
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Сообщение не отправлено: отправка почты не настроена"));
        QTest::keyClick(d.senderNameEdit, Qt::Key_Return, Qt::ControlModifier);
    }
    // While a letter is being sent (OK and Отмена disabled) neither Esc nor the close box closes it.
    d.Ok->setEnabled(false);
    // The sending state is imitated by disabling both buttons; no sending is under way. Enabling
    // them again below is enough for Esc to work and end in Rejected.
    d.Cancel->setEnabled(false);
    QTest::keyClick(d.senderNameEdit, Qt::Key_Escape);
    d.close();
    EXPECT_TRUE(d.isVisible());
    d.Ok->setEnabled(true);
    d.Cancel->setEnabled(true);
    QTest::keyClick(d.senderNameEdit, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
}

// The fields are valid, so OK gets past the field checks and stops at the missing configuration.
// The dialog must stay open with OK enabled, or the user could not try again with the text already
// typed.
TEST_F(SupportLetterDialogTest, WithoutMailConfigurationTheLetterIsNotReportedAsSent)
{
    SupportLetterDialog d;
    d.show();
    fill(d);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Сообщение не отправлено: отправка почты не настроена"));
    d.Ok->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.Ok->isEnabled());
    EXPECT_FALSE(status.texts.contains(QStringLiteral("Сообщение успешно отправлено")));
    // The user's fields are remembered all the same.
    EXPECT_EQ(GetSetting(QStringLiteral("User"), QStringLiteral("mailTPNaim")), QStringLiteral("Иванова Мария Петровна"));
}

TEST_F(SupportLetterDialogTest, LetterIsSentToTheSupportMailbox)
{
    LoopbackSmtpServer server;
    configure(server.port());
    QFile log(Folders::dataFile(QStringLiteral("logger")));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("12.12.2026 (9:00:00): Открыто главное окно\n");
    log.close();
    // The Cyrillic name is needed for the check of the encoded attachment name below; the plain
    // "logger" goes into its header unencoded.
    QFile picked(files.file(QStringLiteral("скриншот.png")));
    ASSERT_TRUE(picked.open(QIODevice::WriteOnly));
    picked.write("PNG");
    picked.close();

    SupportLetterDialog d;
    // Stands in for the file selection, so no file window opens during the test. The lambda holds
    // picked by reference, which therefore has to outlive the dialog's use of it.
    d.setPicker([&](const QString&) { return picked.fileName(); });
    d.show();
    fill(d);
    d.chooseAttachmentButtons[1]->click();
    // The row shows only the file name, although the picker returned a full path.
    EXPECT_EQ(d.attachmentEdits[1]->text(), QStringLiteral("скриншот.png"));
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Сообщение успешно отправлено."));
    d.Ok->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    ASSERT_EQ(server.letters().size(), 1);
    const QByteArray letter = server.letters().at(0);
    // The recipient comes from the configured mailbox and the sender from the account. The user's
    // reply address is neither of them.
    EXPECT_EQ(server.recipients().value(0), QByteArray("<help@example.ru>"));
    EXPECT_EQ(server.mailFrom(), QByteArray("<korvel@example.ru>"));
    EXPECT_TRUE(letter.contains("charset=koi8-r"));
    EXPECT_TRUE(letter.contains("filename=\"logger\""));
    EXPECT_TRUE(letter.contains("filename=\"=?utf-8?B?"));
    EXPECT_TRUE(status.texts.contains(QStringLiteral("Подождите, идет отправка письма в техническую поддержку")));
    EXPECT_EQ(status.texts.last(), QStringLiteral("Сообщение успешно отправлено"));
    EXPECT_EQ(GetSetting(QStringLiteral("User"), QStringLiteral("mailTPmail")), QStringLiteral("Cook@Sad17.ru"));
    // Stored as "0" when the first reply option, e-mail, is the chosen one.
    EXPECT_EQ(GetSetting(QStringLiteral("User"), QStringLiteral("mailOrTelTPmail")), QStringLiteral("0"));
    QFile::remove(log.fileName());
}

TEST_F(SupportLetterDialogTest, RefusedLetterKeepsTheDialogForAnotherTry)
{
    DialogsDatabase database;
    // Remembered to compare at the end: sending and closing must leave the same database object
    // current.
    db::Database* working = currentDatabase();
    // The server answers but turns the recipient down, so this covers a failure in the middle of
    // the SMTP exchange, not a failed connection.
    LoopbackSmtpServer server(LoopbackSmtpServer::Mode::RefuseRecipient);
    configure(server.port());
    SupportLetterDialog d;
    d.show();
    fill(d);
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("SMTP сервер ответил отказом"));
        d.Ok->click();
    }
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(status.texts.last(), QStringLiteral("При отправке сообщения произошла ошибка"));
    EXPECT_TRUE(server.letters().isEmpty());
    EXPECT_EQ(d.messageEdit->toPlainText(), QStringLiteral("Не печатается меню-требование.\nПомогите."));
    // Neither the attempt nor Отмена touches the working database's connection.
    d.Cancel->click();
    EXPECT_EQ(currentDatabase(), working);
    EXPECT_FALSE(d.isVisible());
}

// Two of the three rows name files that were never created, yet one question covers both. No stops
// the sending and keeps the dialog usable; Yes sends the letter without them.
TEST_F(SupportLetterDialogTest, MissingAttachmentIsAskedAboutOnce)
{
    LoopbackSmtpServer server;
    configure(server.port());
    SupportLetterDialog d;
    d.show();
    fill(d);
    d.attachmentEdits[0]->setText(QStringLiteral("a.txt"));
    // The full path travels in the "Tag" property while the text holds the bare name. Setting both
    // by hand puts the row in the state a picked file would leave.
    d.attachmentEdits[0]->setProperty("Tag", files.file(QStringLiteral("a.txt")));
    d.attachmentEdits[2]->setText(QStringLiteral("b.txt"));
    d.attachmentEdits[2]->setProperty("Tag", files.file(QStringLiteral("b.txt")));
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Некоторых приложенных файлов не обнаружено"), MsgAnswer::No);
        d.Ok->click();
    }
    EXPECT_TRUE(server.letters().isEmpty());
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Некоторых приложенных файлов не обнаружено"), MsgAnswer::Yes);
        msgs.expect(QStringLiteral("Сообщение успешно отправлено."));
        d.Ok->click();
    }
    EXPECT_EQ(server.letters().size(), 1);
}

TEST_F(SupportLetterDialogTest, ClearingAnAttachmentAsksFirst)
{
    SupportLetterDialog d;
    d.show();
    d.attachmentEdits[0]->setText(QStringLiteral("a.txt"));
    d.attachmentEdits[0]->setProperty("Tag", QStringLiteral("/tmp/a.txt"));
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Очистить поле?"), MsgAnswer::No);
        d.removeAttachmentButtons[0]->click();
        // With No as the default button, a stray Enter keeps the attachment.
        EXPECT_EQ(msgs.requests().front().defaultButton, MsgAnswer::No);
    }
    EXPECT_EQ(d.attachmentEdits[0]->text(), QStringLiteral("a.txt"));
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Очистить поле?"), MsgAnswer::Yes);
    d.removeAttachmentButtons[0]->click();
    EXPECT_TRUE(d.attachmentEdits[0]->text().isEmpty());
    // The path has to go along with the visible name, otherwise a row that looks empty would still
    // refer to a file.
    EXPECT_TRUE(d.attachmentEdits[0]->property("Tag").toString().isEmpty());
    d.removeAttachmentButtons[1]->click();   // an empty row asks nothing
}

TEST_F(SupportLetterDialogTest, AMailConfigurationOthersMayReadIsRefusedUntilItIsTheOwnersOnly)
{
    LoopbackSmtpServer server;
    configure(server.port());
    // save() itself has to leave the file closed to others; if it did not, the refusal below would
    // prove nothing about the changed permission.
    EXPECT_FALSE(MailConfig::readableByOthers());
    QFile::setPermissions(MailConfig::defaultPath(), QFile::permissions(MailConfig::defaultPath()) | QFile::ReadOther);
    // Stops the test here if the added permission did not take effect, since the refusal expected
    // below depends on it.
    ASSERT_TRUE(MailConfig::readableByOthers());

    SupportLetterDialog d;
    d.show();
    fill(d);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Сообщение не отправлено: файл настроек почты ") + MailConfig::defaultPath()
                + QStringLiteral(" доступен для чтения другим пользователям компьютера, а в нем хранится пароль почтового ящика. "
                                 "Закройте к нему доступ командой «chmod 600 ")
                + MailConfig::defaultPath());
    d.Ok->click();
    EXPECT_TRUE(server.letters().isEmpty());
    // The refusal comes before any login, so the password is not sent to the server either.
    EXPECT_TRUE(server.authentication().isEmpty());
    // As the message says: the file made the owner's only, the letter goes.
    QFile::setPermissions(MailConfig::defaultPath(), QFile::ReadOwner | QFile::WriteOwner);
    // Queued in the same script once the first message has been used up. The same dialog then
    // sends, so the permissions are looked at again on each OK and not just when the dialog opens.
    msgs.expect(QStringLiteral("Сообщение успешно отправлено."));
    d.Ok->click();
    EXPECT_EQ(server.letters().size(), 1);
}
