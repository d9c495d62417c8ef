// The forms of store document lines: expense (22), receipt (24, one batch), write-off (25) and order (28).
#include "data/common/ListCatalogue.h"
#include "data/common/WindowCodes.h"
#include "logic/records/FormRegistry.h"
#include "logic/records/FormLookups.h"
#include "logic/records/StockBatchForm.h"

namespace {

// "Склад" of an expense or write-off line shows the store of the chosen batch; the line itself has no
// store column, so the field is bound to none and nothing writes it.
const FieldDescriptors expenseLineFields = {
    Field("Продукт", 2, FieldList, "id_storage", ListStockBatches, 0, 0, 1),
    Field("Ед.изм.", 2, FieldText, "", 0, 1, 0, 0),
    Field("Количество", 2, FieldText, "quantity", 0, 0, 2, 1),
    Field("Тип довольствующихся", 2, FieldList, "id_type_eating", ListEaterTypesAlt, 0, 0, 1),
    Field("Склад", 2, FieldText, "", 50, 1, 0, 0),
};

const FieldDescriptors writeOffLineFields = {
    Field("Продукт", 2, FieldList, "id_storage", ListStockBatches, 0, 0, 1),
    Field("Ед.изм.", 2, FieldText, "", 0, 1, 0, 0),
    Field("Количество", 2, FieldText, "quantity", 0, 0, 2, 1),
    Field("Причина", 2, FieldText, "why", 255, 0, 0, 0),
    Field("Склад", 2, FieldText, "", 50, 1, 0, 0),
};

// A receipt line is the batch it brings into the store.
FieldDescriptors receiptLineFields()
{
    FieldDescriptors fields = StockBatchFields(false);
    fields[1].caption = QStringLiteral("Ед.изм. (фасовка)");
    return fields;
}

FieldDescriptors orderLineFields()
{
    return {
        Field("Продукт", 2, FieldList, "id_product", ListProducts, 0, 0, 1),
        Field("Ед.изм.", 2, FieldList, "id_ed_izmer", ListUnits, 0, 0, 1),
        Field("Количество", 2, FieldText, "quantity", 0, 0, 2, 1),
        Field("Цена, " + BaseCurrencyShortName(), 2, FieldText, "cost", 0, 0, 2, 1),
        Field("Сумма, " + BaseCurrencyShortName(), 2, FieldText, "sum", 0, 1, 0, 0),
        Field("Склад", 2, FieldList, "IDSS", ListStores, 0, 0, 1),
    };
}

}  // namespace

void RegisterStoreLineForms()
{
    RegisterFieldDescriptors(KindExpense, [](const DescriptorSituation&, DescriptorResult& r) { r.fields = expenseLineFields; });
    RegisterFieldDescriptors(KindReceipts, [](const DescriptorSituation&, DescriptorResult& r) { r.fields = receiptLineFields(); });
    RegisterFieldDescriptors(KindWriteOffs, [](const DescriptorSituation&, DescriptorResult& r) { r.fields = writeOffLineFields; });
    RegisterFieldDescriptors(KindOrders, [](const DescriptorSituation&, DescriptorResult& r) { r.fields = orderLineFields(); });
}
