#include "logic/flows/ReceiptFromOrder.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/DocumentNumbering.h"
#include "data/common/ListCatalogue.h"
#include "data/common/Transactions.h"
#include "data/common/WindowCodes.h"
#include "logic/lists/ListWindow.h"
#include "logic/lists/editing/ListEditing.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/NewPeriodDatabase.h"
#include "logic/stock/OrderDelivery.h"
#include "logic/stock/SettledBooksCheck.h"
#include "logic/flows/FlowHooks.h"
#include "platform/db/StoredValue.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace {

using db::stored::whole;

bool isTrue(const QVariant& v)
{
    return db::JetValue::toNumber(v).value_or(0) != 0;
}

QVariant orderField(long long orderId, const QString& field)
{
    return DbLookupValue(QStringLiteral("select * from orders where id=?;"), field, {orderId});
}

// The order becomes delivered once its receipt stands approved (and again not delivered when the
// receipt is made a draft or deleted later on).
void markDeliveredIfReceived(long long receiptId)
{
    db::Database* database = currentDatabase();
    if (!database || receiptId < 1)
        return;
    try {
        UpdateOrderDelivery(*database, receiptId);
    } catch (const std::exception&) {
        Messages::warning(QStringLiteral("Не удалось отметить заказ как выполненный."));
    }
}

// Whether the order still has something no receipt made from it holds. A part delivered is named with
// what is still due, and the new receipt takes only the rest; an order its receipts hold whole (some
// not yet approved) is refused, naming them.
bool restToReceive(db::Database& database, long long orderId)
{
    std::vector<OrderLineDue> dues;
    try {
        dues = OrderDues(database, orderId);
    } catch (const std::exception&) {
        return true;
    }
    const bool anyTaken = std::any_of(dues.begin(), dues.end(), [](const OrderLineDue& d) { return d.taken > 0; });
    if (!anyTaken)
        return true;
    const bool anyRest = std::any_of(dues.begin(), dues.end(), [](const OrderLineDue& d) { return d.rest() > 0; });
    if (!anyRest) {
        Messages::info(QStringLiteral("Все заказанное уже введено документами прихода по этому заказу. Поставлено будет отмечено, "
                                      "когда они будут выполнены."));
        return false;
    }
    Messages::info(QStringLiteral("Заказ поставлен не полностью. Еще не поставлено: %1. Приход будет введен на остаток.")
                       .arg(OrderDueText(dues)));
    return true;
}

void refuseFailedReceipt()
{
    Messages::warning(QStringLiteral("Не удалось создать документ прихода по заказу. Ничего не записано."));
}

}  // namespace

QDate UseByDate(const QDate& received, long long unit, long long amount)
{
    switch (unit) {
    case 1: return received.addDays(amount / 24);
    case 2: return received.addDays(amount);
    case 3: return received.addDays(amount * 7);
    case 4: return received.addMonths(static_cast<int>(amount));
    case 5: return received.addYears(static_cast<int>(amount));
    default: return {};
    }
}

long long CreateReceiptFromOrder(db::Database& database, long long orderId, const QDate& today, const QTime& now)
{
    long long receiptId = 0;
    database.beginTrans();
    try {
        // The links of orders to their receipts are made with the file's first receipt from an order,
        // inside the action: «Нет» to the question below leaves the file as it was.
        PrepareOrderLinks(database);
        // A receipt dated on a settled inventory's day (or in a carried period) is put to the user first.
        BooksChange change;
        change.from = today;
        SettledBooksCheck settled(database, change);
        auto order = database.openRecordset(QStringLiteral("select * from orders where id=?;"), db::RecordsetType::Snapshot,
                                            {orderId});
        if (order->eof()) {
            database.rollback();
            return 0;
        }
        auto receipt = database.openRecordset(QStringLiteral("receipt"));
        receipt->addNew();
        receiptId = receipt->value(QStringLiteral("id")).toLongLong();
        receipt->setValue(QStringLiteral("rdate"), QDateTime(today, QTime(0, 0), Qt::UTC));
        receipt->setValue(QStringLiteral("rtime"), QDateTime(QDate(1899, 12, 30), now, Qt::UTC));
        receipt->setValue(QStringLiteral("SUM"), order->value(QStringLiteral("SUM")));
        receipt->setValue(QStringLiteral("id_supplier"), order->value(QStringLiteral("id_supplier")));
        receipt->setValue(QStringLiteral("№docum"), NextDocumentNumber(KindReceipts, today));
        receipt->setValue(QStringLiteral("status"), -1);
        receipt->update();

        // What the receipts already made from the order hold is not received again: each line brings
        // the rest of its quantity.
        std::map<std::tuple<long long, long long, long long>, double> taken;
        for (const OrderLineDue& due : OrderDues(database, orderId))
            taken[{due.productId, due.unitId, due.storeId}] = due.taken;
        auto lines = database.openRecordset(QStringLiteral("select * from order_point where id_orders=? order by id;"),
                                            db::RecordsetType::Snapshot, {orderId});
        auto batches = database.openRecordset(QStringLiteral("storage"));
        int written = 0;
        for (; !lines->eof(); lines->moveNext()) {
            const QVariant product = lines->value(QStringLiteral("id_product"));
            const double ordered = db::JetValue::toNumber(lines->value(QStringLiteral("quantity"))).value_or(0);
            double& before = taken[{whole(product), whole(lines->value(QStringLiteral("id_ed_izmer"))),
                                    whole(lines->value(QStringLiteral("IDSS")))}];
            const double covered = std::min(std::max(ordered, 0.0), before);
            before = db::JetValue::roundHalfEven(before - covered, 3);
            const double rest = db::JetValue::roundHalfEven(ordered - covered, 3);
            if (rest <= 0)
                continue;
            ++written;
            batches->addNew();
            batches->setValue(QStringLiteral("id_product"), product);
            batches->setValue(QStringLiteral("quantity"), rest);
            for (const char* field : {"IDSS", "cost", "id_ed_izmer"})
                batches->setValue(QString::fromLatin1(field), lines->value(QString::fromLatin1(field)));
            batches->setValue(QStringLiteral("id_receipt"), receiptId);
            batches->setValue(QStringLiteral("status"), 0);
            auto shelf = database.openRecordset(QStringLiteral("select time_storage,time_period from products where id=?;"),
                                                db::RecordsetType::Snapshot, {whole(product)});
            if (!shelf->eof()) {
                const QDate useBy = UseByDate(today, whole(shelf->value(QStringLiteral("time_period"))),
                                              whole(shelf->value(QStringLiteral("time_storage"))));
                if (useBy.isValid())
                    batches->setValue(QStringLiteral("date_realization"), QDateTime(useBy, QTime(0, 0), Qt::UTC));
            }
            batches->update();
        }
        if (written == 0) {
            // Nothing is left to receive: no empty receipt.
            database.rollback();
            return 0;
        }
        batches.reset();
        lines.reset();
        LinkReceiptToOrder(database, orderId, receiptId);
        WriteDocumentTotal(database, KindReceipts, receiptId);
        if (!settled.keep()) {
            database.rollback();
            return kReceiptDeclined;
        }
        database.commitTrans();
    } catch (const std::exception&) {
        database.rollback();
        return 0;
    }
    return receiptId;
}

