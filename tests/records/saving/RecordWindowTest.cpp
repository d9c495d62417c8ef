#include "SavingDatabase.h"
#include "support/ScriptedMessages.h"

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "records/RecordDialog.h"
#include "records/ShowRecordDialog.h"
#include "records/frmSD1.h"
#include "records/saving/SavingRules.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QPushButton* okButton(QWidget* dialog)
{
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("OK"))
            return b;
    return nullptr;
}

void typeInto(frmSD1& dialog, int field, const QString& text)
{
    QWidget* control = dialog.FieldControl(field);
    ASSERT_NE(control, nullptr);
    control->setFocus();
    QTest::keyClicks(control, text);
}

}  // namespace

// The unit dialog as the program opens it: a zero factor is refused with the focus on it and the typed
// text kept; a corrected one is stored and the dialog closes.
TEST(RecordWindow, UnitRefusedThenSaved)
{
    SavingDatabase file;
    RegisterSavingRules();
    AppState& s = appState();
    s.windowCode = KindUnits;
    s.currentRecordId = 0;
    s.copyRecord = false;
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Внимание! Введите ненулевой коэффициент пересчета!"));
    bool refusedKept = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<frmSD1*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->setFieldText(0, QStringLiteral("Ящик"));
        dialog->setFieldText(1, QString());
        typeInto(*dialog, 1, QStringLiteral("0,5"));
        QPushButton* ok = okButton(dialog);
        ASSERT_NE(ok, nullptr);
        ASSERT_TRUE(ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
        refusedKept = dialog->isVisible() && dialog->fieldText(1) == QStringLiteral("0,5");
        dialog->setFieldText(1, QStringLiteral("12,5"));
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_TRUE(ShowRecordDialog());
    EXPECT_TRUE(refusedKept);
    EXPECT_EQ(file.rows(QStringLiteral("select ename, koef from ed_izmer where ename='Ящик'")),
              QStringList{QStringLiteral("Ящик|12,5")});
    RegisterRecordSavingRules(nullptr);
}
