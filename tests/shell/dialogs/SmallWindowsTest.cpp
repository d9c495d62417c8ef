/*
 * Tests the splash screen, the about, web page and sign-in windows, and the commands that open the
 * user manual or a remote access tool. There is no shared fixture, so tests that change the
 * program folder override, the service ini file or a stored setting put them back themselves.
 * DesktopRecorder collects what would be opened or started, ScriptedMessages answers message
 * boxes, and LoopbackHttpServer supplies web answers. The web page and sign-in windows report
 * through appState().dialogResult, where -1 means confirmed and 0 cancelled.
 */
#include "DialogsFixture.h"
#include "platform/web/LoopbackHttpServer.h"
#include "support/ScriptedMessages.h"

#include "data/common/AppState.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/core/Folders.h"
#include "platform/core/Settings.h"
#include "shell/dialogs/WebPageDialog.h"
#include "shell/dialogs/ProgramInfo.h"
#include "shell/dialogs/RemoteSupport.h"
#include "shell/dialogs/ServiceConfig.h"
#include "shell/dialogs/UpdateNews.h"
#include "shell/dialogs/UserManual.h"
#include "shell/dialogs/AboutDialog.h"
#include "shell/dialogs/PasswordDialog.h"
#include "shell/dialogs/SignInDialog.h"
#include "shell/dialogs/SplashScreen.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSettings>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

