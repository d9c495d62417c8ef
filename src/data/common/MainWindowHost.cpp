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
    // Both menus are "Действия": only the one on the bar keeps the letter, or Alt+Д would be taken by
    // the hidden one as often as not.
    if (QMenu* grid = menu(QStringLiteral("keyAct"))) {
        grid->menuAction()->setVisible(onGrid);
        grid->setTitle(onGrid ? QStringLiteral("&Действия") : QStringLiteral("Действия"));
    }
    if (QMenu* lists = menu(QStringLiteral("mnuDeySpr"))) {
        lists->menuAction()->setVisible(!onGrid);
        lists->menuAction()->setEnabled(name == QLatin1String("mnuDeySpr"));
        lists->setTitle(onGrid ? QStringLiteral("Действия") : QStringLiteral("&Действия"));
    }
}

void MainWindowHost::showActionsMenu(const QString& name)
{
    if (MainWindowHost* host = instance())
        host->setActionsMenu(name);
}
