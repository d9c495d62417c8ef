#include "logic/stock/BatchCorrection.h"

#include "data/common/DbAccess.h"
#include "data/common/Transactions.h"
#include "data/common/WindowCodes.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/StoreDocumentHooks.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

namespace {

using db::JetValue;

QVariant lookup(db::Database& database, const QString& sql, const QString& field, long long id)
{
    return DbLookupValue(&database, sql, field, {id});
}

// The batch's stock with the approved issues of every date counted.
std::optional<BatchStock> stockOf(db::Database& database, long long batchId)
{
    BalanceScope all;
    all.date = QDate(9999, 12, 31);
    all.issuesOfAnyDate = true;
    return BatchBalance::ofBatch(database, batchId, all);
}

QString quantityText(double value)
{
    return QLocale(QLocale::Russian, QLocale::Russia).toString(value, 'f', 3).remove(QChar(0xA0));
}

// Thrown to roll back a trial run.
struct TrialOnly {};

} // namespace

QString BatchStockFacts(db::Database& database, long long batchId)
{
    QStringList facts;
    const QString batch = QStringLiteral("select * from storage where id=?;");
    for (const char* field : {"quantity", "id_product", "id_ed_izmer", "IDSS", "date_realization", "rddate", "status", "id_receipt"})
        facts << lookup(database, batch, QString::fromLatin1(field), batchId).toString();
    return facts.join(QLatin1Char('|'));
}

BatchCorrection SettleCorrectedBatch(db::Database& database, long long batchId, const std::optional<QString>& factsBefore)
{
    BatchCorrection result;
    if (batchId <= 0)
        return result;
    if (factsBefore && *factsBefore == BatchStockFacts(database, batchId))
        return result;   // the price alone: the lines issued from the batch are re-priced, nothing is issued anew
    // The batch's day: its receipt's, or for a balance entered directly its delivery date (none: the
    // start of the books, as the balances count it).
    const QString batch = QStringLiteral("select * from storage where id=?");
    const long long receiptId =
        static_cast<long long>(JetValue::toNumber(lookup(database, batch, QStringLiteral("id_receipt"), batchId)).value_or(0));
    const bool direct = JetValue::toNumber(lookup(database, batch, QStringLiteral("status"), batchId)).value_or(0) != 0;
    QDate date;
    if (direct) {
        const std::optional<double> day = JetValue::toDateNumber(lookup(database, batch, QStringLiteral("rddate"), batchId));
        date = day ? JetValue::fromJetDate(*day).date() : QDate(1990, 1, 1);
    } else {
        const QString receipt = QStringLiteral("select * from receipt where id=?");
        if (receiptId <= 0 || JetValue::toNumber(lookup(database, receipt, QStringLiteral("status"), receiptId)).value_or(0) == 0)
            return result;   // a draft issues nothing
        const std::optional<double> day = JetValue::toDateNumber(lookup(database, receipt, QStringLiteral("rdate"), receiptId));
        date = day ? JetValue::fromJetDate(*day).date() : QDate();
    }
    const auto hook = storeDocumentHooks().reissueLaterDocuments;
    if (!date.isValid() || !hook)
        return result;
    // A receipt's batch issues anew what its receipt's products take; a balance entered directly what its
    // own product takes.
    const auto reissue = [&] { return direct ? hook(KindStoreBalances, batchId, date) : hook(24, receiptId, date); };
    const double quantity = JetValue::toNumber(lookup(database, batch, QStringLiteral("quantity"), batchId)).value_or(0.0);

    const std::optional<BatchStock> stock = stockOf(database, batchId);
    if (stock && stock->remainder() < 0) {
        // Below what the batch has issued: the documents that took from it are named, and issued anew in
        // date order only when the user agrees.
        const QString product = JetValue::toText(lookup(
            database, QStringLiteral("select p.pname from products as p inner join storage as s on s.id_product=p.id where s.id=?"),
            QStringLiteral("pname"), batchId));
        const QStringList documents =
            BatchBalance::issuingDocuments(database, QList<long long>{batchId}, true);
        const QString question =
            QStringLiteral("Количество продукта \"%1\" %6 нельзя уменьшить до %2: из этой партии уже выдано %3 документами: "
                           "%4.\nВыдать эти документы заново в порядке дат, начиная с %5? Документы возьмут только то, что есть "
                           "на складе; чего не хватит, будет показано. \"Да\" - выдать заново, \"Нет\" - вернуться к строке.")
                .arg(product, quantityText(quantity), quantityText(stock->expensed + stock->writtenOff),
                     documents.join(QStringLiteral(", ")), date.toString(QStringLiteral("dd.MM.yyyy")),
                     direct ? QStringLiteral("в остатках") : QStringLiteral("в приходе"));
        if (Messages::show(question, MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes) {
            result.refused = true;
            return result;
        }
        result.reissued = reissue();
        const std::optional<BatchStock> after = stockOf(database, batchId);
        if (after && after->remainder() < 0) {
            Messages::warning(QStringLiteral("Документы не удалось выдать заново в пределах партии: количество не изменено. "
                                             "Измените сначала документы: %1.")
                                  .arg(BatchBalance::issuingDocuments(database, QList<long long>{batchId}, true).join(QStringLiteral(", "))));
            result.refused = true;
        }
        return result;
    }

    // Within what it issued: what issuing anew in date order would change is tried first and rolled back,
    // and put to the user when it changes something.
    ReissueReport planned;
    try {
        RunInTransaction(database, [&] {
            planned = reissue();
            throw TrialOnly{};
        });
    } catch (const TrialOnly&) {
    }
    if (planned.empty())
        return result;
    if (!Messages::askYesNo(ReissueQuestion(planned, date))) {
        result.refused = true;
        return result;
    }
    result.reissued = reissue();
    return result;
}
