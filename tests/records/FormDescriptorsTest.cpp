// The forms of every window code by situation: new, edited and copied records, vitamins, the way the
// menu type is formed, the balance list, the base currency and the user's role.
#include "RecordsDatabase.h"

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "platform/core/Settings.h"
#include "logic/records/FormRegistry.h"

#include <gtest/gtest.h>

namespace {

// Turns plain arguments into the situation the builder expects; the defaults describe a new record
// opened outside the stock list, with no menu status. The situation is not the whole input: the
// base currency, the vitamins and the users come from the database, and some captions from
// appState(), so each test creates its RecordsDatabase before calling this.
DescriptorResult build(int code, long long id = 0, bool copy = false, bool fromList = false, int menuStatus = 0)
{
    DescriptorSituation s;
    s.currentRecordId = id;
    s.copyRecord = copy;
    s.stockRowFromList = fromList;
    s.typeMenuStatus = menuStatus;
    return BuildFieldDescriptors(code, s);
}

// Flattens a field to caption|name|size|numberFormat|check, so one comparison covers five
// properties and a failure prints them together. Caption and name go in through a single arg call.
// The percent sign in "С,%" survives the later calls because a bar follows it, not a digit.
QString entry(const FieldDescriptors& f, int i)
{
    const FieldDescriptor& d = f.value(i);
    return QString("%1|%2|%3|%4|%5").arg(d.caption, d.name).arg(d.size).arg(d.numberFormat).arg(d.check);
}

}  // namespace

TEST(FormDescriptors, FixedFormsByCode)
{
    RecordsDatabase db;
    // count is the size of the whole form and field a zero-based index into it. Checking both
    // catches a field added elsewhere in the form, which would shift the indexes the dialog code
    // relies on.
    struct Case {
        int code;
        int count;
        int field;
        QString entry;
    };
    // Read {KindReceipts, 12, 3, "Цена, руб.|cost|0|2|1"} as: twelve fields, and the one at index
    // 3 is bound to cost with size 0, number format 2 and check 1. The "руб." in the captions
    // comes from the base currency row, so these rows hold only until the currency is cleared
    // below.
    const Case cases[] = {
        {KindOutputs, 5, 4, "Выход2 доп. блюда, г|output3|50|1|0"},
        {KindFoodNorms, 4, 1, "Группа продуктов|gname|12|0|0"},
        {KindVitaminisationJournal, 9, 5, "Общее количество, г|qv|0|0|0"},
        {KindExpense, 5, 4, "Склад||50|0|0"},      // display only: bound to no column
        {KindWriteOffs, 5, 3, "Причина|why|255|0|0"},
        {KindReceipts, 12, 3, "Цена, руб.|cost|0|2|1"},
        {KindReceipts, 12, 5, "Сумма с НДС, руб.|sum_NDS|0|0|0"},
        {KindOrders, 6, 4, "Сумма, руб.|sum|0|0|0"},
        {KindTechCards, 30, 7, "Цена, руб.|cost|0|2|0"},     // a price is a number with a fraction
        {KindTechCards, 30, 27, "С,%|pr_c|0|2|0"},
        {KindRecipeCollections, 2, 1, "Краткое наименование|namesh|50|0|2"},
        {KindSuppliers, 6, 5, "Примечание|notes|0|0|0"},
        {KindUnits, 2, 1, "Коэффициент пересчета в граммы|koef|0|2|1"},
        {KindPlanDays, 2, 0, "Тип меню|id_type_menu|19|0|1"},
        {KindUsers, 5, 3, "Подтверждение пароля|PSSW|15|0|0"},
        {KindStores, 1, 0, "Наименование|name|50|0|2"},
        {KindPrintOptions, 10, 9, "печатать общий расход продуктов на блюдо с учетом вложенных блюд|genVloj|0|0|0"},
        {KindPrintOptions, 10, 2, "карты выбранной категории блюд||0|0|0"},
        {KindCardPrintOptions, 4, 3, "все технологические карты||0|0|0"},
        {KindSearch, 6, 2, "Поле||30|0|1"},
        {KindMenuRequirementDishes, 1, 0, "Выход блюда|output|100|1|1"},
        {KindCategoryOutputs, 5, 2, "Выход 1|output1|20|2|0"},
        {KindCurrencies, 3, 2, "Основная|status|0|0|0"},
        {KindFixedPlannedCost, 3, 2, "Плановая стоимость, руб.|stoim|0|2|1"},
        {KindTotalDishVolumes, 7, 5, "Объем блюд (min), г|objemMin|0|1|0"},
        {KindSeasonalLosses, 8, 7, "Процент потерь (брутто), %|proz|0|1|1"},
        {KindNutrientDistribution, 7, 3, "|proz1|0|1|0"},
        {KindNormLines, 2, 1, "Норма по приему пищи|kol|255|2|1"},
        {KindRooms, 1, 0, "Наименование|name|255|0|2"},
        {KindRoomEquipment, 4, 2, "Марка||255|0|0"},
        {KindEquipment, 2, 1, "Марка|Marka|255|0|1"},
    };
    for (const Case& c : cases) {
        const FieldDescriptors f = build(c.code).fields;
        // All rows share the two checks below, so the trace is what tells which code failed.
        SCOPED_TRACE(QString("code %1").arg(c.code).toStdString());
        EXPECT_EQ(f.size(), c.count);
        EXPECT_EQ(entry(f, c.field), c.entry);
    }
    // Without a base currency the money captions end after the comma.
    db.execAll({"UPDATE valuta SET status=0"});
    // The currency sign is read anew at each build: "Цена, руб." shrinks to "Цена, " with its
    // trailing space kept.
    EXPECT_EQ(build(KindReceipts).fields.value(3).caption, "Цена, ");
    // Here the sign stands in the middle of the caption, so its absence leaves two commas in a
    // row.
    EXPECT_EQ(build(KindProducts).fields.value(12).caption, "Плановая цена, , на ед. измер.");
    appState().cardPrintFromPlanMenu = true;
    EXPECT_EQ(build(KindPrintOptions).fields.value(3).caption, "все технологические карты плана-меню");
    // appState() outlives the test, so the flag is put back before other forms are built.
    appState().cardPrintFromPlanMenu = false;
    appState().lineProductId = 0;
    // The brackets hold the unit of the line's product; product id 0 has none, so they stay empty.
    EXPECT_EQ(build(KindMenuRequirementProducts).fields.value(5).caption, "Общее кол-во ()");
}

