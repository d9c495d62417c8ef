#include "logic/records/saving/StoreLineFields.h"
#include "logic/stock/DocumentTotal.h"

#include "data/common/DbAccess.h"
#include "data/common/WindowCodes.h"
#include "platform/core/Messages.h"
#include "platform/db/JetValue.h"
#include "logic/records/FieldInputRules.h"
#include "logic/records/RecordDialog.h"
#include "platform/db/JetFunctions.h"

#include <optional>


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

double lookupNumber(const QString& sql, const QString& field, const std::vector<QVariant>& params = {})
{
    return db::JetFunctions::leadingNumber(db::JetValue::toText(DbLookupValue(sql, field, params)));
}

bool vatUsed()
{
    return db::JetValue::textToBoolean(db::JetValue::toText(DbLookupValue(QStringLiteral("select * from inf"), QStringLiteral("NDS"))))
               .value_or(0) != 0;
}

double vatRate(const RecordDialog& dialog)
{
    const double product = lookupNumber(QStringLiteral("select * from products where id=?;"), QStringLiteral("P_NDS"),
                                        {dialog.comboKey(ProductField, 0)});
    return product != 0 ? product : lookupNumber(QStringLiteral("select * from inf"), QStringLiteral("NDS_PR"));
}

double quantityOf(const RecordDialog& dialog)
{
    const QString t = dialog.fieldText(QuantityField).trimmed();
    return t.isEmpty() ? 0.0 : FieldNumber(t);
}

