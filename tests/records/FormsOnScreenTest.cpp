// The forms of the record dialog on screen: every code's caption, products, stock batches, option
// pairs, print options, the search dialog, recipe rows, plan-menu rows and menu-requirement lines.
#include "RecordsDatabase.h"

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "data/views/SearchRows.h"
#include "data/views/SearchState.h"
#include "platform/controls/ComboBoxControl.h"
#include "logic/records/RecordDialogRules.h"
#include "logic/records/RecordSavingRules.h"
#include "records/SearchDialog.h"
#include "records/ShowRecordDialog.h"
#include "records/RecordDialogWidget.h"
#include "support/ScriptedMessages.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {


// A query that finds nothing gives 0, the id of a new record, so a mistyped condition would open
// an empty form instead of failing here.
long long idOf(RecordsDatabase& db, const QString& sql) { return db.value(sql).toLongLong(); }

}  // namespace

TEST(FormsOnScreen, EveryFormOpensNewWithItsCaption)
{
    RecordsDatabase db;
    const int codes[] = {0, 1, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 19, 22, 24, 25, 28, 29, 30, 31, 32, 43,
                         35, 36, 37, 38, 42, 52, 55, 57, 59, 64, 65, 66, 67};
    for (int code : codes) {
        // OpenRecord sets what is to be opened and load() reads it, so it has to come before the
        // load of each dialog. The dialog itself is created inside the loop, so no control or
        // change mark passes from one code to the next.
        OpenRecord(code);
        RecordDialogWidget dialog;
        ASSERT_TRUE(dialog.load()) << code;
        EXPECT_EQ(dialog.windowTitle(), RecordDialogCaption(code, QString(), true)) << code;
        EXPECT_GT(dialog.fieldCount(), 0) << code;
        // Filling in the proposed values must not count as an edit, or closing an untouched form
        // would look like losing work.
        EXPECT_FALSE(dialog.recordModified()) << code;
        for (int i = 0; i < dialog.fieldCount(); ++i) {
            // A field may have no control of its own, so the pointer is tested before its place is
            // checked.
            if (const QWidget* w = dialog.FieldControl(i)) {
                // geometry() is given in the parent's coordinates and rect() starts at 0,0, so the
                // two compare directly for controls placed on the panel.
                EXPECT_TRUE(dialog.panel()->rect().contains(w->geometry())) << "code " << code << " field " << i;
            }
        }
    }
    // The vitaminisation journal is titled by its dish.
    OpenRecord(KindVitaminisationJournal);
    RecordDialogWidget journal;
    ASSERT_TRUE(journal.load());
    // A new entry has no dish yet, so the title stops after the colon and space.
    EXPECT_EQ(journal.windowTitle(), "Журнал витаминизации: ");
    OpenRecord(KindCategoryOutputs);
    RecordDialogWidget outputs;
    ASSERT_TRUE(outputs.load());
    EXPECT_EQ(outputs.windowTitle(), "Выход по категориям блюд");
}

TEST(FormsOnScreen, NewProductProposesWhatMostProductsHave)
{
    RecordsDatabase db;
    // The products are chosen so that each proposal has one clear winner. Unit 2 and time_period 2
    // occur twice against one 1 and one 3. rule_okr is 3 once and Null twice, and 3 must still
    // win, so Null is not counted as a value.
    db.execAll({
        "INSERT INTO product_group (pname) VALUES (\"Молочные\")",
        "INSERT INTO product_group (pname) VALUES (\"Овощи\")",
        "INSERT INTO ed_izmer (ename, koef) VALUES (\"кг\", 1000)",
        "INSERT INTO ed_izmer (ename, koef) VALUES (\"л\", 1000)",
        "INSERT INTO products (pname, id_ed_izmer, time_period, rule_okr, id_product_group) VALUES (\"Молоко\", 2, 2, 3, 1)",
        "INSERT INTO products (pname, id_ed_izmer, time_period, rule_okr) VALUES (\"Кефир\", 2, 2, Null)",
        "INSERT INTO products (pname, id_ed_izmer, time_period, rule_okr) VALUES (\"Морковь\", 1, 3, Null)",
        "INSERT INTO vitamin (vname, shname, ispCard) VALUES (\"Витамин C\", \"C\", -1)",
        "INSERT INTO vitamin (vname, shname, ispCard) VALUES (\"Кальций\", \"Ca\", 0)",
    });
    const long long milkGroup = idOf(db, "select id from product_group where pname=\"Молочные\"");
    // The group is not proposed by frequency: it comes from the preset, here the group of the list
    // the product is added to.
    appState().presetId2 = milkGroup;
    OpenRecord(KindProducts);
    RecordDialogWidget dialog;
    ASSERT_TRUE(dialog.load());
    // 15 fixed fields and two vitamins. This is an ASSERT because the checks below read fields 15
    // and 16.
    ASSERT_EQ(dialog.fieldCount(), 17);
    EXPECT_EQ(dialog.fieldText(0), "Молочные");
    EXPECT_EQ(dialog.fieldText(2), "л");
    EXPECT_EQ(dialog.comboKey(9), 2);
    EXPECT_EQ(dialog.comboKey(10), 3);
    EXPECT_EQ(dialog.labelText(15), "C");
    EXPECT_EQ(dialog.fieldText(15), "0");
    EXPECT_EQ(dialog.labelText(12), "Плановая цена, руб., на ед. измер.");

    // An edited product shows its vitamin contents; one without a row shows 0.
    const long long milk = idOf(db, "select id from products where pname=\"Молоко\"");
    // Only vitamin C gets a row. The calcium field therefore has nothing stored behind it and has
    // to fall back to 0.
    db.execAll({QString("INSERT INTO vitamin_quantity (id_product, id_vitamin, quantity) VALUES (%1, %2, 1.5)")
                    .arg(milk)
                    .arg(idOf(db, "select id from vitamin where shname=\"C\""))});
    OpenRecord(KindProducts, milk);
    RecordDialogWidget edited;
    ASSERT_TRUE(edited.load());
    // SQL is written with a point, the dialog shows a decimal comma.
    EXPECT_EQ(edited.fieldText(15), "1,5");
    EXPECT_EQ(edited.fieldText(16), "0");
    // A product's dialog is titled by its first field, the product group.
    EXPECT_EQ(edited.windowTitle(), "Продукты: " + edited.fieldText(0));
    // Without this the title check above would also pass for an empty group, with nothing after
    // the colon.
    EXPECT_FALSE(edited.fieldText(0).isEmpty());
}

