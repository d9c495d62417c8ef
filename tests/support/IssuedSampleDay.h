#pragma once
// The running program on its own copy of the shipped database, at its sample day as the first start
// issues it: the day menu, its approved menu-requirement and that one's expense. What tests of the issued
// day do through the program's windows: the day menu changed in its editor from its journal, a count
// typed on a line, the menu-requirement windows the work area holds.
#include "app/OnAShippedDatabase.h"
#include "app/RunningProgram.h"
#include "support/ScriptedMessages.h"
#include "support/SettleEvents.h"
#include "support/StoredRows.h"
#include "support/TypeKeys.h"
#include "support/WhenModal.h"

#include "data/common/DbAccess.h"
#include "lists/ListWindowWidget.h"
#include "menus/MenuReqWindow.h"
#include "platform/controls/ListViewControl.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "records/RecordDialogWidget.h"
#include "shell/MainWindow.h"
#include "store/StoreDocumentWindow.h"

#include <QAction>
#include <QDateEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

// In the open day menu: the first line listed for eater type `shortName` opened, `count` typed and OK
// pressed (the question whether to copy it to the whole day is the caller's script).
inline void TypeCountOnFirstLineOf(StoreDocumentWindow& window, const QString& shortName, long long count)
{
    ListViewControl& lines = *window.lines();
    int row = 0;
    for (int r = 1; r <= lines.rowCount() && row == 0; ++r)
        if (lines.text(r, 2).trimmed() == shortName)
            row = r;
    ASSERT_GT(row, 0) << shortName.toStdString();
    lines.setCurrentRow(row);
    lines.setRowSelected(row, true);
    whenModal<RecordDialogWidget>([count](RecordDialogWidget* dialog) {
        dialog->setFieldText(3, QString());
        dialog->FieldControl(3)->setFocus();
        TypeKeys(dialog->FieldControl(3), QString::number(count));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        if (dialog->isVisible())
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    });
    window.toolbarAction(QStringLiteral("keyEdit"))->trigger();
    lines.setRowSelected(row, false);
}

class OnTheIssuedSampleDay : public OnAShippedDatabase {
protected:
    std::optional<RunningProgram> program;
    long long dayMenu = 0, requirement = 0, expense = 0;

    void SetUp() override
    {
        OnAShippedDatabase::SetUp();
        program.emplace();
        ASSERT_TRUE(program->main);
        dayMenu = NumberOf(QStringLiteral("select min(id) as n from day_menu"));
        requirement = NumberOf(QStringLiteral("select min(idm) as n from menutr"));
        expense = NumberOf(QStringLiteral("select id_ex as n from menutr where idm=?"), {requirement});
        ASSERT_TRUE(dayMenu > 0 && requirement > 0 && expense > 0);
    }
    void TearDown() override
    {
        closeMenuRequirementWindows();
        program.reset();
        OnAShippedDatabase::TearDown();
    }

    QList<MenuReqWindow*> menuRequirementWindows() const
    {
        QList<MenuReqWindow*> windows;
        for (QMdiSubWindow* sub : program->main->mdiArea()->subWindowList())
            if (auto* w = qobject_cast<MenuReqWindow*>(sub->widget()))
                windows << w;
        return windows;
    }

    // Every menu-requirement window closed, keeping nothing of its copy and approving nothing.
    void closeMenuRequirementWindows()
    {
        for (QMdiSubWindow* sub : program->main->mdiArea()->subWindowList())
            if (qobject_cast<MenuReqWindow*>(sub->widget())) {
                ScriptedMessages closing;
                closing.refuseUnexpected()
                    .answerBeyondScript(QStringLiteral("Были внесены изменения"), MsgAnswer::No)
                    .answerBeyondScript(QStringLiteral("не утверждено"), MsgAnswer::No);
                sub->close();
                SettleEvents();
            }
    }

    // The sample day menu opened from its journal in the editor; `edit` runs in it, then OK is pressed
    // (or `leave` runs in its place).
    void inDayMenuEditor(const std::function<void(StoreDocumentWindow&)>& edit,
                         const std::function<void(StoreDocumentWindow&)>& leave = nullptr)
    {
        MainWindow& main = *program->main;
        main.menuItem(QStringLiteral("mnuDayMenu"))->trigger();
        SettleEvents();
        auto* journal = qobject_cast<ListWindowWidget*>(main.mdiArea()->activeSubWindow()->widget());
        ASSERT_TRUE(journal);
        journal->findChild<QDateEdit*>(QStringLiteral("DTPicker2"))->setDate(ShippedDatabase::kSampleDay.addDays(-1));
        journal->findChild<QDateEdit*>(QStringLiteral("DTPicker3"))->setDate(ShippedDatabase::kSampleDay.addDays(1));
        SettleEvents();
        ASSERT_TRUE(journal->selectRowById(dayMenu));
        bool shown = false;
        whenModal<StoreDocumentWindow>([&](StoreDocumentWindow* window) {
            shown = true;
            if (edit)
                edit(*window);
            if (leave)
                leave(*window);
            else
                window->okButton()->click();
            if (window->isVisible())
                window->close();
        });
        journal->runToolbarCommand(QStringLiteral("keyEdit"));
        SettleEvents();
        ASSERT_TRUE(shown);
    }
};