TEST(Splash, ShowsTitleVersionAndClosesOnKeyOrTimer)
{
    EXPECT_EQ(ProgramInfo::versionText(1, 0, 0), QStringLiteral("Версия 1.0.0"));
    EXPECT_EQ(ProgramInfo::versionText(12, 3, 105), QStringLiteral("Версия 12.3.105"));

    // A QPointer turns null when its object is destroyed, which lets the test see that the splash
    // was deleted and not merely hidden.
    QPointer<SplashScreen> splash = SplashScreen::showModelessSplash();
    EXPECT_EQ(splash->lblProductName->text(), QStringLiteral("Korvel"));
    EXPECT_EQ(splash->lblVersion->text(), ProgramInfo::versionText());
    EXPECT_TRUE(splash->lblDescription->text().startsWith(QStringLiteral("Программа для организации питания")));
    EXPECT_TRUE(splash->noticeLabel->isHidden());
    EXPECT_EQ(splash->closeTimer->interval(), 2000);
    EXPECT_TRUE(splash->closeTimer->isActive());
    // (a key while the start works behind it ends its 2 seconds; it goes when the start is done)
    QTest::keyClick(splash.data(), Qt::Key_A);
    // The key does not close the splash while nobody is waiting for it. It only cancels the
    // remaining time, so the waitUntilClosed() call below can end.
    EXPECT_TRUE(splash->isVisible());
    splash->waitUntilClosed();
    // Deletion requested with deleteLater() is carried out by an event loop. The test body runs
    // outside one, so the pending deletions are delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull());
    // (and once the start is done, a key closes it at once)
    QPointer<SplashScreen> waited = SplashScreen::showModelessSplash();
    // The zero timer can fire only once waitUntilClosed() processes events, so the key arrives
    // during the wait and not before it.
    QTimer::singleShot(0, waited.data(), [&waited] { QTest::keyClick(waited.data(), Qt::Key_A); });
    QElapsedTimer waiting;
    waiting.start();
    waited->waitUntilClosed();
    // The limit lies below the 2000 ms of closeTimer, so a splash that ignored the key and ran out
    // its time would fail here.
    EXPECT_LT(waiting.elapsed(), 1500) << "closed by the key, not by its 2 seconds";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(waited.isNull());

    QPointer<SplashScreen> second = SplashScreen::showModelessSplash();
    QTest::keyClick(second.data(), Qt::Key_Shift);   // types nothing: stays
    EXPECT_TRUE(second->isVisible());
    // Restarting the timer with a zero interval tests closing by timer without waiting the full 2
    // seconds.
    second->closeTimer->setInterval(0);
    second->closeTimer->start();
    // Gives the timer and the deletion up to 100 rounds of 10 ms, about a second, and stops as
    // soon as the splash is gone.
    for (int i = 0; i < 100 && !second.isNull(); ++i) {
        QTest::qWait(10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(second.isNull());
}

TEST(AboutBox, ShowsProgramAndSystemInformation)
{
    AboutDialog box;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("О программе"));
    EXPECT_EQ(box.lblTitle->text(), QStringLiteral("Korvel"));
    EXPECT_EQ(box.lblVersion->text(), ProgramInfo::versionText());
    EXPECT_EQ(box.lblDescription->text(), ProgramInfo::aboutDescription());
    ScriptedMessages msgs;
    // The expected text ends before the version number, so the test does not depend on which Qt is
    // installed.
    msgs.expect(QStringLiteral("Версия Qt: "));
    box.cmdSysInfo->click();
    EXPECT_EQ(msgs.requests().front().icon, MsgIcon::None);
}

TEST(UpdateNewsPage, CleanUp)
{
    struct Case {
        const char* news;
        const char* page;
    };
    // News for the given version are cut at a <br> before its number, but one directly touching
    // the number does not count: "B<br>x<br>2.5.7" is cut after B, while "A<br>2.5.7" has no
    // earlier break and stays whole. Links lose their tags and keep their text, also when the tags
    // arrive as entities. An unclosed link is left as it is. "&amp;lt;" becomes "<", so &amp; is
    // decoded before &lt;.
    const Case cases[] = {
        {"A<br>Версия 2.5.7 изменения", "<HTML><body>A</body></HTML>"},
        {"A<br>2.5.7", "<HTML><body>A<br>2.5.7</body></HTML>"},
        {"B<br>x<br>2.5.7", "<HTML><body>B</body></HTML>"},
        {"без версии", "<HTML><body>без версии</body></HTML>"},
        {"см. &lt;a href=\"x\"&gt;подробнее&lt;/a&gt; тут", "<HTML><body>см. подробнее тут</body></HTML>"},
        {"<a href=1>раз</a> и <a href=2>два</a>", "<HTML><body>раз и два</body></HTML>"},
        {"текст <a href=\"x\">без конца", "<HTML><body>текст <a href=\"x\">без конца</body></HTML>"},
        {"Смотреть все изменения >> конец", "<HTML><body> конец</body></HTML>"},
        {"", "<HTML><body></body></HTML>"},
        {"&amp;lt;", "<HTML><body><</body></HTML>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdateNews::toPage(QString::fromUtf8(c.news), QStringLiteral("2.5.7")), QString::fromUtf8(c.page)) << c.news;
    // An unclosed link ends the clean-up at once instead of looping.
    EXPECT_EQ(UpdateNews::stripLinks(QStringLiteral("<a<a<a")), QStringLiteral("<a<a<a"));
}

TEST(WebPageWindow, NewsModeButtonsAndWebPageMode)
{
    DesktopRecorder desktop;
    {
        auto* w = new WebPageDialog(QStringLiteral("Новое в версии<br>1.0.0"));
        w->show();
        EXPECT_TRUE(w->newsText->toPlainText().startsWith(QStringLiteral("Обратите внимание!")));
        EXPECT_EQ(w->Ok->text(), QStringLiteral("Обновить"));
        w->Ok->click();
        // The button's outcome is read from appState(), not from the window. The second block
        // expects 0, so Cancel has to overwrite the -1 left here.
        EXPECT_EQ(appState().dialogResult, -1);
    }
    {
        auto* w = new WebPageDialog(QString());
        w->show();
        w->Cancel->click();
        EXPECT_EQ(appState().dialogResult, 0);
    }
    EXPECT_TRUE(WebPageDialog::showWebPage(QStringLiteral("https://www.ammyy.com/ru/")));
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened.at(0), QUrl(QStringLiteral("https://www.ammyy.com/ru/")));
    // An empty address is refused with false, so callers can tell that no page was opened.
    EXPECT_FALSE(WebPageDialog::showWebPage(QString()));
    EXPECT_EQ(appState().dialogResult, 0);
}

TEST(UserManual, AnswersOfTheManualQuery)
{
    struct Case {
        const char* answer;
        bool online;
    };
    // An answer means the local manual when it is empty or when a capital N is followed by a
    // separator and a version. A lone "N" and a lower-case "n 1.2.3" count as online, so the test
    // is for more than the first letter.
    const Case cases[] = {{"", false}, {"N|1.2.3", false}, {"N 1.2.3", false}, {"n 1.2.3", true}, {"1.2.3", true}, {"N", true}};
    for (const Case& c : cases)
        EXPECT_EQ(manualAnswerMeansOnline(QString::fromUtf8(c.answer)), c.online) << c.answer;
}

TEST(UserManual, LocalManualOpensOrIsReportedMissing)
{
    DesktopRecorder desktop;
    TempDir program;
    // The override is global and points into a temporary folder that disappears with this test, so
    // it is cleared again at the end.
    Folders::setProgramFolderOverride(program.path());
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Руководство пользователя не найдено. Оно должно находиться в папке программы: ")
                    + QDir::toNativeSeparators(program.path())
                    + QStringLiteral(" в файле: \"Руководство пользователя.pdf\". Найдите файл руководства "
                                     "самостоятельно с помощью файлового менеджера или установите программу заново."));
        OpenUserManual();
    }
    EXPECT_TRUE(desktop.opened.isEmpty());

    // An empty file is enough, because the command only needs it to exist before handing it to the
    // desktop.
    QFile pdf(program.file(QStringLiteral("Руководство пользователя.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.close();
    OpenUserManual();
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened.at(0).toLocalFile(), pdf.fileName());

    // From here the desktop refuses to open files. The file exists, so the user gets a different
    // message from the one for a missing manual.
    desktop.openResult = false;
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Не удается открыть Руководство пользователя: для файлов PDF не выбрана программа "
                               "просмотра. Откройте файл ")
                + QDir::toNativeSeparators(pdf.fileName())
                + QStringLiteral(" с помощью файлового менеджера, либо, выбрав программу просмотра PDF, снова через меню "
                                 "программы Справка - Руководство пользователя."));
    OpenUserManual();
    Folders::setProgramFolderOverride(QString());
}