TEST(FormsOnScreen, StockBatchFromTheBalanceList)
{
    RecordsDatabase db;
    db.execAll({
        "INSERT INTO ed_izmer (ename, koef) VALUES (\"кг\", 1000)",
        "INSERT INTO ed_izmer (ename, koef) VALUES (\"л\", 1000)",
        "INSERT INTO products (pname, id_ed_izmer) VALUES (\"Молоко\", 2)",
        "INSERT INTO products (pname, id_ed_izmer) VALUES (\"Морковь\", 1)",
    });
    const long long carrot = idOf(db, "select id from products where pname=\"Морковь\"");
    const long long kg = idOf(db, "select id from ed_izmer where ename=\"кг\"");
    // Three values describe the opener: the list flag gives the form its delivery date and time
    // (14 fields, not 12), periodEnd fills the dates, and presetId3 chooses the product. They are
    // set before OpenRecord and load(), which use them.
    appState().stockRowFromList = true;
    appState().periodEnd = QDate(2026, 3, 2);
    appState().presetId3 = carrot;
    OpenRecord(KindStoreBalances);
    RecordDialogWidget dialog;
    ASSERT_TRUE(dialog.load());
    dialog.show();
    ASSERT_EQ(dialog.fieldCount(), 14);
    EXPECT_EQ(dialog.fieldText(0), "Морковь");
    EXPECT_EQ(dialog.comboKey(1), kg);          // the unit follows the preset product
    EXPECT_EQ(dialog.fieldText(2), "0");
    EXPECT_EQ(dialog.fieldText(8), "02.03.2026");
    EXPECT_EQ(dialog.fieldText(12), "02.03.2026");
    EXPECT_EQ(dialog.fieldText(7), "02.03.2026");
    EXPECT_FALSE(dialog.fieldEnabled(5));       // the sum with VAT is computed
    // The preset product has already brought its unit and dates, yet none of this counts as a
    // change by the user.
    EXPECT_FALSE(dialog.recordModified());
    // Choosing the same product again marks nothing; another product brings its unit.
    auto* product = qobject_cast<ComboBoxControl*>(dialog.FieldControl(0));
    product->setCurrentIndex(product->findText("Морковь"));
    EXPECT_FALSE(dialog.recordModified());
    // The unit is emptied first, so the "л" found below can only come from choosing the other
    // product.
    dialog.setComboIndex(1, -1);
    product->setCurrentIndex(product->findText("Молоко"));
    EXPECT_EQ(dialog.fieldText(1), "л");
    // The star at the end of the title is the visible sign of a modified record.
    EXPECT_TRUE(dialog.windowTitle().endsWith(" *"));
    // The flag and the preset are shared by all dialogs, so they are cleared for the tests that
    // follow.
    appState().stockRowFromList = false;
    appState().presetId3 = 0;
}

