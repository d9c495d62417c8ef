// The forms of the simple reference books: dish categories, processing types, eater types, meals,
// product groups, vitamins, vitamin contents and replacements.
#include "data/common/DbAccess.h"
#include "data/common/ListCatalogue.h"
#include "data/common/WindowCodes.h"
#include "logic/records/FormRegistry.h"

namespace {

// Columns: caption, width, control, field, size or list, locked, number, check.
const FieldDescriptors dishCategoryFields = {
    Field("Категория блюд", 2, FieldText, "tname", 255, 0, 0, 2),
};

const FieldDescriptors processingTypeFields = {
    Field("Вид обработки", 2, FieldText, "cname", 255, 0, 0, 2),
};

const FieldDescriptors eaterTypeFields = {
    Field("Наименование", 2, FieldText, "ename", 255, 0, 0, 2),
    Field("Краткое наименование", 2, FieldText, "shname", 31, 0, 0, 2),
    Field("Код категории", 2, FieldText, "kod", 10, 0, 0, 0),
    Field("Тип меню", 2, FieldList, "id_type_menu", ListMenuTypes, 0, 0, 1),
    Field("Стоит на довольствии", 1, FieldCheck, "status", 0, 0, 0, 0),
    Field("Сотрудники", 1, FieldCheck, "Pes", 0, 0, 0, 0),
    Field("Тип категории", 1, FieldList, "tip", ListInstitutionKinds, 0, 0, 1),
};

// Under the 2023 edition of the kindergarten rules a meal has no time of its own.
const FieldDescriptors mealFieldsWithoutTime = {
    Field("Наименование", 2, FieldText, "ename", 100, 0, 0, 2),
};

// This list serves for each edition code other than 2023, including one that could not be read.
const FieldDescriptors mealFields = {
    Field("Наименование", 2, FieldText, "ename", 100, 0, 0, 2),
    Field("Время приема", 2, FieldTime, "time", 0, 0, 0, 0),
};

const FieldDescriptors productGroupFields = {
    Field("Наименование", 2, FieldText, "pname", 255, 0, 0, 2),
};

const FieldDescriptors vitaminFields = {
    Field("Наименование", 2, FieldText, "vname", 255, 0, 0, 2),
    Field("Краткое наименование", 2, FieldText, "shname", 10, 0, 0, 2),
    Field("Участвует в расчетах", 2, FieldCheck, "ispCard", 0, 0, 0, 0),
};

// The content is stored per 100 g of product, so an amount known for another weight has to be
// converted first: 12 in 50 g is entered as 24. The vitamin list also offers preparations, unlike
// the product list above it.
const FieldDescriptors vitaminContentFields = {
    Field("Продукт", 2, FieldList, "id_product", ListProducts, 0, 0, 1),
    Field("Витамин", 2, FieldList, "id_vitamin", ListVitaminsAndPreparations, 0, 0, 2),
    Field("Содержание на 100 г", 2, FieldText, "quantity", 0, 0, 2, 1),
};

// Both lists offer the same products and differ just in the column they write, so swapping the two
// columns would reverse the replacement. The weights form a ratio: 50 and 100 mean that 50 g of
// the substitute stand for 100 g of the product.
const FieldDescriptors replacementFields = {
    Field("Продукт", 2, FieldList, "id_product", ListProducts, 0, 0, 1),
    Field("Продукт-заменитель", 2, FieldList, "id_product_replace", ListProducts, 0, 0, 2),
    Field("Вес заменителя, г", 2, FieldText, "repl_weight", 0, 0, 2, 1),
    Field("На вес продукта, г", 2, FieldText, "pr_weight", 0, 0, 2, 1),
};

// The legal-act code of the kindergarten rules in force; 4 is the 2023 edition.
constexpr int SanpinEdition2023 = 4;

// Registers a form whose fields do not depend on the record or on settings. The list must live as
// long as the registration, so pass one of the constants above and not a temporary.
void registerFixed(int code, const FieldDescriptors& fields)
{
    // The capture is by reference, but each request assigns a copy to the result, so a caller that
    // edits its fields leaves the constant unchanged.
    RegisterFieldDescriptors(code, [&fields](const DescriptorSituation&, DescriptorResult& r) { r.fields = fields; });
}

}  // namespace

void RegisterSimpleReferenceForms()
{
    registerFixed(KindDishCategories, dishCategoryFields);
    registerFixed(KindProcessingTypes, processingTypeFields);
    registerFixed(KindEaterTypes, eaterTypeFields);
    // Meals cannot go through registerFixed, because the choice between the two lists is made anew
    // at each request.
    RegisterFieldDescriptors(KindMeals, [](const DescriptorSituation&, DescriptorResult& r) {
        const QVariant act = DbLookupValue(QStringLiteral("select * from inf"), QStringLiteral("newsanpin"));
        // The leading "0" turns a null or empty value into 0 instead of a failed conversion, and
        // "4" becomes "04", still read as decimal 4. Text that is no whole number also ends as 0
        // and so selects the form with a time.
        const int code = (QStringLiteral("0") + act.toString()).toInt();
        r.fields = code == SanpinEdition2023 ? mealFieldsWithoutTime : mealFields;
    });
    registerFixed(KindProductGroups, productGroupFields);
    registerFixed(KindVitamins, vitaminFields);
    registerFixed(KindVitaminContents, vitaminContentFields);
    registerFixed(KindReplacements, replacementFields);
}
