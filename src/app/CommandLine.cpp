#include "app/CommandLine.h"

#include "data/common/AppState.h"
#include "data/maintenance/ProgramVersion.h"
#include "platform/core/Messages.h"
#include "platform/core/SavedFileMessage.h"

#include <QDir>
#include <QFileInfo>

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
        "  --help, -h     показать эту справку и выйти\n"
        "  --version, -v  показать версию программы и выйти\n"
        "\n"
        "Без параметров открывается рабочая база данных из настроек (по умолчанию revoded.db в папке данных).\n"
        "Код выхода: 0 - программа закрыта пользователем; 1 - запуск не удался (причина выводится одной\n"
        "строкой в поток ошибок); 2 - ошибка в параметрах командной строки.\n");
}

QString CommandLine::versionText()
{
    return QStringLiteral("korvel %1.%2.%3\n")
        .arg(ProgramVersion::majorNumber())
        .arg(ProgramVersion::minorNumber())
        .arg(ProgramVersion::revisionNumber());
}

frmMain* StartProgram(const CommandLine& line, const StartUp::Options& options, QString* failure)
{
    StartUp::Options run = options;
    run.databasePath = line.databaseFile;
    ShownProblems::forget();
    frmMain* window = StartUp::Main(line.startArguments, run);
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