TEST(FormsOnScreen, ExactOrIntervalPair)
{
    RecordsDatabase db;
    {
        OpenRecord(KindNutrientDistribution);
        RecordDialogWidget dialog;
        ASSERT_TRUE(dialog.load());
        // A new row starts on the exact value: option 2 is chosen and its field 3 open, while
        // fields 5 and 6, the bounds of the interval, are closed until option 4 is chosen.
        EXPECT_TRUE(dialog.optionValue(2));
        EXPECT_FALSE(dialog.optionValue(4));
        EXPECT_TRUE(dialog.fieldEnabled(3));
        EXPECT_FALSE(dialog.fieldEnabled(5));
        EXPECT_FALSE(dialog.fieldEnabled(6));
        EXPECT_EQ(dialog.fieldText(0), "Школа");
    }
    // Status -1 stands for the interval, here 20 to 25, so the options and the enabled fields must
    // come out the other way round from the new row. vidTipDovl 0 gives "Детский сад" where a new
    // row proposes "Школа".
    db.execAll({"INSERT INTO rasps_call (vidTipDovl, id_eating, status, proz1, proz2) VALUES (0, 1, -1, 20, 25)"});
    OpenRecord(KindNutrientDistribution, idOf(db, "select max(idrc) from rasps_call"));
    RecordDialogWidget dialog;
    ASSERT_TRUE(dialog.load());
    EXPECT_FALSE(dialog.optionValue(2));
    EXPECT_TRUE(dialog.optionValue(4));
    EXPECT_FALSE(dialog.fieldEnabled(3));
    EXPECT_TRUE(dialog.fieldEnabled(5));
    EXPECT_EQ(dialog.fieldText(6), "25");
    EXPECT_EQ(dialog.fieldText(0), "Детский сад");
}

TEST(FormsOnScreen, PrintOptionsTickWhatIsStoredAndAskNothing)
{
    RecordsDatabase db;
    // The stored 3 in allPrint has to tick box 3 and leave box 1 of the same choice empty; the
    // true flag in SQL is -1, while a ticked box reads as 1. out is in brackets because it is a
    // reserved word.
    db.execAll({"UPDATE INF SET allPrint=3, [out]=2, vloj=-1, genVloj=0 WHERE idlu=1"});
    // Both the update and the dialog use row 1. If the settings row had another id, the update
    // would change nothing and the checks would fail for the wrong reason.
    if (db.value("select idlu from INF") != "1")
        GTEST_SKIP() << "the settings row is not 1";
    {
        OpenRecord(KindPrintOptions, 1);
        RecordDialogWidget dialog;
        ASSERT_TRUE(dialog.load());
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Параметры печати");
        EXPECT_EQ(dialog.checkValue(3), 1);
        EXPECT_EQ(dialog.checkValue(1), 0);
        EXPECT_EQ(dialog.checkValue(6), 1);
        EXPECT_EQ(dialog.checkValue(8), 1);
        // Unlike the other forms, this one counts as modified straight after loading, which is
        // what makes the cancel below worth testing.
        EXPECT_TRUE(dialog.recordModified());
        // Cancelling asks nothing although the dialog counts as changed.
        QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    }
    // The preset outranks the stored choice: box 1 is ticked and box 3 is not, although allPrint
    // is still 3. Loading uses the preset up, so it is back at 0 afterwards and cannot affect the
    // next opening.
    appState().printOptionPreset = 1;
    OpenRecord(KindCardPrintOptions, 1);
    RecordDialogWidget dialog;
    ASSERT_TRUE(dialog.load());
    EXPECT_EQ(dialog.fieldCount(), 4);
    EXPECT_EQ(dialog.checkValue(1), 1);
    EXPECT_EQ(dialog.checkValue(3), 0);
    EXPECT_EQ(appState().printOptionPreset, 0);
}

TEST(FormsOnScreen, SearchDialogIsKeptForOneList)
{
    RecordsDatabase db;
    QWidget products;
    // FindInList recognises a list by its window title, so a bare widget with the right title is
    // enough here.
    products.setWindowTitle(kindWindowTitle(KindProducts));
    ASSERT_TRUE(FindInList(&products));
    RecordDialogWidget* dialog = LoadedRecordDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // The dialog must not block the list, since the user goes on working there between two
    // searches.
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), "Найти: " + kindWindowTitle(KindProducts));
    EXPECT_EQ(dialog->okButton()->text(), "Найти далее");
    EXPECT_EQ(dialog->fieldText(0), "");
    EXPECT_GT(dialog->comboCount(2), 0);
    EXPECT_EQ(dialog->comboIndex(3), 0);
    EXPECT_EQ(dialog->checkValue(4), 1);
    EXPECT_EQ(dialog->checkValue(5), 1);
    dialog->setFieldText(0, "Молоко");
    // Hiding keeps the dialog loaded. Cancelling would unload it, as
    // CancelledSearchDialogLoadsAnewNextTime shows.
    dialog->hide();
    // The same list again: the dialog as it was left.
    ASSERT_TRUE(FindInList(&products));
    // The same pointer proves that the dialog was reused and not rebuilt with the old text.
    EXPECT_EQ(LoadedRecordDialog(), dialog);
    EXPECT_EQ(dialog->fieldText(0), "Молоко");
    // Another list: loaded anew.
    QWidget groups;
    groups.setWindowTitle(kindWindowTitle(KindProductGroups));
    ASSERT_TRUE(FindInList(&groups));
    EXPECT_EQ(LoadedRecordDialog()->fieldText(0), "");
    // The remembered window code is what ties the dialog to one list; it has moved on to the
    // product groups.
    EXPECT_EQ(appState().searchDialogWindowCode, KindProductGroups);
    // A window that is no list opens nothing.
    QWidget other;
    other.setWindowTitle("Прочее");
    EXPECT_FALSE(FindInList(&other));
    // The search dialog is not owned by this test, so it is unloaded here while the windows it was
    // opened for still exist.
    UnloadRecordDialog();
    QApplication::processEvents();
}

