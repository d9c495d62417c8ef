// The program's dialogs answer the keyboard's OK: Enter in their first field, and Ctrl+Enter, press the
// dialog's OK (or «Печать») as a click does, on a database as the first start makes it. What OK then
// does is each dialog's own and tested with it: here its click stands in for it.
#include "support/ScriptedMessages.h"
#include "support/ShippedDatabase.h"

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "dialogs/OptionListDialog.h"
#include "dialogs/ReportParameterDialog.h"
#include "exchange/import/Export1cDialog.h"
#include "menus/AnalysisParametersDialog.h"
#include "platform/db/Database.h"
#include "printing/menureq/MenuReqPrintParametersDialog.h"
#include "shell/dialogs/AboutDialog.h"
#include "shell/dialogs/PasswordDialog.h"
#include "shell/dialogs/ProgramOptionsDialog.h"
#include "shell/dialogs/SignInDialog.h"
#include "shell/dialogs/TransitionParametersDialog.h"
#include "store/autoorder/AutoOrderDayDialog.h"
#include "store/autoorder/AutoOrderParametersDialog.h"
#include "store/flows/DayMenuCreationDialog.h"
#include "data/common/DbAccess.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

QAbstractButton* okOf(QDialog& dialog)
{
    for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>()) {
        const QString text = QString(b->text()).remove(QLatin1Char('&'));
        if (b->window() == &dialog && b->isVisible() && (text == QStringLiteral("OK") || text == QStringLiteral("ОК") || text == QStringLiteral("Печать")))
            return b;
    }
    return nullptr;
}

// The first field the user types into or chooses in, as Tab finds it from the top.
QWidget* firstField(QDialog& dialog)
{
    QWidget* w = dialog.nextInFocusChain();
    for (int i = 0; w && w != &dialog && i < 500; ++i, w = w->nextInFocusChain()) {
        if (w->window() != &dialog || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (auto* line = qobject_cast<QLineEdit*>(w); line && !line->isReadOnly())
            return w;
        if (qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w))
            return w;
    }
    return nullptr;
}

struct Swept {
    const char* name;
    std::function<QDialog*()> make;
};

class SweptDialogKeys : public ::testing::Test {
protected:
    ShippedDatabase file;
};

} // namespace

TEST_F(SweptDialogKeys, EnterInTheFirstFieldAndCtrlEnterPressTheDialogsOk)
{
    const Swept dialogs[] = {
        {"«Параметры» of an analysis",
         [this] {
             appState().currentTypeMenuId = file.value(QStringLiteral("select id from type_menu order by id"), QStringLiteral("id")).toLongLong();
             return new AnalysisParametersDialog;
         }},
        {"the program password", [] { return new PasswordDialog(false); }},
        {"the sign-in", [] { return new SignInDialog; }},
        {"«О программе»", [] { return new AboutDialog; }},
        {"the legal act's transition", [] { return new TransitionParametersDialog; }},
        {"«Параметры»", [] { return new ProgramOptionsDialog; }},
        {"the export to 1C", [] { return new Export1cDialog; }},
        {"the choice of options", [] { return new OptionListDialog; }},
        {"the report's parameters",
         [] {
             appState().windowCode = KindProducts;
             return new ReportParameterDialog;
         }},
        {"the day menus from the plan-menu", [] { return new DayMenuCreationDialog; }},
        {"the automatic order's parameters", [] { return new AutoOrderParametersDialog(*currentDatabase()); }},
        {"the automatic order's days", [] { return new AutoOrderDayDialog; }},
        {"the menu-requirement's print options", [] { return new menureqprint::MenuReqPrintParametersDialog; }},
    };
    for (const Swept& s : dialogs) {
        SCOPED_TRACE(s.name);
        for (const bool ctrl : {false, true}) {
            std::unique_ptr<QDialog> dialog(s.make());
            dialog->show();
            dialog->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get())) << s.name;
            QAbstractButton* ok = okOf(*dialog);
            ASSERT_NE(ok, nullptr) << s.name;
            QObject::disconnect(ok, &QAbstractButton::clicked, nullptr, nullptr);
            int pressed = 0;
            QObject::connect(ok, &QAbstractButton::clicked, dialog.get(), [&pressed] { ++pressed; });
            QWidget* at = firstField(*dialog);
            if (!at)
                at = ok;
            at->setFocus();
            QApplication::processEvents();
            QTest::keyClick(at, Qt::Key_Return, ctrl ? Qt::ControlModifier : Qt::NoModifier);
            QApplication::processEvents();
            QApplication::processEvents();
            EXPECT_EQ(pressed, 1) << s.name << (ctrl ? " (Ctrl+Enter in " : " (Enter in ") << at->metaObject()->className() << ")";
            dialog->hide();
        }
    }
}
