// The forms of dish rows: a recipe row of a tech card (a product, a nested dish or a comment), an output
// of a dish for one eater type, and a dish of a plan-menu day.
#include "data/common/ListCatalogue.h"
#include "data/common/WindowCodes.h"
#include "logic/records/FormRegistry.h"
#include "logic/records/FormLookups.h"

namespace {

// Field 3 of a recipe row and the weights follow the row's kind; a nested dish's gross weight is a
// number with a fraction like a product's.
FieldDescriptors recipeRowFields(bool isComment, bool isCard)
{
    FieldDescriptor third = isComment ? Field("Комментарий", 2, FieldList, "comment", ListRecipeComment, 0, 0, 1)
                          : isCard    ? Field("Вложенное блюдо", 2, FieldList, "id_product", ListDishNames, 0, 0, 1)
                                      : Field("Продукт", 2, FieldList, "id_product", ListProducts, 0, 0, 1);
    const int grossNumber = isComment ? NumberNone : NumberFraction;
    const int weightCheck = isComment && isCard ? CheckNone : CheckRequired;
    return {
        Field("Введите вес блюда для пересчета весов продуктов", 2, FieldText, "vih_kol", 20, 0, 1, 1),
        Field("Блюдо", 2, FieldList, "id_card_recipes", ListDishes, 0, 0, 1),
        Field("Вложить блюдо", 2, FieldCheck, "isCard", 0, 0, 0, 1),
        third,
        Field("Брутто", 2, FieldText, "brutto", 50, 0, grossNumber, weightCheck),
        Field("Нетто", 2, FieldText, "netto", 50, 0, 2, weightCheck),
        Field("Вариант", 2, FieldCheck, "isVariant", 0, 0, 0, 0),
        Field("Комментарий", 2, FieldCheck, "isComment", 0, 0, 0, 0),
        Field("Основной продукт/блюдо", 2, FieldList, "id_MainCard", ListRecipeComponents, 0, 0, 0),
    };
}

const FieldDescriptors outputFields = {
    Field("Блюдо", 2, FieldList, "id_card_recipe", ListDishes, 0, 0, 1),
    Field("Типы довольствующихся", 2, FieldList, "id_type_eating", ListEaterTypesAlt, 0, 0, 1),
    Field("Выход основного блюда, г", 2, FieldText, "output1", 50, 0, 1, 1),
    Field("Выход1 доп. блюда, г", 2, FieldText, "output2", 50, 0, 1, 0),
    Field("Выход2 доп. блюда, г", 2, FieldText, "output3", 50, 0, 1, 0),
};

// A menu type formed by dish categories offers categories and their dishes; one formed by meals, meals
// and the dishes of the menu.
FieldDescriptors planMenuRowFields(int typeMenuStatus)
{
    const bool byCategories = typeMenuStatus == 1;
    return {
        Field("Тип меню", 2, FieldList, "", ListMenuTypes, 0, 0, 1),
        Field("День", 2, FieldList, "id_day", ListMenuTypeDays, 0, 0, 1),
        byCategories ? Field("Категория блюда", 2, FieldList, "id_type_meal", ListMenuDishCategories, 0, 0, 1)
                     : Field("Прием пищи", 2, FieldList, "id_eating", ListMeals, 0, 0, 1),
        Field("Блюдо", 2, FieldList, "id_card_recipes", byCategories ? ListMenuCategoryDishes : ListMenuDishes, 0, 0, 1),
    };
}

bool recipeFlag(long long id, const QString& column)
{
    return LookupFlag(QStringLiteral(" select ") + column + QStringLiteral(" from recipes where id= ?"), column, {id});
}

}  // namespace

void RegisterDishRowForms()
{
    RegisterFieldDescriptors(KindRecipes, [](const DescriptorSituation& s, DescriptorResult& r) {
        if (s.currentRecordId != 0) {
            r.recipeLineIsComment = recipeFlag(s.currentRecordId, QStringLiteral("isComment"));
            r.recipeLineIsCard = recipeFlag(s.currentRecordId, QStringLiteral("isCard"));
        }
        r.fields = recipeRowFields(r.recipeLineIsComment, r.recipeLineIsCard);
    });
    RegisterFieldDescriptors(KindOutputs, [](const DescriptorSituation&, DescriptorResult& r) { r.fields = outputFields; });
    RegisterFieldDescriptors(KindPlanMenu, [](const DescriptorSituation& s, DescriptorResult& r) {
        r.fields = planMenuRowFields(s.typeMenuStatus);
    });
}