namespace {

// Saving rules that count the recipe-row and plan-menu procedures the dialog calls.
class CountingRules : public RecordSavingRules {
public:
    int refills = 0;
    int recipeCalls = 0;
    // Counts and does nothing else, so the dish list in the dialog stays as it was after a
    // category change. The counter shows that the dialog reached the rule, not what the rule would
    // do.
    void RefillDishesByCategory(RecordDialog&) override { ++refills; }
    void ОснПродукт(RecordDialog&) override { ++recipeCalls; }
};

}  // namespace

TEST(FormsOnScreen, RecipeRowsAndPlanMenuRows)
{
    RecordsDatabase db;
    db.execAll({
        "INSERT INTO card_recipes (cname, id_type_meal) VALUES (\"Каша\", 1)",
        "INSERT INTO card_recipes (cname, id_type_meal) VALUES (\"Суп\", 2)",
        "INSERT INTO products (pname) VALUES (\"Крупа\")",
        "INSERT INTO type_meal (tname) VALUES (\"Каши\")",
        "INSERT INTO type_meal (tname) VALUES (\"Супы\")",
    });
    const long long porridge = idOf(db, "select id from card_recipes where cname=\"Каша\"");
    // The first row is a product marked as a variant with a dish weight of 0, the second a
    // comment. They are found again below as the lowest and the highest id.
    db.execAll({QString("INSERT INTO recipes (id_card_recipes, id_product, brutto, netto, isVariant, isComment, isCard, "
                        "vih_kol) VALUES (%1, 1, 10, 8, -1, 0, 0, 0)")
                    .arg(porridge),
                QString("INSERT INTO recipes (id_card_recipes, comment, isComment, isCard, isVariant) VALUES (%1, "
                        "\"Подавать горячим\", -1, 0, 0)")
                    .arg(porridge)});
    auto owned = std::make_unique<CountingRules>();
    // The raw pointer is taken before the rules are handed over, because the registration takes
    // ownership. It may be used until other rules are registered at the end of the test.
    CountingRules* rules = owned.get();
    RegisterRecordSavingRules(std::move(owned));
    {
        appState().presetId3 = porridge;
        OpenRecord(KindRecipes);
        RecordDialogWidget dialog;
        ASSERT_TRUE(dialog.load());
        EXPECT_EQ(dialog.fieldText(0), "100");
        EXPECT_EQ(dialog.comboKey(1), porridge);
        EXPECT_EQ(dialog.labelText(3), "Продукт");
        // Field 8 belongs to variants, and a new row is not one.
        EXPECT_FALSE(dialog.fieldEnabled(8));
        EXPECT_EQ(rules->recipeCalls, 0);   // choosing during the load runs no rule
        // The first choice after the load is the first that counts as the user's, so the rule runs
        // exactly once.
        dialog.setComboIndex(1, 1);
        EXPECT_EQ(rules->recipeCalls, 1);
    }
    {
        OpenRecord(KindRecipes, idOf(db, "select min(id) from recipes"));
        RecordDialogWidget dialog;
        ASSERT_TRUE(dialog.load());
        EXPECT_EQ(dialog.fieldText(0), "100");     // a stored dish weight of 0 shows 100
        EXPECT_EQ(dialog.fieldText(4), "10");
        EXPECT_TRUE(dialog.fieldEnabled(8));       // a variant
        EXPECT_TRUE(dialog.state().loadedIsVariant);
    }
    {
        OpenRecord(KindRecipes, idOf(db, "select max(id) from recipes"));
        RecordDialogWidget dialog;
        ASSERT_TRUE(dialog.load());
        EXPECT_EQ(dialog.labelText(3), "Комментарий");
        EXPECT_TRUE(dialog.state().recipeLineIsComment);
        // The comment row has isVariant 0 and still gets field 8 enabled, so the variant flag
        // alone does not decide it.
        EXPECT_TRUE(dialog.fieldEnabled(8));
    }
    // Registering null drops the counting rules, so later tests do not run through them; the rules
    // pointer is dead from here on.
    RegisterRecordSavingRules(nullptr);
    appState().presetId3 = 0;
}

