// What the user is told about the files the program saves and opens: the whole path, a button that
// opens the folder, and, where no program on the computer opens the file, what to install.
#include "RunningProgram.h"
#include "support/FullDisk.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"
#include "support/WhenModal.h"

#include "data/common/OfficeHelpers.h"
#include "logic/forms/PrintOutput.h"
#include "platform/core/Messages.h"
#include "platform/core/SavedFileMessage.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "shell/DatabaseFileCommands.h"
#include "data/maintenance/DatabaseCopies.h"
#include "platform/core/Folders.h"
#include "platform/core/LongWork.h"
#include "platform/core/StopPoint.h"
#include "shell/dialogs/DesktopLinks.h"
#include "shell/dialogs/UserManual.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSemaphore>
#include <QUrl>
#include <gtest/gtest.h>
#include <type_traits>

#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace {

// A small print form saved as the print commands save theirs.
QString printSample(const QString& baseName)
{
    Workbook book;
    book.sheet(0)->setText(1, 1, QStringLiteral("Проба"));
    return SavePrintForm(WorkbookPrintSaver(book), baseName, QStringLiteral(".xlsx"), PrintResultTexts::forKind(QStringLiteral("отчета ")),
                         true);
}

// The desktop as a computer with xdg-open but without any program for files: no applications, no
// default choices.
class BareDesktop {
public:
    BareDesktop()
    {
        for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "PATH"}) {
            m_saved.push_back({name, qgetenv(name)});
            if (qstrcmp(name, "PATH") != 0) {
                qputenv(name, QFile::encodeName(m_dir.file(QString::fromLatin1(name))));
                QDir().mkpath(m_dir.file(QString::fromLatin1(name)));
            }
        }
        // The kinds of files stay known: the desktop's MIME database is there, its applications are not.
        QFile::link(QStringLiteral("/usr/share/mime"), m_dir.file(QStringLiteral("XDG_DATA_DIRS/mime")));
        const QString bin = m_dir.file(QStringLiteral("bin"));
        QDir().mkpath(bin);
        QFile opener(bin + QStringLiteral("/xdg-open"));
        if (opener.open(QIODevice::WriteOnly))
            opener.write("#!/bin/sh\nexit 3\n");
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
        // No desktop session: the desktop's opener answers from the files above, as on a bare system.
        for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "DE"}) {
            if (qEnvironmentVariableIsSet(name))
                m_saved.push_back({name, qgetenv(name)});
            qunsetenv(name);
        }
    }
    ~BareDesktop()
    {
        for (const auto& [name, value] : m_saved)
            qputenv(name, value);
    }

private:
    TempDir m_dir;
    std::vector<std::pair<const char*, QByteArray>> m_saved;
};

}  // namespace

// The "saved" message of a print names the whole path; its "Открыть папку" opens the folder, then the
// form opens in the desktop's program.
TEST(SavedFiles, APrintsMessageGivesTheWholePathAndOpensTheFolder)
{
    RunningProgram program;
    ASSERT_NE(program.main, nullptr);
    QList<QUrl> opened;
    DesktopLinks::setOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    Messages::setResponder({});
    QString shown;
    bool closesWithEsc = false;
    QString buttonText;
    whenModal<QMessageBox>([&](QMessageBox* box) {
        shown = box->text();
        // Esc closes it as OK does; "Открыть папку" has its letter.
        closesWithEsc = box->escapeButton() && box->escapeButton() == box->button(QMessageBox::Ok);
        for (QAbstractButton* button : box->buttons())
            if (QString(button->text()).remove(QLatin1Char('&')) == QStringLiteral("Открыть папку")) {
                buttonText = button->text();
                button->click();
            }
    });
    const QString path = printSample(QStringLiteral("Проба печати"));
    DesktopLinks::setOpener({});
    ScriptedMessages::installStrict();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(DocumentsFolder()).absoluteFilePath());
    EXPECT_TRUE(shown.contains(QStringLiteral("Печатная форма отчета выполнена и сохранена в файле \"") + QFileInfo(path).fileName()))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Полный путь к файлу: ") + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())))
        << shown.toStdString();
    EXPECT_TRUE(closesWithEsc);
    EXPECT_EQ(buttonText, QStringLiteral("Открыть &папку"));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.at(0).toLocalFile(), QFileInfo(path).absolutePath());
    EXPECT_EQ(opened.at(1).toLocalFile(), QFileInfo(path).absoluteFilePath());
}

