// The user manual as the build makes it: it names every window and every menu command of the program,
// and "Помощь", F1 and the assistant open it at the chapter about the window in use, in the desktop's
// PDF viewer at that chapter's page.
#include "support/PdfText.h"
#include "support/ScriptedMessages.h"
#include "support/ShippedDatabase.h"
#include "support/TempDir.h"

#include "app/RunningProgram.h"
#include "data/common/AppState.h"
#include "data/common/ManualChapters.h"
#include "dialogs/RecordDialogEntry.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "data/maintenance/ProgramVersion.h"
#include "logic/exchange/import/ImportColumns.h"
#include "logic/exchange/import/ImportPasses.h"
#include "logic/forms/menureq/MenuReqPrintFrame.h"
#include "platform/sheet/WorkbookReader.h"
#include "platform/core/Folders.h"
#include "platform/db/Database.h"
#include "shell/MainWindowItems.h"
#include "shell/MenuTree.h"
#include "shell/dialogs/AssistantLinks.h"
#include "shell/dialogs/DesktopLinks.h"
#include "shell/dialogs/UserManual.h"
#include "shell/dialogs/NewDatabaseParametersDialog.h"
#include "shell/DatabaseProblemDialog.h"
#include "shell/RestoreCopyDialog.h"
#include "store/InventoryCountDialog.h"
#include "store/RationReportPrint.h"
#include "platform/core/ManualHelp.h"
#include "platform/core/Messages.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

const PdfText& manualText()
{
    static const PdfText text = PdfText::load(localManualPath());
    return text;
}

std::map<QString, int> pageIndex()
{
    std::map<QString, int> index;
    QFile f(manualPageIndexPath());
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return index;
    while (!f.atEnd()) {
        const QStringList parts = QString::fromUtf8(f.readLine()).trimmed().split(QLatin1Char('\t'));
        if (parts.size() == 2)
            index[parts.at(0)] = parts.at(1).toInt();
    }
    return index;
}

}  // namespace

TEST(ManualPdf, NamesEveryWindowTitleAndEveryMenuCommand)
{
    const PdfText& text = manualText();
    ASSERT_TRUE(text.read) << qPrintable(localManualPath());
    ASSERT_GT(text.pages.size(), 20);
    QStringList missing;
    for (int code = 0; code < KindCount; ++code) {
        const QString title = kindWindowTitle(code);
        if (!title.isEmpty() && !text.contains(title))
            missing << QStringLiteral("окно %1 \"%2\"").arg(code).arg(title);
    }
    // Every command the menu bar shows, at every level; the hidden menus and items (in the tree or by the
    // main window for the whole run) are not the user's.
    const QStringList hiddenByWindow = MainWindowItems::hiddenAtLoad() + MainWindowItems::hiddenFryerAndDietItems();
    int hiddenBelow = -1;
    for (const MenuItemDef& item : MenuTree::items()) {
        if (hiddenBelow >= 0 && item.level > hiddenBelow)
            continue;
        hiddenBelow = -1;
        if ((item.flags & MenuItemDef::Hidden) || hiddenByWindow.contains(QString::fromUtf16(item.name))) {
            hiddenBelow = item.level;
            continue;
        }
        if (item.command == MenuCommand::Separator)
            continue;
        const QString caption = QString::fromUtf16(item.caption).remove(QLatin1Char('&')).trimmed();
        if (!text.contains(caption))
            missing << QStringLiteral("команда %1 \"%2\"").arg(QString::fromUtf16(item.name), caption);
    }
    EXPECT_TRUE(missing.isEmpty()) << qPrintable(missing.join(QLatin1Char('\n')));
}

TEST(ManualPdf, TitlePageNamesTheProgramsVersion)
{
    const PdfText& text = manualText();
    ASSERT_TRUE(text.read);
    PdfText first;
    first.pages = QStringList(text.pages.first());
    first.read = true;
    // The whole version with its build number, as the package and `korvel --version` name it.
    const QString version = QStringLiteral("Версия программы ") + ProgramVersion::text();
    EXPECT_TRUE(first.contains(version)) << qPrintable(version + QStringLiteral(": ") + first.pages.first().left(300));
}

// The index is one of terms: each term leads to the sections that explain it, named with their pages, not
// to every page where its word stands: what a user looks up first (printing and A3, the help key, the find
// window, the password, export, the assistant, the seasons, the kinds of database, the keys).
TEST(ManualPdf, TheIndexLeadsEachTermToTheSectionsThatExplainIt)
{
    const PdfText& text = manualText();
    ASSERT_TRUE(text.read);
    const std::map<QString, int> index = pageIndex();
    ASSERT_TRUE(index.count(QStringLiteral("index")));
    // The reader gives the text in pieces: it is compared without white space.
    QString indexText;
    for (int page = index.at(QStringLiteral("index")); page <= text.pages.size(); ++page)
        indexText += text.pages.at(page - 1);
    indexText.remove(QRegularExpression(QStringLiteral("\\s")));
    const struct {
        const char* term;
        const char* section;   // the title of a section the term leads to
    } entries[] = {
        {"Печать", "16.Печатныеформы"},
        {"ЛистА3(печать)", "ПечатьналистахA3иA4"},
        {"F1", "24.Справкаитехническаяподдержка"},
        {"Поиск,окно«Найти»", "8.Окнасправочниковижурналов"},
        {"Пароль", "6.Запускпрограммыирабочаябазаданных"},
        {"Экспорт", "20.Командыбазыданных"},
        {"Помощник", "23.ВашПомощник"},
        {"Сезон", "Сезоныплан-менюисменасезона"},
        {"Детскийсадишколаводнойбазеданных", "Детскийсад,школаилиоба"},
        {"Клавиши", "27.Клавиши"},
    };
    for (const auto& e : entries) {
        // An entry is the term, a dash and its places: a section's title, a comma and its page.
        const QRegularExpression entry(QStringLiteral("(?<!\\p{L})") + QRegularExpression::escape(QString::fromUtf8(e.term))
                                           + QStringLiteral("—[^—]*") + QRegularExpression::escape(QString::fromUtf8(e.section))
                                           + QStringLiteral(",\\d"),
                                       QRegularExpression::UseUnicodePropertiesOption);
        EXPECT_TRUE(entry.match(indexText).hasMatch()) << e.term;
    }
    // No entry is a bare list of pages.
    EXPECT_FALSE(QRegularExpression(QStringLiteral("—\\d+,\\d+,\\d+")).match(indexText).hasMatch());
}