TEST(FormsOnScreen, MenuRequirementProductLine)
{
    RecordsDatabase db;
    // One product of one dish, stored once for each of two eater types. The dialog shows the line
    // as a whole: kol 10 + 20 = 30 and kolv 0.3 + 0.9 = 1.2.
    db.execAll({
        "INSERT INTO ed_izmer (ename, koef) VALUES (\"кг\", 1000)",
        "INSERT INTO products (pname, id_ed_izmer) VALUES (\"Сахар\", 1)",
        "INSERT INTO menutr_point1 (idm1, id_card, id_product, id_type_eating, id_eating, kol, kolv, kolN, kolNv) "
        "VALUES (5, 7, 1, 1, 0, 10, 0.3, 10, 0.3)",
        "INSERT INTO menutr_point1 (idm1, id_card, id_product, id_type_eating, id_eating, kol, kolv, kolN, kolNv) "
        "VALUES (5, 7, 1, 2, 0, 20, 0.9, 20, 0.9)",
    });
    AppState& s = appState();
    s.lineMenuReqId = 5;
    s.lineCardId = 7;
    s.lineProductId = idOf(db, "select id from products");
    // Eater type 0 names no single type, so the quantities of types 1 and 2 are added up. With the
    // requirement, card and product set above, it makes up the key of the line.
    s.lineTypeEatingId = 0;
    s.typeMenuStatus = 1;
    OpenRecord(KindMenuRequirementProducts);
    RecordDialogWidget dialog;
    ASSERT_TRUE(dialog.load());
    EXPECT_EQ(dialog.windowTitle(), "Продукт: Сахар");
    EXPECT_EQ(dialog.labelText(2), "Общее кол-во (кг)");
    EXPECT_EQ(dialog.fieldText(1), "30");
    EXPECT_EQ(dialog.fieldText(2), "1,2");
    dialog.show();
    // The shares are checked once the window has become active and its events have run, not
    // straight after load().
    QApplication::setActiveWindow(&dialog);
    QApplication::processEvents();
    // Each type's share of the total in percent, in the order of the types: 10/30 and 20/30 give
    // 33,33333 and 66,66667, while 0.3/1.2 and 0.9/1.2 give 25 and 75. Entry 0 stays empty because
    // the types count from 1.
    EXPECT_EQ(s.lineValuesA, QStringList({"", "33,33333", "66,66667"}));
    EXPECT_EQ(s.lineValuesB, QStringList({"", "25", "75"}));
}

TEST(FormsOnScreen, PlanMenuRowFollowsTheChosenCategory)
{
    RecordsDatabase db;
    db.execAll({
        "INSERT INTO type_menu (tname, status, sezon) VALUES (\"Основное\", 1, 1)",
        "INSERT INTO type_meal (tname) VALUES (\"Каши\")",
        "INSERT INTO type_meal (tname) VALUES (\"Супы\")",
    });
    const long long menu = idOf(db, "select max(id) from type_menu");
    const long long porridges = idOf(db, "select id from type_meal where tname=\"Каши\"");
    const long long soups = idOf(db, "select id from type_meal where tname=\"Супы\"");
    db.execAll({
        QString("INSERT INTO type_eating (ename, shname, id_type_menu, status) VALUES (\"Ясли\", \"Я\", %1, -1)").arg(menu),
        QString("INSERT INTO card_recipes (cname, id_type_meal) VALUES (\"Каша манная\", %1)").arg(porridges),
        QString("INSERT INTO card_recipes (cname, id_type_meal) VALUES (\"Борщ\", %1)").arg(soups),
        QString("INSERT INTO days (dname, id_type_menu) VALUES (\"День 1\", %1)").arg(menu),
    });
    const long long eater = idOf(db, "select max(id) from type_eating");
    // Gives both dishes an output for the new eater type, so they differ in category alone and the
    // filter below has just that to go by.
    db.execAll({QString("INSERT INTO output (id_card_recipe, id_type_eating, output1) SELECT id, %1, 200 FROM card_recipes").arg(eater)});

    auto owned = std::make_unique<CountingRules>();
    CountingRules* rules = owned.get();
    RegisterRecordSavingRules(std::move(owned));
    AppState& s = appState();
    // Status 1 makes the form choose by dish category and presetId2 fixes the menu type, which in
    // turn limits the days in field 1 to the single day created above.
    s.typeMenuStatus = 1;
    s.presetId2 = menu;
    s.planMenuPresetId = -1;
    OpenRecord(KindPlanMenu);
    {
        RecordDialogWidget dialog;
        ASSERT_TRUE(dialog.load());
        EXPECT_EQ(dialog.labelText(2), "Категория блюда");
        EXPECT_EQ(dialog.comboKey(0), menu);
        EXPECT_EQ(dialog.comboCount(1), 1);
        // An ASSERT because the switch further down needs a second category to move to.
        ASSERT_EQ(dialog.comboCount(2), 2);
        EXPECT_EQ(dialog.comboIndex(2), 0);
        // The dish list holds the dishes of the category chosen first.
        ASSERT_EQ(dialog.comboCount(3), 1);
        // "Борщ" belongs to the other category and must be missing; the one entry left is the
        // porridge of the category at index 0.
        EXPECT_EQ(dialog.comboItemKey(3, 0), idOf(db, "select id from card_recipes where cname=\"Каша манная\""));
        EXPECT_EQ(s.dialogCategoryId, -1);   // a new row leaves no category after the load
        // The load fills the dish list by itself. A call of the rule at this point would mean that
        // choosing the first category had been taken for a user's change.
        EXPECT_EQ(rules->refills, 0);
        // Another category: the rules refill the dishes of that category.
        dialog.setComboIndex(2, dialog.comboIndex(2) == 0 ? 1 : 0);
        EXPECT_EQ(rules->refills, 1);
        EXPECT_TRUE(dialog.windowTitle().endsWith(" *"));
    }
    RegisterRecordSavingRules(nullptr);
}

