// The record dialog on screen (offscreen platform): loading, typing, leaving fields, keys, closing and
// the hand-over to the saving rules.
#include "RecordsDatabase.h"
#include "data/common/ManualChapters.h"
#include "platform/core/ManualHelp.h"

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/db/Database.h"
#include "logic/records/RecordSavingRules.h"
#include "records/ShowRecordDialog.h"
#include "records/RecordDialogWidget.h"
#include "support/ScriptedMessages.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Saving rules for the tests: OK refuses with a message, or writes field 0 into type_meal.
class FakeSaver : public RecordSavingRules {
public:
    bool refuse = false;
    int presses = 0;
    OkOutcome saveRecord(RecordDialog& dialog) override
    {
        ++presses;
        if (refuse) {
            Messages::warning("Необходимо обязательно заполнить поле \"Категория блюд\".");
            dialog.focusField(0);
            return OkOutcome::Refused;
        }
        appState().currentDatabase->execute("INSERT INTO type_meal (tname) VALUES (\"" + dialog.fieldText(0) + "\")");
        return OkOutcome::Saved;
    }
    bool canSave(int) const override { return true; }
};

struct SaverScope {
    FakeSaver* saver;
    SaverScope()
    {
        auto owned = std::make_unique<FakeSaver>();
        saver = owned.get();
        RegisterRecordSavingRules(std::move(owned));
    }
    ~SaverScope() { RegisterRecordSavingRules(nullptr); }
};



}  // namespace

