#include "platform/core/Messages.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvel"));
    QApplication::setApplicationDisplayName(Messages::appTitle());
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    return 0;
}