// Where no program opens the form or the manual, the program says so, with the file and what to install;
// the form stays saved.
TEST(SavedFiles, WithoutAProgramForTheFileTheUserIsToldWhatToInstall)
{
    RunningProgram program;
    BareDesktop bare;
    // The desktop as it answers on this computer: a file opens when a program takes its kind.
    DesktopLinks::setOpener([](const QUrl& url) { return !DesktopLinks::programFor(url.toLocalFile()).isEmpty(); });
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатная форма отчета выполнена и сохранена в файле \"Без программы"))
            .expect(QStringLiteral("на компьютере нет программы для электронных таблиц (.xlsx). Установите программу для "
                                   "электронных таблиц (.xlsx), например командой «sudo apt install libreoffice-calc "
                                   "libreoffice-l10n-ru»"));
        const QString path = printSample(QStringLiteral("Без программы"));
        EXPECT_TRUE(QFileInfo(path).isFile());
        EXPECT_TRUE(DesktopLinks::programFor(path).isEmpty());
    }
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Руководство пользователя.pdf с помощью файлового менеджера, либо, выбрав программу просмотра PDF, "
                                   "снова через меню программы Справка - Руководство пользователя. Установите программу для PDF, "
                                   "например командой «sudo apt install evince»"));
        OpenUserManual(QString());
    }
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("на компьютере нет программы для папок. Установите программу для папок, например командой "
                                   "«sudo apt install pcmanfm»"));
        EXPECT_FALSE(DesktopLinks::openFolder(DocumentsFolder()));
    }
    // Without xdg-open nothing can be handed to the desktop at all.
    const QByteArray path = qgetenv("PATH");
    TempDir empty;
    qputenv("PATH", QFile::encodeName(empty.path()));
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("на компьютере нет программы xdg-open, через которую открываются файлы и папки. Установите ее "
                                   "и программу для папок командой «sudo apt install xdg-utils pcmanfm»"));
        EXPECT_FALSE(DesktopLinks::openFile(DocumentsFolder()));
    }
    qputenv("PATH", path);
    DesktopLinks::setOpener({});
}

// Where nothing opens a folder ("Открыть папку"), the message names the file manager's package and shows
// the folder's path, to select or to copy with its button.
TEST(SavedFiles, AFolderNothingOpensIsShownWithItsPathToCopy)
{
    RunningProgram program;
    BareDesktop bare;
    DesktopLinks::setOpener([](const QUrl&) { return false; });
    Messages::setResponder({});
    QGuiApplication::clipboard()->clear();
    QString shown;
    QStringList buttons;
    Qt::TextInteractionFlags flags;
    whenModal<QMessageBox>([&](QMessageBox* box) {
        shown = box->text();
        flags = box->textInteractionFlags();
        QAbstractButton* copy = nullptr;
        for (QAbstractButton* button : box->buttons()) {
            buttons << button->text();
            if (QString(button->text()).remove(QLatin1Char('&')) == QStringLiteral("Скопировать путь"))
                copy = button;
        }
        if (copy)
            copy->click();
        else
            box->reject();
    });
    const bool opened = DesktopLinks::openFolder(DocumentsFolder());
    ScriptedMessages::installStrict();
    DesktopLinks::setOpener({});
    const QString native = QDir::toNativeSeparators(QFileInfo(DocumentsFolder()).absoluteFilePath());
    EXPECT_FALSE(opened);
    EXPECT_TRUE(shown.contains(QStringLiteral("«sudo apt install pcmanfm»"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(native)) << shown.toStdString();
    EXPECT_TRUE(flags.testFlag(Qt::TextSelectableByMouse));
    EXPECT_TRUE(buttons.contains(QStringLiteral("&Скопировать путь"))) << buttons.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), native);
}

