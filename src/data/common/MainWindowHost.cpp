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
    // Every "Действия" stands in one place of the bar: the lists' one, the plan-menu grid's and the
    // menu-requirement's. Only the one shown keeps the letter, or Alt+Д would be taken by a hidden one as
    // often as not; without a name of its own the lists' one stays there, disabled.
    const QString lists = QStringLiteral("mnuDeySpr");
    const QString shown = name == QLatin1String("keyAct") || name == QLatin1String("mnuDeyMT") ? name : lists;
    for (const QString& each : {lists, QStringLiteral("keyAct"), QStringLiteral("mnuDeyMT")}) {
        QMenu* actions = menu(each);
        if (!actions)
            continue;
        actions->menuAction()->setVisible(each == shown);
        actions->setTitle(each == shown ? QStringLiteral("&Действия") : QStringLiteral("Действия"));
        if (each == lists)
            actions->menuAction()->setEnabled(name == lists);
    }
}

void MainWindowHost::showActionsMenu(const QString& name)
{
    if (MainWindowHost* host = instance())
        host->setActionsMenu(name);
}