TEST(UserManual, UpdateServiceAnswerChoosesOnlineOrLocalManual)
{
    DesktopRecorder desktop;
    TempDir program;
    Folders::setProgramFolderOverride(program.path());
    QFile pdf(program.file(QStringLiteral("Руководство пользователя.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.close();
    struct Case {
        int status;
        const char* answer;
        bool online;
    };
    // The online manual needs both status 200 and a suitable answer. The last case repeats the
    // body of the first with status 500 and must fall back to the local file.
    const Case cases[] = {{200, "2.5.7", true}, {200, "N|2.5.7", false}, {200, "", false}, {500, "2.5.7", false}};
    for (const Case& c : cases) {
        // The server is created before the ini file is written, because its url() supplies the
        // address stored there.
        LoopbackHttpServer server(c.status, c.answer);
        {
            // QSettings writes pending changes to disk when destroyed. The inner scope ends its
            // life before OpenUserManual() runs, so the values are in the file by then.
            QSettings ini(ServiceConfig::defaultPath(), QSettings::IniFormat);
            ini.setValue(QStringLiteral("Service/updateService"), server.url(QStringLiteral("/webservices/update/")));
            ini.setValue(QStringLiteral("Service/docsFolder"), QStringLiteral("https://docs.example.ru/docs/revoded"));
        }
        // The recorder is shared by the cases, so it is emptied to keep the count of 1 valid for
        // each of them.
        desktop.opened.clear();
        OpenUserManual();
        ASSERT_EQ(desktop.opened.size(), 1) << c.answer;
        if (c.online)
            EXPECT_EQ(desktop.opened.at(0), QUrl(QStringLiteral("https://docs.example.ru/docs/revoded/index.html")));
        else
            EXPECT_EQ(desktop.opened.at(0).toLocalFile(), pdf.fileName()) << c.answer;
        // The service is asked in every case, also in those that end with the local manual.
        EXPECT_TRUE(server.request().contains("mode=getVersion&prog=Korvel"));
    }
    // The file is at the default path that other tests use too, so it may not stay behind with the
    // address of a server that has gone.
    QFile::remove(ServiceConfig::defaultPath());
    Folders::setProgramFolderOverride(QString());
}

TEST(UserManual, F1InThePasswordDialogOpensTheManualAndTypesNothing)
{
    DesktopRecorder desktop;
    TempDir program;
    Folders::setProgramFolderOverride(program.path());
    QFile pdf(program.file(QStringLiteral("Руководство пользователя.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.close();
    PasswordDialog dialog(false);
    dialog.show();
    dialog.activateWindow();
    // Focus and key handling depend on an active window, and activation can arrive later than the
    // request, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.txtPassword->setFocus();
    QTest::keyClick(dialog.txtPassword, Qt::Key_F1);
    // Exactly one opening shows that F1 is handled once, although it was pressed inside the edit
    // and not on the dialog.
    EXPECT_EQ(desktop.opened.size(), 1);
    EXPECT_TRUE(dialog.txtPassword->text().isEmpty());
    EXPECT_TRUE(dialog.isVisible());
    Folders::setProgramFolderOverride(QString());
}

TEST(RemoteSupportCommands, AnyDeskMissingOffersItsDownloadPage)
{
    DesktopRecorder desktop;
    // A blank value keeps the information message switched on, whatever an earlier test left in
    // this setting.
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("УдаленДоступСооб"), QString());
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("К сожалению, программа для удаленного доступа не найдена."), MsgAnswer::No);
        // The empty path means that no tool was found. The answer No must end the command there,
        // without opening the download page.
        RemoteSupport::GetRemoteTool(QString(), QStringLiteral("https://anydesk.com/ru/downloads/linux"));
    }
    EXPECT_TRUE(desktop.opened.isEmpty());
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("К сожалению, программа для удаленного доступа не найдена."), MsgAnswer::Yes);
        RemoteSupport::GetRemoteTool(QString(), QStringLiteral("https://anydesk.com/ru/downloads/linux"));
    }
    ASSERT_EQ(desktop.opened.size(), 1);
    // Only the host is compared, so the path of the download page may change without breaking the
    // test.
    EXPECT_EQ(desktop.opened.at(0).host(), QStringLiteral("anydesk.com"));
}

TEST(RemoteSupportCommands, InformationMessageCanBeSwitchedOffForBothTools)
{
    DesktopRecorder desktop;
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("УдаленДоступСооб"), QString());
    {
        ScriptedMessages msgs;
        // Answering No still starts the tool but also switches the message off. The setting is
        // shared, so the other tool's command below runs without a message too.
        msgs.expect(QStringLiteral("Сообщите нам название программы"), MsgAnswer::No);
        RemoteSupport::StartRemoteTool(QStringLiteral("/usr/bin/anydesk"));
    }
    EXPECT_EQ(desktop.started, QStringList{QStringLiteral("/usr/bin/anydesk")});
    EXPECT_TRUE(RemoteSupport::messageSwitchedOff());
    RemoteSupport::mnuAA();   // no message any more
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened.at(0).host(), QStringLiteral("www.ammyy.com"));
    // Switching the message off is stored permanently, so it is undone here for later tests.
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("УдаленДоступСооб"), QString());
}

