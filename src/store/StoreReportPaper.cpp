#include "store/StoreReportPaper.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/JetValue.h"

namespace storereport {

QString dayText(const QDate& date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString storeName(long long storeId)
{
    if (storeId <= 0)
        return QStringLiteral("все склады");
    return DbLookupValue(QStringLiteral("select name from STORAGES where IDSS=?"), QStringLiteral("name"), {storeId})
        .toString();
}

QVariant quantityCell(double value)
{
    return value;
}

QVariant moneyCell(double value)
{
    return value;
}

double money(double value)
{
    return db::JetValue::roundMoney(value);
}

QString nothingToPrint(const QString& text)
{
    Messages::info(text);
    StatusReporter::current().setStatusText(QStringLiteral("Печатная форма не создана."));
    return QString();
}

// The prices of the store's statements: each batch at the price it was received at.
const QString kBatchPrices = QStringLiteral("фактическая стоимость (цены поступивших партий)");

paper::Requisites requisites()
{
    db::Database* database = currentDatabase();
    return database ? paper::LoadRequisites(*database) : paper::Requisites{};
}

QString periodText(const QDate& from, const QDate& to)
{
    return QStringLiteral("с %1 по %2").arg(dayText(from), dayText(to));
}

paper::StatementHead headOf(const paper::Requisites& r, long long storeId, const QString& period, const QString& pageTitle,
                            const QString& formCode, const QDate& date)
{
    return paper::StoreStatementHead(r, storeName(storeId), period, kBatchPrices, pageTitle, formCode, date);
}


}  // namespace storereport
