#include "platform/core/Messages.h"
#include "shell/StartUp.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvel"));
    QApplication::setApplicationDisplayName(Messages::appTitle());
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));

    // The command line without the program's own path.
    QStringList arguments = QApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();
    if (!StartUp::Main(arguments))
        return 0;
    return QApplication::exec();
}