// No heading stands alone at the foot of a page: its text starts under it on the same page.
TEST(ManualPdf, NoHeadingStandsAloneAtTheFootOfAPage)
{
    const PdfText& text = manualText();
    ASSERT_TRUE(text.read);
    QFile source(QStringLiteral(KORVEL_MANUAL_SOURCE));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(source.readAll());
    QStringList headings;
    static const QRegularExpression heading(QStringLiteral("<h[2-4][^>]*>(.*?)</h[2-4]>"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    for (auto it = heading.globalMatch(html); it.hasNext();) {
        const QString words = it.next().captured(1).remove(tag).simplified();
        if (!words.isEmpty())
            headings << words;
    }
    ASSERT_GT(headings.size(), 20);
    QStringList alone;
    for (int page = 0; page < text.pages.size(); ++page) {
        // The page's text ends with its number at the foot.
        QString body = text.pages.at(page).simplified();
        const QString number = QString::number(page + 1);
        if (body.endsWith(number))
            body.chop(number.size());
        body = body.trimmed();
        for (const QString& h : headings)
            if (body.endsWith(h))
                alone << QStringLiteral("page %1: %2").arg(page + 1).arg(h);
    }
    EXPECT_TRUE(alone.isEmpty()) << qPrintable(alone.join(QLatin1Char('\n')));
}

TEST(ManualPdf, NamesTheColumnsEverySpreadsheetImportReads)
{
    const PdfText& text = manualText();
    ASSERT_TRUE(text.read);
    QStringList missing;
    for (int code = 0; code < KindCount; ++code) {
        for (const ImportColumn& column : ImportColumnSet(code, nullptr)) {
            // The price column is named after the main currency of the database (checked below).
            if (!column.caption.startsWith(QStringLiteral("Цена, ")) && !text.contains(column.caption))
                missing << QStringLiteral("%1 \"%2\"").arg(code).arg(column.caption);
        }
    }
    EXPECT_TRUE(text.contains(QStringLiteral("Цена, руб.")));
    EXPECT_TRUE(missing.isEmpty()) << qPrintable(missing.join(QLatin1Char('\n')));
}

TEST(ManualPdf, EveryChapterAWindowOpensStartsOnItsIndexedPage)
{
    const PdfText& text = manualText();
    ASSERT_TRUE(text.read);
    const std::map<QString, int> index = pageIndex();
    ASSERT_FALSE(index.empty()) << qPrintable(manualPageIndexPath());
    for (const ManualChapter& chapter : ManualChapters::all()) {
        const auto it = index.find(chapter.anchor);
        ASSERT_NE(it, index.end()) << qPrintable(chapter.anchor);
        ASSERT_GE(it->second, 1) << qPrintable(chapter.anchor);
        ASSERT_LE(it->second, text.pages.size()) << qPrintable(chapter.anchor);
        // The heading stands on the page, under its number, and not on the page before.
        PdfText page;
        page.pages = QStringList(text.pages.at(it->second - 1));
        page.read = true;
        EXPECT_TRUE(page.contains(chapter.heading))
            << qPrintable(chapter.anchor + QStringLiteral(" on page ") + QString::number(it->second) + QStringLiteral(": ")
                          + page.pages.first().left(200));
        EXPECT_EQ(manualChapterPage(chapter.anchor), it->second);
    }
    // Every window code leads to one of these chapters.
    for (int code = 0; code < KindCount; ++code) {
        const QString chapter = ManualChapters::forWindowCode(code);
        EXPECT_TRUE(index.count(chapter)) << code << " " << qPrintable(chapter);
    }
}

TEST(ManualViewer, EachKnownViewerIsAskedForThePageInItsOwnWay)
{
    const QString file = QStringLiteral("/usr/share/korvel/Руководство пользователя.pdf");
    struct Case {
        const char* exec;
        QStringList expected;   // program first; empty: the viewer takes no page
    };
    const Case cases[] = {
        {"evince %U", {"evince", "--page-label=7", file}},
        {"/usr/bin/atril %U", {"/usr/bin/atril", "--page-label=7", file}},
        {"okular %U", {"okular", "-p", "7", file}},
        {"zathura %U", {"zathura", "--page=7", file}},
        {"qpdfview --unique %F", {"qpdfview", file + "#7"}},
        {"mupdf %f", {"mupdf", file, "7"}},
        {"env MOZ_ENABLE_WAYLAND=1 firefox-esr %u",
         {"firefox-esr", "file:///usr/share/korvel/%D0%A0%D1%83%D0%BA%D0%BE%D0%B2%D0%BE%D0%B4%D1%81%D1%82%D0%B2%D0%BE%20"
                         "%D0%BF%D0%BE%D0%BB%D1%8C%D0%B7%D0%BE%D0%B2%D0%B0%D1%82%D0%B5%D0%BB%D1%8F.pdf#page=7"}},
        {"libreoffice --draw %U", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const PdfViewerLaunch launch = pdfViewerLaunch(QString::fromUtf8(c.exec), file, 7);
        const QStringList got = launch.program.isEmpty() ? QStringList() : QStringList(launch.program) + launch.arguments;
        EXPECT_EQ(got, c.expected) << c.exec;
    }
    EXPECT_TRUE(pdfViewerLaunch(QStringLiteral("evince %U"), file, 0).program.isEmpty());
}

// The running program with the desktop's PDF viewer set to Evince (through the user's mimeapps.list)
// and a recorder in place of the desktop, so that the test sees which page of the manual is asked for.
class ManualHelpInTheProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString config = m_dir.file(QStringLiteral("config"));
        const QString applications = m_dir.file(QStringLiteral("data/applications"));
        QDir().mkpath(config);
        QDir().mkpath(applications);
        write(config + QStringLiteral("/mimeapps.list"), "[Default Applications]\napplication/pdf=org.gnome.Evince.desktop;\n");
        write(applications + QStringLiteral("/org.gnome.Evince.desktop"), "[Desktop Entry]\nType=Application\nName=Evince\nExec=evince %U\n");
        // The viewer is installed (the desktop names no program that is not): a stand-in on the PATH.
        const QString bin = m_dir.file(QStringLiteral("bin"));
        QDir().mkpath(bin);
        write(bin + QStringLiteral("/evince"), "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(bin + QStringLiteral("/evince"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_savedPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin) + ':' + m_savedPath);
        m_savedConfig = qgetenv("XDG_CONFIG_HOME");
        m_savedData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
        qputenv("XDG_DATA_HOME", m_dir.file(QStringLiteral("data")).toUtf8());
        DesktopLinks::setStarter([this](const QString& program, const QStringList& arguments) {
            m_started << (QStringList(program) + arguments).join(QLatin1Char(' '));
            return true;
        });
        DesktopLinks::setOpener([this](const QUrl& url) {
            m_started << url.toString();
            return true;
        });
        m_program = std::make_unique<RunningProgram>();
    }
    void TearDown() override
    {
        m_program.reset();
        DesktopLinks::setStarter({});
        DesktopLinks::setOpener({});
        qputenv("XDG_CONFIG_HOME", m_savedConfig);
        qputenv("XDG_DATA_HOME", m_savedData);
        qputenv("PATH", m_savedPath);
    }
    static void write(const QString& path, const char* text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QString viewerAt(const QString& chapter) const
    {
        return QStringLiteral("evince --page-label=%1 %2")
            .arg(manualChapterPage(chapter))
            .arg(QFileInfo(localManualPath()).absoluteFilePath());
    }
    // Runs `open`, which shows a modal window, presses the window's "Помощь" when it is up (or F1 when
    // `key`), then closes the window.
    void pressHelpIn(const std::function<void()>& open, bool key = false)
    {
        bool pressed = false;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            if (!pressed) {
                pressed = true;
                if (key) {
                    QTest::keyClick(modal, Qt::Key_F1);
                } else {
                    for (QAbstractButton* b : modal->findChildren<QAbstractButton*>()) {
                        if (b->text() == QStringLiteral("Помощь") && b->isVisible()) {
                            b->click();
                            break;
                        }
                    }
                }
            }
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        });
        timer.start();
        open();
        timer.stop();
        EXPECT_TRUE(pressed);
    }
    TempDir m_dir;
    QByteArray m_savedConfig;
    QByteArray m_savedPath;
    QByteArray m_savedData;
    QStringList m_started;
    std::unique_ptr<RunningProgram> m_program;
};

TEST_F(ManualHelpInTheProgram, HelpButtonsAndF1OpenTheManualAtTheirWindowsChapter)
{
    ASSERT_TRUE(m_program->main);
    ASSERT_GT(manualChapterPage(ManualChapters::Options), 1);
    const auto menu = [this](const char* item) { return [this, item] { m_program->main->menuItem(QString::fromLatin1(item))->trigger(); }; };
    const auto router = [](int code) {
        return [code] {
            appState().cardDialogCardId = 0;
            appState().productDialogProductId = 0;
            appState().windowCode = code;
            OpenReferenceWindow();
        };
    };
    struct Case {
        const char* what;
        std::function<void()> open;
        bool key;
        QString chapter;
    };
    const std::vector<Case> cases = {
        {"Параметры", menu("mnuToolsOptions"), false, ManualChapters::Options},
        {"Параметры, F1", menu("mnuToolsOptions"), true, ManualChapters::Options},
        {"Организация", menu("mnuUchr"), false, ManualChapters::Reference},
        {"Организация, F1", menu("mnuUchr"), true, ManualChapters::Reference},
        {"Технологическая карта, F1", router(KindTechCard), true, ManualChapters::TechCards},
        {"Продукт", router(KindProduct), false, ManualChapters::Reference},
        {"Продукт, F1", router(KindProduct), true, ManualChapters::Reference},
        // The windows the trades' chapters walk open those chapters.
        {"Инвентаризационная ведомость: склад и дата", menu("mnuInVed"), false, ManualChapters::StorekeeperMonth},
        {"Оборотно-сальдовая ведомость (ОКУД 0504035), F1", menu("mnuObr2"), true, ManualChapters::StorekeeperMonth},
        {"Накопительная ведомость расхода (ОКУД 0504038), F1", menu("mnuVedROKUD"), true, ManualChapters::StorekeeperMonth},
        {"Инвентаризационная ведомость, F1",
         [] {
             InventoryCountDialog inventory(1, QStringLiteral("Склад"), QDate::currentDate(), QApplication::activeWindow());
             inventory.exec();
         },
         true, ManualChapters::StorekeeperMonth},
        {"Отчет по детодням, F1", menu("mnuOtchDetodni"), true, ManualChapters::DietitianWeek},
        // Its menu item is shown while the food norms are in use, which the tests' database does not use.
        {"Ведомость контроля за рационом питания (нетто)", [] { RationControlCommand(true); }, false, ManualChapters::DietitianWeek},
        // The year-end's dialog opens the chapter that walks the year-end; the tech cards' print options,
        // the chapter that explains them.
        {"Переход на новую базу данных, F1", menu("mnuNevDB"), true, ManualChapters::StorekeeperMonth},
        {"Параметры печати технологических карт, F1", [] { ShowPrintOptions(KindPrintOptions, 0); }, true, ManualChapters::TechCards},
        {"Параметры печати технологических карт, Помощь", [] { ShowPrintOptions(KindCardPrintOptions, 0); }, false,
         ManualChapters::TechCards},
        {"Восстановить базу данных, F1",
         [] {
             RestoreCopyDialog restore(nullptr, {}, [](const QString&) { return QList<DatabaseCopyFound>(); });
             restore.exec();
         },
         true, ManualChapters::Backup},
    };
    for (const Case& c : cases) {
        m_started.clear();
        pressHelpIn(c.open, c.key);
        EXPECT_EQ(m_started, QStringList(viewerAt(c.chapter))) << c.what;
    }
}

TEST_F(ManualHelpInTheProgram, F1InTheMainWindowOpensTheChapterOfTheActiveWindowAndTheAssistantLinksTheFirstDay)
{
    ASSERT_TRUE(m_program->main);
    m_program->main->menuItem(QStringLiteral("mnuPlan"))->trigger();
    QApplication::processEvents();
    m_started.clear();
    m_program->main->menuItem(QStringLiteral("mnuHelpManual"))->trigger();
    EXPECT_EQ(m_started, QStringList(viewerAt(ManualChapters::PlanMenu)));

    // The assistant's start page, as shipped, links the first-day chapter.
    QFile page(Folders::programFile(QStringLiteral("Помощник/index.htm")));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    const QRegularExpression link(QStringLiteral("href=\"(РуководствоПользователя#[^\"]+)\""));
    const auto m = link.match(html);
    ASSERT_TRUE(m.hasMatch());
    bool shown = true;
    const auto d = AssistantLinks::decide(QUrl::fromLocalFile(Folders::programFile(QStringLiteral("Помощник/"))).resolved(QUrl(m.captured(1))),
                                          QStringLiteral("index.htm"), shown);
    EXPECT_EQ(d.action, AssistantLinks::Action::OpenManual);
    EXPECT_EQ(d.chapter, ManualChapters::FirstDay);
}

// F1 in the storekeeper's documents and their journals opens the chapter that walks through them; the
// store's reference books and its balances open the chapter that describes them.
TEST_F(ManualHelpInTheProgram, F1InTheStoreWindowsOpensTheStorekeepersHowTo)
{
    ASSERT_TRUE(m_program->main);
    struct Case {
        const char* item;   // the main menu's item that opens the window
        int code;           // the window code of the window, and of its documents
        QString chapter;
    };
    const Case cases[] = {
        {"mnuReceip", KindReceipts, ManualChapters::StorekeeperMonth},
        {"mnuExpense", KindExpense, ManualChapters::StorekeeperMonth},
        {"mnuSpisanie", KindWriteOffs, ManualChapters::StorekeeperMonth},
        {"mnuOrder", KindOrders, ManualChapters::StorekeeperMonth},
        {"mnuOstatok", KindStoreBalances, ManualChapters::Store},
        {"mnuSupplier1", KindSuppliers, ManualChapters::Store},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // The document windows the journals open take the chapter of their window code.
        EXPECT_EQ(ManualChapters::forWindowCode(c.code), c.chapter);
        QAction* item = m_program->main->menuItem(QString::fromLatin1(c.item));
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        QApplication::processEvents();
        m_started.clear();
        m_program->main->menuItem(QStringLiteral("mnuHelpManual"))->trigger();
        EXPECT_EQ(m_started, QStringList(viewerAt(c.chapter)));
    }
    EXPECT_EQ(ManualChapters::forWindowCode(KindWriteOffLines), ManualChapters::StorekeeperMonth);
    EXPECT_EQ(ManualChapters::forWindowCode(KindOrderLines), ManualChapters::StorekeeperMonth);
    EXPECT_EQ(ManualChapters::forWindowCode(KindExpenseDocuments), ManualChapters::StorekeeperMonth);
}

// F1 in the first start's "Параметры:", in the assistant and in a message box: the box opens the chapter
// of the dialog it is asked from, or over the main window that of the active window.
TEST_F(ManualHelpInTheProgram, F1InTheFirstStartParametersTheAssistantAndMessageBoxesOpensTheirChapters)
{
    ASSERT_TRUE(m_program->main);
    m_started.clear();
    pressHelpIn([] {
        NewDatabaseParametersDialog parameters([](bool) { return false; });
        parameters.exec();
    }, true);
    EXPECT_EQ(m_started, QStringList(viewerAt(ManualChapters::FirstDay))) << "Параметры:";

    // The boxes are shown here, not answered by the tests' responder.
    Messages::setResponder({});
    m_program->main->menuItem(QStringLiteral("mnuPlan"))->trigger();
    QApplication::processEvents();
    m_started.clear();
    pressHelpIn([] { Messages::info(QStringLiteral("Сообщение над главным окном")); }, true);
    EXPECT_EQ(m_started, QStringList(viewerAt(ManualChapters::PlanMenu))) << "сообщение над план-меню";

    m_started.clear();
    QDialog owner(m_program->main.data());
    ManualHelp::setChapter(&owner, ManualChapters::Options);
    QTimer::singleShot(0, &owner, [&] {
        pressHelpIn([] { Messages::info(QStringLiteral("Сообщение над окном")); }, true);
        owner.reject();
    });
    owner.exec();
    EXPECT_EQ(m_started, QStringList(viewerAt(ManualChapters::Options))) << "сообщение над окном Параметры";
    ScriptedMessages::installStrict();

    m_program->main->menuItem(QStringLiteral("mnuBrowser"))->trigger();
    QApplication::processEvents();
    m_started.clear();
    m_program->main->menuItem(QStringLiteral("mnuHelpManual"))->trigger();
    EXPECT_EQ(m_started, QStringList(viewerAt(ManualChapters::Assistant))) << "Ваш Помощник";
}

// The sample workbooks the manual points to in "Примеры/Импорт": each is read by the import of its list
// on a new database with the shipped examples, and the check refuses none of its rows.
TEST(ImportSamples, EachSampleWorkbookPassesTheCheckOfItsList)
{
    ShippedDatabase db;
    struct Case {
        const char* file;
        int code;
    };
    for (const Case c : {Case{"Поставщики.xlsx", KindSuppliers}, Case{"Единицы измерения.xlsx", KindUnits},
                         Case{"Остатки на складе.xlsx", KindStoreBalances}}) {
        const QString path = Folders::programFile(QStringLiteral("Примеры/Импорт/") + QString::fromUtf8(c.file));
        QString error;
        auto reader = WorkbookReader::open(path, &error);
        ASSERT_TRUE(reader) << c.file << ": " << qPrintable(error);
        const std::vector<ImportColumn> columns = ImportColumnSet(c.code, currentDatabase());
        std::vector<ImportRow> rows;
        ASSERT_TRUE(LoadImportRows(*reader, c.code, columns, QString(), rows, &error)) << c.file << ": " << qPrintable(error);
        ASSERT_FALSE(rows.empty()) << c.file;
        const size_t loaded = rows.size();
        const long long store = db.value(QStringLiteral("select min(id) as id from storages"), QStringLiteral("id")).toLongLong();
        const ImportPassResult check = RunImportPass(*currentDatabase(), c.code, columns, rows, true, {}, store);
        EXPECT_EQ(check.accepted, static_cast<int>(loaded)) << c.file << ": " << qPrintable(check.refusals.join(QLatin1Char('\n')));
        EXPECT_TRUE(check.refusals.isEmpty()) << c.file;
    }
}

// The manual's source as the reader reads it: tags removed, entities decoded, white space simplified.
namespace {

QString manualSourceHtml()
{
    QFile f(QStringLiteral(KORVEL_MANUAL_SOURCE));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

QString readerText(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("<!--.*?-->"), QRegularExpression::DotMatchesEverythingOption));
    text.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QStringLiteral(" "));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" ")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text.simplified();
}

