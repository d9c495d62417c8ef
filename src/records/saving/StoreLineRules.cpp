/*
 * Checks a store line before it is saved, as separate steps of the save sequence. Each step takes
 * the shared SaveContext and either lets the sequence continue or refuses, usually with a message
 * and a field to return to. Some steps look fields up by caption and skip a missing one; others
 * rely on fixed positions: 0 for the product or batch, 1 for the unit, 2 for the quantity, 3 for
 * the price or eater type. The document comes from the application state and its date from the
 * dialog state, so both must be set before these steps run.
 */
#include "records/saving/StoreLineRules.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/WindowCodes.h"
#include "data/common/SqlLiterals.h"
#include "platform/core/Messages.h"
#include "platform/db/JetValue.h"
#include "logic/records/RecordDialog.h"
#include "logic/records/saving/StoreLineFields.h"
#include "platform/db/JetFunctions.h"
#include "logic/stock/BatchBalance.h"
#include "platform/db/JetParameters.h"

#include <QLocale>

namespace {

int field(const SaveContext& ctx, const QString& caption)
{
    return ctx.dialog.FieldIndexByCaption(caption);
}

QString longDate(const QDate& date)
{
    return QLocale(QLocale::Russian, QLocale::Russia).toString(date, QStringLiteral("dd MMMM yyyy"));
}

QString notInStockMessage(const QDate& date)
{
    return QStringLiteral("На складе на ") + longDate(date) + QStringLiteral("г. нет данного продукта!");
}

// The stock question: true when the user lets the line take more than is left.
StepResult compareWithStock(SaveContext& ctx, const std::optional<BatchStock>& stock, const QDate& date, int quantityField)
{
    // No balance at all is refused outright, without the choice offered for a shortage.
    if (!stock)
        return ctx.refuse(notInStockMessage(date));
    const double available = stock->remainder();
    const double quantity = db::JetFunctions::leadingNumber(ctx.text(quantityField));
    // Taking exactly what is left is allowed: with 10 available, 10 passes and 11 brings up the
    // question.
    if (quantity <= available)
        return StepResult::Continue;
    const QString question = QStringLiteral("На складе не хватает продукта либо вы неправильно заполнили поле Количество! "
                                            "Доступно: ") +
                             QLocale().toString(available, 'g', 15) + QStringLiteral(" единиц продукта. Продолжить?");
    // "No" is the preset answer, so a shortage is accepted only by a deliberate "Yes". Otherwise
    // the cursor goes back to the quantity and the save stops.
    if (Messages::show(question, MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No) == MsgAnswer::Yes)
        return StepResult::Continue;
    ctx.dialog.focusField(quantityField, true);
    return StepResult::Refused;
}

QDateTime storedDate(const QString& sql, const QString& column, const db::SqlParams& params)
{
    const QVariant value = DbLookupValue(sql, column, params);
    // A missing row, Null, an empty text and an unreadable date all end as a null QDateTime, so
    // callers need only one isNull test.
    if (!value.isValid() || value.isNull() || value.toString().isEmpty())
        return {};
    const std::optional<double> date = db::JetValue::toDateNumber(value);
    return date ? db::JetValue::fromJetDate(*date) : QDateTime();
}

}  // namespace

StepResult stockRowGuard(SaveContext& ctx)
{
    // A changed record is going to be stored anyway, and id 0 has no stored row to look at.
    if (ctx.modified || ctx.recordId == 0)
        return StepResult::Continue;
    const QString sql = QStringLiteral("select * from storage where id=?;");
    // Status -1 marks a row entered directly rather than through a receipt; a status that can't be
    // read counts as 0, thus not direct.
    const bool direct =
        db::JetValue::textToBoolean(db::JetValue::toText(DbLookupValue(sql, QStringLiteral("status"), {ctx.recordId}))).value_or(0)
        == -1;
    const QVariant delivery = DbLookupValue(sql, QStringLiteral("rddate"), {ctx.recordId});
    if (direct && (!delivery.isValid() || delivery.isNull())) {
        // The dialog and the context each hold a modified flag. Both are set, so that later steps
        // reading either one see a record to store.
        ctx.dialog.MarkRecordModified();
        ctx.modified = true;
    }
    return StepResult::Continue;
}

StepResult useByDateQuestion(SaveContext& ctx)
{
    SettleUseByDateOf(ctx.dialog);
    return StepResult::Continue;
}