void ReceiveSelectedOrder(ListWindow& window)
{
    AppState& s = appState();
    db::Database* database = currentDatabase();
    const long long orderId = window.selectedId(ListWindow::Which::Master);
    // The order is tested before anything is written; a refusal leaves the journal's code in place.
    if (!database || DbRecordCount(QStringLiteral("select * from orders where id=?;"), {orderId}) == 0)
        return;
    if (!isTrue(orderField(orderId, QStringLiteral("status")))) {
        Messages::info(QStringLiteral("Выбранный документ заказа не утвержден. Сначала утвердите документ."));
        return;
    }
    const QVariant delivered = orderField(orderId, QStringLiteral("status1"));
    if (delivered.isNull() || isTrue(delivered)) {
        Messages::info(QStringLiteral("По выбранному заказу уже был введен документ прихода."));
        return;
    }
    if (!restToReceive(*database, orderId))
        return;
    long long receiptId = 0;
    {
        // The receipt is held for its editor: left there without saving, it goes as if never written.
        HeldForEditor held(*database);
        receiptId = CreateReceiptFromOrder(*database, orderId, NewDocumentDay(*database));
        if (receiptId == kReceiptDeclined || receiptId == 0) {
            held.discard();
            if (receiptId == 0)
                refuseFailedReceipt();
            return;
        }
        s.currentRecordId = receiptId;
        s.currentDocumentId = receiptId;
        s.copyRecord = false;
        s.windowCode = KindReceipts;
        s.documentFromBasis = true;
        s.documentJustMade = true;   // left without saving, the receipt goes again
        if (listEditingHooks().showStoreDocument)
            listEditingHooks().showStoreDocument();
        s.documentJustMade = false;
    }
    // A receipt left unsaved is gone and changed no order.
    if (DbRecordCount(QStringLiteral("select id from receipt where id=?;"), {receiptId}) > 0)
        markDeliveredIfReceived(receiptId);
    s.documentFromBasis = false;
    s.windowCode = KindOrders;
    window.ref();
}

void NewReceiptOfferingOrder(ListWindow& window)
{
    AppState& s = appState();
    db::Database* database = currentDatabase();
    const ListStatement openOrders = FillListStatement(ListOpenOrders);
    const bool offer = database && DbRecordCount(openOrders.sql, openOrders.params) > 0
        && Messages::show(QStringLiteral("Выполнить приход по заказу?"), MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No) == MsgAnswer::Yes;
    if (!offer) {
        s.currentDocumentId = 0;
        s.currentRecordId = 0;
        OpenSelectedRecord(window, ListWindow::Which::Master);
        return;
    }
    const ChoiceItems items = ChoiceItemsOf(openOrders.sql, FillListSql(ListOpenOrders, ListSqlShownField),
                                            FillListSql(ListOpenOrders, ListSqlKeyField), openOrders.params);
    if (items.isEmpty()) {
        Messages::warning(QStringLiteral("Нет невыполненных заказов. Выбор заказа для прихода невозможен."));
        return;
    }
    s.selectedId = -1;
    const std::optional<long long> chosen =
        ChooseFromFlowList(QStringLiteral("Приход по заказу"), QStringLiteral("Выберите невыполненный заказ:"), items);
    if (!chosen)
        return;
    if (*chosen == -1) {
        Messages::warning(QStringLiteral("Не был выбран невыполненный заказ. Приход по заказу не выполнен."));
        return;
    }
    if (!restToReceive(*database, *chosen))
        return;
    const long long receiptId = CreateReceiptFromOrder(*database, *chosen, NewDocumentDay(*database));
    if (receiptId == kReceiptDeclined)
        return;
    if (receiptId == 0) {
        refuseFailedReceipt();
        return;
    }
    // The receipt's total is that of its batches; the order is delivered once the receipt, after the
    // editor, still stands approved.
    UpdateDocumentTotal(KindReceipts, receiptId);
    s.currentRecordId = receiptId;
    s.copyRecord = false;
    OpenSelectedRecord(window, ListWindow::Which::Master);
    markDeliveredIfReceived(receiptId);
}