// Where nothing on the computer opens folders, a saved print is told in one message: the file, why its
// folder cannot be opened, what to install (never a file manager's own menu) and the folder's path to
// copy; no «Открыть папку» that could only lead to a second message.
TEST(SavedFiles, WithoutAFileManagerASavedPrintIsOneMessage)
{
    RunningProgram program;
    BareDesktop bare;
    // This desktop as the program finds it at work on a screen: no program for folders.
    const auto wired = SavedFileMessage::folderRefusal();
    SavedFileMessage::folderRefusal() = [](const QString& folder) {
        return DesktopLinks::programFor(folder).isEmpty() ? DesktopLinks::unopenedFolderText(folder) : QString();
    };
    Messages::setResponder({});
    QStringList shown, buttons;
    whenModal<QMessageBox>([&](QMessageBox* box) {
        shown << box->text();
        for (QAbstractButton* button : box->buttons())
            buttons << QString(button->text()).remove(QLatin1Char('&'));
        box->button(QMessageBox::Ok)->click();
    });
    const QString path = printSample(QStringLiteral("Без файлового менеджера"));
    ScriptedMessages::installStrict();
    SavedFileMessage::folderRefusal() = wired;
    ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(shown.front().contains(QStringLiteral("Печатная форма отчета выполнена и сохранена в файле \"Без файлового менеджера")));
    EXPECT_TRUE(shown.front().contains(QStringLiteral("на компьютере нет программы для папок. Установите программу для папок, например "
                                                      "командой «sudo apt install pcmanfm», затем откройте папку снова.")))
        << shown.front().toStdString();
    EXPECT_FALSE(shown.front().contains(QStringLiteral("файловом менеджере"))) << shown.front().toStdString();
    EXPECT_TRUE(shown.front().endsWith(QDir::toNativeSeparators(QFileInfo(path).absolutePath()))) << shown.front().toStdString();
    EXPECT_FALSE(buttons.contains(QStringLiteral("Открыть папку"))) << buttons.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("Скопировать путь"))) << buttons.join(QLatin1Char('|')).toStdString();
}