TEST(FormDescriptors, SituationalForms)
{
    RecordsDatabase db;
    db.execAll({
        "INSERT INTO recipes (id_card_recipes, isComment, isCard) VALUES (1, -1, 0)",
        "INSERT INTO recipes (id_card_recipes, isComment, isCard) VALUES (1, 0, -1)",
        "INSERT INTO storage (id_product, status) VALUES (1, -1)",
        "INSERT INTO storage (id_product, status) VALUES (1, 0)",
        "INSERT INTO ed_izmer (ename, koef) VALUES (\"кг\", 1000)",
        "INSERT INTO products (pname, id_ed_izmer) VALUES (\"Сахар\", 1)",
    });
    // The comment row was inserted before the nested dish and the balance batch before the
    // receipt, so the lowest id is the first of each pair and the highest the second. Reordering
    // the inserts would swap the cases.
    const long long comment = db.value("select min(id) from recipes").toLongLong();
    const long long nested = db.value("select max(id) from recipes").toLongLong();
    const long long balance = db.value("select min(id) from storage").toLongLong();
    const long long receipt = db.value("select max(id) from storage").toLongLong();

    // Recipe rows: product, comment, nested dish.
    DescriptorResult r = build(KindRecipes);
    EXPECT_EQ(entry(r.fields, 3), "Продукт|id_product|7|0|1");
    EXPECT_EQ(entry(r.fields, 4), "Брутто|brutto|50|2|1");
    r = build(KindRecipes, comment);
    EXPECT_TRUE(r.recipeLineIsComment);
    EXPECT_EQ(entry(r.fields, 3), "Комментарий|comment|24|0|1");
    // A comment row changes more than field 3: the gross weight also drops from number format 2 to
    // 0.
    EXPECT_EQ(entry(r.fields, 4), "Брутто|brutto|50|0|1");
    r = build(KindRecipes, nested);
    EXPECT_TRUE(r.recipeLineIsCard);
    // A nested dish is kept in the same column as a product, id_product; the size, 28 instead of
    // 7, and the caption tell them apart.
    EXPECT_EQ(entry(r.fields, 3), "Вложенное блюдо|id_product|28|0|1");
    EXPECT_EQ(entry(r.fields, 4), "Брутто|brutto|50|2|1");

    // Plan-menu rows and day-menu lines by the way the menu type is formed.
    EXPECT_EQ(entry(build(KindPlanMenu, 0, false, false, 1).fields, 2), "Категория блюда|id_type_meal|54|0|1");
    EXPECT_EQ(build(KindPlanMenu, 0, false, false, 1).fields.value(3).size, 53);
    // Menu status 2 replaces the dish category by the meal, and with it the bound column:
    // id_type_meal becomes id_eating.
    EXPECT_EQ(entry(build(KindPlanMenu, 0, false, false, 2).fields, 2), "Прием пищи|id_eating|9|0|1");
    EXPECT_EQ(entry(build(KindDayMenus, 0, false, false, 2).fields, 0), "Прием пищи|id_eating|9|0|1");
    // A day-menu line stays bound to id_eating under both statuses. Under status 1 that column
    // holds a dish category, whatever its name says.
    EXPECT_EQ(entry(build(KindDayMenus, 0, false, false, 1).fields, 0), "Категория блюда|id_eating|54|0|1");
    r = build(KindDayMenus, 0, false, false, 1);
    // The flag is separate from the value because a new line reports category 0, which alone could
    // not be told from no category at all.
    EXPECT_TRUE(r.setsDialogCategoryId);
    EXPECT_EQ(r.dialogCategoryId, 0);

    // Stock batches: the delivery date and time only for a balance batch, a new one or a copy from the list.
    struct Batch {
        long long id;
        bool copy;
        bool fromList;
        int count;
    };
    // Two fields, the date at index 12 and the time at 13, bring the form from 12 to 14. They need
    // fromList together with a new, balance or copied batch: the receipt gets them as a copy from
    // the list, but not when edited there or copied elsewhere.
    const Batch batches[] = {
        {0, false, true, 14}, {0, false, false, 12}, {balance, false, true, 14}, {balance, false, false, 12},
        {receipt, false, true, 12}, {receipt, true, true, 14}, {receipt, true, false, 12},
    };
    for (const Batch& b : batches)
        EXPECT_EQ(build(KindStoreBalances, b.id, b.copy, b.fromList).fields.size(), b.count)
            << "id " << b.id << " copy " << b.copy << " from list " << b.fromList;
    EXPECT_EQ(entry(build(KindStoreBalances, 0, false, true).fields, 13), "Время поставки|rdtime|0|0|1");

    // Menu types: "Количество дней" for a new one and a copy.
    EXPECT_EQ(build(KindMenuTypes).fields.size(), 5);
    EXPECT_EQ(build(KindMenuTypes, 4).fields.size(), 4);
    // A copy is saved as a new menu type, so it gets the fifth field back although its id is not
    // 0.
    EXPECT_EQ(build(KindMenuTypes, 4, true).fields.size(), 5);

    // Products and physiological norms: one field per vitamin, every list of one length.
    EXPECT_EQ(build(KindProducts).fields.size(), 15);
    // Counts without vitamins, the base for the sums below: 15 + 2 = 17 for products, but 7 + 1 =
    // 8 for norms, which take just the vitamin with ispCard set.
    EXPECT_EQ(build(KindPhysiologicalNorms).fields.size(), 7);
    db.execAll({"INSERT INTO vitamin (vname, shname, ispCard) VALUES (\"Витамин C\", \"C\", -1)",
                "INSERT INTO vitamin (vname, shname, ispCard) VALUES (\"Железо\", \"Fe\", 0)"});
    const FieldDescriptors product = build(KindProducts).fields;
    ASSERT_EQ(product.size(), 17);
    // A vitamin field takes its caption from shname and its name from shname with "$" in front.
    EXPECT_EQ(entry(product, 15), "C|$C|0|2|0");
    EXPECT_EQ(product[16].width, 1);
    EXPECT_EQ(product[13].controlType, FieldCheck);
    EXPECT_EQ(product[13].name, "perishable");
    EXPECT_EQ(entry(product, 12), "Плановая цена, руб., на ед. измер.|plpris|0|2|0");
    const FieldDescriptors norm = build(KindPhysiologicalNorms).fields;
    ASSERT_EQ(norm.size(), 8);
    EXPECT_EQ(entry(norm, 7), "C|$C|0|2|0");
    EXPECT_EQ(norm[6].controlType, FieldHeading);
}