TEST(RemoteSupportCommands, PageWithoutAddressOrRefusedByTheDesktopIsReported)
{
    DesktopRecorder desktop;
    // Without the ini file there is no page address, which leads to the message naming the file,
    // section and parameter to fill in.
    QFile::remove(ServiceConfig::defaultPath());
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Не задан адрес страницы инструкции по удаленному доступу. Укажите его в файле ")
                    + QDir::toNativeSeparators(ServiceConfig::defaultPath())
                    + QStringLiteral(" (раздел [Service], параметр instructionPage)."));
        RemoteSupport::mnuSpravUD();
    }
    EXPECT_TRUE(desktop.opened.isEmpty());

    {
        // The inner scope again makes sure the address is on disk before the command reads it.
        QSettings ini(ServiceConfig::defaultPath(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Service/instructionPage"), QStringLiteral("https://support.example.ru/remote"));
    }
    RemoteSupport::mnuSpravUD();
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened.at(0), QUrl(QStringLiteral("https://support.example.ru/remote")));

    // The address is now valid but the desktop refuses it, so the message has to name the page for
    // the user to open by hand.
    desktop.openResult = false;
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Не удается открыть страницу https://support.example.ru/remote в браузере."));
        RemoteSupport::mnuSpravUD();
    }
    QFile::remove(ServiceConfig::defaultPath());
}

