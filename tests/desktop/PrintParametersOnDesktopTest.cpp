// The menu-requirement print parameters on a real desktop, in both its layouts (the general forms' and
// the statutory form's compact one): every caption whole, the dialog no smaller than its layout needs.
#include "app/OnAShippedDatabase.h"
#include "app/RunningProgram.h"
#include "desktop/WhatTheUserSees.h"
#include "support/ScriptedMessages.h"
#include "support/WhenModal.h"

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "dialogs/InputCodes.h"
#include "dialogs/OptionListDialog.h"
#include "dialogs/RecordDialogEntry.h"
#include "dialogs/ReportParameterDialog.h"
#include "platform/controls/ListViewControl.h"
#include "platform/db/Database.h"
#include "printing/menureq/MenuReqPrintParametersDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QThread>
#include <QWindow>
#include <gtest/gtest.h>

#include "KeysOnDesktop.h"

namespace {

class PrintParametersOnDesktop : public OnAShippedDatabase {};

class PrintOptionsByKeys : public desktopkeys::ProgramOnDesktop {};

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

// Every print options dialog has a default button: with the focus on one of its check boxes (clicked
// once by Space) Enter prints, Escape cancels; the tech cards' "Параметры печати", which stores its
// choices only on OK, never marks its caption as changed.
TEST_F(PrintOptionsByKeys, EnterPrintsAndEscapeCancelsEveryPrintOptionsDialogFromACheckBox)
{
    using namespace desktopkeys;
    struct Case {
        const char* name;
        std::function<bool()> open;   // shows the dialog; true when the user chose to print
    };
    const Case cases[] = {
        {"Параметры печати", [] { return ShowPrintOptions(KindPrintOptions, 0); }},
        {"Параметры печати (код 58)", [] { return ShowPrintOptions(KindCardPrintOptions, 0); }},
        {"Параметры печати меню-требования", [] { return menureqprint::ShowPrintParameters(); }},
        {"Ведомость учета остатков", [] {
             return AskReportParameters(InputStockReportOptions, QStringLiteral("Ведомость учета остатков"), {});
         }},
        {"Выбор столбцов печати", [] {
             AppState& s = appState();
             s.dialogMode = OptionListDialog::DialogModeColumnChooser;
             s.dialogResult = 0;
             OptionListDialog chooser(QApplication::activeWindow());
             chooser.univers({QString(), QStringLiteral("Наименование"), QStringLiteral("Код"), QStringLiteral("Цена"),
                              QStringLiteral("Количество"), QString()},
                             QVariantList(), QStringLiteral("Spr%1").arg(KindUnits), 0, QString(), 0, false);
             s.windowCode = KindUnits;
             chooser.exec();
             return s.dialogResult != 0;
         }},
    };
    for (const Case& c : cases) {
        for (const int key : {int(Qt::Key_Return), int(Qt::Key_Escape)}) {
            SCOPED_TRACE(std::string(c.name) + (key == Qt::Key_Return ? ", Enter" : ", Escape"));
            struct Seen {
                bool shown = false;
                QString focus;
                QString caption;
                bool leftOpen = false;
            } seen;
            whenModal<QDialog>([&seen, key](QDialog* dialog) {
                seen.shown = true;
                onScreen(dialog);
                // A box not ticked yet: ticking it changes a choice and leaves one made in each group.
                QAbstractButton* box = nullptr;
                for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
                    if ((qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) && b->isVisible() && b->isEnabled() &&
                        (!box || (box->isChecked() && !b->isChecked())))
                        box = b;
                if (box) {
                    box->setFocus();
                    settle(50);
                    press(Qt::Key_Space);
                    settle(50);
                }
                seen.focus = focusName();
                seen.caption = dialog->windowTitle();
                press(key);
                settle(300);
                seen.leftOpen = dialog->isVisible();
                if (dialog->isVisible())
                    dialog->reject();
            });
            ScriptedMessages msgs;
            msgs.refuseUnexpected();
            const bool printed = c.open();
            dropPendingModalHandlers();
            ASSERT_TRUE(seen.shown);
            EXPECT_TRUE(seen.focus.startsWith(QStringLiteral("QCheckBox")) || seen.focus.startsWith(QStringLiteral("QRadioButton")))
                << seen.focus.toStdString();
            EXPECT_FALSE(seen.leftOpen) << "the key left the dialog open; the focus was on " << seen.focus.toStdString();
            EXPECT_EQ(printed, key == Qt::Key_Return);
            EXPECT_FALSE(seen.caption.contains(QLatin1Char('*'))) << seen.caption.toStdString();
        }
    }
}
