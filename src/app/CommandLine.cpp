#include "app/CommandLine.h"

#include "data/common/AppState.h"
#include "data/maintenance/ProgramVersion.h"
#include "platform/core/Messages.h"
#include "platform/core/SavedFileMessage.h"

#include "shell/dialogs/DesktopLinks.h"
#include "shell/dialogs/UserManual.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {

// Qt's options that take a value and those that stand alone: QApplication reads and removes them.
const QStringList& qtOptionsWithValue()
{
    static const QStringList options = {QStringLiteral("-platform"),        QStringLiteral("-platformpluginpath"),
                                        QStringLiteral("-platformtheme"),   QStringLiteral("-plugin"),
                                        QStringLiteral("-qwindowgeometry"), QStringLiteral("-qwindowicon"),
                                        QStringLiteral("-qwindowtitle"),    QStringLiteral("-style"),
                                        QStringLiteral("-stylesheet"),      QStringLiteral("-session"),
                                        QStringLiteral("-display"),         QStringLiteral("-geometry"),
                                        QStringLiteral("-title"),           QStringLiteral("-name")};
    return options;
}

const QStringList& qtOptionsAlone()
{
    static const QStringList options = {QStringLiteral("-reverse"), QStringLiteral("-widgetcount"), QStringLiteral("-nograb"),
                                        QStringLiteral("-dograb"), QStringLiteral("-sync")};
    return options;
}

}  // namespace

CommandLine CommandLine::parse(const QStringList& arguments)
{
    CommandLine line;
    const auto refuse = [&line](const QString& problem, int status = kExitUsage) {
        line.action = Action::Refuse;
        line.problem = problem;
        line.status = status;
        return line;
    };
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--help") || a == QLatin1String("-h") || a == QLatin1String("-?")) {
            line.action = Action::Help;
            return line;
        }
        if (a == QLatin1String("--version") || a == QLatin1String("-v")) {
            line.action = Action::Version;
            return line;
        }
        if (a == QLatin1String("--manual") || a.startsWith(QLatin1String("--manual="))) {
            line.action = Action::OpenManual;
            line.manualChapter = a.section(QLatin1Char('='), 1);
            continue;
        }
        if (a == QLatin1String("--open")) {
            if (i + 1 >= arguments.size())
                return refuse(QStringLiteral("после --open не назван файл"));
            const QFileInfo file(arguments.at(++i));
            if (!file.exists())
                return refuse(QStringLiteral("файл \"%1\" не найден").arg(QDir::toNativeSeparators(file.absoluteFilePath())),
                              kExitStartFailed);
            line.action = Action::OpenFile;
            line.fileToOpen = file.absoluteFilePath();
            continue;
        }
        if (a == QLatin1String("/m")) {
            line.startArguments << a;
            continue;
        }
        if (qtOptionsWithValue().contains(a)) {
            ++i;
            continue;
        }
        if (qtOptionsAlone().contains(a))
            continue;
        if (a.startsWith(QLatin1Char('-')))
            return refuse(QStringLiteral("неизвестный параметр \"%1\"; список параметров: korvel --help").arg(a));
        if (!line.databaseFile.isEmpty())
            return refuse(QStringLiteral("можно открыть только один файл базы данных, а названы \"%1\" и \"%2\"")
                              .arg(QDir::toNativeSeparators(line.databaseFile), a));
        const QFileInfo file(a);
        if (!file.exists())
            return refuse(QStringLiteral("файл базы данных \"%1\" не найден").arg(QDir::toNativeSeparators(file.absoluteFilePath())),
                          kExitStartFailed);
        if (!file.isFile())
            return refuse(QStringLiteral("\"%1\" не является файлом базы данных").arg(QDir::toNativeSeparators(file.absoluteFilePath())),
                          kExitStartFailed);
        line.databaseFile = file.absoluteFilePath();
    }
    return line;
}

QString CommandLine::helpText()
{
    return QStringLiteral(
        "Использование: korvel [ПАРАМЕТРЫ] [ФАЙЛ]\n"
        "Korvel: организация питания детей в детском саду и школе и учет продуктов на складе.\n"
        "\n"
        "  ФАЙЛ           открыть этот файл базы данных (.db) вместо рабочей базы данных из настроек\n"
        "  --manual[=РАЗДЕЛ]  открыть руководство пользователя (на странице раздела, например --manual=store)\n"
        "                 в программе просмотра PDF, как клавиша F1, и выйти\n"
        "  --open ФАЙЛ    открыть файл (печатную форму из папки «Документы») в программе рабочего стола для\n"
        "                 файлов этого вида, как программа открывает свои печатные формы, и выйти\n"
        "  --help, -h     показать эту справку и выйти\n"
        "  --version, -v  показать версию программы и выйти\n"
        "\n"
        "Без параметров открывается рабочая база данных из настроек (по умолчанию revoded.db в папке данных).\n"
        "Код выхода: 0 - программа закрыта пользователем (для --manual и --open: файл передан программе\n"
        "просмотра); 1 - запуск не удался или файл не открылся (причина выводится в поток ошибок); 2 - ошибка\n"
        "в параметрах командной строки.\n");
}

QString CommandLine::versionText()
{
    return QStringLiteral("korvel ") + ProgramVersion::text() + QLatin1Char('\n');
}

int OpenFromCommandLine(const CommandLine& line)
{
    // A chapter the manual does not have is a mistake in the command, not a reason to show page one.
    if (line.action == CommandLine::Action::OpenManual && !line.manualChapter.isEmpty()) {
        QStringList chapters;
        for (const auto& [anchor, page] : manualPageIndex())
            chapters << anchor;
        if (!chapters.isEmpty() && !chapters.contains(line.manualChapter)) {
            std::fprintf(stderr, "korvel: %s\n",
                         qPrintable(QStringLiteral("в руководстве нет раздела «%1» (--manual=%1); разделы: %2")
                                        .arg(line.manualChapter, chapters.join(QStringLiteral(", ")))));
            return kExitUsage;
        }
    }
    // What would be a box goes to the error stream: nobody is there to answer one.
    Messages::setResponder([](const MessageRequest& request) {
        std::fprintf(stderr, "korvel: %s\n", qPrintable(request.text.simplified()));
        return MessageReply{};
    });
    const bool opened = line.action == CommandLine::Action::OpenManual ? OpenUserManual(line.manualChapter)
                                                                       : DesktopLinks::openFile(line.fileToOpen);
    Messages::setResponder({});
    return opened ? 0 : kExitStartFailed;
}

MainWindow* StartProgram(const CommandLine& line, const StartUp::Options& options, QString* failure)
{
    StartUp::Options run = options;
    run.databasePath = line.databaseFile;
    ShownProblems::forget();
    MainWindow* window = StartUp::Main(line.startArguments, run);
    if (!window && failure) {
        // The user has been shown why; the reason also goes on one line to whoever started the program.
        const QString shown = ShownProblems::last();
        *failure = QStringLiteral("запуск не удался: ")
                   + (!shown.isEmpty()                  ? shown
                      : appState().databasePrepared ? QStringLiteral("главное окно программы не открылось")
                                                    : QStringLiteral("вход в программу не выполнен или рабочая база данных не открыта"));
    }
    return window;
}
