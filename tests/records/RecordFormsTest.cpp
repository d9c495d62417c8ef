// The forms of the simple reference books in the record dialog: new, edited and copied records, lists
// with type-ahead, number fields and the Enter key.
#include "RecordsDatabase.h"

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "platform/controls/ComboBoxControl.h"
#include "logic/records/RecordSavingRules.h"
#include "records/RecordDialogWidget.h"
#include "dialogs/FieldPanel.h"
#include "support/ScriptedMessages.h"
#include "support/TypeKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {



void leaveTo(QWidget* next)
{
    next->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
}

// Reference rows the lists of these forms read.
void addReferenceRows(RecordsDatabase& db)
{
    db.execAll({
        "INSERT INTO type_menu (tname, status, sezon) VALUES (\"Основное\", 1, 1)",
        "INSERT INTO type_menu (tname, status, sezon) VALUES (\"Диетическое\", 2, 1)",
        "INSERT INTO products (pname) VALUES (\"Молоко\")",
        "INSERT INTO products (pname) VALUES (\"Молоко сгущенное\")",
        "INSERT INTO products (pname) VALUES (\"Сахар\")",
        "INSERT INTO products (pname) VALUES (\"Кефир\")",
    });
}

long long idOf(RecordsDatabase& db, const QString& sql) { return db.value(sql).toLongLong(); }

}  // namespace

TEST(RecordForms, EaterTypesNewEditedAndCopied)
{
    RecordsDatabase db;
    addReferenceRows(db);
    const long long diet = idOf(db, "select id from type_menu where tname=\"Диетическое\"");
    db.execAll({QString("INSERT INTO type_eating (ename, shname, kod, id_type_menu, status, Pes, tip) VALUES "
                        "(\"Школьники 7-11 лет\", \"7-11\", \"Ш1\", %1, -1, 0, 1)").arg(diet)});
    const long long id = idOf(db, "select max(id) from type_eating");
    {
        OpenRecord(KindEaterTypes);
        RecordDialogWidget dialog;
        ASSERT_TRUE(dialog.load());
        EXPECT_EQ(dialog.windowTitle(), "Типы довольствующихся: Новый");
        EXPECT_EQ(dialog.comboCount(3), 2);
        EXPECT_EQ(dialog.comboIndex(3), -1);
        // A new eater type starts as a kindergarten one.
        EXPECT_EQ(dialog.fieldText(6), "Детский сад");
        EXPECT_EQ(dialog.tag(6), "0");
        EXPECT_EQ(dialog.checkValue(4), 0);
    }
    for (bool copy : {false, true}) {
        OpenRecord(KindEaterTypes, id, copy);
        RecordDialogWidget dialog;
        ASSERT_TRUE(dialog.load());
        EXPECT_EQ(dialog.windowTitle(), copy ? "Типы довольствующихся: Новый" : "Типы довольствующихся: Школьники 7-11 лет");
        EXPECT_EQ(dialog.fieldText(1), "7-11");
        EXPECT_EQ(dialog.comboKey(3), diet);
        EXPECT_EQ(dialog.tag(3), QString::number(dialog.comboIndex(3)));
        EXPECT_EQ(dialog.checkValue(4), 1);
        EXPECT_EQ(dialog.checkValue(5), 0);
        EXPECT_EQ(dialog.fieldText(6), "Школа");
        EXPECT_EQ(dialog.recordModified(), copy);
        // The short name takes 31 characters at most: a longer paste is cut, and the user is told.
        auto* shortName = qobject_cast<QLineEdit*>(dialog.FieldControl(1));
        ASSERT_NE(shortName, nullptr);
        ScriptedMessages messages;
        messages.expect("В поле \"" + dialog.descriptor(1).caption + "\" помещается не более 31 знаков. Текст из 40 знаков");
        shortName->selectAll();
        shortName->insert(QString(40, QLatin1Char('x')));
        QApplication::processEvents();
        EXPECT_EQ(shortName->text(), QString(31, QLatin1Char('x')));
        EXPECT_TRUE(messages.allUsed());
    }
}