TEST(FormsOnScreen, ReceiptLineTakesThePlannedPriceOfTheChosenProduct)
{
    RecordsDatabase db;
    db.execAll({"INSERT INTO products (pname, plpris) VALUES (\"Масло\", 650.5)",
                "INSERT INTO products (pname, plpris) VALUES (\"Хлеб\", 40)"});
    // Receipts and orders differ in length, 12 fields against 6, but both keep the price at index
    // 3, so one body serves the two codes.
    for (int code : {KindReceipts, KindOrders}) {
        OpenRecord(code);
        RecordDialogWidget dialog;
        ASSERT_TRUE(dialog.load());
        EXPECT_EQ(dialog.fieldCount(), code == KindReceipts ? 12 : 6);
        EXPECT_EQ(dialog.fieldText(3), "0");
        EXPECT_EQ(dialog.labelText(3), "Цена, руб.");
        // The index is looked up by text because the order of the list is not the point here.
        // Choosing the product replaces the 0 of the new line by its planned price.
        dialog.setComboIndex(0, qobject_cast<ComboBoxControl*>(dialog.FieldControl(0))->findText("Масло"));
        EXPECT_EQ(dialog.fieldText(3), "650,5") << code;
    }
}

TEST(FormsOnScreen, PhysiologicalNormShowsTheNormsOfItsVitamins)
{
    RecordsDatabase db;
    db.execAll({
        "INSERT INTO type_eating (ename, shname, status) VALUES (\"Дети 3-7 лет\", \"3-7\", -1)",
        "INSERT INTO vitamin (vname, shname, ispCard) VALUES (\"Витамин C\", \"C\", -1)",
        "INSERT INTO vitamin (vname, shname, ispCard) VALUES (\"Кальций\", \"Ca\", -1)",
        "INSERT INTO vitamin (vname, shname, ispCard) VALUES (\"Йод\", \"I\", 0)",
        "INSERT INTO fnorms (id_type_eating, nprotein, nfat, ncarbohyd, ncalories) VALUES (1, 54, 60, 261, 1800)",
    });
    const long long norm = idOf(db, "select max(IDF) from fnorms");
    // Only vitamin C has a stored norm. Calcium also gets a field, but with 0, and iodine none at
    // all because its ispCard is 0: 7 + 2 = 9 fields.
    db.execAll({QString("INSERT INTO fnorms_vit (idf, id_vitamin, kol) VALUES (%1, %2, 50)")
                    .arg(norm)
                    .arg(idOf(db, "select id from vitamin where shname=\"C\""))});
    OpenRecord(KindPhysiologicalNorms, norm);
    RecordDialogWidget dialog;
    ASSERT_TRUE(dialog.load());
    ASSERT_EQ(dialog.fieldCount(), 9);
    EXPECT_EQ(dialog.fieldText(2), "54");
    EXPECT_EQ(dialog.labelText(7), "C");
    EXPECT_EQ(dialog.fieldText(7), "50");
    EXPECT_EQ(dialog.labelText(8), "Ca");
    EXPECT_EQ(dialog.fieldText(8), "0");
    EXPECT_EQ(dialog.windowTitle(), "Физиологические нормы: " + dialog.fieldText(0));
}

TEST(FormsOnScreen, DishVolumeOpensOnItsStoredChoiceAndFocusFollowsTheCode)
{
    RecordsDatabase db;
    // Status 0 is the exact volume, and its value is kept in objemMin, the same column that holds
    // the lower bound of an interval. So 350 must appear in field 3, with the upper bound in field
    // 6 closed.
    db.execAll({"INSERT INTO sobblud (id_type_eating, id_eating, status, objemMin, objemMax) VALUES (1, 1, 0, 350, 0)"});
    {
        OpenRecord(KindTotalDishVolumes, idOf(db, "select max(idso) from sobblud"));
        RecordDialogWidget dialog;
        ASSERT_TRUE(dialog.load());
        EXPECT_TRUE(dialog.optionValue(2));
        EXPECT_FALSE(dialog.optionValue(4));
        EXPECT_TRUE(dialog.fieldEnabled(3));
        EXPECT_FALSE(dialog.fieldEnabled(6));
        EXPECT_EQ(dialog.fieldText(3), "350");
    }
    db.execAll({"INSERT INTO products (pname) VALUES (\"Шиповник\")"});
    OpenRecord(KindVitaminContents);
    RecordDialogWidget dialog;
    ASSERT_TRUE(dialog.load());
    // The dialog is shown before the focus is read, since the check is about where the user starts
    // typing.
    dialog.show();
    // A new vitamin content starts on the vitamin.
    EXPECT_EQ(dialog.focusWidget(), dialog.FieldControl(1));
}

