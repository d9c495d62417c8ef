#include "DialogsFixture.h"
#include "data/common/ManualChapters.h"
#include "support/ScriptedMessages.h"

#include "data/common/MainWindowHost.h"
#include "platform/core/Folders.h"
#include "platform/core/Settings.h"
#include "shell/dialogs/AssistantLinks.h"
#include "shell/dialogs/OpenAssistant.h"
#include "shell/dialogs/ShellHooks.h"
#include "shell/dialogs/AssistantWindow.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

struct TestHost : MainWindowHost {
    QMdiArea area;
    QWidget* mainWidget() override { return &area; }
    QMdiArea* mdiArea() override { return &area; }
    void setSearchItemsEnabled(bool) override {}
};

struct Assistant : ::testing::Test {
    QStringList commands;
    TestHost host;
    QMdiArea& area = host.area;
    DesktopRecorder desktop;

    void SetUp() override
    {
        Folders::setProgramFolderOverride(QString());
        SaveSetting(QStringLiteral("User"), QStringLiteral("IsOurHelp"), QString());
        shellHooks().runCommand = [this](const QString& member) { commands << member; };
        MainWindowHost::install(&host);
        area.resize(1200, 800);
        area.show();
    }
    void TearDown() override
    {
        if (AssistantWindow* w = assistantWindow()) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
                delete sub;
            else
                delete w;
        }
        shellHooks() = ShellHooks();
        MainWindowHost::install(nullptr);
        Folders::setProgramFolderOverride(QString());
    }

    // Clicks the link with the given target in the assistant's page, as the user would.
    void clickLink(const QString& href)
    {
        AssistantWindow* w = assistantWindow();
        ASSERT_NE(w, nullptr);
        QTextDocument* doc = w->pageView->document();
        int position = -1;
        for (QTextBlock b = doc->begin(); b.isValid() && position < 0; b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                if (f.charFormat().anchorHref() == href) {
                    position = f.position() + f.length() / 2;
                    break;
                }
            }
        }
        ASSERT_GE(position, 0) << "no link " << href.toStdString();
        QTextCursor c(doc);
        c.setPosition(position);
        w->pageView->setTextCursor(c);
        w->pageView->ensureCursorVisible();
        const QPoint at = w->pageView->cursorRect(c).center();
        QTest::mouseClick(w->pageView->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
};

}

TEST(AssistantPages, EveryLinkOfTheShippedPageIsALinkWordOrAPage)
{
    QFile page(assistantPagePath());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << assistantPagePath().toStdString();
    const QString html = QString::fromUtf8(page.readAll());
    QStringList hrefs;
    const QRegularExpression re(QStringLiteral("href=\"([^\"]+)\""));
    for (auto it = re.globalMatch(html); it.hasNext();)
        hrefs << it.next().captured(1);
    ASSERT_FALSE(hrefs.isEmpty());
    const auto isManualChapter = [](const QString& link) {
        bool shown = true;
        const auto d = AssistantLinks::decide(QUrl(link), QStringLiteral("index.htm"), shown);
        const auto& chapters = ManualChapters::all();
        return d.action == AssistantLinks::Action::OpenManual
            && std::any_of(chapters.begin(), chapters.end(), [&d](const ManualChapter& c) { return c.anchor == d.chapter; });
    };
    for (const QString& h : hrefs) {
        const bool known = !AssistantLinks::memberFor(h).isEmpty() || h == QStringLiteral("Ссылка") || isManualChapter(h)
            || QFileInfo::exists(QFileInfo(assistantPagePath()).absolutePath() + QLatin1Char('/') + h);
        EXPECT_TRUE(known) << h.toStdString();
    }
    for (const auto& [word, member] : AssistantLinks::table()) {
        if (!member.isEmpty()) {
            EXPECT_TRUE(hrefs.contains(word)) << "no link for " << word.toStdString();
        }
    }
}

