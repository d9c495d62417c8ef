#include "app/ProgramWiring.h"
#include "shell/StartUp.h"
#include "shell/ToolbarIcons.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvel"));
    // No application display name: the desktop would add it to every title, the main window's
    // "Korvel - [Приход]" becoming "Korvel - [Приход] — Korvel".
    QApplication::setWindowIcon(ToolbarIcons::programIcon());
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Qt's own texts (standard buttons, the child windows' system menu, file dialogs) in Russian when the
    // desktop has Qt's translations.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    WireProgram();

    // The command line without the program's own path.
    QStringList arguments = QApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();
    if (!StartUp::Main(arguments))
        return 0;
    return QApplication::exec();
}
