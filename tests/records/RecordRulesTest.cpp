// The record dialog's rules that need no window: forms, record queries, leave rules, list texts, frame
// size and captions.
#include "RecordsDatabase.h"

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "logic/records/FormRegistry.h"
#include "logic/records/FieldInputRules.h"
#include "logic/records/RecordDialogRules.h"
#include "logic/records/RecordQuery.h"

#include <gtest/gtest.h>

namespace {

QString at(const FieldDescriptors& fields, int i) { return fields.value(i).caption + "|" + fields.value(i).name; }

}  // namespace

TEST(FieldDescriptors, FormsOfThisSubsystemHaveTheirFields)
{
    RecordsDatabase db;
    struct Case {
        int code;
        int count;
        int field;
        QString captionAndName;
        int controlType;
        int check;
    };
    const Case cases[] = {
        {KindDishCategories, 1, 0, "Категория блюд|tname", FieldText, CheckUnique},
        {KindProcessingTypes, 1, 0, "Вид обработки|cname", FieldText, CheckUnique},
        {KindEaterTypes, 7, 6, "Тип категории|tip", FieldList, CheckRequired},
        {KindEaterTypes, 7, 1, "Краткое наименование|shname", FieldText, CheckUnique},
        {KindMeals, 2, 1, "Время приема|time", FieldTime, CheckNone},
        {KindProductGroups, 1, 0, "Наименование|pname", FieldText, CheckUnique},
        {KindVitamins, 3, 2, "Участвует в расчетах|ispCard", FieldCheck, CheckNone},
        {KindVitaminContents, 3, 2, "Содержание на 100 г|quantity", FieldText, CheckRequired},
        {KindReplacements, 4, 1, "Продукт-заменитель|id_product_replace", FieldList, CheckUnique},
        {KindOrganisation, 32, 4, "ИНН|inn", FieldText, CheckNone},
        {KindOrganisation, 32, 5, "КПП|KPP", FieldText, CheckNone},
        {KindOrganisation, 32, 7, "|tupe_dou", FieldText, CheckNone},
        {KindOrganisation, 32, 28, "Повар:|", FieldHeading, CheckNone},
    };
    for (const Case& c : cases) {
        const FieldDescriptors fields = BuildFieldDescriptors(c.code).fields;
        SCOPED_TRACE(QString("code %1 field %2").arg(c.code).arg(c.field).toStdString());
        EXPECT_EQ(fields.size(), c.count);
        EXPECT_EQ(at(fields, c.field), c.captionAndName);
        EXPECT_EQ(fields.value(c.field).controlType, c.controlType);
        EXPECT_EQ(fields.value(c.field).check, c.check);
    }
    // A code without a form has no fields.
    EXPECT_TRUE(BuildFieldDescriptors(KindEaterCounts).fields.isEmpty());
}

TEST(FieldDescriptors, MealTimeDependsOnTheKindergartenRules)
{
    RecordsDatabase db;
    db.execAll({"UPDATE INF SET NewSanpin=4"});
    EXPECT_EQ(BuildFieldDescriptors(KindMeals).fields.size(), 1);
    db.execAll({"UPDATE INF SET NewSanpin=3"});
    EXPECT_EQ(BuildFieldDescriptors(KindMeals).fields.size(), 2);
    db.execAll({"UPDATE INF SET NewSanpin=Null"});
    EXPECT_EQ(BuildFieldDescriptors(KindMeals).fields.size(), 2);
}

TEST(RecordQuery, TextsByCode)
{
    ResetOpeningValues();
    AppState& s = appState();
    struct Case {
        int code;
        long long id;
        int menuStatus;
        long long eaterType;
        QString text;
    };
    const Case cases[] = {
        {KindDishCategories, 5, 0, 0, "SeLECT * FROM type_meal WHERE ((type_meal.id)=5);"},
        {KindReceipts, 57, 0, 0, "SeLECT * FROM storage WHERE ((storage.id)=57);"},
        {KindWriteOffs, 9, 0, 0, "SELECT * FROM spisanie_point WHERE ((spisanie_point.id)=9);"},
        {KindDishes, 3, 0, 0, "SELECT * FROM card_recipes WHERE ((card_recipes.id)=3);"},
        {KindOrders, 2, 0, 0, "SeLECT * FROM order_point WHERE ((order_point.id)=2);"},
        {KindDayMenus, 4, 0, 0, "SeLECT * FROM day_menu_point WHERE ((day_menu_point.id)=4);"},
        {KindOrganisation, 1, 0, 0, "SeLECT * FROM INF WHERE ((INF.IDLU)=1);"},
        {KindPrintOptions, 1, 0, 0, "SeLECT * FROM INF WHERE idlu=1;"},
        {KindFoodNorms, 8, 0, 0, "SeLECT * FROM norms WHERE ((norms.id)=8);"},
        {KindDishCategories, 0, 0, 0, "SeLECT * FROM type_meal WHERE ((type_meal.id)=0);"},
        {KindMenuRequirementDishes, 0, 1, 3,
         "SeLECT * FROM menutr_point1 WHERE id_type_eating=3 and id_card=7 and idm1=11;"},
        {KindMenuRequirementDishes, 0, 2, 3,
         "SeLECT * FROM menutr_point1 WHERE id_type_eating=3 and id_card=7 and id_eating=2 and idm1=11;"},
        {KindMenuRequirementProducts, 0, 2, 3,
         "SeLECT kol as k, kolv as kv,kolN as n, kolNv as nv FROM menutr_point1 WHERE id_type_eating=3 and "
         "id_card=7 and id_eating=2 and id_product=5 and idm1=11;"},
        {KindMenuRequirementProducts, 0, 1, 0,
         "SeLECT sum(kol) as k,sum(kolv) as kv,sum(kolN) as n,sum(kolNv) as nv FROM menutr_point1 WHERE "
         "id_card=7 and id_product=5 and idm1=11 ;"},
    };
    s.lineCardId = 7;
    s.lineEatingId = 2;
    s.lineProductId = 5;
    s.lineMenuReqId = 11;
    for (const Case& c : cases) {
        s.currentRecordId = c.id;
        s.typeMenuStatus = c.menuStatus;
        s.lineTypeEatingId = c.eaterType;
        EXPECT_EQ(BuildRecordQuery(c.code), c.text) << "code " << c.code;
    }
    ResetOpeningValues();
}