TEST(AssistantNavigation, DecisionsOfTheLinkWords)
{
    bool shown = false;
    const QString dir = QStringLiteral("file:///opt/korvel/Помощник/");
    auto decide = [&](const QString& name) { return AssistantLinks::decide(QUrl(dir + name), QStringLiteral("index.htm"), shown); };

    EXPECT_EQ(decide(QStringLiteral("index.htm")).action, AssistantLinks::Action::Navigate);
    EXPECT_TRUE(shown);
    EXPECT_EQ(decide(QStringLiteral("index.htm")).action, AssistantLinks::Action::Cancel);

    struct Case {
        const char* name;
        AssistantLinks::Action action;
        const char* member;
    };
    const Case cases[] = {
        {"СправочникПродукты", AssistantLinks::Action::RunCommand, "mnuProducts1_Click"},
        {"МенюТребование", AssistantLinks::Action::RunCommand, "mnuDayMenu_Click"},
        {"ДокументыХАССП", AssistantLinks::Action::RunCommand, "keyHass_Click"},
        {"ВедомостьРациона1", AssistantLinks::Action::RunCommand, "mnuVedKon1_Click"},
        {"справочникпродукты", AssistantLinks::Action::Navigate, ""},
        {"Отделения", AssistantLinks::Action::Cancel, ""},
        {"Ссылка", AssistantLinks::Action::Thanks, ""},
        {"ссылка", AssistantLinks::Action::Thanks, ""},
        {"другая.htm", AssistantLinks::Action::Navigate, ""},
        {"РуководствоПользователя#first-day", AssistantLinks::Action::OpenManual, ""},
        {"РуководствоПользователя#", AssistantLinks::Action::Navigate, ""},
    };
    for (const Case& c : cases) {
        const auto d = decide(QString::fromUtf8(c.name));
        EXPECT_EQ(d.action, c.action) << c.name;
        EXPECT_EQ(d.member, QString::fromUtf8(c.member)) << c.name;
    }
    EXPECT_EQ(decide(QStringLiteral("РуководствоПользователя#first-day")).chapter, QStringLiteral("first-day"));
    EXPECT_EQ(AssistantLinks::table().size(), 66u);
}

TEST(AssistantNavigation, PlacementIsCheckedAgainstTheClientArea)
{
    AssistantWindow::Placement p;
    p.left = -50;
    p.top = 20000;
    p.width = 300;
    p.height = 30000;
    p.state = 1;
    const auto c = AssistantWindow::clampPlacement(p, 15000, 9000);
    EXPECT_EQ(c.left, 0);
    EXPECT_EQ(c.top, 0);
    EXPECT_EQ(c.width, 14600);
    EXPECT_EQ(c.height, 8600);
    EXPECT_EQ(c.state, 0);
    AssistantWindow::Placement fine;
    fine.left = 500;
    fine.state = 2;
    const auto kept = AssistantWindow::clampPlacement(fine, 15000, 9000);
    EXPECT_EQ(kept.left, 500);
    EXPECT_EQ(kept.width, 11000);
    EXPECT_EQ(kept.state, 2);
}

