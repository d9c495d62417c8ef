#include "SavingDatabase.h"
#include "support/ScriptedMessages.h"
#include "support/TypeKeys.h"

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "logic/records/RecordDialog.h"
#include "records/ShowRecordDialog.h"
#include "records/RecordDialogWidget.h"
#include "records/saving/SavingRules.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

QPushButton* okButton(QWidget* dialog)
{
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("OK"))
            return b;
    return nullptr;
}

void typeInto(RecordDialogWidget& dialog, int field, const QString& text)
{
    QWidget* control = dialog.FieldControl(field);
    ASSERT_NE(control, nullptr);
    control->setFocus();
    TypeKeys(QApplication::focusWidget() ? QApplication::focusWidget() : control, text);
}

}  // namespace

// The unit dialog as the program opens it: a zero factor is refused with the focus on it and the typed
// text kept; a corrected one, a fraction with a decimal comma, is stored and the dialog closes.
TEST(RecordWindow, UnitRefusedThenSaved)
{
    SavingDatabase file;
    RegisterSavingRules();
    AppState& s = appState();
    s.windowCode = KindUnits;
    s.currentRecordId = 0;
    s.copyRecord = false;
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Значение \"0,0\" поля \"Коэффициент пересчета в граммы\" не корректно."));
    bool refusedKept = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<RecordDialogWidget*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->setFieldText(0, QStringLiteral("Ящик"));
        dialog->setFieldText(1, QString());
        typeInto(*dialog, 1, QStringLiteral("0,0"));
        QPushButton* ok = okButton(dialog);
        ASSERT_NE(ok, nullptr);
        ASSERT_TRUE(ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
        refusedKept = dialog->isVisible() && dialog->fieldText(1) == QStringLiteral("0,0");
        dialog->setFieldText(1, QStringLiteral("0,5"));
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_TRUE(ShowRecordDialog());
    EXPECT_TRUE(refusedKept);
    EXPECT_EQ(file.rows(QStringLiteral("select ename, koef from ed_izmer where ename='Ящик'")),
              QStringList{QStringLiteral("Ящик|0,5")});
    RegisterRecordSavingRules(nullptr);
}

namespace {

// Runs the record dialog for the opening values set in appState(), with `script` working the dialog
// once it is shown; returns dialogResult.
bool runDialog(const std::function<void(RecordDialogWidget&)>& script)
{
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<RecordDialogWidget*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        script(*dialog);
        if (dialog->isVisible())
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    });
    return ShowRecordDialog();
}

void openNew(int kind)
{
    AppState& s = appState();
    s.windowCode = kind;
    s.currentRecordId = 0;
    s.copyRecord = false;
}

void clickOk(RecordDialogWidget& dialog)
{
    ASSERT_TRUE(dialog.okButton()->isEnabled());
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
}

void retype(RecordDialogWidget& dialog, int field, const QString& text)
{
    dialog.setFieldText(field, QString());
    typeInto(dialog, field, text);
}

}  // namespace

// A new recipe row of a dish, as the recipe list opens it: the product chosen, the weights typed.
TEST(RecordWindow, RecipeRowSaved)
{
    SavingDatabase file;
    file.execAll({QStringLiteral("INSERT INTO card_recipes (id, cname) VALUES (11, 'Каша')"),
                  QStringLiteral("INSERT INTO products (id, pname) VALUES (21, 'Крупа')")});
    RegisterSavingRules();
    openNew(KindRecipes);
    appState().presetId3 = 11;
    ScriptedMessages messages;
    // The question names the card as the list shows it, padded.
    messages.expect(QStringLiteral("Вы изменили рецептуру. Пересчитать пищевую ценность технологической карты \"Каша"),
                    MsgAnswer::No);
    const bool saved = runDialog([](RecordDialogWidget& dialog) {
        ASSERT_EQ(dialog.comboKey(1), 11);
        ASSERT_TRUE(dialog.selectComboKey(3, 21));
        retype(dialog, 4, QStringLiteral("12,5"));
        retype(dialog, 5, QStringLiteral("10"));
        clickOk(dialog);
    });
    appState().presetId3 = 0;
    EXPECT_TRUE(saved);
    EXPECT_EQ(file.rows(QStringLiteral("select id_card_recipes, id_product, brutto, netto, isVariant, isComment, isCard from recipes")),
              QStringList{QStringLiteral("11|21|12,5|10|0|0|0")});
    RegisterRecordSavingRules(nullptr);
}

