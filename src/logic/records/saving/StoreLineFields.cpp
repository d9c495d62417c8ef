#include "logic/records/saving/StoreLineFields.h"

#include "data/common/DbAccess.h"
#include "data/common/WindowCodes.h"
#include "platform/core/Messages.h"
#include "platform/db/JetValue.h"
#include "logic/records/FieldInputRules.h"
#include "logic/records/RecordDialog.h"
#include "platform/db/JetFunctions.h"


namespace {

constexpr int ProductField = 0;
constexpr int UnitField = 1;
constexpr int QuantityField = 2;
constexpr int PriceField = 3;
constexpr int AmountField = 4;
constexpr int AmountWithVatField = 5;

QString shown(double value)
{
    return NumberText(value);
}

double lookupNumber(const QString& sql, const QString& field)
{
    return db::JetFunctions::leadingNumber(db::JetValue::toText(DbLookupValue(sql, field)));
}

bool vatUsed()
{
    return db::JetValue::textToBoolean(db::JetValue::toText(DbLookupValue(QStringLiteral("select * from inf"), QStringLiteral("NDS"))))
               .value_or(0) != 0;
}

double vatRate(const RecordDialog& dialog)
{
    const double product = lookupNumber(
        QStringLiteral("select * from products where id=%1;").arg(dialog.comboKey(ProductField, 0)), QStringLiteral("P_NDS"));
    return product != 0 ? product : lookupNumber(QStringLiteral("select * from inf"), QStringLiteral("NDS_PR"));
}

double quantityOf(const RecordDialog& dialog)
{
    const QString t = dialog.fieldText(QuantityField).trimmed();
    return t.isEmpty() ? 0.0 : FieldNumber(t);
}

void writeAmountWithVat(RecordDialog& dialog, int digits)
{
    if (dialog.dialogKind() == KindOrders)
        return;   // field 5 of an order line is its store
    if (!vatUsed()) {
        dialog.setFieldText(AmountWithVatField, dialog.fieldText(AmountField));
        return;
    }
    dialog.setFieldText(AmountWithVatField,
                        shown(amountWithVat(FieldNumber(dialog.fieldText(AmountField)), vatRate(dialog), digits)));
}

}  // namespace

QDate useByDate(const QDate& produced, double amount, int period)
{
    const int whole = static_cast<int>(db::JetValue::roundHalfEven(amount));
    switch (period) {
    case 1: return produced.addDays(static_cast<qint64>(db::JetValue::roundHalfEven(amount / 24)));
    case 2: return produced.addDays(whole);
    case 3: return produced.addDays(7LL * whole);
    case 4: return produced.addMonths(whole);
    case 5: return produced.addYears(whole);
    default: return {};
    }
}

double amountWithVat(double amount, double rate, int digits)
{
    return db::JetValue::roundHalfEven(amount * rate / 100 + amount, digits);
}

void SelectDefaultLineUnitOf(RecordDialog& dialog)
{
    if (dialog.comboIndex(ProductField) < 0 || dialog.comboKey(ProductField, 0) <= 0)
        return;
    const long long product = dialog.comboKey(ProductField, 0);
    // The packing of the product's latest batch, else the unit of its card.
    QVariant unit = DbLookupValue(QStringLiteral("select id_ed_izmer from storage where id_product=%1 order by id desc;").arg(product),
                                  QStringLiteral("id_ed_izmer"));
    if (!unit.isValid() || unit.toString().isEmpty())
        unit = DbLookupValue(QStringLiteral("select id_ed_izmer from products where id=%1;").arg(product), QStringLiteral("id_ed_izmer"));
    if (!unit.isValid() || unit.toString().isEmpty())
        return;
    for (int i = 0; i < dialog.comboCount(UnitField); ++i) {
        if (dialog.comboItemKey(UnitField, i) == unit.toLongLong()) {
            dialog.setComboIndex(UnitField, i);
            dialog.setTag(UnitField, QString::number(i));
            return;
        }
    }
}

void ShowBatchStoreNameOf(RecordDialog& dialog)
{
    if (dialog.comboIndex(ProductField) < 0)
        return;
    const QVariant name = DbLookupValue(
        QStringLiteral("select name from storages as ss,storage as s where s.IDSS=ss.IDSS and s.id=%1;").arg(dialog.comboKey(ProductField, 0)),
        QStringLiteral("name"));
    if (name.isValid() && !name.toString().isEmpty())
        dialog.setFieldText(AmountField, name.toString());
}

void ShowBatchUnitNameOf(RecordDialog& dialog)
{
    if (dialog.comboIndex(ProductField) < 0)
        return;
    const QVariant name = DbLookupValue(
        QStringLiteral("select ename from ed_izmer as ed,storage as s where s.id_ed_izmer=ed.id and s.id=%1;").arg(dialog.comboKey(ProductField, 0)),
        QStringLiteral("ename"));
    if (name.isValid() && !name.toString().isEmpty())
        dialog.setFieldText(UnitField, name.toString());
}

void RecalcUseByDateOf(RecordDialog& dialog)
{
    const int kind = dialog.dialogKind();
    if ((kind != KindStoreBalances && kind != KindReceipts) ||
        (!dialog.caption().contains(QLatin1Char('*')) && !dialog.recordModified()))
        return;
    const int useBy = dialog.FieldIndexByCaption(QStringLiteral("Реализовать до"));
    const int madeField = dialog.FieldIndexByCaption(QStringLiteral("Дата выработки"));
    if (useBy < 0 || madeField < 0)
        return;
    const QDateTime made = dialog.dateValue(madeField);
    if (!dialog.fieldText(ProductField).isEmpty() &&
        Messages::show(QStringLiteral("Пересчитать дату реализации с учетом даты выработки и сроком хранения? \"Да\" - "
                                      "пересчитать, \"Нет\" - оставить прежней."),
                       MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    if (dialog.comboIndex(ProductField) < 0) {
        dialog.setDateValue(useBy, made);
        return;
    }
    const QString sql =
        QStringLiteral("select time_storage,time_period from products where id=%1;").arg(dialog.comboKey(ProductField, 0));
    const QVariant period = DbLookupValue(sql, QStringLiteral("time_period"));
    if (!period.isValid() || period.toString().isEmpty()) {
        if (DbRecordCount(sql) == 0)
            dialog.setDateValue(useBy, made);
        return;
    }
    const QDate result = useByDate(made.date(), lookupNumber(sql, QStringLiteral("time_storage")), period.toInt());
    if (result.isValid())
        dialog.setDateValue(useBy, QDateTime(result, made.time()));
}

void RecalcAmountsOf(RecordDialog& dialog)
{
    const int digits = ReadRoundingDigits();
    const double quantity = quantityOf(dialog);
    const double price = FieldNumber(dialog.fieldText(PriceField));
    if (price == 0) {
        if (dialog.dialogKind() != KindOrders)
            dialog.setFieldText(AmountWithVatField, QStringLiteral("0"));
        return;
    }
    dialog.setFieldText(AmountField, shown(db::JetValue::roundHalfEven(quantity * price, digits)));
    writeAmountWithVat(dialog, digits);
}

void RecalcFromAmountOf(RecordDialog& dialog)
{
    const int digits = ReadRoundingDigits();
    const double quantity = quantityOf(dialog);
    writeAmountWithVat(dialog, digits);
    // Without a quantity there is no price to derive: it stays.
    if (quantity == 0)
        return;
    dialog.setFieldText(PriceField,
                        shown(db::JetValue::roundHalfEven(FieldNumber(dialog.fieldText(AmountField)) / quantity, digits)));
}
