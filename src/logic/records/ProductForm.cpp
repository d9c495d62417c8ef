// The form of a product: its own fifteen fields (the last the vitamins' heading), then one field per
// vitamin and mineral with its content in 100 g of the product.
#include "data/common/WindowCodes.h"
#include "nutrition/VitaminLists.h"
#include "logic/records/FormRegistry.h"
#include "logic/records/FormLookups.h"

void RegisterProductForm()
{
    RegisterFieldDescriptors(KindProducts, [](const DescriptorSituation&, DescriptorResult& r) {
        BuildVitaminColumnLists(true, false, true);
        const QString own[8] = {
            QStringLiteral("Группа продуктов/Наименование/Ед.изм./Шифр продукта/Белки, г/Жиры, г/Углеводы, г/"
                           "Калорийность, ккал/Срок хранения/Период срока хранения/Округлять до/% несъедобной части/"
                           "Плановая цена/Скоропортящийся (в журнал бракеража)/Витамины и минералы:"),
            QStringLiteral("2/2/2/2/2/2/2/2/2/2/2/2/2/2/2"),
            QStringLiteral("1/0/1/0/0/0/0/0/0/1/1/0/0/2/10"),
            QStringLiteral("id_product_group/pname/id_ed_izmer/schif/protein/fat/carbohyd/calories/time_storage/"
                           "time_period/rule_okr/procNe/plpris/perishable/"),
            QStringLiteral("2/255/3/0/0/0/0/0/0/5/25/0/0/0/0"),
            QStringLiteral("1/2/1/0/0/0/0/0/1/1/1/0/0/0/0"),
            QStringLiteral("0/0/0/0/0/0/0/0/0/0/0/0/0/0/0"),
            QStringLiteral("0/0/0/2/2/2/2/2/1/0/0/2/2/0/2"),
        };
        r.fields = FieldsWithVitamins(own);
        // The price caption names the base currency (set apart, so that no "/" of a name splits it).
        r.fields[12].caption = QStringLiteral("Плановая цена, ") + BaseCurrencyShortName() + QStringLiteral(", на ед. измер.");
    });
}