TEST(FormDescriptors, RoleIsEditableOnlyForAnAdministrator)
{
    RecordsDatabase db;
    // Rebuilds the form on each call, so a changed user table or login shows at once.
    auto locked = [] { return build(KindUsers).fields.value(1).locked; };
    // No administrator yet: the first one can be made.
    EXPECT_EQ(locked(), 0);
    db.execAll({"INSERT INTO users (NAIM, ROLE) VALUES (\"Анна\", 0)", "INSERT INTO users (NAIM, ROLE) VALUES (\"Олег\", 1)",
                "INSERT INTO users (NAIM, ROLE) VALUES (\"О\"\"Нил\", 2)"});
    struct Case {
        QString login;
        int locked;
    };
    // Role 0 unlocks the field; roles 1 and 2, an empty login and an unknown one lock it. The last
    // two logins contain quotes and must be compared as plain names: the first finds its user of
    // role 2, the second matches nobody.
    const Case cases[] = {{"Анна", 0}, {"Олег", 1}, {"", 1}, {"Никто", 1}, {"О\"Нил", 1}, {"\" or \"\"=\"", 1}};
    for (const Case& c : cases) {
        SaveSetting("User", "Login", c.login);
        EXPECT_EQ(locked(), c.locked) << c.login.toStdString();
    }
    // The login is a saved setting, not a row of the test tables, so it is emptied by hand.
    SaveSetting("User", "Login", QString());
}