// A receipt line: the product, its unit, amount and price typed; the batch lands in the store of the
// receipt with its amounts.
TEST(RecordWindow, ReceiptLineSaved)
{
    SavingDatabase file;
    file.execAll({QStringLiteral("INSERT INTO ed_izmer (id, ename, koef) VALUES (1, 'кг', 1)"),
                  QStringLiteral("INSERT INTO products (id, pname, id_ed_izmer) VALUES (21, 'Мука', 1)"),
                  QStringLiteral("INSERT INTO receipt (id, rdate, status) VALUES (7, #03/01/2024#, 0)")});
    RegisterSavingRules();
    openNew(KindReceipts);
    appState().currentDocumentId = 7;
    ScriptedMessages messages;
    const bool saved = runDialog([](RecordDialogWidget& dialog) {
        ASSERT_TRUE(dialog.selectComboKey(0, 21));
        // The unit follows the product's card.
        EXPECT_EQ(dialog.comboKey(1), 1);
        retype(dialog, 2, QStringLiteral("2"));
        retype(dialog, 3, QStringLiteral("10,5"));
        // Made before the receipt's date, to be used up after it.
        const int made = dialog.FieldIndexByCaption(QStringLiteral("Дата выработки"));
        const int useBy = dialog.FieldIndexByCaption(QStringLiteral("Реализовать до"));
        ASSERT_GE(made, 0);
        ASSERT_GE(useBy, 0);
        dialog.setDateValue(made, QDateTime(QDate(2024, 2, 28), QTime(0, 0)));
        dialog.setDateValue(useBy, QDateTime(QDate(2024, 3, 20), QTime(0, 0)));
        ASSERT_TRUE(dialog.selectComboKey(dialog.FieldIndexByCaption(QStringLiteral("Склад")), 1));
        clickOk(dialog);
    });
    EXPECT_TRUE(saved);
    EXPECT_EQ(file.rows(QStringLiteral("select id_product, id_ed_izmer, quantity, cost, id_receipt, IDSS, date_izg, date_realization "
                                         "from storage where id_receipt=7")),
              QStringList{QStringLiteral("21|1|2|10,5|7|1|28.02.2024|20.03.2024")});
    RegisterRecordSavingRules(nullptr);
}

// A food norm with a new product group typed into the group box.
TEST(RecordWindow, FoodNormSaved)
{
    SavingDatabase file;
    file.execAll({QStringLiteral("INSERT INTO type_eating (id, shname, status) VALUES (31, 'Ясли', -1)"),
                  QStringLiteral("INSERT INTO products (id, pname) VALUES (21, 'Говядина')")});
    RegisterSavingRules();
    openNew(KindFoodNorms);
    ScriptedMessages messages;
    const bool saved = runDialog([](RecordDialogWidget& dialog) {
        ASSERT_TRUE(dialog.selectComboKey(0, 31));
        typeInto(dialog, 1, QStringLiteral("Мясо"));
        retype(dialog, 2, QStringLiteral("50"));
        ASSERT_TRUE(dialog.selectComboKey(3, 21));
        clickOk(dialog);
    });
    EXPECT_TRUE(saved);
    EXPECT_EQ(file.rows(QStringLiteral("select id_type_eating, id_product, gname, norm from norms")),
              QStringList{QStringLiteral("31|21|Мясо|50")});
    RegisterRecordSavingRules(nullptr);
}

