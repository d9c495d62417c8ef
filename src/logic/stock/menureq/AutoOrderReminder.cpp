#include "logic/stock/menureq/AutoOrderReminder.h"

#include "data/common/DbAccess.h"
#include "data/common/FailedAction.h"
#include "data/common/Transactions.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "logic/stock/menureq/ExpiredStock.h"
#include "platform/db/StoredValue.h"

namespace {

using db::stored::number;

} // namespace

bool CheckAutoOrderDue(db::Database& database, const AutoOrderHooks& hooks, const QDate& today)
{
    try {
        if (!StoreAccountingOn(&database))
            return false;
        if (number(DbLookupValue(&database, QStringLiteral("select * from AvtZak"), QStringLiteral("day"))) > 5) {
            auto rs = database.openRecordset(QStringLiteral("select * from AvtZak"), db::RecordsetType::Dynaset);
            rs->edit();
            rs->setValue(QStringLiteral("day"), 5);
            rs->update();
        }
        if (DbRecordCount(&database, QStringLiteral("select * from AvtZak,AvtZak_Point where AvtZak.IDAvt=AvtZak_Point.IDAvt "
                                                    "and kol>0;")) == 0)
            return false;
        const double days = number(DbLookupValue(&database, QStringLiteral("select * from AvtZak,AvtZak_Point where "
                                                                           "AvtZak.IDAvt=AvtZak_Point.IDAvt and kol>0;"),
                                                 QStringLiteral("day")));
        const std::optional<double> latest = db::JetValue::toDateNumber(DbLookupValue(
            &database, QStringLiteral("select max(odate) as v from zakaz,orders where orders.id=zakaz.id_orders and status=true"),
            QStringLiteral("v")));
        if (latest) {
            const QDate due = db::JetValue::fromJetDate(*latest).date().addDays(static_cast<qint64>(days));
            if (due > today)
                return false;
        }
        if (number(DbLookupValue(&database, QStringLiteral("select count(id) as d from plan_menu"), QStringLiteral("d"))) == 0) {
            Messages::warning(QStringLiteral("Невозможно выполнить автоматический заказ продуктов питания, так как не заполнен "
                                             "справочник \"План-меню\"."));
            return false;
        }
    } catch (const std::exception&) {
        return false;
    }
    Messages::info(QStringLiteral("Необходимо выполнить заказ продуктов."));
    bool autoWriteOffOff = false;
    try {
        autoWriteOffOff = number(DbLookupValue(&database, QStringLiteral("select * from inf"), QStringLiteral("AvtSpis"))) != 0;
    } catch (const std::exception&) {
    }
    if (!autoWriteOffOff) {
        // The write-off is held for its editor: left there without saving, it goes as if never written.
        HeldForEditor held(database);
        long long writeOff = 0;
        try {
            writeOff = WriteOffExpiredStock(database, today);
        } catch (const std::exception& error) {
            held.discard();
            if (!FailedAction::tellFileFailure(error))
                Messages::error(QStringLiteral("Не удалось списать продукты с истекшим сроком реализации. ")
                                + WriteFailureCause(error, database.path()));
        }
        if (writeOff > 0 && hooks.showWriteOff)
            hooks.showWriteOff(writeOff);
    }
    if (hooks.composeAutoOrder)
        hooks.composeAutoOrder();
    return true;
}