StepResult productionDates(SaveContext& ctx)
{
    const int made = field(ctx, QStringLiteral("Дата выработки"));
    const int useBy = field(ctx, QStringLiteral("Реализовать до"));
    // Windows without a production date, and lines where it is left empty, have nothing to compare
    // and pass.
    if (made < 0)
        return StepResult::Continue;
    const QDateTime production = ctx.dialog.dateValue(made);
    if (production.isNull())
        return StepResult::Continue;
    // Equal dates pass; only a production date later than the use-by date is refused, with the
    // cursor put back on the production date.
    if (useBy >= 0 && !ctx.dialog.dateValue(useBy).isNull() && production > ctx.dialog.dateValue(useBy))
        return ctx.refuse(QStringLiteral("Дата выработки не может быть больше даты реализации. Измените введенное значение."), made);

    QDateTime delivery;
    const int deliveryField = field(ctx, QStringLiteral("Дата поставки"));
    if (ctx.kind == KindStoreBalances) {
        // A new row is never a direct balance by this test, and the short circuit spares it a
        // query for a row that doesn't exist yet.
        const bool directBalance =
            !ctx.addsRow() && db::JetValue::textToBoolean(db::JetValue::toText(DbLookupValue(
                                  QStringLiteral("select * from storage where id=?;"), QStringLiteral("status"),
                                  {ctx.recordId}))) == -1;
        // A new stock row is measured against its own delivery date, as an edited direct balance is.
        if ((directBalance || ctx.addsRow()) && deliveryField >= 0)
            delivery = ctx.dialog.dateValue(deliveryField);
        else
            delivery = storedDate(QStringLiteral("select rdate from receipt, storage where storage.id_receipt =receipt.id and  "
                                                 "storage.id=?;"),
                                  QStringLiteral("rdate"), {ctx.recordId});
    } else {
        // Receipt lines have no delivery date of their own here; the date of the receipt currently
        // open stands for it.
        delivery = storedDate(QStringLiteral("select rdate from receipt where id=?;"), QStringLiteral("rdate"),
                              {appState().currentDocumentId});
    }
    // With no delivery date known, today at midnight is the limit, so a production date of
    // tomorrow is still refused.
    if (delivery.isNull())
        delivery = QDateTime(QDate::currentDate(), QTime(0, 0));
    if (production > delivery) {
        // The time is shown only when it matters: a delivery on 08.12.2026 at midnight reads
        // "08.12.2026", one at half past two "08.12.2026 14:30:00". The comparison above uses the
        // full date and time in both cases.
        const QString shown = delivery.time() == QTime(0, 0) ? delivery.date().toString(QStringLiteral("dd.MM.yyyy"))
                                                             : delivery.toString(QStringLiteral("dd.MM.yyyy H:mm:ss"));
        return ctx.refuse(QStringLiteral("Дата выработки не может быть больше даты поставки ") + shown +
                              QStringLiteral(". Измените введенное значение."),
                          made);
    }
    return StepResult::Continue;
}

StepResult nonZeroQuantity(SaveContext& ctx)
{
    const int quantity = field(ctx, QStringLiteral("Количество"));
    // Text that doesn't start with a number reads as 0 and is refused like a typed 0. Negative
    // quantities pass this step.
    if (quantity >= 0 && db::JetFunctions::leadingNumber(ctx.text(quantity)) == 0)
        return ctx.refuse(QStringLiteral("Введите количество отличное от нуля."), quantity);
    return StepResult::Continue;
}

StepResult writeOffStock(SaveContext& ctx)
{
    const QDate date = ctx.dialog.state().lineDocumentDate;
    BalanceScope scope;
    scope.date = date;
    // The line being edited is left out of the balance, or its stored quantity would count against
    // itself. With 10 received and this line stored as 4, the remainder is 10 and not 6, so
    // raising it to 9 brings no question.
    scope.leftOutLineKind = KindWriteOffs;
    scope.leftOutLineId = ctx.excludedId();
    return compareWithStock(ctx, BatchBalance::ofBatch(*currentDatabase(), ctx.key(0), scope), date, 2);
}

StepResult expenseStock(SaveContext& ctx)
{
    const QDate date = ctx.dialog.state().lineDocumentDate;
    BalanceScope scope;
    scope.date = date;
    // The other lines of this expense take from the batch once, whatever its state.
    scope.documentKind = KindExpense;
    scope.documentId = appState().currentDocumentId;
    // Leaves out the edited line just as for write-offs, while the rest of the expense named above
    // still counts.
    scope.leftOutLineKind = KindExpense;
    scope.leftOutLineId = ctx.excludedId();
    return compareWithStock(ctx, BatchBalance::ofBatch(*currentDatabase(), ctx.key(0), scope), date, 2);
}