void writeAmountWithVat(RecordDialog& dialog)
{
    if (dialog.dialogKind() == KindOrders)
        return;   // field 5 of an order line is its store
    if (!vatUsed()) {
        dialog.setFieldText(AmountWithVatField, dialog.fieldText(AmountField));
        return;
    }
    dialog.setFieldText(AmountWithVatField,
                        shown(amountWithVat(FieldNumber(dialog.fieldText(AmountField)), vatRate(dialog))));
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

double amountWithVat(double amount, double rate)
{
    return db::JetValue::roundMoney(amount * rate / 100 + amount);
}

void SelectDefaultLineUnitOf(RecordDialog& dialog)
{
    if (dialog.comboIndex(ProductField) < 0 || dialog.comboKey(ProductField, 0) <= 0)
        return;
    const long long product = dialog.comboKey(ProductField, 0);
    // The packing of the product's latest batch, else the unit of its card.
    QVariant unit = DbLookupValue(QStringLiteral("select id_ed_izmer from storage where id_product=? order by id desc;"),
                                  QStringLiteral("id_ed_izmer"), {product});
    if (!unit.isValid() || unit.toString().isEmpty())
        unit = DbLookupValue(QStringLiteral("select id_ed_izmer from products where id=?;"), QStringLiteral("id_ed_izmer"), {product});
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
    const QVariant name = DbLookupValue(QStringLiteral("select name from storages as ss,storage as s where s.IDSS=ss.IDSS and s.id=?;"),
                                        QStringLiteral("name"), {dialog.comboKey(ProductField, 0)});
    if (name.isValid() && !name.toString().isEmpty())
        dialog.setFieldText(AmountField, name.toString());
}

void ShowBatchUnitNameOf(RecordDialog& dialog)
{
    if (dialog.comboIndex(ProductField) < 0)
        return;
    const QVariant name =
        DbLookupValue(QStringLiteral("select ename from ed_izmer as ed,storage as s where s.id_ed_izmer=ed.id and s.id=?;"),
                      QStringLiteral("ename"), {dialog.comboKey(ProductField, 0)});
    if (name.isValid() && !name.toString().isEmpty())
        dialog.setFieldText(UnitField, name.toString());
}

namespace {

bool storeLineWithUseBy(const RecordDialog& dialog)
{
    return dialog.dialogKind() == KindStoreBalances || dialog.dialogKind() == KindReceipts;
}

// The use-by date the line's product and production date give; nullopt when the product's card names
// no shelf life (the date shown stays). A line without a product of the list is used by its production day.
std::optional<QDateTime> reckonedUseBy(const RecordDialog& dialog, int madeField)
{
    const QDateTime made = dialog.dateValue(madeField);
    if (dialog.comboIndex(ProductField) < 0)
        return made;
    const QString sql = QStringLiteral("select time_storage,time_period from products where id=?;");
    const std::vector<QVariant> product{dialog.comboKey(ProductField, 0)};
    const QVariant period = DbLookupValue(sql, QStringLiteral("time_period"), product);
    if (!period.isValid() || period.toString().isEmpty()) {
        if (DbRecordCount(sql, product) == 0)
            return made;
        return std::nullopt;
    }
    const QDate result = useByDate(made.date(), lookupNumber(sql, QStringLiteral("time_storage"), product), period.toInt());
    if (!result.isValid())
        return std::nullopt;
    return QDateTime(result, made.time());
}

QString useByBasis(const RecordDialog& dialog, int madeField)
{
    return QString::number(dialog.comboKey(ProductField, 0)) + QLatin1Char('|') + dialog.fieldText(madeField);
}

// True when neither the product nor the production date changed under the date the use-by field shows
// since it was given, typed or loaded.
bool useByBasisKept(RecordDialog& dialog, int madeField)
{
    const QString& basis = dialog.state().useByBasis;
    if (!basis.isNull())
        return basis == useByBasis(dialog, madeField);
    const bool newLine = dialog.caption().contains(QLatin1Char('*'));
    return !newLine && dialog.tag(ProductField) == QString::number(dialog.comboIndex(ProductField)) &&
           dialog.tag(madeField) == dialog.fieldText(madeField);
}

void giveUseBy(RecordDialog& dialog, int useBy, int madeField, const QDateTime& date)
{
    dialog.setDateValue(useBy, date);
    dialog.state().useByReckoned = dialog.fieldText(useBy);
    dialog.state().useByBasis = useByBasis(dialog, madeField);
}

}  // namespace

void RecalcUseByDateOf(RecordDialog& dialog)
{
    if (!storeLineWithUseBy(dialog) || (!dialog.caption().contains(QLatin1Char('*')) && !dialog.recordModified()))
        return;
    const int useBy = dialog.FieldIndexByCaption(QStringLiteral("Реализовать до"));
    const int madeField = dialog.FieldIndexByCaption(QStringLiteral("Дата выработки"));
    if (useBy < 0 || madeField < 0)
        return;
    if (useByBasisKept(dialog, madeField))
        return;
    const std::optional<QDateTime> reckoned = reckonedUseBy(dialog, madeField);
    if (!reckoned || dialog.dateValue(useBy) == *reckoned)
        return;
    // A date nobody typed follows the product and its production date as they are chosen; a date the
    // user typed, or the stored one of a batch being corrected, is only changed when they say so at OK.
    // Asking here, as the focus leaves for the next field, would take the quantity and price typed next.
    const bool newLine = dialog.caption().contains(QLatin1Char('*'));
    if (dialog.fieldText(ProductField).isEmpty() || (newLine && !dialog.state().useByTyped)) {
        giveUseBy(dialog, useBy, madeField, *reckoned);
        return;
    }
    dialog.state().useByAskAtOk = true;
}

void NoteTypedUseByDateOf(RecordDialog& dialog, int index)
{
    const int useBy = dialog.FieldIndexByCaption(QStringLiteral("Реализовать до"));
    const int madeField = dialog.FieldIndexByCaption(QStringLiteral("Дата выработки"));
    if (!storeLineWithUseBy(dialog) || index != useBy || madeField < 0)
        return;
    // Until the program reckons a use-by date, a new line shows its production day there.
    RecordDialogState& state = dialog.state();
    const QString programs = state.useByReckoned.isNull() ? dialog.fieldText(madeField) : state.useByReckoned;
    if (dialog.fieldText(useBy) == programs)
        return;
    // The date typed is the user's answer: nothing is asked about it at OK.
    state.useByTyped = true;
    state.useByBasis = useByBasis(dialog, madeField);
    state.useByAskAtOk = false;
}

void SettleUseByDateOf(RecordDialog& dialog)
{
    const int useBy = dialog.FieldIndexByCaption(QStringLiteral("Реализовать до"));
    const int madeField = dialog.FieldIndexByCaption(QStringLiteral("Дата выработки"));
    if (!storeLineWithUseBy(dialog) || useBy < 0 || madeField < 0 || !dialog.state().useByAskAtOk)
        return;
    dialog.state().useByAskAtOk = false;
    const std::optional<QDateTime> reckoned = reckonedUseBy(dialog, madeField);
    if (!reckoned || dialog.dateValue(useBy) == *reckoned)
        return;
    if (Messages::show(QStringLiteral("Пересчитать дату реализации с учетом даты выработки и сроком хранения? \"Да\" - "
                                      "пересчитать, \"Нет\" - оставить прежней."),
                       MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes)
        giveUseBy(dialog, useBy, madeField, *reckoned);
}

void RecalcAmountsOf(RecordDialog& dialog)
{
    const double quantity = quantityOf(dialog);
    const double price = FieldNumber(dialog.fieldText(PriceField));
    if (price == 0) {
        if (dialog.dialogKind() != KindOrders)
            dialog.setFieldText(AmountWithVatField, QStringLiteral("0"));
        return;
    }
    // The line's sum as its document holds it, to the kopeck (29,05 for 29,045), whatever the rounding
    // of quantities.
    dialog.setFieldText(AmountField, shown(StoreLineSum(quantity, price)));
    writeAmountWithVat(dialog);
}

void RecalcFromAmountOf(RecordDialog& dialog)
{
    const int digits = ReadRoundingDigits();
    const double quantity = quantityOf(dialog);
    writeAmountWithVat(dialog);
    // Without a quantity there is no price to derive: it stays.
    if (quantity == 0)
        return;
    // An amount that is what the quantity and the price make was not changed: the price stays as it
    // was typed (99,99 on 0,333 kg, not the 99,991 its rounded amount would give back).
    const double price = FieldNumber(dialog.fieldText(PriceField));
    if (FieldNumber(dialog.fieldText(AmountField)) == StoreLineSum(quantity, price))
        return;
    dialog.setFieldText(PriceField,
                        shown(db::JetValue::roundHalfEven(FieldNumber(dialog.fieldText(AmountField)) / quantity, digits)));
}