TEST_F(Assistant, LinkWordsReachTheMainWindowCommands)
{
    OpenAssistant(false);
    AssistantWindow* w = assistantWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), QStringLiteral("frmBrowser"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Ваш Помощник"));
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(w->parentWidget()), nullptr);
    EXPECT_EQ(GetSetting(QStringLiteral("User"), QStringLiteral("IsOurHelp")), QStringLiteral("1"));
    EXPECT_TRUE(w->openAtStartCheck->isChecked());
    const QUrl start = w->pageView->source();

    QSignalSpy spy(w, &AssistantWindow::linkActivated);
    clickLink(QStringLiteral("СправочникПродукты"));
    clickLink(QStringLiteral("Приходы"));
    clickLink(QStringLiteral("СервисПараметры"));
    EXPECT_EQ(commands, (QStringList{QStringLiteral("mnuProducts1_Click"), QStringLiteral("mnuReceip_Click"),
                                     QStringLiteral("mnuToolsOptions_Click")}));
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("СправочникПродукты"));
    EXPECT_EQ(w->pageView->source(), start);

    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Спасибо за работу в программе \"Korvel\"."));
    clickLink(QStringLiteral("Ссылка"));
    EXPECT_EQ(commands.size(), 3);
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST_F(Assistant, LinksToCommandsTheMainWindowDoesNotOfferAreShownAsText)
{
    shellHooks().isCommandAvailable = [](const QString& member) { return member == QLatin1String("mnuToolsOptions_Click"); };
    OpenAssistant(false);
    AssistantWindow* w = assistantWindow();
    ASSERT_NE(w, nullptr);
    const QStringList links = w->links();
    EXPECT_TRUE(links.contains(QStringLiteral("СервисПараметры")));
    EXPECT_TRUE(links.contains(QStringLiteral("Ссылка")));
    EXPECT_FALSE(links.contains(QStringLiteral("СправочникПродукты")));
    EXPECT_FALSE(links.contains(QStringLiteral("Приходы")));
    // The text of a dead link stays on the page; following it anyway runs nothing.
    EXPECT_TRUE(w->pageView->toPlainText().contains(QStringLiteral("Сведения об организации")));
    w->navigate(QUrl(QStringLiteral("СправочникПродукты")));
    clickLink(QStringLiteral("СервисПараметры"));
    EXPECT_EQ(commands, QStringList{QStringLiteral("mnuToolsOptions_Click")});

    // When the commands change, the page shows its links anew.
    shellHooks().isCommandAvailable = [](const QString& member) { return member == QLatin1String("mnuProducts1_Click"); };
    w->refreshLinks();
    EXPECT_TRUE(w->links().contains(QStringLiteral("СправочникПродукты")));
    EXPECT_FALSE(w->links().contains(QStringLiteral("СервисПараметры")));
    clickLink(QStringLiteral("СправочникПродукты"));
    EXPECT_EQ(commands.last(), QStringLiteral("mnuProducts1_Click"));
}

TEST_F(Assistant, SecondRequestBringsTheSameWindowForward)
{
    OpenAssistant(true);
    AssistantWindow* first = assistantWindow();
    ASSERT_NE(first, nullptr);
    OpenAssistant(true);
    EXPECT_EQ(assistantWindow(), first);
    EXPECT_EQ(area.subWindowList().size(), 1);
}

TEST_F(Assistant, ClearedBoxKeepsTheAssistantClosedAtStartButNotOnRequest)
{
    OpenAssistant(false);
    AssistantWindow* w = assistantWindow();
    ASSERT_NE(w, nullptr);
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("не будет отображаться при запуске программы"));
        w->openAtStartCheck->click();
    }
    EXPECT_EQ(GetSetting(QStringLiteral("User"), QStringLiteral("IsOurHelp")), QStringLiteral("0"));
    delete w->parentWidget();
    ASSERT_EQ(assistantWindow(), nullptr);

    OpenAssistant(false);
    EXPECT_EQ(assistantWindow(), nullptr);
    OpenAssistant(true);
    ASSERT_NE(assistantWindow(), nullptr);
    EXPECT_FALSE(assistantWindow()->openAtStartCheck->isChecked());
}

TEST_F(Assistant, MissingStartPageWarnsOnlyOnRequest)
{
    TempDir empty;
    Folders::setProgramFolderOverride(empty.path());
    OpenAssistant(false);
    EXPECT_EQ(assistantWindow(), nullptr);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Файл страницы Помощника не найден. Он должен находиться в папке программы"));
    OpenAssistant(true);
    EXPECT_EQ(assistantWindow(), nullptr);
}

TEST_F(Assistant, PlacementIsSavedWhenTheWindowCloses)
{
    OpenAssistant(true);
    AssistantWindow* w = assistantWindow();
    ASSERT_NE(w, nullptr);
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->setGeometry(30, 40, 500, 400);
    sub->close();
    EXPECT_EQ(GetSetting(QStringLiteral("Settings"), QStringLiteral("BrowserState")), QStringLiteral("0"));
    EXPECT_FALSE(GetSetting(QStringLiteral("Settings"), QStringLiteral("BrowserWidth")).isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(assistantWindow(), nullptr);
}