QString manualSourceText()
{
    return readerText(manualSourceHtml());
}

// The source of one chapter: from its heading to the next chapter's.
QString chapterHtml(const QString& anchor)
{
    const QString html = manualSourceHtml();
    const qsizetype from = html.indexOf(QStringLiteral("<a name=\"%1\">").arg(anchor));
    if (from < 0)
        return {};
    const qsizetype to = html.indexOf(QStringLiteral("<h2"), from);
    return html.mid(from, to < 0 ? -1 : to - from);
}

// The text of one chapter, as the reader reads it.
QString chapterText(const QString& anchor)
{
    return readerText(chapterHtml(anchor));
}

// The texts of the program's source file `file` (under src/) that `pattern` introduces: a run of adjacent
// string literals, escapes undone, "\n" as a space.
QStringList sourceTexts(const QString& file, const QString& pattern)
{
    QFile f(QStringLiteral(KORVEL_PROGRAM_SOURCES "/") + file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString source = QString::fromUtf8(f.readAll());
    static const QRegularExpression literal(QStringLiteral("\\G\\s*\"((?:[^\"\\\\]|\\\\.)*)\""));
    QStringList texts;
    const QRegularExpression start(pattern);
    for (auto it = start.globalMatch(source); it.hasNext();) {
        qsizetype at = it.next().capturedEnd();
        QString text;
        for (auto m = literal.match(source, at); m.hasMatch(); m = literal.match(source, at)) {
            text += m.captured(1);
            at = m.capturedEnd();
        }
        text.replace(QStringLiteral("\\n"), QStringLiteral(" ")).replace(QStringLiteral("\\\""), QStringLiteral("\""));
        texts << text;
    }
    return texts;
}

// The pieces of a message the reader finds quoted whole: the parts between its placeholders of 20
// characters and more.
QStringList quotedPieces(const QString& message)
{
    QStringList pieces;
    for (const QString& piece : message.split(QRegularExpression(QStringLiteral("%\\d")))) {
        if (piece.simplified().size() >= 20)
            pieces << piece.simplified();
    }
    return pieces;
}

QString captionOf(const MenuItemDef& item)
{
    return QString::fromUtf16(item.caption).remove(QLatin1Char('&')).trimmed();
}

// The menu bar as the user sees it: an item with its shown children, without the items the tree hides
// and those the main window hides for the whole run.
struct ShownMenu {
    QString caption;
    bool submenu = false;
    std::vector<ShownMenu> children;
};

ShownMenu shownMenuBar()
{
    QStringList hidden = MainWindowItems::hiddenAtLoad() + MainWindowItems::hiddenFryerAndDietItems();
    ShownMenu bar;
    bar.submenu = true;
    std::vector<ShownMenu*> parents{&bar};
    int hiddenBelow = -1;
    for (const MenuItemDef& item : MenuTree::items()) {
        if (hiddenBelow >= 0 && item.level > hiddenBelow)
            continue;
        hiddenBelow = -1;
        if ((item.flags & MenuItemDef::Hidden) || hidden.contains(QString::fromUtf16(item.name))) {
            hiddenBelow = item.level;
            continue;
        }
        if (item.command == MenuCommand::Separator)
            continue;
        parents.resize(static_cast<size_t>(item.level) + 1);
        ShownMenu* parent = parents.back();
        parent->children.push_back({captionOf(item), item.command == MenuCommand::Menu, {}});
        parents.push_back(&parent->children.back());
    }
    return bar;
}

// Every "Меню - Пункт - Подпункт" the text names, walked down the shown menu bar: the paths that leave it
// (an item the program does not have or hides), each with the text where it stops.
QStringList menuPathsNotShown(const QString& text)
{
    const ShownMenu bar = shownMenuBar();
    QStringList tops;
    for (const ShownMenu& top : bar.children)
        tops << QRegularExpression::escape(top.caption);
    const QRegularExpression start(QStringLiteral("(?<![\\w-])(%1) - ").arg(tops.join(QLatin1Char('|'))));
    QStringList wrong;
    for (auto it = start.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const ShownMenu* menu = nullptr;
        for (const ShownMenu& top : bar.children)
            if (top.caption == m.captured(1))
                menu = &top;
        qsizetype at = m.capturedEnd();
        QString path = m.captured(1);
        while (menu) {
            const ShownMenu* next = nullptr;
            for (const ShownMenu& child : menu->children)
                if (text.mid(at).startsWith(child.caption) && (!next || child.caption.size() > next->caption.size()))
                    next = &child;
            if (!next) {
                wrong << path + QStringLiteral(" - ") + text.mid(at, 40) + QStringLiteral("…");
                break;
            }
            path += QStringLiteral(" - ") + next->caption;
            at += next->caption.size();
            if (!next->submenu || text.mid(at, 3) != QStringLiteral(" - "))
                break;
            at += 3;
            menu = next;
        }
    }
    return wrong;
}

// The captions of the menu items the user never sees: hidden by the tree or by the main window for the
// whole run, and shown nowhere else (the "Действия" menus, shown while their windows are active, count as
// shown). A window title that is also such a caption is left to the window titles' check.
QStringList hiddenOnlyCaptions()
{
    QStringList shown;
    const std::function<void(const ShownMenu&)> collect = [&](const ShownMenu& menu) {
        for (const ShownMenu& child : menu.children) {
            shown << child.caption;
            collect(child);
        }
    };
    collect(shownMenuBar());
    const QStringList hiddenByWindow = MainWindowItems::hiddenAtLoad() + MainWindowItems::hiddenFryerAndDietItems();
    QStringList hidden;
    bool inActions = false;
    for (const MenuItemDef& item : MenuTree::items()) {
        if (item.level == 0)
            inActions = captionOf(item) == QStringLiteral("Действия");
        if (item.command == MenuCommand::Separator || item.level == 0)
            continue;
        const bool itemHidden = (item.flags & MenuItemDef::Hidden) || hiddenByWindow.contains(QString::fromUtf16(item.name));
        if (inActions && !itemHidden)
            shown << captionOf(item);
        else if (itemHidden)
            hidden << captionOf(item);
    }
    QStringList captions;
    for (const QString& caption : hidden)
        if (!shown.contains(caption) && !captions.contains(caption))
            captions << caption;
    return captions;
}

// The titles the program gives its windows: the lists' and documents' titles and every dialog's own.
QStringList programWindowTitles()
{
    QStringList titles;
    for (int code = 0; code < KindCount; ++code)
        titles << kindWindowTitle(code);
    // Titles set on a window, and those of the lists a flow asks the user to choose from.
    const QRegularExpression set(
        QStringLiteral("(?:setWindowTitle|ChooseFromFlowList)\\(\\s*(?:tr\\()?QStringLiteral\\(\"([^\"]+)\""));
    for (QDirIterator it(QStringLiteral(KORVEL_PROGRAM_SOURCES), {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString source = QString::fromUtf8(f.readAll());
        for (auto m = set.globalMatch(source); m.hasNext();)
            titles << m.next().captured(1);
        // Titles the record dialog composes with the title of the list it serves ("Найти: " and the list's).
        static const QRegularExpression composed(QStringLiteral("return QStringLiteral\\(\"([^\"]+: )\"\\) \\+ title;"));
        for (auto m = composed.globalMatch(source); m.hasNext();)
            titles << m.next().captured(1);
    }
    titles.removeAll(QString());
    return titles;
}

// The window titles the text names: «…» after "окно", "окне", "окна" or "Окно".
QStringList namedWindowTitles(const QString& text)
{
    QStringList named;
    static const QRegularExpression title(QStringLiteral("(?<!\\w)[Оо]кн(?:о|е|а|ом) «([^»]+)»"));
    for (auto it = title.globalMatch(text); it.hasNext();)
        named << it.next().captured(1).trimmed();
    return named;
}

}  // namespace

TEST(ManualSource, NamesOnlyMenuPathsTheProgramShows)
{
    const QString text = manualSourceText();
    ASSERT_FALSE(text.isEmpty()) << KORVEL_MANUAL_SOURCE;
    // The walk itself: a shown path passes, hidden and unknown ones are caught.
    EXPECT_TRUE(menuPathsNotShown(QStringLiteral("Откройте Справочники - Общие - Нормы питания.")).isEmpty());
    EXPECT_TRUE(menuPathsNotShown(QStringLiteral("Сервис - Параметры... и Файл - Выход")).isEmpty());
    for (const char* wrong : {"Справочники - Пользователи", "Файл - Импортировать идеальное меню",
                              "Отчеты - Схема учета использования фритюрных жиров", "Склад - Операции - Возврат",
                              "Сервис - Команда, которой нет"})
        EXPECT_EQ(menuPathsNotShown(QString::fromUtf8(wrong)).size(), 1) << wrong;
    const QStringList wrong = menuPathsNotShown(text);
    EXPECT_TRUE(wrong.isEmpty()) << qPrintable(wrong.join(QLatin1Char('\n')));
}

TEST(ManualSource, NamesNoMenuItemTheProgramHides)
{
    const QString text = manualSourceText();
    ASSERT_FALSE(text.isEmpty());
    const QStringList captions = hiddenOnlyCaptions();
    ASSERT_TRUE(captions.contains(QStringLiteral("Импортировать идеальное меню")));
    ASSERT_TRUE(captions.contains(QStringLiteral("Блюда - Диеты")));
    // The windows keep their titles in the table of windows ("Пользователи" names the window; a title
    // that holds a hidden caption, as "Возврат на склад" holds "Возврат", is not that caption); what
    // remains must not name a hidden item. A title inside a caption ("Блюда" in "Блюда - Диеты") stays.
    const auto word = [](const QString& s) {
        return QRegularExpression(QStringLiteral("(?<!\\w)%1(?!\\w)").arg(QRegularExpression::escape(s)));
    };
    QStringList named;
    for (const QString& caption : captions) {
        QString rest = text;
        for (int code = 0; code < KindCount; ++code)
            if (!kindWindowTitle(code).isEmpty() && (caption == kindWindowTitle(code) || !caption.contains(kindWindowTitle(code))))
                rest.replace(word(kindWindowTitle(code)), QStringLiteral("□"));
        if (rest.contains(word(caption)))
            named << caption;
    }
    EXPECT_TRUE(named.isEmpty()) << qPrintable(named.join(QLatin1Char('\n')));
}

TEST(ManualSource, NamesOnlyWindowTitlesTheProgramHas)
{
    const QString text = manualSourceText();
    ASSERT_FALSE(text.isEmpty());
    const QStringList titles = programWindowTitles();
    ASSERT_TRUE(titles.contains(QStringLiteral("Создание меню на день")));
    const QStringList named = namedWindowTitles(text);
    ASSERT_FALSE(named.isEmpty());
    QStringList unknown;
    for (const QString& name : named) {
        bool known = titles.contains(name);
        // A title the program completes with the record's name ("Технологическая карта: " and the dish).
        for (const QString& t : titles)
            known = known || (t.endsWith(QLatin1Char(' ')) && name.startsWith(t.trimmed()));
        if (!known)
            unknown << name;
    }
    EXPECT_TRUE(unknown.isEmpty()) << qPrintable(unknown.join(QLatin1Char('\n')));
}

// The examples written at the first start are dated by a rule (the working day before), not on a fixed
// day: the manual states the rule and names no calendar date a reader would look for in vain.
TEST(ManualSource, DatesTheExamplesByTheProgramsRule)
{
    const QString text = manualSourceText();
    ASSERT_FALSE(text.isEmpty());
    const QRegularExpression date(QStringLiteral("\\b\\d{1,2}\\.\\d{2}\\.\\d{4}\\b"));
    QStringList dates;
    for (auto it = date.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        dates << text.mid(std::max<qsizetype>(0, m.capturedStart() - 60), 80);
    }
    EXPECT_TRUE(dates.isEmpty()) << qPrintable(dates.join(QLatin1Char('\n')));
    EXPECT_TRUE(text.contains(QStringLiteral("примеры документов, датированные предыдущим рабочим днем")));
}

// The keys chapter names every shortcut the menu bar shows, with its command.
// The table of printed forms names the template each menu-requirement form is made from.
TEST(ManualSource, NamesTheTemplateOfEachMenuRequirementForm)
{
    const QString text = manualSourceText();
    for (const auto& [form, file] : {std::pair{QStringLiteral("Меню-требование (общая форма)"), menureqprint::kGeneralTemplate},
                                     std::pair{QStringLiteral("Меню-требование по продуктам (для повара)"), menureqprint::kCookTemplate}})
        EXPECT_TRUE(text.contains(form + QStringLiteral(" Печать в меню-требовании (шаблон ") + file + QLatin1Char(')'))) << form.toStdString();
}

TEST(ManualSource, KeysChapterNamesEveryShortcutOfTheMenuBar)
{
    const QString text = manualSourceText();
    const qsizetype at = text.indexOf(QStringLiteral("Клавиши Клавиши Где Действие"));
    ASSERT_GE(at, 0);
    const QString keys = text.mid(at);
    const QStringList hiddenByWindow = MainWindowItems::hiddenAtLoad() + MainWindowItems::hiddenFryerAndDietItems();
    QStringList missing;
    for (const MenuItemDef& item : MenuTree::items()) {
        const QString shortcut = QString::fromUtf16(item.shortcut);
        if (shortcut.isEmpty() || (item.flags & MenuItemDef::Hidden) || hiddenByWindow.contains(QString::fromUtf16(item.name)))
            continue;
        // An item may have several shortcuts ("Ctrl+F4; Ctrl+W"): the chapter names each.
        for (const QString& one : shortcut.split(QStringLiteral("; "))) {
            const QRegularExpression named(QRegularExpression::escape(one) + QStringLiteral("(?![\\w+])"));
            if (!named.match(keys).hasMatch() || !keys.contains(captionOf(item)))
                missing << one + QStringLiteral(" ") + captionOf(item);
        }
    }
    // Every menu of the bar with its Alt letter, as the menu tree underlines it ("Ск&лад": Alt+Л).
    for (const MenuItemDef& item : MenuTree::items()) {
        const QString caption = QString::fromUtf16(item.caption);
        const qsizetype amp = caption.indexOf(QLatin1Char('&'));
        if (item.level != 0 || amp < 0 || amp + 1 >= caption.size())
            continue;
        const QString letter = caption.mid(amp + 1, 1).toUpper();
        const QRegularExpression row(QStringLiteral("Alt\\+%1 [^+]*?меню %2(?!\\w)")
                                         .arg(QRegularExpression::escape(letter), QRegularExpression::escape(captionOf(item))));
        if (!row.match(keys).hasMatch())
            missing << QStringLiteral("Alt+") + letter + QStringLiteral(" ") + captionOf(item);
    }
    EXPECT_TRUE(missing.isEmpty()) << qPrintable(missing.join(QLatin1Char('\n')));
}

// What the program asks, names and prints since its last changes stands in the chapters that walk it,
// in the program's own words: the question of a refused collection choice, the title bar, the КПП rule
// of the organisation card, the inventory window's buttons, forms and questions, the receipt's question on
// its use-by dates, the orders' "Поставлено", the day menu's menu type chooser and its refusal.
TEST(ManualSource, QuotesTheProgramsQuestionsButtonsFormsAndTitleWhereItWalksThem)
{
    struct Text {
        const char* chapter;
        const char* file;
        const char* pattern;   // introduces the text in the source
    };
    const Text texts[] = {
        {"first-day", "logic/exchange/CollectionCatalogue.cpp", "kWithoutCollection = QStringLiteral\\("},
        {"first-day", "logic/exchange/CollectionCatalogue.cpp", "kGoOnWithout = QStringLiteral\\("},
        {"reference", "logic/records/FieldInputRules.cpp", "QStringLiteral\\((?=\"КПП состоит)"},
        {"reference", "logic/records/OrganisationForm.cpp", "Field\\((?=\"КПП\")"},
        {"storekeeper-month", "store/StoreInventoryPrint.cpp", "const QString form = QStringLiteral\\("},
        {"storekeeper-month", "logic/forms/Requisites.cpp", "QStringLiteral\\((?=\"В карточке организации)"},
        {"storekeeper-month", "store/InventoryCountDialog.cpp", "QStringLiteral\\((?=\"Создать черновики документов)"},
        {"storekeeper-month", "store/InventoryCountDialog.cpp", "QStringLiteral\\((?=\"Сохранить введенное фактическое)"},
        {"storekeeper-month", "logic/stock/InventoryDifference.cpp", "kShortageReason = QStringLiteral\\("},
        {"storekeeper-month", "logic/stock/InventoryDifference.cpp", "QStringLiteral\\((?=\"Созданы черновики документов)"},
        {"storekeeper-month", "logic/stock/OkCommand.cpp", "QStringLiteral\\((?=\"Пересчитать даты реализации)"},
        {"storekeeper-month", "logic/lists/ListColumns.cpp", "\\{u(?=\"Поставлено\")"},
        {"day-menus", "store/StoreDocumentWindow.cpp", "QLabel\\(QStringLiteral\\((?=\" Тип меню)"},
        {"day-menus", "store/StoreDocumentDayMenu.cpp", "QStringLiteral\\((?=\"Тип меню нельзя сменить)"},
        // Esc on a card with changes asks the card's question, in the chapter on cards and in the keys.
        {"lists", "records/RecordDialogWidget.cpp", "Messages::show\\(QStringLiteral\\((?=\"Сохранить изменения)"},
        {"keys", "records/RecordDialogWidget.cpp", "Messages::show\\(QStringLiteral\\((?=\"Сохранить изменения)"},
        // The button of the print's message that opens the folder "Документы".
        {"printing", "platform/core/Messages.cpp", "addButton\\(QStringLiteral\\((?=\"Открыть &папку\")"},
    };
    QStringList missing;
    for (const Text& t : texts) {
        const QString chapter = chapterText(QString::fromLatin1(t.chapter));
        ASSERT_FALSE(chapter.isEmpty()) << t.chapter;
        const QStringList found = sourceTexts(QString::fromLatin1(t.file), QString::fromUtf8(t.pattern));
        ASSERT_FALSE(found.isEmpty()) << t.file << " " << t.pattern;
        for (const QString& text : found) {
            QStringList pieces = quotedPieces(text);
            if (pieces.isEmpty())
                pieces << text.simplified();
            // A button's letter ("Открыть &папку") is underlined on the screen, not written.
            for (const QString& piece : pieces)
                if (!chapter.contains(QString(piece).remove(QLatin1Char('&'))))
                    missing << QString::fromLatin1(t.chapter) + QStringLiteral(": ") + piece;
        }
    }
    // The inventory statements are printed as their unified forms.
    const QString month = chapterText(QStringLiteral("storekeeper-month"));
    for (const char* form : {"Инвентаризационная ведомость (ОКУД 0504087)", "Сличительная ведомость (ОКУД 0504092)"})
        if (!month.contains(QString::fromUtf8(form)))
            missing << QStringLiteral("storekeeper-month: ") + QString::fromUtf8(form);
    // Every button of the inventory window.
    InventoryCountDialog inventory(0, QStringLiteral("Склад"), QDate(2026, 3, 2));
    for (const QAbstractButton* button : inventory.findChildren<QAbstractButton*>())
        if (!month.contains(button->text()))
            missing << QStringLiteral("storekeeper-month: кнопка ") + button->text();
    // The title bar names the working database file, by default revoded.db.
    const QStringList defaultFile = sourceTexts(QStringLiteral("shell/StartUp.cpp"), QStringLiteral("Folders::dataFile\\(QStringLiteral\\("));
    ASSERT_EQ(defaultFile, QStringList(QStringLiteral("revoded.db")));
    for (const char* anchor : {"first-day", "main-window"}) {
        const QString title = Messages::appTitle() + QStringLiteral(" - ") + defaultFile.first();
        if (!chapterText(QString::fromLatin1(anchor)).contains(QStringLiteral("«%1»").arg(title)))
            missing << QString::fromLatin1(anchor) + QStringLiteral(": заголовок ") + title;
    }
    EXPECT_TRUE(missing.isEmpty()) << qPrintable(missing.join(QLatin1Char('\n')));
}

// The storekeeper's chapter walks the new period: its command, what it carries over and the question a
// later correction of the old period asks, in the program's words; the keys chapter names every key a
// tech card, the menu-requirement's replacement and a document's print take, each in the row of its
// window; the day menu's chapter tells when its reminder of the portions is shown.
TEST(ManualSource, TheStorekeeperWalksTheNewPeriodAndTheKeysNameEveryKeyOfATask)
{
    QStringList missing;
    const QString month = chapterText(QStringLiteral("storekeeper-month"));
    ASSERT_FALSE(month.isEmpty());
    for (const char* said : {"Сервис - Переход на новую базу данных", "Ввод остатков", "Остатки склада на конец дня:", "Создать",
                             "Продолжить?", "Открыть новую базу данных сейчас?"})
        if (!month.contains(QString::fromUtf8(said)))
            missing << QStringLiteral("storekeeper-month: ") + QString::fromUtf8(said);
    const QStringList question = sourceTexts(QStringLiteral("logic/stock/CarriedPeriod.cpp"), QStringLiteral("QStringLiteral\\((?=\"Остатки склада на конец дня)"));
    ASSERT_EQ(question.size(), 1);
    for (const QString& piece : quotedPieces(question.first()))
        if (!month.contains(piece))
            missing << QStringLiteral("storekeeper-month: ") + piece;

    // The keys chapter row by row: the keys of a row and where they act.
    QStringList rows;
    for (const QString& row : chapterHtml(QStringLiteral("keys")).split(QStringLiteral("<tr>")))
        rows << readerText(row);
    const auto named = [&rows](const QString& key, const QString& where) {
        const QRegularExpression keyed(QRegularExpression::escape(key) + QStringLiteral("(?![\\w+])"));
        return std::any_of(rows.begin(), rows.end(), [&](const QString& row) { return keyed.match(row).hasMatch() && row.contains(where); });
    };
    const QString card = QStringLiteral("технологическ");
    // The letters the tech card's toolbar words and list captions show, and «Заменить»'s.
    QStringList letters;
    for (const QString& word : sourceTexts(QStringLiteral("cards/TechCardEditor.cpp"), QStringLiteral("\\{QStringLiteral\\(\"key\\w+\"\\), QStringLiteral\\(")) +
                                   sourceTexts(QStringLiteral("cards/TechCardEditor.cpp"), QStringLiteral("new QLabel\\(QStringLiteral\\(")))
        if (const qsizetype amp = word.indexOf(QLatin1Char('&')); amp >= 0 && amp + 1 < word.size())
            letters << QStringLiteral("Alt+") + word.mid(amp + 1, 1).toUpper();
    EXPECT_GE(letters.size(), 8) << letters.join(QLatin1Char(' ')).toStdString();
    for (const QString& key : letters + QStringList{QStringLiteral("Insert"), QStringLiteral("Ctrl+P"), QStringLiteral("Ctrl+Enter")})
        if (!named(key, card))
            missing << QStringLiteral("keys: ") + key + QStringLiteral(" (технологическая карта)");
    if (!named(QStringLiteral("Alt+З"), QStringLiteral("меню-требование")))
        missing << QStringLiteral("keys: Alt+З (меню-требование)");
    if (!named(QStringLiteral("Ctrl+P"), QStringLiteral("документ склада")))
        missing << QStringLiteral("keys: Ctrl+P (документ склада)");

    // The reminder of the portions, shown for a day menu just made, and the lines a filled one opens on.
    const QString dayMenus = chapterText(QStringLiteral("day-menus"));
    for (const char* said : {"Меню на день создано. Вам необходимо ввести количество порций", "Показывать это сообщение в дальнейшем?",
                             "заполненное из плана-меню, открывается на первом блюде"})
        if (!dayMenus.contains(QString::fromUtf8(said)))
            missing << QStringLiteral("day-menus: ") + QString::fromUtf8(said);
    EXPECT_TRUE(missing.isEmpty()) << qPrintable(missing.join(QLatin1Char('\n')));
}

// The chapters a newcomer looks for by name stand in the manual with their pages: back-up and restore,
// the glossary with the words of both trades, the keys.
TEST(ManualPdf, HasTheBackupGlossaryAndKeysChapters)
{
    const PdfText& text = manualText();
    ASSERT_TRUE(text.read);
    const std::map<QString, int> index = pageIndex();
    const struct {
        const char* anchor;
        const char* heading;
    } chapters[] = {{"backup", "Резервное копирование и восстановление"}, {"glossary", "Словарь терминов"}, {"keys", "Клавиши"}};
    for (const auto& c : chapters) {
        const auto it = index.find(QString::fromLatin1(c.anchor));
        ASSERT_NE(it, index.end()) << c.anchor;
        ASSERT_GE(it->second, 1);
        ASSERT_LE(it->second, text.pages.size());
        PdfText page;
        page.pages = QStringList(text.pages.at(it->second - 1));
        page.read = true;
        EXPECT_TRUE(page.contains(QString::fromUtf8(c.heading))) << c.anchor;
    }
    PdfText glossary;
    glossary.pages = text.pages.mid(index.at(QStringLiteral("glossary")) - 1, index.at(QStringLiteral("keys")) - index.at(QStringLiteral("glossary")));
    glossary.read = true;
    for (const char* word : {"Брутто", "Нетто", "Партия", "Меню-требование", "Детодень", "Технологическая карта", "Срок реализации"})
        EXPECT_TRUE(glossary.contains(QString::fromUtf8(word))) << word;
}

// The chapter on copies describes the restore as the program does it: the window "Восстановить базу
// данных" with its text and buttons, each choice the start offers for a missing or damaged file with the
// start's own words, and every message of a restore finished or undone at the next start.
TEST(ManualSource, BackupChapterDescribesTheRestoreWindowTheStartsQuestionsAndAnInterruptedRestore)
{
    const QString chapter = chapterText(QStringLiteral("backup"));
    ASSERT_FALSE(chapter.isEmpty());
    QStringList missing;
    const auto expect = [&](const QString& what, const QString& text) {
        if (!chapter.contains(text.simplified()))
            missing << what + QStringLiteral(": ") + text;
    };
    RestoreCopyDialog restore(nullptr, {}, [](const QString&) { return QList<DatabaseCopyFound>(); });
    expect(QStringLiteral("окно"), QStringLiteral("окно «%1»").arg(restore.windowTitle()));
    for (const QLabel* label : restore.findChildren<QLabel*>())
        if (!label->text().isEmpty())
            expect(QStringLiteral("текст окна"), label->text());
    for (const QAbstractButton* button : restore.findChildren<QAbstractButton*>())
        expect(QStringLiteral("кнопка окна"), button->text());
    DatabaseProblemDialog problem(nullptr, QStringLiteral("Файл не найден"), true);
    for (const QAbstractButton* button : problem.findChildren<QAbstractButton*>())
        expect(QStringLiteral("кнопка запуска"), button->text());
    // The start's problems are quoted by their first sentence; the messages of an interrupted restore whole.
    const QStringList problems = sourceTexts(QStringLiteral("shell/StartUp.cpp"), QStringLiteral("problem = QStringLiteral\\("));
    ASSERT_EQ(problems.size(), 4);
    for (const QString& text : problems)
        expect(QStringLiteral("вопрос запуска"), quotedPieces(text.section(QStringLiteral(". "), 0, 0) + QLatin1Char('.')).value(0));
    const QStringList swaps = sourceTexts(QStringLiteral("data/maintenance/DatabaseSwap.cpp"), QStringLiteral("QStringLiteral\\("));
    ASSERT_GE(swaps.size(), 5);
    for (const QString& text : swaps)
        for (const QString& piece : quotedPieces(text))
            expect(QStringLiteral("прерванное восстановление"), piece);
    EXPECT_TRUE(missing.isEmpty()) << qPrintable(missing.join(QLatin1Char('\n')));
}

// The week and month-end chapters of both trades: each report of the menus they walk is named in its
// chapter (by itself or by its submenu), and each question the walk answers is quoted as the program asks
// it.
TEST(ManualSource, TheTradesChaptersNameTheirReportsAndQuoteTheQuestionsTheyAnswer)
{
    const ShownMenu bar = shownMenuBar();
    const auto find = [](const ShownMenu& menu, const QString& caption) -> const ShownMenu* {
        for (const ShownMenu& child : menu.children)
            if (child.caption == caption)
                return &child;
        return nullptr;
    };
    struct Reports {
        const char* chapter;
        std::vector<const char*> path;
    };
    const Reports reports[] = {
        {"storekeeper-month", {"Склад", "Отчеты"}},
        {"dietitian-week", {"Отчеты", "Анализ план-меню"}},
    };
    QStringList missing;
    for (const Reports& r : reports) {
        const QString chapter = chapterText(QString::fromLatin1(r.chapter));
        ASSERT_FALSE(chapter.isEmpty()) << r.chapter;
        const ShownMenu* menu = &bar;
        for (const char* step : r.path) {
            menu = find(*menu, QString::fromUtf8(step));
            ASSERT_TRUE(menu) << step;
        }
        ASSERT_FALSE(menu->children.empty());
        for (const ShownMenu& item : menu->children) {
            if (chapter.contains(item.caption))
                continue;
            for (const ShownMenu& leaf : item.children)
                if (!chapter.contains(leaf.caption))
                    missing << QString::fromLatin1(r.chapter) + QStringLiteral(": ") + leaf.caption;
            if (item.children.empty())
                missing << QString::fromLatin1(r.chapter) + QStringLiteral(": ") + item.caption;
        }
    }
    struct Question {
        const char* chapter;
        const char* file;
        const char* start;   // the opening words of the message in the source
    };
    const Question questions[] = {
        {"dietitian-week", "logic/stock/OkCommand.cpp", "Открыть меню-требование?"},
        {"dietitian-week", "logic/stock/menureq/MenuRequirementRoutines.cpp", "По этому меню на день уже составлено меню-требование"},
        {"dietitian-week", "logic/stock/DocumentCopy.cpp", "Копируемое меню на день уже составлено."},
        {"dietitian-week", "logic/stock/menureq/ExpiredStock.cpp", "На складе имеются продукты, у которых"},
        {"dietitian-week", "store/flows/DayMenuFromPlan.cpp", "Заполнить меню из плана-меню?"},
        {"dietitian-week", "menus/MenuReqWindowCommands.cpp", "Меню на день изменилось после того"},
        {"dietitian-week", "menus/MenuReqWindowCommands.cpp", "Обновить МТ (рассчитать"},
        {"menu-requirement", "menus/MenuReqWindowCommands.cpp", "Меню на день изменилось после того"},
        {"storekeeper-month", "logic/stock/ShortageReport.cpp", "Изменения этого документа затрагивают"},
        {"storekeeper-month", "logic/stock/ExpiredWriteOff.cpp", "Выполнить автоматическое списание?"},
        {"storekeeper-month", "logic/stock/ExpiredWriteOff.cpp", "Не найдено продуктов на списание."},
        {"storekeeper-month", "logic/flows/ReceiptFromOrder.cpp", "Выполнить приход по заказу?"},
        {"storekeeper-month", "logic/flows/ReceiptFromOrder.cpp", "По выбранному заказу уже был введен"},
        {"storekeeper-month", "logic/stock/OkCommand.cpp", "Не выбран поставщик."},
        {"storekeeper-month", "store/InventoryCountDialog.cpp", "Склад: %1. Фактическое наличие"},
    };
    for (const Question& q : questions) {
        const QString chapter = chapterText(QString::fromLatin1(q.chapter));
        const QStringList texts = sourceTexts(QString::fromLatin1(q.file),
                                              QStringLiteral("QStringLiteral\\((?=\"%1)")
                                                  .arg(QRegularExpression::escape(QString::fromUtf8(q.start))));
        ASSERT_EQ(texts.size(), 1) << q.file << " " << q.start;
        QStringList pieces = quotedPieces(texts.first());
        if (pieces.isEmpty())
            pieces << texts.first();
        for (const QString& piece : pieces)
            if (!chapter.contains(piece))
                missing << QString::fromLatin1(q.chapter) + QStringLiteral(": ") + piece;
    }
    EXPECT_TRUE(missing.isEmpty()) << qPrintable(missing.join(QLatin1Char('\n')));
}

// Every picture the manual shows is there: beside its source or taken from the running program by the
// build, a window or a printed form as the program shows it, not the note the build leaves when a window
// did not come. The storekeeper's month-end shows its statutory forms as printed.
TEST(ManualSource, EveryPictureItShowsWasTakenFromTheProgram)
{
    const QString html = manualSourceHtml();
    const QRegularExpression img(QStringLiteral("<img src=\"([^\"]+)\""));
    QStringList shown;
    for (auto it = img.globalMatch(html); it.hasNext();)
        shown << it.next().captured(1);
    ASSERT_FALSE(shown.isEmpty());
    QStringList faults;
    for (const QString& name : shown) {
        QImage picture;
        for (const QString& folder : {QFileInfo(QStringLiteral(KORVEL_MANUAL_SOURCE)).absolutePath(), QStringLiteral(KORVEL_MANUAL_SCREENS)}) {
            if (QFileInfo::exists(folder + QLatin1Char('/') + name)) {
                picture = QImage(folder + QLatin1Char('/') + name);
                break;
            }
        }
        if (picture.isNull())
            faults << name + QStringLiteral(": нет файла");
        else if (picture.size() == QSize(480, 80))
            faults << name + QStringLiteral(": окно не снято");
    }
    const QString month = chapterHtml(QStringLiteral("storekeeper-month"));
    for (const char* form : {"form-0504038.png", "form-0504035.png", "form-comparison.png"})
        if (!month.contains(QStringLiteral("<img src=\"%1\"").arg(QString::fromLatin1(form))))
            faults << QString::fromLatin1(form) + QStringLiteral(": нет в главе кладовщика");
    EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join(QLatin1Char('\n')));
}

// Every picture is readable on paper. The manual prints a picture at 96 pixels per inch, narrowed to its
// column of 640 pixels when wider: a window's picture is narrow enough for the window's text (of the
// pixel size the build noted beside the pictures) to print at 7 pt or more, and a printed form is shown
// at its natural size.
TEST(ManualSource, EveryPicturePrintsTheWindowsTextAtSevenPointsOrMore)
{
    const QString screens = QStringLiteral(KORVEL_MANUAL_SCREENS);
    QFile font(screens + QStringLiteral("/window-font.txt"));
    ASSERT_TRUE(font.open(QIODevice::ReadOnly)) << qPrintable(font.fileName());
    const int textPixels = QString::fromLatin1(font.readAll()).trimmed().toInt();
    ASSERT_GT(textPixels, 6);
    const double column = 640;
    const QRegularExpression img(QStringLiteral("<img src=\"([^\"]+)\""));
    QStringList small;
    int windows = 0;
    for (auto it = img.globalMatch(manualSourceHtml()); it.hasNext();) {
        const QString name = it.next().captured(1);
        QImage picture(screens + QLatin1Char('/') + name);
        if (picture.isNull())
            picture = QImage(QFileInfo(QStringLiteral(KORVEL_MANUAL_SOURCE)).absolutePath() + QLatin1Char('/') + name);
        if (picture.isNull())
            continue;   // a missing picture is the other test's fault to report
        const double scale = std::min(1.0, column / picture.width());
        if (name.startsWith(QLatin1String("form-"))) {
            if (scale < 1)
                small << QStringLiteral("%1: форма шириной %2 точек печатается уменьшенной").arg(name).arg(picture.width());
            continue;
        }
        ++windows;
        const double points = textPixels * 72.0 / 96.0 * scale;
        if (points < 7)
            small << QStringLiteral("%1: шириной %2 точек, текст окна печатается размером %3 пт")
                         .arg(name)
                         .arg(picture.width())
                         .arg(points, 0, 'f', 2);
    }
    EXPECT_GT(windows, 10);
    EXPECT_TRUE(small.isEmpty()) << qPrintable(small.join(QLatin1Char('\n')));
}

// The PDF is navigable: its outline lists every chapter and every section of the source, the contents
// are links to the chapters, every link of the text leads to a place of the manual (none is left a
// web address), and the index lists its terms with their pages as links.
TEST(ManualPdf, HasAnOutlineOfEveryChapterAndSectionAndLinksInTheContentsTheTextAndTheIndex)
{
    QFile file(localManualPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString pdf = QString::fromLatin1(file.readAll());
    const QString html = manualSourceHtml();

    // The last catalog names the outline.
    QString catalog;
    static const QRegularExpression catalogRe(QStringLiteral("<<[^>]*/Type /Catalog[^>]*>>"));
    for (auto it = catalogRe.globalMatch(pdf); it.hasNext();)
        catalog = it.next().captured(0);
    EXPECT_TRUE(catalog.contains(QStringLiteral("/Outlines "))) << qPrintable(catalog);

    QStringList titles;
    static const QRegularExpression titleRe(QStringLiteral("/Title <FEFF([0-9A-F]*)>"));
    for (auto it = titleRe.globalMatch(pdf); it.hasNext();) {
        const QString hex = it.next().captured(1);
        QString title;
        for (qsizetype i = 0; i + 3 < hex.size(); i += 4)
            title += QChar(static_cast<char16_t>(hex.mid(i, 4).toUInt(nullptr, 16)));
        titles << title;
    }
    QStringList missing;
    static const QRegularExpression chapterRe(QStringLiteral("<h2[^>]*><a name=\"([^\"]+)\"></a>(.*?)</h2>"));
    QStringList anchors;
    int chapters = 0;
    for (auto it = chapterRe.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        anchors << m.captured(1);
        ++chapters;
        if (!titles.contains(readerText(m.captured(2))))
            missing << QStringLiteral("глава ") + readerText(m.captured(2));
    }
    ASSERT_GT(chapters, 20);
    static const QRegularExpression sectionRe(QStringLiteral("<h3>(.*?)</h3>"), QRegularExpression::DotMatchesEverythingOption);
    for (auto it = sectionRe.globalMatch(html.mid(html.indexOf(QStringLiteral("<a name=\"") + anchors.first()))); it.hasNext();) {
        const QString section = readerText(it.next().captured(1));
        if (!titles.contains(section))
            missing << QStringLiteral("раздел ") + section;
    }
    EXPECT_TRUE(missing.isEmpty()) << qPrintable(missing.join(QLatin1Char('\n')));

    // Every link of the source leads to an anchor the source has.
    static const QRegularExpression hrefRe(QStringLiteral("href=\"#([^\"]+)\""));
    QStringList dangling;
    int crossReferences = 0;
    for (auto it = hrefRe.globalMatch(html); it.hasNext();) {
        const QString target = it.next().captured(1);
        ++crossReferences;
        if (!html.contains(QStringLiteral("<a name=\"%1\">").arg(target)))
            dangling << target;
    }
    EXPECT_GT(crossReferences, 20);
    EXPECT_TRUE(dangling.isEmpty()) << qPrintable(dangling.join(QLatin1Char(' ')));

    // The objects of the file as its last update leaves them.
    std::map<int, QString> objects;
    static const QRegularExpression objectRe(QStringLiteral("(?:^|\\n)(\\d+) 0 obj(.*?)endobj"), QRegularExpression::DotMatchesEverythingOption);
    for (auto it = objectRe.globalMatch(pdf); it.hasNext();) {
        const auto m = it.next();
        objects[m.captured(1).toInt()] = m.captured(2);
    }
    // The links of the file: each leads to a place of the manual, none is left an address, and the
    // contents' pages hold a link for every chapter's heading and page.
    std::set<int> links;
    QStringList addresses;
    for (const auto& [id, body] : objects) {
        if (!body.contains(QStringLiteral("/Subtype /Link")))
            continue;
        if (body.contains(QStringLiteral("/Dest [")))
            links.insert(id);
        else
            addresses << body.simplified();
    }
    EXPECT_GT(links.size(), 100u);
    EXPECT_TRUE(addresses.isEmpty()) << qPrintable(addresses.join(QLatin1Char('\n')));
    static const QRegularExpression kidsRe(QStringLiteral("/Type /Pages\\s*/Kids\\s*\\[([^\\]]*)\\]"));
    const auto kids = kidsRe.match(pdf);
    ASSERT_TRUE(kids.hasMatch());
    const QStringList pageIds = kids.captured(1).split(QStringLiteral(" 0 R"), Qt::SkipEmptyParts);
    const std::map<QString, int> index = pageIndex();
    const int contentsPages = index.at(anchors.first()) - 1;
    int contentsLinks = 0;
    static const QRegularExpression annotsRe(QStringLiteral("/Annots (\\d+) 0 R"));
    for (int page = 0; page < contentsPages; ++page) {
        const auto annots = annotsRe.match(objects[pageIds.at(page).trimmed().toInt()]);
        ASSERT_TRUE(annots.hasMatch()) << page;
        QString refs = objects[annots.captured(1).toInt()];
        refs.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        for (const QString& ref : refs.split(QStringLiteral(" 0 R"), Qt::SkipEmptyParts))
            contentsLinks += links.count(ref.trimmed().toInt()) ? 1 : 0;
    }
    EXPECT_GE(contentsLinks, 2 * chapters);

    // The index: its terms with their pages.
    const PdfText& text = manualText();
    ASSERT_TRUE(index.count(QStringLiteral("index")));
    PdfText indexPages;
    indexPages.pages = text.pages.mid(index.at(QStringLiteral("index")) - 1);
    indexPages.read = true;
    for (const char* term : {"Партия —", "Меню-требование —", "Сличительная ведомость —", "Восстановление базы данных —"})
        EXPECT_TRUE(indexPages.contains(QString::fromUtf8(term))) << term;
}

namespace {

// The lines of a page of the manual's text, white space left out (the file sets each letter on its own;
// a link is a piece of its own), the page number at its foot left out.
QStringList pageLines(const QString& page)
{
    QStringList lines;
    for (QString line : page.split(QLatin1Char('\n'))) {
        line.remove(QRegularExpression(QStringLiteral("\\s+")));
        if (!line.isEmpty())
            lines << line;
    }
    static const QRegularExpression number(QStringLiteral("^\\d+$"));
    if (!lines.isEmpty() && number.match(lines.back()).hasMatch())
        lines.removeLast();
    return lines;
}

}  // namespace

// A line at a page break is drawn on its own page only: the text of the file, which a reader searches
// and copies, does not hold it again on the page before or after, where it would end the one page's text
// and begin the next one's.
TEST(ManualPdf, ALineAtAPageBreakStandsOnItsOwnPageOnly)
{
    const PdfText& text = manualText();
    ASSERT_TRUE(text.read);
    ASSERT_GT(text.pages.size(), 20);
    const auto squeezed = [&text](qsizetype page) {
        QString letters = pageLines(text.pages.at(page)).join(QString());
        return letters;
    };
    QStringList twice;
    for (qsizetype page = 0; page + 1 < text.pages.size(); ++page) {
        const QString before = squeezed(page), after = squeezed(page + 1);
        qsizetype shared = 0;
        for (qsizetype length = 1; length <= std::min(before.size(), after.size()) && length <= 400; ++length)
            if (before.right(length) == after.left(length))
                shared = length;
        // A dozen letters is less than any line of the manual's text.
        if (shared >= 12)
            twice << QStringLiteral("страницы %1 и %2: «%3»").arg(page + 1).arg(page + 2).arg(after.left(shared));
    }
    EXPECT_TRUE(twice.isEmpty()) << qPrintable(twice.join(QLatin1Char('\n')));
}

// The index lists each of its terms once, with its places.
TEST(ManualPdf, TheIndexListsEachTermOnce)
{
    const PdfText& text = manualText();
    const std::map<QString, int> index = pageIndex();
    ASSERT_TRUE(index.count(QStringLiteral("index")));
    std::map<QString, int> entries;
    // An entry is its term and a dash, each of its places a link of its own.
    static const QRegularExpression entry(QStringLiteral("^(.+)—$"));
    for (const QString& page : text.pages.mid(index.at(QStringLiteral("index")) - 1))
        for (const QString& line : pageLines(page))
            if (const auto m = entry.match(line); m.hasMatch())
                ++entries[m.captured(1)];
    QStringList repeated;
    for (const auto& [term, count] : entries)
        if (count > 1)
            repeated << QStringLiteral("%1 (%2 раза)").arg(term).arg(count);
    EXPECT_TRUE(repeated.isEmpty()) << qPrintable(repeated.join(QStringLiteral(", ")));
    // Every term of the source's list stands in the index.
    static const QRegularExpression terms(QStringLiteral("<!-- index-terms\\s*(.*?)-->"), QRegularExpression::DotMatchesEverythingOption);
    const auto listed = terms.match(manualSourceHtml());
    ASSERT_TRUE(listed.hasMatch());
    QStringList missing;
    for (const QString& line : listed.captured(1).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (const QString term = line.section(QLatin1Char('|'), 0, 0).trimmed(); !term.isEmpty() && !entries.count(QString(term).remove(QLatin1Char(' '))))
            missing << term;
    EXPECT_TRUE(missing.isEmpty()) << qPrintable(missing.join(QStringLiteral(", ")));
    EXPECT_GT(entries.size(), 30u);
}