TEST(LeaveRules, NumbersWhenAFieldIsLeft)
{
    struct Case {
        QString typed;
        int format;
        int check;
        QString text;
        bool negative;
        LeaveFailure failure;
    };
    const Case cases[] = {
        {"12.5", NumberFraction, 0, "12,5", false, LeaveFailure::None},
        {"12,5", NumberFraction, 0, "12,5", false, LeaveFailure::None},
        {"", NumberFraction, 0, "0", false, LeaveFailure::None},
        {"  ", NumberWhole, 0, "0", false, LeaveFailure::None},
        {"", NumberWhole, 1, "", false, LeaveFailure::WholeNumber},
        {"", NumberFraction, 2, "", false, LeaveFailure::Fraction},
        {"abc", NumberWhole, 0, "abc", false, LeaveFailure::WholeNumber},
        {"12abc", NumberWhole, 0, "12abc", false, LeaveFailure::WholeNumber},
        {"12,5", NumberWhole, 0, "12,5", false, LeaveFailure::WholeNumber},
        {"-3", NumberWhole, 0, "-3", false, LeaveFailure::None},
        {" 42 ", NumberWhole, 0, " 42 ", false, LeaveFailure::None},
        {"-3", NumberFraction, 0, "-3", true, LeaveFailure::None},
        {"-3.5", NumberFraction, 0, "-3,5", true, LeaveFailure::None},
        {"1,2,3", NumberFraction, 0, "1,2,3", false, LeaveFailure::Fraction},
        {"1.2.3", NumberFraction, 0, "1,2,3", false, LeaveFailure::Fraction},
        {"abc", NumberNone, 0, "abc", false, LeaveFailure::None},
        {"", NumberNone, 0, "", false, LeaveFailure::None},
        {"7701234567", NumberTaxpayerId, 0, "7701234567", false, LeaveFailure::None},
        {"770123456789", NumberTaxpayerId, 0, "770123456789", false, LeaveFailure::None},
        {"", NumberTaxpayerId, 0, "", false, LeaveFailure::None},
        {"77012345", NumberTaxpayerId, 0, "77012345", false, LeaveFailure::TaxpayerId},
        {"77012345ab", NumberTaxpayerId, 0, "77012345ab", false, LeaveFailure::TaxpayerId},
        {"770101001", NumberReasonCode, 0, "770101001", false, LeaveFailure::None},
        {" 7701ab001 ", NumberReasonCode, 0, "7701AB001", false, LeaveFailure::None},
        {"", NumberReasonCode, 0, "", false, LeaveFailure::None},
        {"77010100", NumberReasonCode, 0, "77010100", false, LeaveFailure::ReasonCode},
        {"7701010011", NumberReasonCode, 0, "7701010011", false, LeaveFailure::ReasonCode},
        {"77А101001", NumberReasonCode, 0, "77А101001", false, LeaveFailure::ReasonCode},
        {"7701010AB", NumberReasonCode, 0, "7701010AB", false, LeaveFailure::ReasonCode},
    };
    for (const Case& c : cases) {
        const LeaveOutcome out = ApplyLeaveRules(c.typed, c.format, c.check);
        SCOPED_TRACE(("'" + c.typed + "' format " + QString::number(c.format)).toStdString());
        EXPECT_EQ(out.text, c.text);
        EXPECT_EQ(out.negativeNotice, c.negative);
        EXPECT_EQ(out.failure, c.failure);
    }
}