// Where nothing on the computer opens folders nor the form, a print is one message: it names the file,
// why neither the form nor its folder opens and what to install; nothing is handed to the desktop after
// it. Enter and Escape close it while the caret is in its text, where the user selects the path.
TEST(SavedFiles, APrintNothingOpensIsOneMessageThatEnterAndEscapeClose)
{
    RunningProgram program;
    BareDesktop bare;
    // This desktop as the program finds it at work on a screen: no program for folders or spreadsheets.
    // What the program wires comes back however the test ends.
    struct Rewire {
        std::remove_reference_t<decltype(SavedFileMessage::folderRefusal())> folder = SavedFileMessage::folderRefusal();
        std::remove_reference_t<decltype(printedFileRefusal())> file = printedFileRefusal();
        ~Rewire()
        {
            dropPendingModalHandlers();
            ScriptedMessages::installStrict();
            DesktopLinks::setOpener({});
            SavedFileMessage::folderRefusal() = folder;
            printedFileRefusal() = file;
        }
    } rewire;
    SavedFileMessage::folderRefusal() = [](const QString& folder) {
        return DesktopLinks::programFor(folder).isEmpty() ? DesktopLinks::unopenedFolderText(folder) : QString();
    };
    printedFileRefusal() = [](const QString& path) {
        return DesktopLinks::programFor(path).isEmpty() ? DesktopLinks::whyNotOpened(path) : QString();
    };
    QList<QUrl> handedOver;
    DesktopLinks::setOpener([&handedOver](const QUrl& url) {
        handedOver << url;
        return !DesktopLinks::programFor(url.toLocalFile()).isEmpty();
    });
    Messages::setResponder({});
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Enter" : "Escape");
        handedOver.clear();
        QStringList shown;
        bool closedByKey = false;
        // Every message box the print shows is noted; one left open by the key is closed with OK.
        std::function<void(QMessageBox*)> note;
        note = [&](QMessageBox* box) {
            shown << box->text();
            whenModal<QMessageBox>(note);
            if (shown.size() == 1) {
                auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                if (text) {
                    // The caret put into the path at the text's end with a click, as the user selects it.
                    text->setFocus();
                    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(text->width() / 3, text->height() - 4));
                    QTest::keyClick(text, Qt::Key_End);
                    QTest::keyClick(text, key);
                    QApplication::processEvents();
                }
                closedByKey = !box->isVisible();
            }
            if (box->isVisible())
                box->button(QMessageBox::Ok)->click();
        };
        whenModal<QMessageBox>(note);
        const QString path = printSample(QStringLiteral("Без программ"));
        dropPendingModalHandlers();
        ASSERT_FALSE(path.isEmpty());
        ASSERT_EQ(shown.size(), 1) << shown.join(QStringLiteral("\n----\n")).toStdString();
        EXPECT_TRUE(closedByKey);
        EXPECT_TRUE(shown.front().contains(QStringLiteral("Печатная форма отчета выполнена и сохранена в файле \"Без программ")));
        EXPECT_TRUE(shown.front().contains(QStringLiteral("нет программы для электронных таблиц (.xlsx)"))) << shown.front().toStdString();
        EXPECT_TRUE(shown.front().contains(QStringLiteral("нет программы для папок"))) << shown.front().toStdString();
        EXPECT_TRUE(handedOver.isEmpty()) << handedOver.size();
    }
}

// A program registered for the kind of file is the one that opens it.
TEST(SavedFiles, TheDesktopsProgramForAKindOfFileIsFound)
{
    BareDesktop bare;
    const QString applications = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/applications");
    QDir().mkpath(applications);
    const auto write = [](const QString& file, const QByteArray& text) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(applications + QStringLiteral("/calc.desktop"), "[Desktop Entry]\nType=Application\nName=Calc\nExec=sh %U\n");
    write(applications + QStringLiteral("/gone.desktop"), "[Desktop Entry]\nType=Application\nName=Gone\nExec=no-such-viewer %U\n");
    write(applications + QStringLiteral("/mimeinfo.cache"),
          "[MIME Cache]\napplication/vnd.openxmlformats-officedocument.spreadsheetml.sheet=calc.desktop;\n"
          "application/pdf=gone.desktop;\n");
    EXPECT_EQ(DesktopLinks::programFor(QStringLiteral("/tmp/форма.xlsx")), QStringLiteral("sh %U"));
    // An entry whose program is no longer installed opens nothing.
    EXPECT_TRUE(DesktopLinks::programFor(QStringLiteral("/tmp/руководство.pdf")).isEmpty());
    EXPECT_EQ(DesktopLinks::defaultApplicationExec(QStringLiteral("application/pdf")), QStringLiteral("no-such-viewer %U"));
}