TEST(RecordForms, MealsWithAndWithoutTheirTime)
{
    RecordsDatabase db;
    db.execAll({"INSERT INTO eating (ename, [time]) VALUES (\"Обед\", #12:30:00#)"});
    const long long id = idOf(db, "select max(id) from eating");
    db.execAll({"UPDATE INF SET NewSanpin=2"});
    {
        OpenRecord(KindMeals, id);
        RecordDialogWidget dialog;
        ASSERT_TRUE(dialog.load());
        ASSERT_EQ(dialog.fieldCount(), 2);
        EXPECT_EQ(dialog.fieldText(1), "12:30:00");
        EXPECT_EQ(dialog.tag(1), "12:30:00");
    }
    db.execAll({"UPDATE INF SET NewSanpin=4"});
    OpenRecord(KindMeals, id);
    RecordDialogWidget dialog;
    ASSERT_TRUE(dialog.load());
    EXPECT_EQ(dialog.fieldCount(), 1);
    EXPECT_EQ(dialog.windowTitle(), "Приемы пищи: Обед");
}

TEST(RecordForms, BaseVitaminOnlyItsUseCanChange)
{
    RecordsDatabase db;
    db.execAll({"INSERT INTO vitamin (vname, shname, ispCard) VALUES (\"Витамин C\", \"C\", -1)"});
    const long long id = idOf(db, "select max(id) from vitamin");
    appState().baseVitaminEdit = true;
    OpenRecord(KindVitamins, id);
    RecordDialogWidget dialog;
    ASSERT_TRUE(dialog.load());
    dialog.show();
    EXPECT_FALSE(dialog.fieldEnabled(0));
    EXPECT_FALSE(dialog.fieldEnabled(1));
    EXPECT_TRUE(dialog.fieldEnabled(2));
    EXPECT_EQ(dialog.checkValue(2), 1);
    // A click away from the loaded value marks the record; a click back keeps the one mark.
    QTest::mouseClick(dialog.FieldControl(2), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(dialog.checkValue(2), 0);
    EXPECT_EQ(dialog.windowTitle(), "Витамины и минералы: Витамин C *");
    QTest::mouseClick(dialog.FieldControl(2), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(dialog.windowTitle(), "Витамины и минералы: Витамин C *");
    appState().baseVitaminEdit = false;
}

TEST(RecordForms, ReplacementListsCompleteTypedTextAndNumbersAreCheckedWhenLeft)
{
    RecordsDatabase db;
    addReferenceRows(db);
    OpenRecord(KindReplacements);
    RecordDialogWidget dialog;
    ASSERT_TRUE(dialog.load());
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_EQ(dialog.comboCount(0), 4);
    ASSERT_EQ(dialog.comboCount(1), 4);
    auto* product = qobject_cast<ComboBoxControl*>(dialog.FieldControl(0));
    // Typing completes with the first item that begins so, the completed tail selected.
    TypeInto(product, "мол");
    EXPECT_EQ(product->currentText(), "Молоко");
    EXPECT_EQ(product->selectedText(), "око");
    EXPECT_TRUE(dialog.windowTitle().endsWith(" *"));
    // Leaving a list with a text no item has clears it.
    auto* substitute = qobject_cast<ComboBoxControl*>(dialog.FieldControl(1));
    TypeInto(substitute, "Хлеб");
    leaveTo(dialog.FieldControl(2));
    EXPECT_EQ(substitute->currentText(), "");

    auto* weight = qobject_cast<QLineEdit*>(dialog.FieldControl(2));
    weight->selectAll();
    TypeInto(weight, "12.5");
    leaveTo(dialog.FieldControl(3));
    EXPECT_EQ(weight->text(), "12,5");

    auto* forWeight = qobject_cast<QLineEdit*>(dialog.FieldControl(3));
    forWeight->selectAll();
    TypeInto(forWeight, "1,2,3");
    {
        ScriptedMessages msgs;
        msgs.expect("Введите целое или дробное число. Здесь можно вводить только цифры, а целая часть от дробной "
                    "отделяется запятой!");
        leaveTo(dialog.FieldControl(2));
    }
    EXPECT_EQ(forWeight->text(), "1,2,3");
    EXPECT_TRUE(forWeight->hasFocus());
    EXPECT_EQ(forWeight->selectedText(), "1,2,3");

    forWeight->selectAll();
    TypeInto(forWeight, "-3");
    {
        ScriptedMessages msgs;
        msgs.expect("Вы ввели отрицательное значение!");
        leaveTo(dialog.FieldControl(2));
    }
    EXPECT_EQ(forWeight->text(), "-3");
}

namespace {

// Saving rules that only note what OK saw.
class WatchingSaver : public RecordSavingRules {
public:
    int productIndex = -2;
    QString productText;
    OkOutcome saveRecord(RecordDialog& dialog) override
    {
        productIndex = dialog.comboIndex(0);
        productText = dialog.fieldText(0);
        return OkOutcome::Refused;
    }
    bool canSave(int) const override { return true; }
};

}  // namespace

TEST(RecordForms, EnterSkipsOneLabelOrCheckBoxAndEndsOnOk)
{
    RecordsDatabase db;
    addReferenceRows(db);
    auto owned = std::make_unique<WatchingSaver>();
    WatchingSaver* saver = owned.get();
    RegisterRecordSavingRules(std::move(owned));
    {
        OpenRecord(KindEaterTypes);
        RecordDialogWidget dialog;
        ASSERT_TRUE(dialog.load());
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        dialog.FieldControl(3)->setFocus();
        QTest::keyClick(dialog.FieldControl(3), Qt::Key_Return);
        // Field 4 is a check box: skipped once, so the focus lands on field 5.
        EXPECT_EQ(dialog.focusedField(), 5);
        // Enter in the last field presses OK.
        dialog.FieldControl(6)->setFocus();
        QTest::keyClick(dialog.FieldControl(6), Qt::Key_Return);
        EXPECT_NE(saver->productIndex, -2);
        // Enter on a button presses it.
        saver->productIndex = -2;
        dialog.okButton()->setFocus();
        QTest::keyClick(dialog.okButton(), Qt::Key_Return);
        EXPECT_NE(saver->productIndex, -2);
    }
    OpenRecord(KindOrganisation, idOf(db, "select IDLU from INF"));
    RecordDialogWidget dialog;
    ASSERT_TRUE(dialog.load());
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    dialog.FieldControl(4)->setFocus();
    QTest::keyClick(dialog.FieldControl(4), Qt::Key_Return);
    EXPECT_EQ(dialog.focusedField(), 5);
    QTest::keyClick(dialog.FieldControl(5), Qt::Key_Return);
    // Field 6 is a heading: the regime field follows.
    EXPECT_EQ(dialog.focusedField(), 7);
    // Enter in the note keeps its line break.
    dialog.FieldControl(1)->setFocus();
    QTest::keyClick(dialog.FieldControl(1), Qt::Key_Return);
    EXPECT_EQ(dialog.focusedField(), 1);
    EXPECT_EQ(dialog.fieldText(1), "\n");
    RegisterRecordSavingRules(nullptr);
}


TEST(RecordForms, CtrlEnterInAListAppliesItsLeavingRuleFirst)
{
    RecordsDatabase db;
    addReferenceRows(db);
    auto owned = std::make_unique<WatchingSaver>();
    WatchingSaver* saver = owned.get();
    RegisterRecordSavingRules(std::move(owned));
    OpenRecord(KindVitaminContents);
    {
        RecordDialogWidget dialog;
        ASSERT_TRUE(dialog.load());
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        auto* product = qobject_cast<ComboBoxControl*>(dialog.FieldControl(0));
        product->setFocus();
        product->setEditText("Кефир");
        QTest::keyClick(product, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(saver->productText, "Кефир");
        EXPECT_EQ(saver->productIndex, product->findText("Кефир"));
        EXPECT_TRUE(dialog.isVisible());
    }
    RegisterRecordSavingRules(nullptr);
}

// The date field of a record dialog takes a date typed right after a click into it.
TEST(RecordForms, ADateFieldTakesADateTypedAfterAClick)
{
    RecordsDatabase db;
    addReferenceRows(db);
    RegisterRecordSavingRules(std::make_unique<WatchingSaver>());
    OpenRecord(KindVitaminisationJournal);
    RecordDialogWidget dialog;
    ASSERT_TRUE(dialog.load());
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* date = qobject_cast<DateField*>(dialog.FieldControl(0));
    ASSERT_NE(date, nullptr);
    dialog.FieldControl(1)->setFocus();
    QLineEdit* text = date->findChild<QLineEdit*>();
    ASSERT_NE(text, nullptr);
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(text->width() / 2, text->height() / 2));
    QApplication::processEvents();
    TypeKeys(date, QStringLiteral("131226"));
    dialog.FieldControl(1)->setFocus();
    EXPECT_EQ(date->value().date(), QDate(2026, 12, 13));
    RegisterRecordSavingRules(nullptr);
}