TEST(LeaveRules, VitaminJournalTotal)
{
    EXPECT_EQ(VitaminJournalTotal("25", "0,04"), "1");
    EXPECT_EQ(VitaminJournalTotal("", "0,04"), "0");
    EXPECT_EQ(VitaminJournalTotal("3", "0.0125"), "0,038");   // 0.0375 to even
    EXPECT_EQ(VitaminJournalTotal("12abc", "2"), "24");
}

TEST(ListTexts, DuplicateSuffixesAndDayMenuFilter)
{
    EXPECT_EQ(NumberDuplicateTexts({"Молоко", "Сахар", "Молоко", "Каша [2]", "Молоко"}),
              QStringList({"Молоко [1]", "Сахар", "Молоко [2]", "Каша [2]", "Молоко [3]"}));
    EXPECT_EQ(NumberDuplicateTexts({"Хлеб", "Соль"}), QStringList({"Хлеб", "Соль"}));
    EXPECT_EQ(DayMenuEaterTypeFilter("3*Ясли/5*Сад"), " and ( id_type_menu=3 or  id_type_menu=5)");
    EXPECT_EQ(DayMenuEaterTypeFilter(""), "");
    EXPECT_EQ(DayMenuEaterTypeFilter("abc"), "");
    EXPECT_EQ(DayMenuEaterTypeFilter("3*Ясли", 7), " and ( id_type_menu=3 or  id in (select q.id_type_eating from quantity_eating as q, "
                                                   "day_menu_point as d where q.id_day_menu_point=d.id and d.id_day_menu=7))");
}

TEST(RecordDialogFrame, SizeFollowsTheTallerColumn)
{
    auto fields = [](int count, int notes = 0) {
        FieldDescriptors f;
        for (int i = 0; i < count; ++i)
            f << Field("Поле", 2, i < notes ? FieldNote : FieldText, "x", 0, 0, 0, 0);
        return f;
    };
    const FieldPanelLayout layout;
    struct Case {
        int count;
        int notes;
        int width;
        int height;
        int column;
    };
    const Case cases[] = {
        {5, 0, 2 * 2200 + 2500 + 240, 5 * 360 + 340, 0},           // last field in row 4
        {19, 0, 2 * 2200 + 2500 + 240, 19 * 360 + 340, 0},         // exactly 19 rows: one column
        {25, 0, 2 * 2200 + 2500 + 240 + 6500, 19 * 360 + 340, 1},  // second column shorter
        {45, 0, 2 * 2200 + 2500 + 240 + 6500, 26 * 360 + 340, 1},  // second column longer: frame follows it
        {18, 1, 2 * 2200 + 2500 + 240, 19 * 360 + 340, 0},         // a note takes two rows
    };
    for (const Case& c : cases) {
        const FieldPanelGeometry g = ComputeFieldPanelGeometry(fields(c.count, c.notes), layout);
        SCOPED_TRACE(QString("%1 fields").arg(c.count).toStdString());
        EXPECT_EQ(g.frameWidth, c.width);
        EXPECT_EQ(g.frameHeight, c.height);
        EXPECT_EQ(g.lastColumn, c.column);
    }
}

TEST(RecordDialogFrame, Captions)
{
    EXPECT_EQ(RecordDialogCaption(KindProducts, "Молоко", true), "Продукты: Новый");
    // The word for a new record agrees with the record's noun.
    EXPECT_EQ(RecordDialogCaption(KindSuppliers, "", true), "Поставщики: Новый");
    EXPECT_EQ(RecordDialogCaption(KindDishCategories, "", true), "Категория блюд: Новая");
    EXPECT_EQ(RecordDialogCaption(KindWriteOffs, "", true), "Списание: Новое");
    EXPECT_EQ(RecordDialogCaption(KindProducts, "Мо*локо", false), "Продукты: Молоко");
    EXPECT_EQ(RecordDialogCaption(KindOrganisation, "Детский сад №5", true), "Организация: Детский сад №5");
    EXPECT_EQ(RecordDialogCaption(KindCardPrintOptions, "", false), "Параметры печати");
    EXPECT_EQ(RecordDialogCaption(KindCategoryOutputs, "", true), "Выход по категориям блюд");
    EXPECT_EQ(RecordDialogCaption(KindMenuRequirementProducts, "Сахар", true), "Продукт: Сахар");
    EXPECT_EQ(MarkedCaption("Продукты: Молоко", false), "Продукты: Молоко *");
    EXPECT_EQ(MarkedCaption("Продукты: Молоко *", true), "Продукты: Молоко *");
    EXPECT_EQ(MarkedCaption("Продукты: Молоко", true), "Продукты: Молоко *");
}

TEST(RecordDialogFrame, MenuRequirementShares)
{
    EXPECT_EQ(LineShares({10, 30}, 40), QStringList({"", "25", "75"}));
    EXPECT_EQ(LineShares({1, 2}, 3), QStringList({"", "33,33333", "66,66667"}));
    EXPECT_EQ(LineShares({1, 2}, 0), QStringList({""}));
}
