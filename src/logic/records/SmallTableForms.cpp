// The forms of currencies, fixed planned costs, total dish volumes, seasonal losses, the nutrient
// distribution and the meal norms of a food-norm line.
#include "data/common/ListCatalogue.h"
#include "data/common/WindowCodes.h"
#include "logic/records/FormRegistry.h"
#include "logic/records/FormLookups.h"

namespace {

const FieldDescriptors currencyFields = {
    Field("Наименование", 2, FieldText, "namev", 255, 0, 0, 2),
    Field("Краткое наименование", 2, FieldText, "shnamev", 50, 0, 0, 2),
    Field("Основная", 2, FieldCheck, "status", 0, 0, 0, 0),
};

// A function and not a constant, because the caption contains the short name of the base currency.
// A constant would ask for that name during static initialisation, before the program has started,
// and keep it for the whole run.
FieldDescriptors plannedCostFields()
{
    return {
        Field("Тип довольствующегося", 2, FieldList, "id_type_eating", ListEaterTypesAlt, 0, 0, 1),
        Field("Дата", 2, FieldDate, "pldate", 0, 0, 0, 1),
        Field("Плановая стоимость, " + BaseCurrencyShortName(), 2, FieldText, "stoim", 0, 0, 2, 1),
    };
}

// "Точно" and "Интервал" are one choice over the Boolean `status` (True: an interval).
const FieldDescriptors dishVolumeFields = {
    Field("Тип довольствующегося", 2, FieldList, "id_type_eating", ListEaterTypesAlt, 0, 0, 2),
    Field("Прием пищи", 2, FieldList, "id_eating", ListMeals, 0, 0, 2),
    Field("Точно", 2, FieldOption, "status", 0, 0, 0, 0),
    Field("Объем блюд, г", 2, FieldText, "objemMin", 0, 0, 1, 0),
    Field("Интервал", 2, FieldOption, "status", 0, 0, 0, 0),
    Field("Объем блюд (min), г", 2, FieldText, "objemMin", 0, 0, 1, 0),
    Field("Объем блюд (max), г", 2, FieldText, "objemMax", 0, 0, 1, 0),
};

// The captions "День" and "Месяц" occur twice, so the fields are told apart by column or position:
// day_n and mes_n begin the period, day_o and mes_o end it. The headings have an empty column name
// and hold no value. No year is asked for, so 1 September to 31 October names days of the calendar
// and not of one particular year.
const FieldDescriptors seasonalLossFields = {
    Field("Продукт", 2, FieldList, "id_product", ListProducts, 0, 0, 1),
    Field("Период с:", 2, FieldHeading, "", 0, 0, 0, 0),
    Field("День", 1, FieldList, "day_n", ListMonthDays, 0, 0, 2),
    Field("Месяц", 1, FieldList, "mes_n", ListMonths, 0, 0, 2),
    Field("Период по:", 2, FieldHeading, "", 0, 0, 0, 0),
    Field("День", 1, FieldList, "day_o", ListMonthDays, 0, 0, 2),
    Field("Месяц", 1, FieldList, "mes_o", ListMonths, 0, 0, 2),
    Field("Процент потерь (брутто), %", 2, FieldText, "proz", 0, 0, 1, 1),
};

// The two options share the column status, and the exact percentage shares proz1 with the lower
// bound. An exact 25 belongs in proz1 alone, while an interval from 20 to 25 puts 20 in proz1 and
// 25 in proz2. Code that looks a field up by column therefore meets two candidates for both names.
const FieldDescriptors nutrientDistributionFields = {
    Field("Тип питающихся", 1, FieldList, "vidTipDovl", ListInstitutionKinds, 0, 0, 2),
    Field("Прием пищи", 1, FieldList, "id_eating", ListMeals, 0, 0, 2),
    Field("Точно", 1, FieldOption, "status", 0, 0, 0, 0),
    Field("", 1, FieldText, "proz1", 0, 0, 1, 0),
    Field("Интервал", 1, FieldOption, "status", 0, 0, 0, 0),
    Field("от", 1, FieldText, "proz1", 0, 0, 1, 0),
    Field("до", 1, FieldText, "proz2", 0, 0, 1, 0),
};

// The form asks for the meal and its amount but not for the food-norm line they belong to.
const FieldDescriptors normLineFields = {
    Field("Прием пищи", 2, FieldList, "id_eating", ListMeals, 0, 0, 2),
    Field("Норма по приему пищи", 2, FieldText, "kol", 255, 0, 2, 1),
};

}  // namespace

// The lambdas capture nothing: the constant lists have static storage and are copied into the
// result at each request.
void RegisterSmallTableForms()
{
    RegisterFieldDescriptors(KindCurrencies, [](const DescriptorSituation&, DescriptorResult& r) { r.fields = currencyFields; });
    // Building the list inside the lambda asks for the currency name each time the form is
    // requested.
    RegisterFieldDescriptors(KindFixedPlannedCost, [](const DescriptorSituation&, DescriptorResult& r) { r.fields = plannedCostFields(); });
    RegisterFieldDescriptors(KindTotalDishVolumes, [](const DescriptorSituation&, DescriptorResult& r) { r.fields = dishVolumeFields; });
    RegisterFieldDescriptors(KindSeasonalLosses, [](const DescriptorSituation&, DescriptorResult& r) { r.fields = seasonalLossFields; });
    RegisterFieldDescriptors(KindNutrientDistribution,
                             [](const DescriptorSituation&, DescriptorResult& r) { r.fields = nutrientDistributionFields; });
    RegisterFieldDescriptors(KindNormLines, [](const DescriptorSituation&, DescriptorResult& r) { r.fields = normLineFields; });
}
