// makeicons: draws the program's icon into the freedesktop icon theme folders, so that the desktop's
// application menu shows the same picture as the program's windows.
//
//   makeicons <output folder>
//
// Writes <output folder>/hicolor/<N>x<N>/apps/korvel.png for each size a desktop icon theme looks for.
#include "platform/core/ProgramIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: makeicons <output folder>\n");
        return 2;
    }
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1/hicolor/%2x%2/apps").arg(args.at(1)).arg(size);
        const QString file = folder + QStringLiteral("/korvel.png");
        if (!QDir().mkpath(folder) || !ProgramIcon::draw(size).save(file, "PNG")) {
            std::fprintf(stderr, "makeicons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