namespace {

void ctrlEnter(RecordDialogWidget& dialog, int field)
{
    QTest::keyClick(dialog.FieldControl(field), Qt::Key_Return, Qt::ControlModifier);
    QApplication::processEvents();
}

}  // namespace

// A new physiological norm refused twice, by the check of the field left on Ctrl+Enter and by the save
// itself (a vitamin value beyond what a vitamin norm may be), stays new: the next OK stores the norm once with a
// row for every vitamin, and no vitamin row is left without its norm.
TEST(RecordWindow, RefusedNewNormIsStoredOnceWithItsVitamins)
{
    SavingDatabase file;
    file.execAll({QStringLiteral("INSERT INTO type_eating (id, shname, status) VALUES (1, 'Сад', -1)"),
                  QStringLiteral("INSERT INTO vitamin (shname, ispCard) VALUES ('A', -1)"),
                  QStringLiteral("INSERT INTO vitamin (shname, ispCard) VALUES ('C', -1)")});
    RegisterSavingRules();
    openNew(KindPhysiologicalNorms);
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Введите целое или дробное число"));
    messages.expect(QStringLiteral("не может быть сохранено: число больше возможного для поля (100000)"));
    int vitaminCount = 0;
    const bool saved = runDialog([&](RecordDialogWidget& dialog) {
        QList<int> vitamins;
        for (int i = 0; i < dialog.fieldCount(); ++i) {
            const FieldDescriptor& f = dialog.descriptor(i);
            if (f.name.startsWith(QLatin1Char('$')))
                vitamins << i;
            else if (f.controlType == FieldText && !f.name.isEmpty())
                retype(dialog, i, QStringLiteral("10"));
        }
        vitaminCount = static_cast<int>(vitamins.size());
        ASSERT_GE(vitaminCount, 2);
        ASSERT_TRUE(dialog.selectComboKey(0, 1));
        const QString before = file.dump();

        retype(dialog, vitamins[0], QStringLiteral("abc"));
        ctrlEnter(dialog, vitamins[0]);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.fieldText(vitamins[0]), QStringLiteral("abc"));

        retype(dialog, vitamins[0], QStringLiteral("1e308"));
        ctrlEnter(dialog, vitamins[0]);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(appState().currentRecordId, 0);
        EXPECT_EQ(file.dump(), before);

        retype(dialog, vitamins[0], QStringLiteral("12,5"));
        clickOk(dialog);
    });
    EXPECT_TRUE(saved);
    const QStringList norms = file.rows(QStringLiteral("select idf, id_type_eating, nprotein from fnorms"));
    ASSERT_EQ(norms.size(), 1);
    const QString norm = norms.front().section(QLatin1Char('|'), 0, 0);
    EXPECT_EQ(norms.front(), norm + QStringLiteral("|1|10"));
    EXPECT_EQ(norm.toLongLong(), appState().currentRecordId);
    const QStringList vitaminRows =
        file.rows(QStringLiteral("select idf, kol from fnorms_vit order by idfv"));
    ASSERT_EQ(vitaminRows.size(), vitaminCount);
    EXPECT_EQ(vitaminRows.front(), norm + QStringLiteral("|12,5"));
    for (const QString& row : vitaminRows)
        EXPECT_TRUE(row.startsWith(norm + QLatin1Char('|'))) << row.toStdString();
    RegisterRecordSavingRules(nullptr);
}

