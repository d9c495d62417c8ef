// The menu-requirement print parameters on a real desktop, in both its layouts (the general forms' and
// the statutory form's compact one): every caption whole, the dialog no smaller than its layout needs.
#include "app/OnAShippedDatabase.h"
#include "app/RunningProgram.h"
#include "desktop/WhatTheUserSees.h"

#include "data/common/AppState.h"
#include "platform/db/Database.h"
#include "printing/menureq/MenuReqPrintParametersDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QThread>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

class PrintParametersOnDesktop : public OnAShippedDatabase {};

}  // namespace

TEST_F(PrintParametersOnDesktop, EveryCaptionStandsWholeInBothLayouts)
{
    RunningProgram program;
    db::Database& database = *appState().currentDatabase;
    for (const int schab : {0, 2}) {
        database.execute(QStringLiteral("update INF set schab=%1").arg(schab));
        menureqprint::MenuReqPrintParametersDialog dialog;
        EXPECT_EQ(dialog.compactLayout(), schab == 2);
        dialog.show();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 3000 && !(dialog.windowHandle() && dialog.windowHandle()->isExposed()))
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        for (int i = 0; i < 10; ++i) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(20);
        }
        EXPECT_EQ(dialog.optionChecks[0]->text(), QStringLiteral("Дублировать шапку таблицы на каждой странице"));
        const QStringList faults = seen::sizeFaults(&dialog, QSize(200, 100)) + seen::unreadableTexts(&dialog);
        EXPECT_TRUE(faults.isEmpty()) << "schab " << schab << ": " << faults.join(QStringLiteral("; ")).toStdString();
        dialog.close();
    }
}
