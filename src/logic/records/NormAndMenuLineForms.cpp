// The forms of a food norm, a day-menu line and an entry of the vitaminisation journal.
#include "data/common/ListCatalogue.h"
#include "data/common/WindowCodes.h"
#include "logic/records/FormRegistry.h"
#include "logic/records/FormLookups.h"

namespace {

const FieldDescriptors foodNormFields = {
    Field("Тип довольствующихся", 2, FieldList, "id_type_eating", ListEaterTypes, 0, 0, 1),
    Field("Группа продуктов", 2, FieldList, "gname", ListNormGroups, 0, 0, 0),
    Field("Норма по группе продуктов", 2, FieldText, "norm", 0, 0, 2, 1),
    Field("Продукт", 2, FieldList, "id_product", ListProducts, 0, 0, 2),
};

// By meals: meals and every dish of the menu; by dish categories: categories and their dishes.
FieldDescriptors dayMenuLineFields(int typeMenuStatus)
{
    return {
        typeMenuStatus == 2 ? Field("Прием пищи", 2, FieldList, "id_eating", ListMeals, 0, 0, 1)
                            : Field("Категория блюда", 2, FieldList, "id_eating", ListMenuDishCategories, 0, 0, 1),
        Field("Блюдо", 2, FieldList, "id_card_recipe", typeMenuStatus == 1 ? ListMenuCategoryDishes : ListMenuDishes, 0, 0, 1),
        Field("Тип довольствующихся", 2, FieldList, "id_type_eating", ListEaterTypesFiltered, 0, 0, 1),
        Field("Количество довольствующихся", 2, FieldText, "quantity", 0, 0, 1, 1),
    };
}

const FieldDescriptors vitaminJournalFields = {
    Field("Дата", 2, FieldDate, "vdate", 0, 0, 0, 1),
    Field("Витамин", 2, FieldList, "id_vitamin", ListVitaminsAndPreparations, 0, 0, 1),
    Field("Блюдо", 2, FieldList, "id_cards_recipes", ListDishes, 0, 0, 1),
    Field("Количество питающихся", 2, FieldText, "quantity_eatings", 0, 0, 1, 1),
    Field("Количество витамина, г", 2, FieldText, "quantity_vita", 0, 0, 2, 1),
    Field("Общее количество, г", 2, FieldText, "qv", 0, 1, 0, 0),
    Field("Время внесения", 2, FieldTime, "time1", 0, 0, 0, 1),
    Field("Время приема", 2, FieldTime, "time2", 0, 0, 0, 1),
    Field("Примечание", 2, FieldNote, "notes", 0, 0, 0, 0),
};

}  // namespace

void RegisterNormAndMenuLineForms()
{
    RegisterFieldDescriptors(KindFoodNorms, [](const DescriptorSituation&, DescriptorResult& r) { r.fields = foodNormFields; });
    RegisterFieldDescriptors(KindDayMenus, [](const DescriptorSituation& s, DescriptorResult& r) {
        r.fields = dayMenuLineFields(s.typeMenuStatus);
        // The dish list of the line is filtered by the category of the line's dish (0 for a new line).
        r.setsDialogCategoryId = true;
        r.dialogCategoryId = static_cast<long long>(LookupNumber(
            QStringLiteral("select * from card_recipes as c,day_menu_point as d where d.id_card_recipe=c.id and d.id=? ;"),
            QStringLiteral("id_type_meal"), {s.currentRecordId}));
    });
    RegisterFieldDescriptors(KindVitaminisationJournal,
                             [](const DescriptorSituation&, DescriptorResult& r) { r.fields = vitaminJournalFields; });
}