StepResult expenseAllowance(SaveContext& ctx)
{
    const QVariant status =
        DbLookupValue(QStringLiteral("select status from type_eating where id=?;"), QStringLiteral("status"),
                      {ctx.key(3)});
    // An eater type without a status is not questioned.
    if (!status.isValid() || status.isNull() || status.toString().isEmpty())
        return StepResult::Continue;
    // Only a status that reads as 0 means not on allowance. The fallback of -1 lets an unreadable
    // status pass in silence.
    if (db::JetValue::toNumber(status).value_or(-1) != 0)
        return StepResult::Continue;
    if (Messages::show(QStringLiteral("Выбранный тип ") + quoted(ctx.text(3)) +
                           QStringLiteral(" не стоит на довольствии! Продолжить?"),
                       MsgIcon::Warning, MsgButtons::YesNo) == MsgAnswer::Yes)
        return StepResult::Continue;
    return StepResult::Refused;
}

StepResult storeLineOnce(SaveContext& ctx)
{
    const long long document = appState().currentDocumentId;
    // Keeps an edited line from being found as its own duplicate, through "id<>?" in each query.
    const long long excluded = ctx.excludedId();
    QString sql;
    db::SqlParams params;
    QString message;
    switch (ctx.kind) {
    case KindReceipts:
    case KindOrders: {
        const bool receipt = ctx.kind == KindReceipts;
        const int storeField = field(ctx, QStringLiteral("Склад"));
        // A price that can't be read is compared as 0.
        const std::optional<double> price = db::JetValue::textToNumber(ctx.text(3));
        // One query serves both documents: a receipt searches storage by id_receipt, an order
        // searches order_point by id_orders. The question marks are filled by position, so params
        // must keep the order of the conditions.
        sql = QStringLiteral("select id from %1 where id_%2=? and id<>? and id_product=? and id_ed_izmer=? and cost=? and idss =?;")
                  .arg(receipt ? QStringLiteral("storage") : QStringLiteral("order_point"),
                       receipt ? QStringLiteral("receipt") : QStringLiteral("orders"));
        params = {document, excluded, ctx.key(0), ctx.key(1), float(price.value_or(0)), ctx.key(storeField)};
        const QString currency = db::JetValue::toText(
            DbLookupValue(QStringLiteral("select * from valuta where status=-1"), QStringLiteral("shnamev")));
        message = QStringLiteral("Продукт ") + quoted(ctx.text(0)) + QStringLiteral(" в единицах измерения ") + quoted(ctx.text(1)) +
                  QStringLiteral(" с ценой за единицу измерения ") + ctx.text(3) + QLatin1Char(' ') + currency +
                  QStringLiteral(" уже добавлен на склад ") + quoted(ctx.text(storeField)) + QStringLiteral(" в текущем ") +
                  (receipt ? QStringLiteral("приходе") : QStringLiteral("заказе")) + QStringLiteral(". Измените введенное значение.");
        break;
    }
    // Field 0 holds a batch here, not a product, so the same product may appear again from another
    // batch.
    case KindWriteOffs:
        sql = QStringLiteral("select id from spisanie_point where id_spisanie=? and id<>? and id_storage=?;");
        params = {document, excluded, ctx.key(0)};
        message = QStringLiteral("Продукт ") + quoted(ctx.text(0)) +
                  QStringLiteral(" уже добавлен в текущем списании. Измените введенное значение.");
        break;
    // The same batch may be issued twice in one expense as long as the eater types differ.
    case KindExpense:
        sql = QStringLiteral("select id from expense where id_expence_docum=? and id<>? and id_storage=? and id_type_eating=?;");
        params = {document, excluded, ctx.key(0), ctx.key(3)};
        message = QStringLiteral("Продукт ") + quoted(ctx.text(0)) + QStringLiteral(" для типа довольствующихся ") +
                  quoted(ctx.text(3)) + QStringLiteral(" уже добавлен в текущем расходе. Измените введенное значение.");
        break;
    default:
        return StepResult::Continue;
    }
    // One match is enough to refuse; the message built for the kind goes out with the cursor on
    // field 0.
    if (DbRecordCount(sql, params) > 0)
        return ctx.refuse(message, 0);

    return StepResult::Continue;
}
