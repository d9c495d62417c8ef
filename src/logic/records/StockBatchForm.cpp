// The form of a stock batch: twelve fields, or fourteen with the delivery date and time.
#include "data/common/ListCatalogue.h"
#include "data/common/WindowCodes.h"
#include "logic/records/FormRegistry.h"
#include "logic/records/FormLookups.h"
#include "logic/records/StockBatchForm.h"

FieldDescriptors StockBatchFields(bool withDelivery)
{
    const QString currency = BaseCurrencyShortName();
    FieldDescriptors fields = {
        Field("Продукт", 2, FieldList, "id_product", ListProducts, 0, 0, 1),
        Field("Ед.изм.", 2, FieldList, "id_ed_izmer", ListUnits, 0, 0, 1),
        Field("Количество", 2, FieldText, "quantity", 0, 0, 2, 1),
        Field("Цена, " + currency, 2, FieldText, "cost", 0, 0, 2, 1),
        Field("Сумма, " + currency, 2, FieldText, "sum", 0, 0, 2, 1),
        Field("Сумма с НДС, " + currency, 2, FieldText, "sum_NDS", 0, 1, 0, 0),
        Field("Температура хранения, °C", 2, FieldText, "temphr", 0, 0, 2, 0),
        Field("Дата выработки", 2, FieldDate, "date_izg", 0, 0, 0, 0),
        Field("Реализовать до", 2, FieldDate, "date_realization", 0, 0, 0, 1),
        Field("Изготовитель", 2, FieldText, "izg", 0, 0, 0, 0),
        Field("Номер документа о безопасности", 2, FieldText, "nom_sert", 0, 0, 0, 0),
        Field("Склад", 2, FieldList, "IDSS", ListStores, 0, 0, 1),
    };
    if (withDelivery) {
        fields << Field("Дата поставки", 2, FieldDate, "rddate", 0, 0, 0, 0)
               << Field("Время поставки", 2, FieldTime, "rdtime", 0, 0, 0, 1);
    }
    return fields;
}

// The delivery date and time belong to a batch entered as a stock balance; the list of balances offers
// them for such a batch, a new one and a copy.
bool StockBatchHasDelivery(const DescriptorSituation& s)
{
    const bool balance = s.currentRecordId != 0 &&
                         LookupFlag(QStringLiteral("select * from storage where id=?;"), QStringLiteral("status"),
                                    {s.currentRecordId});
    if (balance)
        return s.stockRowFromList;
    const bool edited = s.currentRecordId != 0 && !s.copyRecord;
    return !(edited || !s.stockRowFromList);
}

void RegisterStockBatchForm()
{
    RegisterFieldDescriptors(KindStoreBalances, [](const DescriptorSituation& s, DescriptorResult& r) {
        r.fields = StockBatchFields(StockBatchHasDelivery(s));
    });
}
