// The program's own opening routines on a real screen, run as a user runs the installed program
// (korvel --open, korvel --manual: what a print's message and F1 call): a printed form and the manual go
// to the programs the desktop names for their types, found the way xdg-open finds them, on a desktop
// where nothing has made the lists of programs by type (a fresh system without desktop-file-utils).
#include "support/TempDir.h"

#include "platform/core/Folders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// A desktop of installed applications only: each is a script that notes how it was started, with a
// desktop entry that names the types it opens and nothing else.
class FreshDesktop {
public:
    FreshDesktop()
    {
        for (const char* folder : {"share/applications", "data-home", "config", "config-dirs", "bin", "home"})
            QDir().mkpath(m_dir.file(QString::fromLatin1(folder)));
        QFile::link(QStringLiteral("/usr/share/mime"), m_dir.file(QStringLiteral("share/mime")));
        m_environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "DE",
                                 "BROWSER", "QT_QPA_PLATFORM"})
            m_environment.remove(QString::fromLatin1(name));
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_environment.insert(QStringLiteral("XDG_DATA_DIRS"), m_dir.file(QStringLiteral("share")));
        m_environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.file(QStringLiteral("data-home")));
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.file(QStringLiteral("config")));
        m_environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), m_dir.file(QStringLiteral("config-dirs")));
        m_environment.insert(QStringLiteral("KORVEL_HOME"), m_dir.file(QStringLiteral("home")));
        m_environment.insert(QStringLiteral("HOME"), m_dir.file(QStringLiteral("home")));
    }

    void install(const QString& program, const QString& entry, const QString& mimeTypes)
    {
        const QString path = m_dir.file(QStringLiteral("bin/") + program);
        QFile script(path);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho \"%1 $*\" >> '%2'\n").arg(program, log()).toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile desktop(m_dir.file(QStringLiteral("share/applications/") + entry));
        ASSERT_TRUE(desktop.open(QIODevice::WriteOnly));
        desktop.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2 %U\nMimeType=%3\n")
                          .arg(program, path, mimeTypes)
                          .toUtf8());
    }

    struct Run {
        int status = -1;
        QString errors;
    };
    Run korvel(const QStringList& arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(m_environment);
        process.start(QStringLiteral(KORVEL_PROGRAM), arguments);
        Run run;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        run.errors = QString::fromLocal8Bit(process.readAllStandardError());
        return run;
    }

    // The lines the started programs noted, once `lines` of them are there (within `ms`).
    QStringList started(int lines, int ms = 20000) const
    {
        QElapsedTimer clock;
        clock.start();
        QStringList noted;
        do {
            QFile file(log());
            if (file.open(QIODevice::ReadOnly))
                noted = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            if (noted.size() >= lines)
                break;
            QThread::msleep(100);
        } while (clock.elapsed() < ms);
        return noted;
    }

    QString file(const QString& name) const { return m_dir.file(name); }

    // A system where xdg-open cannot tell a file's type (neither `file` nor `mimetype` answers): a
    // `mimetype` that answers nothing comes first on the path, and xdg-mime asks it.
    void loseFileTypes()
    {
        const QString path = m_dir.file(QStringLiteral("bin/mimetype"));
        QFile script(path);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n[ \"$1\" = --version ] && exit 0\nexit 1\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_environment.insert(QStringLiteral("PATH"), m_dir.file(QStringLiteral("bin")) + QLatin1Char(':') + m_environment.value(QStringLiteral("PATH")));
    }

private:
    QString log() const { return m_dir.file(QStringLiteral("started.txt")); }

    TempDir m_dir;
    QProcessEnvironment m_environment;
};

}  // namespace

TEST(OpeningOnDesktop, APrintedFormAndTheManualOpenInTheDesktopsProgramsForTheirTypes)
{
    FreshDesktop desktop;
    desktop.install(QStringLiteral("calc"), QStringLiteral("libreoffice-calc.desktop"),
                    QStringLiteral("application/vnd.oasis.opendocument.spreadsheet;"
                                   "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet;"));
    desktop.install(QStringLiteral("evince"), QStringLiteral("org.gnome.Evince.desktop"), QStringLiteral("application/pdf;"));

    // A printed workbook, as the program saves one.
    const QString form = desktop.file(QStringLiteral("home/Меню-требование.xlsx"));
    ASSERT_TRUE(QFile::copy(Folders::programFile(QStringLiteral("Примеры/Импорт/Поставщики.xlsx")), form));
    FreshDesktop::Run run = desktop.korvel({QStringLiteral("--open"), form});
    EXPECT_EQ(run.status, 0) << run.errors.toStdString();
    QStringList started = desktop.started(1);
    ASSERT_EQ(started.size(), 1) << run.errors.toStdString();
    EXPECT_EQ(started.at(0), QStringLiteral("calc ") + form);

    // F1 in the store's windows: the viewer is asked for the page where the chapter starts.
    QFile index(Folders::programFile(QStringLiteral("Руководство пользователя.pages")));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    QString page;
    for (const QString& line : QString::fromUtf8(index.readAll()).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("storekeeper-month\t")))
            page = line.section(QLatin1Char('\t'), 1);
    ASSERT_FALSE(page.isEmpty());
    run = desktop.korvel({QStringLiteral("--manual=storekeeper-month")});
    EXPECT_EQ(run.status, 0) << run.errors.toStdString();
    started = desktop.started(2);
    ASSERT_EQ(started.size(), 2) << run.errors.toStdString();
    EXPECT_EQ(started.at(1), QStringLiteral("evince --page-label=%1 %2")
                                 .arg(page, QFileInfo(Folders::programFile(QStringLiteral("Руководство пользователя.pdf"))).absoluteFilePath()));

    // A kind no installed program takes: the user is told which file and what to install, and nothing starts.
    const QString letter = desktop.file(QStringLiteral("home/Акт.docx"));
    ASSERT_TRUE(QFile::copy(Folders::programFile(QStringLiteral("Шаблоны ХАССП/План ХАССП.docx")), letter));
    run = desktop.korvel({QStringLiteral("--open"), letter});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("Не удается открыть ") + letter)) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("«sudo apt install libreoffice-writer libreoffice-l10n-ru»"))) << run.errors.toStdString();
    EXPECT_EQ(desktop.started(3, 2000).size(), 2);

    // Where xdg-open cannot tell what a file is, it opens nothing: the user is told so and what to
    // install, never left believing the form opened.
    desktop.loseFileTypes();
    run = desktop.korvel({QStringLiteral("--open"), form});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("Не удается открыть ") + form)) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("«sudo apt install file»"))) << run.errors.toStdString();
    EXPECT_EQ(desktop.started(3, 2000).size(), 2);

    // Where both are missing, the program that tells the type and the program for the kind, one command
    // names both: a user who runs it is not told of the next package at the next try.
    run = desktop.korvel({QStringLiteral("--open"), letter});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("«sudo apt install file libreoffice-writer libreoffice-l10n-ru»")))
        << run.errors.toStdString();

    // A chapter the manual does not have is refused, named, and nothing starts.
    run = desktop.korvel({QStringLiteral("--manual=nosuch")});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("«nosuch»"))) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("storekeeper-month"))) << run.errors.toStdString();
    EXPECT_EQ(desktop.started(3, 2000).size(), 2);
}
