// The forms of a menu-requirement line (the dish output, the quantities of one product) and of the
// outputs of a dish category.
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/ListCatalogue.h"
#include "data/common/WindowCodes.h"
#include "logic/records/FormRegistry.h"

namespace {

const FieldDescriptors dishOutputFields = {
    Field("Выход блюда", 2, FieldText, "output", 100, 0, 1, 1),
};

FieldDescriptors productQuantityFields(const QString& unit)
{
    const QString total = QStringLiteral("Общее кол-во (") + unit + QStringLiteral(")");
    return {
        Field("Брутто", 2, FieldHeading, "", 0, 0, 0, 0),
        Field("Кол-во на 1 (г.)", 2, FieldText, "k", 100, 0, 2, 0),
        Field(total, 2, FieldText, "kv", 100, 0, 2, 0),
        Field("Нетто", 2, FieldHeading, "", 0, 0, 0, 0),
        Field("Кол-во на 1 (г.)", 2, FieldText, "n", 100, 0, 2, 0),
        Field(total, 2, FieldText, "nv", 100, 0, 2, 0),
    };
}

const FieldDescriptors categoryOutputFields = {
    Field("Категория блюда", 2, FieldList, "", ListDishCategories, 0, 0, 0),
    Field("Тип довольствующегося", 2, FieldList, "", ListEaterTypesAlt, 0, 0, 0),
    Field("Выход 1", 2, FieldText, "output1", 20, 0, 2, 0),
    Field("Выход 2", 2, FieldText, "output2", 20, 0, 2, 0),
    Field("Выход 3", 2, FieldText, "output3", 20, 0, 2, 0),
};

}  // namespace

void RegisterMenuRequirementForms()
{
    RegisterFieldDescriptors(KindMenuRequirementDishes,
                             [](const DescriptorSituation&, DescriptorResult& r) { r.fields = dishOutputFields; });
    RegisterFieldDescriptors(KindMenuRequirementProducts, [](const DescriptorSituation&, DescriptorResult& r) {
        const QVariant unit =
            DbLookupValue(QStringLiteral("select * from products,ed_izmer where products.id=? and products.id_ed_izmer=ed_izmer.id; "),
                          QStringLiteral("ename"), {appState().lineProductId});
        r.fields = productQuantityFields(unit.isNull() ? QString() : unit.toString());
    });
    RegisterFieldDescriptors(KindCategoryOutputs,
                             [](const DescriptorSituation&, DescriptorResult& r) { r.fields = categoryOutputFields; });
}