TEST(FormsOnScreen, CancelledSearchDialogLoadsAnewNextTime)
{
    RecordsDatabase db;
    QWidget products;
    products.setWindowTitle(kindWindowTitle(KindProducts));
    ASSERT_TRUE(FindInList(&products));
    RecordDialogWidget* dialog = LoadedRecordDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->setFieldText(0, "Молоко");
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    // The dialog is forgotten at once, before the widget itself is destroyed, so the next search
    // cannot pick up a closing one.
    EXPECT_EQ(LoadedRecordDialog(), nullptr);
    // Deferred deletion normally waits for the event loop, which does not run here, so the pending
    // deletions are carried out by hand. The dialog pointer must not be used after this.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(FindInList(&products));
    ASSERT_NE(LoadedRecordDialog(), nullptr);
    EXPECT_EQ(LoadedRecordDialog()->fieldText(0), "");
    UnloadRecordDialog();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {

// A list window as the search sees it: rows of one column.
class FakeList : public QWidget, public SearchableWindow, public SearchRows {
public:
    QStringList texts;
    // Rows count from 1, so 0 means that nothing is selected.
    int selected = 0;
    // The window is its own row source, so one object plays the list and its contents.
    SearchRows& searchRows() override { return *this; }
    // Null tells the search that this list has no sections to walk through.
    SearchSections* searchSections() override { return nullptr; }
    int rowCount() const override { return static_cast<int>(texts.size()); }
    // Converts the row number from 1 to the index from 0; a row outside the list gives an empty
    // text. The column is ignored because there is just one.
    QString subItemText(int row, int) const override { return texts.value(row - 1); }
    bool isRowMarked(int) const override { return false; }
    void setRowMarked(int, bool) override {}
    void unselectAll() override {}
    int currentRow() const override { return selected; }
    void selectRow(int row) override { selected = row; }
    void focusList() override {}
};

}  // namespace

TEST(FormsOnScreen, SearchStepRunsInTheSearchedWindow)
{
    RecordsDatabase db;
    db.execAll({"INSERT INTO nametable (namePole, nomTable, xpole) VALUES (\"Наименование\", 12, 1)"});
    FakeList list;
    list.setWindowTitle(kindWindowTitle(KindProducts));
    list.texts = {"Кефир", "Молоко", "Сахар"};
    // Sets by hand the state that the search step reads, so the step is tested without the dialog.
    SearchState& search = searchState();
    search.searchForm = &list;
    search.searchText = "Сах";
    // The field to search is given by the id of its nametable row, not by a column number.
    search.searchFieldId = idOf(db, "select max(IDNT) from nametable");
    search.searchDirection = 0;
    search.searchAllSections = 0;
    // With whole words off, the beginning "Сах" is enough to find "Сахар".
    search.searchWholeWord = 0;
    search.searchPosition = 1;
    search.searchStartPosition = 1;
    appState().searchWindowCode = KindProducts;
    RunSearchStep();
    // "Сахар" is third in the list, and the rows count from 1.
    EXPECT_EQ(list.selected, 3);
    // list is a local of this test, so the shared search state must let go of it before it is
    // destroyed.
    search.searchForm = nullptr;
}

TEST(FormsOnScreen, StoredPlanMenuRowShowsTheOpenersMenuType)
{
    RecordsDatabase db;
    // The wanted menu type is the second one, so a combo box that merely stopped at the first
    // entry would fail. The plan row itself holds a day, a meal and a dish but no menu type, which
    // is why the opener's preset has to supply it.
    db.execAll({"INSERT INTO type_menu (tname, status, sezon) VALUES (\"Основное\", 2, 1)",
                "INSERT INTO type_menu (tname, status, sezon) VALUES (\"Летнее\", 2, 4)",
                "INSERT INTO eating (ename) VALUES (\"Обед\")",
                "INSERT INTO plan_menu (id_day, id_eating, id_card_recipes) VALUES (1, 1, 1)"});
    const long long summer = idOf(db, "select id from type_menu where tname=\"Летнее\"");
    appState().presetId2 = summer;
    appState().typeMenuStatus = 2;
    OpenRecord(KindPlanMenu, idOf(db, "select max(id) from plan_menu"));
    RecordDialogWidget dialog;
    ASSERT_TRUE(dialog.load());
    EXPECT_EQ(dialog.comboKey(0), summer);
    // The tag keeps the index chosen at load as text, here that of the opener's menu type.
    EXPECT_EQ(dialog.tag(0), QString::number(dialog.comboIndex(0)));
    EXPECT_EQ(dialog.labelText(2), "Прием пищи");
    EXPECT_EQ(dialog.fieldText(2), "Обед");
    // Under status 2 the shared category holds the stored row's meal, where a new plan row leaves
    // -1.
    EXPECT_EQ(appState().dialogCategoryId, idOf(db, "select id from eating"));
}

TEST(FormsOnScreen, NewMenuTypeProposesDaysAndTheDailyShare)
{
    RecordsDatabase db;
    // With type_dou_proc at 0 the share is added up from the meals: the exact row gives its proz1,
    // 25, and the interval row its upper bound, 35, not the 5, so 60 is proposed.
    db.execAll({"UPDATE INF SET type_dou_proc=0",
                "INSERT INTO rasps_call (vidTipDovl, id_eating, status, proz1, proz2) VALUES (0, 1, 0, 25, 0)",
                "INSERT INTO rasps_call (vidTipDovl, id_eating, status, proz1, proz2) VALUES (0, 2, -1, 5, 35)"});
    {
        OpenRecord(KindMenuTypes);
        RecordDialogWidget dialog;
        ASSERT_TRUE(dialog.load());
        EXPECT_EQ(dialog.fieldText(4), "10");
        EXPECT_EQ(dialog.fieldText(3), "60");
    }
    // A share other than 0 in the settings wins over the sum, although the two meal rows are still
    // there.
    db.execAll({"UPDATE INF SET type_dou_proc=35"});
    OpenRecord(KindMenuTypes);
    RecordDialogWidget dialog;
    ASSERT_TRUE(dialog.load());
    EXPECT_EQ(dialog.fieldText(3), "35");
}

TEST(FormsOnScreen, DayMenuLineFiltersTheEaterTypesByTheDayMenusMenuTypes)
{
    RecordsDatabase db;
    db.execAll({"INSERT INTO type_eating (ename, shname, id_type_menu, status) VALUES (\"Ясли\", \"Я\", 1, -1)",
                "INSERT INTO type_eating (ename, shname, id_type_menu, status) VALUES (\"Сад\", \"С\", 2, -1)",
                "INSERT INTO type_eating (ename, shname, id_type_menu, status) VALUES (\"Школа\", \"Ш\", 3, -1)"});
    appState().typeMenuStatus = 2;
    // The menu types of the day menu, each id followed by a star and parted by a slash: types 1
    // and 3. "Ясли" and "Школа" belong to them and stay, "Сад" belongs to type 2 and drops out.
    appState().dayMenuTypeMenuIds = "1*/3*";
    OpenRecord(KindDayMenus);
    RecordDialogWidget dialog;
    ASSERT_TRUE(dialog.load());
    EXPECT_EQ(dialog.labelText(0), "Прием пищи");
    QStringList shown;
    for (int n = 0; n < dialog.comboCount(2); ++n)
        shown << dialog.comboItemText(2, n);
    // The list shows the short names, so "Сад" has to be looked for as "С".
    EXPECT_FALSE(shown.contains("С"));
    // The count guards against an empty list, which would pass the check above.
    EXPECT_EQ(shown.size(), 2);
    // The filter is shared state and would narrow the eater types of later day-menu forms.
    appState().dayMenuTypeMenuIds.clear();
}

TEST(FormsOnScreen, OptionalDateLeftEmptyStaysEmpty)
{
    RecordsDatabase db;
    db.execAll({"INSERT INTO products (pname) VALUES (\"Молоко\")",
                "INSERT INTO storage (id_product, quantity, date_izg, date_realization) VALUES (1, 5, Null, #03/10/2026#)"});
    OpenRecord(KindStoreBalances, idOf(db, "select max(id) from storage"));
    RecordDialogWidget dialog;
    ASSERT_TRUE(dialog.load());
    dialog.show();
    EXPECT_EQ(dialog.fieldText(7), "");
    // An empty text alone could hide a date behind it; the value must be invalid too, or saving
    // could write a date nobody entered.
    EXPECT_FALSE(dialog.dateValue(7).isValid());
    EXPECT_EQ(dialog.fieldText(8), "10.03.2026");
    // Showing an empty date must not mark the record as changed.
    EXPECT_FALSE(dialog.recordModified());
    // Editing the empty date starts from today; Delete empties it again.
    auto* made = dialog.FieldControl(7);
    made->setFocus();
    QTest::keyClick(made, Qt::Key_Up);
    // Compares the date part, since the value also carries a time.
    EXPECT_EQ(dialog.dateValue(7).date(), QDate::currentDate());
    EXPECT_TRUE(dialog.recordModified());
    QTest::keyClick(made, Qt::Key_Delete);
    EXPECT_EQ(dialog.fieldText(7), "");
}