// On a fresh system nothing has written the desktop's lists of programs by type (desktop-file-utils is
// not installed): the desktop's opener then takes the program whose entry names the type, and so does
// the program.
TEST(SavedFiles, AProgramThatOnlyDeclaresItsTypesIsFoundAsTheDesktopFindsIt)
{
    BareDesktop bare;
    const QString applications = QString::fromLocal8Bit(qgetenv("XDG_DATA_DIRS")) + QStringLiteral("/applications");
    QDir().mkpath(applications);
    const auto write = [](const QString& file, const QByteArray& text) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(applications + QStringLiteral("/libreoffice-calc.desktop"),
          "[Desktop Entry]\nType=Application\nName=Calc\nExec=sh --calc %U\n"
          "MimeType=application/vnd.oasis.opendocument.spreadsheet;application/vnd.openxmlformats-officedocument.spreadsheetml.sheet;\n");
    write(applications + QStringLiteral("/org.gnome.Evince.desktop"),
          "[Desktop Entry]\nType=Application\nName=Evince\nExec=sh --viewer %U\nMimeType=application/pdf;\n");
    EXPECT_EQ(DesktopLinks::programFor(QStringLiteral("/tmp/форма.xlsx")), QStringLiteral("sh --calc %U"));
    EXPECT_EQ(defaultPdfViewerExec(), QStringLiteral("sh --viewer %U"));
    // A kind no entry names has no program.
    EXPECT_TRUE(DesktopLinks::programFor(QStringLiteral("/tmp/документ.docx")).isEmpty());
}

// A full disk during the compaction asks to free space; other failures to close the windows.
TEST(SavedFiles, ACompactionThatFillsTheDiskAsksToFreeSpace)
{
    const QString path = QStringLiteral("/home/user/.local/share/Korvel/revoded.db");
    const QString full = DatabaseFileCommands::compactionFailure(db::DbError(QStringLiteral("database or disk is full"), {}, 13), path);
    EXPECT_TRUE(full.contains(QStringLiteral("на диске недостаточно места"))) << full.toStdString();
    EXPECT_TRUE(full.contains(QStringLiteral("Освободите место на диске")));
    EXPECT_TRUE(full.contains(QStringLiteral("/home/user/.local/share/Korvel")));
    EXPECT_FALSE(full.contains(QStringLiteral("Закройте окна")));
    const QString busy = DatabaseFileCommands::compactionFailure(db::DbError(QStringLiteral("database is locked"), {}, 5), path);
    EXPECT_TRUE(busy.contains(QStringLiteral("Закройте окна программы"))) << busy.toStdString();
}

// The working folder "Tempp" of the data folder goes with the program when it is empty; one that still
// holds a file stays.
TEST(SavedFiles, AnEmptyTemppFolderIsGoneWhenTheProgramCloses)
{
    for (const bool withFile : {false, true}) {
        // What earlier tests unpacked there is gone first.
        QDir(Folders::dataFile(QStringLiteral("Tempp"))).removeRecursively();
        const QString tempp = Folders::dataSubfolder(QStringLiteral("Tempp"));
        if (withFile) {
            QFile kept(QDir(tempp).filePath(QStringLiteral("kept.txt")));
            ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        }
        {
            RunningProgram program;
            ASSERT_NE(program.main, nullptr);
        }
        EXPECT_EQ(QFileInfo::exists(tempp), withFile);
        QDir(tempp).removeRecursively();
    }
}

// A normal end of the program leaves the database a single file: no log, no shared-memory file, no
// claim beside it, whatever the day's work opened on the way (the daily archive made at the start).
TEST(SavedFiles, ANormalExitLeavesTheDatabaseASingleFile)
{
    const QString path = StartUp::databasePathSetting();
    for (int run = 0; run < 2; ++run) {
        {
            RunningProgram program;
            ASSERT_NE(program.main, nullptr);
            DatabaseFileCommands::archiveOfTheDay();
            currentDatabase()->execute(QStringLiteral("update INF set Naim=Naim"));
        }
        const QStringList beside = QDir(QFileInfo(path).absolutePath())
                                       .entryList({QFileInfo(path).fileName() + QLatin1Char('*'), QLatin1Char('.') + QFileInfo(path).fileName() + QLatin1Char('*')},
                                                  QDir::Files | QDir::Hidden);
        EXPECT_EQ(beside, QStringList{QFileInfo(path).fileName()}) << run;
    }
}

