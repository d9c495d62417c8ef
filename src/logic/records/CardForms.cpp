// The forms of a tech card (its general data, composition per 100 g, losses and evaluation) and of a
// recipe collection.
#include "data/common/ListCatalogue.h"
#include "data/common/WindowCodes.h"
#include "logic/records/FormRegistry.h"
#include "logic/records/FormLookups.h"

namespace {

// The planned cost is a number with a fraction, as every amount of money is. "С,%" begins with the
// Cyrillic Es, the composition captions with Latin letters.
FieldDescriptors techCardFields()
{
    return {
        Field("Общая информация:", 2, FieldHeading, "", 0, 0, 0, 0),
        Field("Категория блюда", 2, FieldList, "id_type_meal", ListDishCategories, 0, 0, 1),
        Field("Номер", 2, FieldText, "number", 10, 0, 0, 1),
        Field("Наименование", 2, FieldText, "cname", 255, 0, 0, 2),
        Field("Технология приготовления", 2, FieldNote, "description", 0, 0, 0, 0),
        Field("Вид обработки", 2, FieldList, "id_type_culinary", ListProcessingTypes, 0, 0, 1),
        Field("Сборник рецептур", 2, FieldList, "id_receptur", ListCollectionShortNames, 0, 0, 1),
        Field("Цена, " + BaseCurrencyShortName(), 2, FieldText, "cost", 0, 0, 2, 0),
        Field("Химический состав:", 2, FieldHeading, "", 0, 0, 0, 0),
        Field("Белки на 100г, г", 2, FieldText, "protein", 0, 0, 2, 1),
        Field("Жиры на 100г, г", 2, FieldText, "fat", 0, 0, 2, 1),
        Field("Углеводы на 100г, г", 2, FieldText, "carbohyd", 0, 0, 2, 1),
        Field("Калорийность на 100г, ккал", 2, FieldText, "calories", 0, 0, 2, 1),
        Field("Ca на 100г, мг", 2, FieldText, "ca", 0, 0, 2, 0),
        Field("Fe на 100г, мг", 2, FieldText, "fe", 0, 0, 2, 0),
        Field("B1 на 100г, мг", 2, FieldText, "b1", 0, 0, 2, 0),
        Field("B2 на 100г, мг", 2, FieldText, "b2", 0, 0, 2, 0),
        Field("C на 100г, мг", 2, FieldText, "c", 0, 0, 2, 0),
        Field("Потери:", 2, FieldHeading, "", 0, 0, 2, 0),
        Field("Белки,%", 2, FieldText, "pr_protein", 0, 0, 2, 0),
        Field("Жиры,%", 2, FieldText, "pr_fat", 0, 0, 2, 0),
        Field("Углеводы,%", 2, FieldText, "pr_carbohyd", 0, 0, 2, 0),
        Field("Калорийность,%", 2, FieldText, "pr_call", 0, 0, 2, 0),
        Field("Ca,%", 2, FieldText, "pr_ca", 0, 0, 2, 0),
        Field("Fe,%", 2, FieldText, "pr_fe", 0, 0, 2, 0),
        Field("B1,%", 2, FieldText, "pr_b1", 0, 0, 2, 0),
        Field("B2,%", 2, FieldText, "pr_b2", 0, 0, 2, 0),
        Field("С,%", 2, FieldText, "pr_c", 0, 0, 2, 0),
        Field("Органолептическая оценка:", 2, FieldHeading, "", 0, 0, 0, 0),
        Field("", 2, FieldNote, "orgOc", 0, 0, 0, 0),
    };
}

const FieldDescriptors recipeCollectionFields = {
    Field("Наименование", 2, FieldText, "namev", 255, 0, 0, 2),
    Field("Краткое наименование", 2, FieldText, "namesh", 50, 0, 0, 2),
};

}  // namespace

void RegisterCardForms()
{
    RegisterFieldDescriptors(KindTechCards, [](const DescriptorSituation&, DescriptorResult& r) { r.fields = techCardFields(); });
    RegisterFieldDescriptors(KindRecipeCollections,
                             [](const DescriptorSituation&, DescriptorResult& r) { r.fields = recipeCollectionFields; });
}
