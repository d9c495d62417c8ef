// The form of a physiological norm: the daily need of protein, fat, carbohydrates and energy, then one
// field per vitamin and mineral that takes part in the calculations.
#include "data/common/WindowCodes.h"
#include "nutrition/VitaminLists.h"
#include "logic/records/FormRegistry.h"
#include "logic/records/FormLookups.h"

void RegisterPhysiologicalNormForm()
{
    RegisterFieldDescriptors(KindPhysiologicalNorms, [](const DescriptorSituation&, DescriptorResult& r) {
        BuildVitaminColumnLists(true, false, false);
        const QString own[8] = {
            QStringLiteral("Тип довольствующихся/Пищевая ценность:/Белки, г/Жиры, г/Углеводы, г/Калорийность, ккал/"
                           "Витамины и минералы:"),
            QStringLiteral("2/2/2/2/2/2/2"),
            QStringLiteral("1/10/0/0/0/0/10"),
            QStringLiteral("id_type_eating//nprotein/nfat/ncarbohyd/ncalories/"),
            QStringLiteral("18/0/15/15/15/15/0"),
            QStringLiteral("2/0/1/1/1/1/0"),
            QStringLiteral("0/0/0/0/0/0/0"),
            QStringLiteral("0/0/2/2/2/2/2"),
        };
        r.fields = FieldsWithVitamins(own);
    });
}