// A daily archive that cannot be written (here: no file of the program may grow past a few kilobytes,
// as on a full disk) is told once, in a message that names the user's database and the reason, and the
// archive the user would look for, never the hidden file the copy is written under until it is whole.
TEST(SavedFiles, AFailedDailyArchiveIsOneMessageNamingTheDatabase)
{
    RunningProgram program;
    ASSERT_NE(program.main, nullptr);
    DatabaseCopies::finishDailyArchive();
    const QString path = currentDatabase()->path();
    for (const QString& made : DatabaseCopies::archives(path))
        QFile::remove(made);
    ScriptedMessages messages;
    messages.refuseUnexpected().expect(QStringLiteral("Ежедневная архивная копия базы данных %1 не сохранена.").arg(QDir::toNativeSeparators(path)));
    {
        ASSERT_GT(QFileInfo(path).size(), qint64(16 * 1024));
        const FullDisk full(16 * 1024);
        DatabaseFileCommands::archiveOfTheDay();
        DatabaseCopies::finishDailyArchive();
    }
    ASSERT_EQ(messages.shown().size(), 1) << messages.shown().join('\n').toStdString();
    const QString told = messages.shown().front();
    EXPECT_FALSE(told.contains(QStringLiteral(".partial"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("копия будет сделана при следующем запуске"))) << told.toStdString();
    EXPECT_TRUE(DatabaseCopies::archives(path).isEmpty());
}

// «Выход» while the day's archive is still being made (a large file ended soon after the day's first
// start): the window stays while the archive is finished, as long work the user sees, and goes only
// when the archive is whole, so that the file is free as soon as it has gone; «Прервать» keeps the
// program open and the archive goes on.
TEST(SavedFiles, TheEndFinishesTheDailyArchiveUnderWayWhileTheWindowIsThere)
{
    static QSemaphore held, reached;
    RunningProgram program;
    ASSERT_NE(program.main, nullptr);
    DatabaseCopies::finishDailyArchive();
    const QString path = currentDatabase()->path();
    SetStopPointHook([](const char* step) {
        if (std::strcmp(step, "archive-copied") == 0) {
            reached.release();
            held.tryAcquire(1, 20000);
        }
    });
    struct Answering : LongWork::Window {
        bool stop;
        explicit Answering(bool s) : stop(s) {}
        void progress(int, int) override {}
        bool stopRequested() override { return stop; }
    };
    LongWork::setDelay(0);
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "stopped" : "waited for");
        for (const QString& made : DatabaseCopies::archives(path))
            QFile::remove(made);
        DatabaseFileCommands::archiveOfTheDay();
        ASSERT_TRUE(DatabaseCopies::dailyArchiveUnderWay());
        reached.acquire();
        int shown = 0;
        bool windowThere = false;
        LongWork::installWindow([&](const QString& text) {
            ++shown;
            EXPECT_TRUE(text.contains(QStringLiteral("ежедневная архивная копия"))) << text.toStdString();
            windowThere = program.main && program.main->isVisible();
            if (!stop)
                held.release();
            return std::make_unique<Answering>(stop);
        });
        const bool closed = program.main->close();
        LongWork::installWindow({});
        EXPECT_EQ(closed, !stop);
        EXPECT_EQ(shown, 1);
        EXPECT_TRUE(windowThere);
        if (stop) {
            EXPECT_TRUE(program.main->isVisible());
            EXPECT_TRUE(DatabaseCopies::dailyArchiveUnderWay());
            held.release();
            DatabaseCopies::finishDailyArchive();
        } else {
            EXPECT_FALSE(DatabaseCopies::dailyArchiveUnderWay());
        }
        EXPECT_EQ(DatabaseCopies::archives(path).size(), 1);
    }
    SetStopPointHook(nullptr);
    LongWork::setDelay(1000);
}
