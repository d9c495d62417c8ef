#include "shell/dialogs/DesktopLinks.h"

#include <QDesktopServices>
#include <QProcess>

namespace {
DesktopLinks::Opener& opener()
{
    static DesktopLinks::Opener o;
    return o;
}
DesktopLinks::Starter& starter()
{
    static DesktopLinks::Starter s;
    return s;
}
}

bool DesktopLinks::open(const QUrl& url)
{
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

bool DesktopLinks::startProgram(const QString& program, const QStringList& arguments)
{
    if (starter())
        return starter()(program, arguments);
    return QProcess::startDetached(program, arguments);
}

void DesktopLinks::setOpener(Opener o)
{
    opener() = std::move(o);
}

void DesktopLinks::setStarter(Starter s)
{
    starter() = std::move(s);
}