// A recipe row whose net weight is above its gross weight is refused naming the row, and nothing is
// written; once corrected it is stored.
TEST(RecordWindow, RecipeRowNetAboveGrossRefused)
{
    SavingDatabase file;
    file.execAll({QStringLiteral("INSERT INTO card_recipes (id, cname) VALUES (11, 'Рагу')"),
                  QStringLiteral("INSERT INTO products (id, pname) VALUES (21, 'Морковь')")});
    RegisterSavingRules();
    openNew(KindRecipes);
    appState().presetId3 = 11;
    ScriptedMessages messages;
    messages.expect(QStringLiteral("В строке \"Морковь\" технологической карты \"Рагу\" вес нетто (90 г) больше веса брутто (82 г)."));
    messages.expect(QStringLiteral("Пересчитать пищевую ценность технологической карты \"Рагу"), MsgAnswer::No);
    const bool saved = runDialog([&](RecordDialogWidget& dialog) {
        ASSERT_TRUE(dialog.selectComboKey(3, 21));
        retype(dialog, 4, QStringLiteral("82"));
        retype(dialog, 5, QStringLiteral("90"));
        const QString before = file.dump();
        clickOk(dialog);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(file.dump(), before);
        retype(dialog, 5, QStringLiteral("80,5"));
        clickOk(dialog);
    });
    appState().presetId3 = 0;
    EXPECT_TRUE(saved);
    EXPECT_EQ(file.rows(QStringLiteral("select id_card_recipes, id_product, brutto, netto from recipes")),
              QStringList{QStringLiteral("11|21|82|80,5")});
    RegisterRecordSavingRules(nullptr);
}

// A day its month does not have, typed into a date, is refused with a message as soon as the date
// would change by itself; the field keeps its date from before, and OK stores that date.
TEST(RecordWindow, ImpossibleTypedDateRefusedAndTheOldDateKept)
{
    SavingDatabase file;
    file.execAll({QStringLiteral("INSERT INTO type_eating (id, shname, status) VALUES (1, 'Сад', -1)")});
    RegisterSavingRules();
    openNew(KindFixedPlannedCost);
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Дата \"31.02.2024\" не существует. Введите правильную дату"));
    QString shownAfterRefusal;
    const bool saved = runDialog([&](RecordDialogWidget& dialog) {
        const int date = dialog.FieldIndexByCaption(QStringLiteral("Дата"));
        ASSERT_GE(date, 0);
        ASSERT_TRUE(dialog.selectComboKey(0, 1));
        retype(dialog, 2, QStringLiteral("12,5"));
        dialog.setDateValue(date, QDateTime(QDate(2024, 1, 15), QTime(0, 0)));
        auto* box = qobject_cast<QDateTimeEdit*>(dialog.FieldControl(date));
        ASSERT_NE(box, nullptr);
        box->setFocus();
        box->setSelectedSection(QDateTimeEdit::DaySection);
        TypeKeys(box, QStringLiteral("3102"));
        shownAfterRefusal = box->text();
        clickOk(dialog);
    });
    EXPECT_EQ(shownAfterRefusal, QStringLiteral("15.01.2024"));
    EXPECT_TRUE(saved);
    EXPECT_EQ(file.rows(QStringLiteral("select id_type_eating, pldate, stoim from PLSTOIM")),
              QStringList{QStringLiteral("1|15.01.2024|12,5")});
    RegisterRecordSavingRules(nullptr);
}