TEST(RecordDialog, OrganisationCardShowsTheSettingsRow)
{
    RecordsDatabase db;
    db.execAll({"UPDATE INF SET Naim=\"Детский сад №5\", inn=\"7701234567\", KPP=\"770101001\", tupe_dou=\"12 часов\", "
                "FamDir=\"Иванова\""});
    OpenRecord(KindOrganisation, db.value("select IDLU from INF").toLongLong());
    RecordDialogWidget dialog;
    ASSERT_TRUE(dialog.load());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Организация: Детский сад №5");
    EXPECT_EQ(dialog.fieldCount(), 32);
    EXPECT_EQ(dialog.fieldText(1), "Детский сад №5");
    EXPECT_EQ(dialog.fieldText(4), "7701234567");
    // The registration reason code stands under the taxpayer number, in the same column.
    EXPECT_EQ(dialog.fieldText(5), "770101001");
    EXPECT_EQ(dialog.FieldControl(5)->x(), dialog.FieldControl(4)->x());
    EXPECT_GT(dialog.FieldControl(5)->y(), dialog.FieldControl(4)->y());
    EXPECT_EQ(dialog.fieldText(9), "Иванова");
    // The regime is shown, not edited; headings are bold labels across the row.
    auto* regime = qobject_cast<QLineEdit*>(dialog.FieldControl(7));
    ASSERT_NE(regime, nullptr);
    EXPECT_TRUE(regime->isReadOnly());
    EXPECT_EQ(regime->text(), "12 часов");
    auto* heading = qobject_cast<QLabel*>(dialog.FieldControl(8));
    ASSERT_NE(heading, nullptr);
    EXPECT_TRUE(heading->font().bold());
    // 32 fields with a note wrap into the second column; the frame holds both.
    EXPECT_EQ(dialog.panel()->geometry().lastColumn, 1);
    for (int i = 0; i < dialog.fieldCount(); ++i) {
        const QWidget* w = dialog.FieldControl(i);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(dialog.panel()->rect().contains(w->geometry())) << "field " << i;
    }
    // Each person's surname, name and patronymic stand under their heading in one column: the columns
    // break between the responsible executive and the accountant.
    for (int heading : {8, 12, 16, 20, 24, 28}) {
        SCOPED_TRACE(heading);
        for (int i = heading + 1; i <= heading + 3; ++i) {
            EXPECT_EQ(dialog.FieldControl(i)->x(), dialog.FieldControl(heading + 1)->x()) << "field " << i;
            EXPECT_GT(dialog.FieldControl(i)->y(), dialog.FieldControl(i - 1)->y()) << "field " << i;
        }
    }
    EXPECT_GT(dialog.FieldControl(17)->x(), dialog.FieldControl(15)->x());
    // The first "Фамилия" is the head's; a caption nobody has gives -1.
    EXPECT_EQ(dialog.FieldIndexByCaption("фамилия"), 9);
    EXPECT_EQ(dialog.FieldIndexByCaption("Телефон"), -1);
    // Unchanged: Esc closes at once.
    QTest::keyClick(dialog.FieldControl(9), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(RecordDialog, TaxpayerNumberIsCheckedWhenLeft)
{
    RecordsDatabase db;
    OpenRecord(KindOrganisation, db.value("select IDLU from INF").toLongLong());
    RecordDialogWidget dialog;
    ASSERT_TRUE(dialog.load());
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    auto* inn = qobject_cast<QLineEdit*>(dialog.FieldControl(4));
    ScriptedMessages msgs;
    msgs.expect("ИНН состоит из 10 цифр");
    TypeInto(inn, "12345");
    dialog.FieldControl(9)->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(inn->text(), "12345");
    EXPECT_TRUE(inn->hasFocus());
    EXPECT_TRUE(dialog.windowTitle().endsWith(" *"));
}

TEST(RecordDialog, NewRecordMarksOneChangeAndAsksOnEsc)
{
    RecordsDatabase db;
    OpenRecord(KindDishCategories);
    RecordDialogWidget dialog;
    ASSERT_TRUE(dialog.load());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Категория блюд: Новая");
    EXPECT_FALSE(dialog.recordModified());
    // Without saving rules OK is disabled: nothing pretends to save.
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    TypeInto(dialog.FieldControl(0), "Супы");
    EXPECT_EQ(dialog.windowTitle(), "Категория блюд: Новая *");
    EXPECT_TRUE(dialog.recordModified());
    {
        ScriptedMessages msgs;
        msgs.expect("Сохранить изменения?", MsgAnswer::Cancel);
        QTest::keyClick(dialog.FieldControl(0), Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(msgs.requests().size(), 1u);
        EXPECT_EQ(msgs.requests().front().icon, MsgIcon::Question);
        EXPECT_EQ(dialog.fieldText(0), "Супы");
    }
    {
        ScriptedMessages msgs;
        msgs.expect("Сохранить изменения?", MsgAnswer::No);
        QTest::keyClick(dialog.FieldControl(0), Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_EQ(db.value("select count(*) from type_meal where tname=\"Супы\""), "0");
}

TEST(RecordDialog, RefusedSaveKeepsTheDialogOpenOnTheCloseBoxToo)
{
    RecordsDatabase db;
    SaverScope rules;
    rules.saver->refuse = true;
    OpenRecord(KindDishCategories);
    RecordDialogWidget dialog;
    ASSERT_TRUE(dialog.load());
    dialog.show();
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    TypeInto(dialog.FieldControl(0), "Каши");
    {
        ScriptedMessages msgs;
        msgs.expect("Сохранить изменения?", MsgAnswer::Yes);
        msgs.expect("Необходимо обязательно заполнить поле");
        dialog.close();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.fieldText(0), "Каши");
    }
    // Accepted: Ctrl+Enter saves and closes, dialogResult True.
    rules.saver->refuse = false;
    QTest::keyClick(dialog.FieldControl(0), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_NE(appState().dialogResult, 0);
    EXPECT_EQ(db.value("select count(*) from type_meal where tname=\"Каши\""), "1");
}

TEST(RecordDialog, EditedAndCopiedRecordsAndTheMissingRecord)
{
    RecordsDatabase db;
    db.execAll({"INSERT INTO type_meal (tname) VALUES (\"Вторые *блюда\")"});
    const long long id = db.value("select max(id) from type_meal").toLongLong();
    {
        OpenRecord(KindDishCategories, id);
        RecordDialogWidget dialog;
        ASSERT_TRUE(dialog.load());
        EXPECT_EQ(dialog.windowTitle(), "Категория блюд: Вторые блюда");
        EXPECT_EQ(dialog.fieldText(0), "Вторые *блюда");
        EXPECT_FALSE(dialog.recordModified());
    }
    {
        OpenRecord(KindDishCategories, id, true);
        RecordDialogWidget dialog;
        ASSERT_TRUE(dialog.load());
        EXPECT_EQ(dialog.windowTitle(), "Категория блюд: Новая");
        EXPECT_TRUE(dialog.recordModified());
    }
    for (bool copy : {false, true}) {
        OpenRecord(KindDishCategories, id + 100, copy);
        ScriptedMessages msgs;
        msgs.expect(copy ? "Не найдена копируемая запись. Обновите окно (F5), выделите другую строку."
                         : "Не найдена редактируемая запись. Обновите окно (F5), выделите другую строку.");
        RecordDialogWidget dialog;
        EXPECT_FALSE(dialog.load());
    }
    // Through the opening call nothing opens and the result is False.
    OpenRecord(KindDishCategories, id + 100);
    ScriptedMessages msgs;
    msgs.expect("Не найдена редактируемая запись");
    EXPECT_FALSE(ShowRecordDialog());
}

TEST(RecordDialog, HelpOpensTheManualAtTheChapterOfItsCode)
{
    RecordsDatabase db;
    QStringList opened;
    ManualHelp::opener() = [&opened](const QString& chapter) { opened << chapter; };
    OpenRecord(KindProductGroups);
    RecordDialogWidget dialog;
    ASSERT_TRUE(dialog.load());
    dialog.show();
    QTest::mouseClick(dialog.helpButton(), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList(ManualChapters::Reference));
    EXPECT_EQ(ManualHelp::chapterOf(&dialog), ManualChapters::Reference);
    ManualHelp::opener() = nullptr;
}
