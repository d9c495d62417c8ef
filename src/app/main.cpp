#include "app/ProgramWiring.h"
#include "shell/StartUp.h"
#include "shell/frmMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    PrepareApplication();
    WireProgram();

    // The command line without the program's own path.
    QStringList arguments = QApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();
    if (!StartUp::Main(arguments))
        return 0;
    return QApplication::exec();
}