// An impossible day that the date box would settle on another date by itself, pasted or typed from the
// day on in February, is refused with a message naming it; the field keeps its date and the focus, and
// OK stores the date it had.
TEST(RecordWindow, APastedOrFebruaryTypedImpossibleDateIsRefusedNotMoved)
{
    struct Case {
        const char* what;
        QDate shown;
        const char* input;
        bool pasted;
    };
    const Case cases[] = {
        {"pasted", QDate(2027, 1, 15), "31.02.2027", true},
        {"typed in February", QDate(2027, 2, 15), "31022027", false},
        {"typed in February with points", QDate(2027, 2, 15), "31.02.2027", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SavingDatabase file;
        file.execAll({QStringLiteral("INSERT INTO type_eating (id, shname, status) VALUES (1, 'Сад', -1)")});
        const QString before = file.dump();
        RegisterSavingRules();
        openNew(KindFixedPlannedCost);
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Дата \"31.02.2027\" не существует. Введите правильную дату"));
        QString shownAfterRefusal;
        bool focusKept = false;
        const bool saved = runDialog([&](RecordDialogWidget& dialog) {
            const int date = dialog.FieldIndexByCaption(QStringLiteral("Дата"));
            ASSERT_GE(date, 0);
            ASSERT_TRUE(dialog.selectComboKey(0, 1));
            retype(dialog, 2, QStringLiteral("12,5"));
            dialog.setDateValue(date, QDateTime(c.shown, QTime(0, 0)));
            auto* box = qobject_cast<QDateTimeEdit*>(dialog.FieldControl(date));
            ASSERT_NE(box, nullptr);
            box->setFocus();
            box->setSelectedSection(QDateTimeEdit::DaySection);
            (c.pasted ? PasteText : TypeKeys)(box, QString::fromUtf8(c.input));
            if (!c.pasted)
                QTest::keyClick(box, Qt::Key_Tab);
            QApplication::processEvents();
            shownAfterRefusal = box->text();
            focusKept = box->hasFocus();
            EXPECT_EQ(file.dump(), before);
            clickOk(dialog);
        });
        EXPECT_TRUE(messages.allUsed()) << messages.shown().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(shownAfterRefusal, c.shown.toString(QStringLiteral("dd.MM.yyyy")));
        EXPECT_TRUE(focusKept);
        EXPECT_TRUE(saved);
        EXPECT_EQ(file.rows(QStringLiteral("select id_type_eating, pldate, stoim from PLSTOIM")),
                  QStringList{QStringLiteral("1|%1|12,5").arg(c.shown.toString(QStringLiteral("dd.MM.yyyy")))});
        RegisterRecordSavingRules(nullptr);
    }
}

// The organisation card: the registration reason code typed beside the taxpayer number, letters in
// either case; a code of the wrong shape is refused when left, with the focus kept on it; the corrected
// one is stored in capitals with the number, and nothing else of the file changes.
TEST(RecordWindow, OrganisationCardStoresTheReasonCodeBesideTheTaxpayerNumber)
{
    SavingDatabase file;
    file.execAll({QStringLiteral("UPDATE INF SET Naim='Детский сад №5', INN=Null, KPP=Null")});
    const QString before = file.dump();
    RegisterSavingRules();
    AppState& s = appState();
    s.windowCode = KindOrganisation;
    s.currentRecordId = file.rows(QStringLiteral("select IDLU from INF")).value(0).toLongLong();
    s.copyRecord = false;
    ScriptedMessages messages;
    messages.expect(QStringLiteral("КПП состоит из 9 знаков"));
    bool refusedKept = false;
    const bool saved = runDialog([&](RecordDialogWidget& dialog) {
        QApplication::setActiveWindow(&dialog);
        const int inn = dialog.FieldIndexByCaption(QStringLiteral("ИНН"));
        const int kpp = dialog.FieldIndexByCaption(QStringLiteral("КПП"));
        ASSERT_EQ(kpp, inn + 1);
        retype(dialog, inn, QStringLiteral("7701234567"));
        retype(dialog, kpp, QStringLiteral("77010100"));
        dialog.FieldControl(kpp + 3)->setFocus();
        QApplication::processEvents();
        QApplication::processEvents();
        refusedKept = dialog.FieldControl(kpp)->hasFocus() && dialog.fieldText(kpp) == QStringLiteral("77010100");
        retype(dialog, kpp, QStringLiteral("7701ab001"));
        clickOk(dialog);
    });
    RegisterRecordSavingRules(nullptr);
    EXPECT_TRUE(messages.allUsed());
    EXPECT_TRUE(refusedKept);
    EXPECT_TRUE(saved);
    EXPECT_EQ(file.rows(QStringLiteral("select Naim, INN, KPP from INF")),
              QStringList{QStringLiteral("Детский сад №5|7701234567|7701AB001")});
    file.execAll({QStringLiteral("UPDATE INF SET INN=Null, KPP=Null")});
    EXPECT_EQ(file.dump(), before);
}