TEST(MultiUserLogin, UsersByRoleAndTheRememberedName)
{
    DialogsDatabase database;
    // The users are inserted with roles 2, 0, 1 and expected in the list as 0, 1, 2, so the order
    // of insertion must not decide.
    database.exec(QStringLiteral("INSERT INTO USERS (NAIM, ROLE) VALUES ('Повар', 2)"));
    database.exec(QStringLiteral("INSERT INTO USERS (NAIM, ROLE) VALUES ('Администратор', 0)"));
    database.exec(QStringLiteral("INSERT INTO USERS (NAIM, ROLE) VALUES ('Кладовщик', 1)"));
    SaveSetting(QStringLiteral("User"), QStringLiteral("Login"), QString());
    // Saving first means the key exists when it is deleted. Afterwards there is no remembered
    // name, and the list starts at its first entry.
    DeleteSetting(appExeName(), QStringLiteral("User"), QStringLiteral("Login"));
    {
        SignInDialog d;
        ASSERT_EQ(d.txtLogin->count(), 3);
        EXPECT_EQ(d.txtLogin->itemText(0), QStringLiteral("Администратор"));
        EXPECT_EQ(d.txtLogin->itemText(1), QStringLiteral("Кладовщик"));
        EXPECT_EQ(d.txtLogin->itemText(2), QStringLiteral("Повар"));
        EXPECT_EQ(d.txtLogin->currentText(), QStringLiteral("Администратор"));
        d.txtLogin->setCurrentIndex(2);
        d.txtPassword->setText(QStringLiteral("неверный"));
        d.cmdOK->click();
        // The dialog accepts a wrong password: it only collects the name and password, and
        // checking them is left to the caller, who reads both through the static functions.
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(appState().dialogResult, -1);
        EXPECT_EQ(SignInDialog::currentUserLogin(), QStringLiteral("Повар"));
        EXPECT_EQ(SignInDialog::enteredUserPassword(), QStringLiteral("неверный"));
    }
    SignInDialog again;
    // The name chosen in the first dialog is preselected in a new one, although it is not the
    // first in the list.
    EXPECT_EQ(again.txtLogin->currentText(), QStringLiteral("Повар"));
    again.cmdCancel->click();
    EXPECT_EQ(appState().dialogResult, 0);
    // Cancel changes the result but keeps the login from the earlier accepted dialog.
    EXPECT_EQ(SignInDialog::currentUserLogin(), QStringLiteral("Повар"));

    // Esc cancels as Отмена does.
    appState().dialogResult = -1;
    SignInDialog third;
    third.show();
    QTest::keyClick(third.txtPassword, Qt::Key_Escape);
    EXPECT_EQ(third.result(), QDialog::Rejected);
    EXPECT_EQ(appState().dialogResult, 0);
}

TEST(RemoteSupportCommands, DownloadFileSavesOnlyAnAnswerWithStatus200)
{
    TempDir dir;
    LoopbackHttpServer ok(200, "tool-bytes");
    EXPECT_TRUE(RemoteSupport::DownloadFile(ok.url(QStringLiteral("/AnyDesk")), dir.file(QStringLiteral("AnyDesk"))));
    QFile f(dir.file(QStringLiteral("AnyDesk")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("tool-bytes"));
    LoopbackHttpServer missing(404, "");
    // A 404 has to return false and also leave no file behind, so that an error answer is not
    // later taken for a downloaded tool.
    EXPECT_FALSE(RemoteSupport::DownloadFile(missing.url(QStringLiteral("/AnyDesk")), dir.file(QStringLiteral("other"))));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("other"))));
    // A failed download over a file from an earlier run is still a failure.
    EXPECT_FALSE(RemoteSupport::DownloadFile(missing.url(QStringLiteral("/AnyDesk")), dir.file(QStringLiteral("AnyDesk"))));
}
