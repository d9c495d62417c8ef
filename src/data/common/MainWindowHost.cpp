#include "data/common/MainWindowHost.h"

#include <QAction>
#include <QMenu>
#include <QString>

namespace {
MainWindowHost*& current()
{
    static MainWindowHost* host = nullptr;
    return host;
}
}

MainWindowHost* MainWindowHost::instance()
{
    return current();
}

void MainWindowHost::install(MainWindowHost* host)
{
    current() = host;
}

void MainWindowHost::setActionsMenu(const QString& name)
{
    const bool onGrid = name == QLatin1String("keyAct");
    if (QMenu* grid = menu(QStringLiteral("keyAct")))
        grid->menuAction()->setVisible(onGrid);
    if (QMenu* lists = menu(QStringLiteral("mnuDeySpr"))) {
        lists->menuAction()->setVisible(!onGrid);
        lists->menuAction()->setEnabled(name == QLatin1String("mnuDeySpr"));
    }
}

void MainWindowHost::showActionsMenu(const QString& name)
{
    if (MainWindowHost* host = instance())
        host->setActionsMenu(name);
}
