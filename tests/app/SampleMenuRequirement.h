#pragma once
// The sample day's menu-requirement of the shipped database, opened in the running program as the user
// opens it: from its journal.
#include "support/ScriptedMessages.h"

#include "lists/ListWindowWidget.h"
#include "menus/MenuReqWindow.h"
#include "platform/controls/ListViewControl.h"
#include "shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

// The menu-requirement window opened on the sample day's menu-requirement from its journal.
inline MenuReqWindow* OpenTheSampleMenuRequirement(MainWindow& main)
{
    main.menuItem(QStringLiteral("mnuM"))->trigger();
    QApplication::processEvents();
    QMdiSubWindow* sub = main.mdiArea()->activeSubWindow();
    auto* journal = sub ? qobject_cast<ListWindowWidget*>(sub->widget()) : nullptr;
    if (!journal)
        return nullptr;
    journal->picker(0)->setDate(QDate(2026, 9, 1));
    journal->picker(1)->setDate(QDate(2026, 9, 30));
    QApplication::processEvents();
    if (journal->masterList().rowCount() < 1)
        return nullptr;
    journal->masterList().setCurrentRow(1);
    ScriptedMessages msgs;
    msgs.refuseUnexpected();
    journal->button(QStringLiteral("keyEdit"))->trigger();
    QApplication::processEvents();
    return main.findChild<MenuReqWindow*>();
}

// Closes the window, keeping nothing of its copy; gone once this returns, so that the next window found is
// another.
inline void CloseWindow(MenuReqWindow* window)
{
    ScriptedMessages msgs;
    msgs.refuseUnexpected().answerBeyondScript(QStringLiteral("Были внесены изменения"), MsgAnswer::No);
    window->close();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
