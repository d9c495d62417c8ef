// The forms that make the record dialog a parameter dialog: the print options of tech cards (full and
// short) and the search in a list window.
#include "data/common/AppState.h"
#include "data/common/ListCatalogue.h"
#include "data/common/WindowCodes.h"
#include "logic/records/FormRegistry.h"

namespace {

// The print range and basis boxes stand for INF columns the load and the saving rules handle
// themselves; the two switches are bound to their columns.
FieldDescriptors printOptionFields(bool fromPlanMenu)
{
    return {
        Field("Печатать:", 1, FieldHeading, "", 0, 0, 0, 0),
        Field("выбранные технологические карты", 1, FieldCheck, "", 0, 0, 0, 0),
        Field(QStringLiteral("карты ") + (fromPlanMenu ? QStringLiteral("выбранного дня") : QStringLiteral("выбранной категории блюд")),
              0, FieldCheck, "", 0, 0, 0, 0),
        Field(fromPlanMenu ? QStringLiteral("все технологические карты плана-меню") : QStringLiteral("все технологические карты"),
              1, FieldCheck, "", 0, 0, 0, 0),
        Field("Рассчитывать:", 1, FieldHeading, "", 0, 0, 0, 0),
        Field("на 100 грамм выхода", 1, FieldCheck, "", 0, 0, 0, 0),
        Field("на выходы типов довольствующихся", 1, FieldCheck, "", 0, 0, 0, 0),
        Field("Дополнительно:", 1, FieldHeading, "", 0, 0, 0, 0),
        Field("включать рецептуры вложенных блюд", 1, FieldCheck, "vloj", 0, 0, 0, 0),
        Field("печатать общий расход продуктов на блюдо с учетом вложенных блюд", 1, FieldCheck, "genVloj", 0, 0, 0, 0),
    };
}

const FieldDescriptors cardPrintOptionFields = {
    Field("Печатать:", 1, FieldHeading, "", 0, 0, 0, 0),
    Field("выбранные технологические карты", 1, FieldCheck, "", 0, 0, 0, 0),
    Field("карты выбранной категории блюд", 0, FieldCheck, "", 0, 0, 0, 0),
    Field("все технологические карты", 1, FieldCheck, "", 0, 0, 0, 0),
};

const FieldDescriptors searchFields = {
    Field("Найти:", 2, FieldList, "", ListNone, 0, 0, 0),
    Field("Параметры:", 1, FieldHeading, "", 0, 0, 0, 0),
    Field("Поле", 1, FieldList, "", ListSearchFields, 0, 0, 1),
    Field("Направление", 1, FieldList, "", ListSearchDirections, 0, 0, 1),
    Field("Только слово целиком", 2, FieldCheck, "", 0, 0, 0, 0),
    Field("Во всех разделах", 2, FieldCheck, "", 0, 0, 0, 0),
};

}  // namespace

void RegisterParameterForms()
{
    RegisterFieldDescriptors(KindPrintOptions, [](const DescriptorSituation&, DescriptorResult& r) {
        r.fields = printOptionFields(appState().cardPrintFromPlanMenu);
    });
    RegisterFieldDescriptors(KindCardPrintOptions,
                             [](const DescriptorSituation&, DescriptorResult& r) { r.fields = cardPrintOptionFields; });
    RegisterFieldDescriptors(KindSearch, [](const DescriptorSituation&, DescriptorResult& r) { r.fields = searchFields; });
}
