#include "logic/stock/ExpiredWriteOff.h"

#include "data/common/SqlLiterals.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/JetCollation.h"
#include "platform/db/JetParameters.h"
#include "platform/db/JetValue.h"
#include "platform/db/StoredValue.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/HeaderWriter.h"
#include "logic/stock/StoreDocumentState.h"

#include <QHash>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <string>

const QString ExpiredWriteOff::reason = QStringLiteral("Истек срок реализации");

std::vector<ExpiredWriteOff::Line> ExpiredWriteOff::lines(db::Database& database, const QDate& today)
{
    std::vector<Line> result;
    BalanceScope scope;
    scope.date = today;
    // What later documents took counts too: the write-off never takes a batch below zero.
    scope.issuesOfAnyDate = true;
    scope.holdingOnly = true;
    std::vector<BatchStock> stocks = BatchBalance::compute(database, scope);
    QHash<long long, double> remainder;
    for (const BatchStock& s : stocks)
        if (s.remainder() > 0)
            remainder.insert(s.batchId, s.remainder());
    if (remainder.isEmpty())
        return result;
    try {
        // Expired: a use-by date before the day. A batch whose use-by date is the day itself may still be
        // issued that day, so it is not written off yet. Only the batches holding stock are read: the
        // batches emptied long ago (nearly all of a long history) are never looked at. They are read
        // a part of a fixed number at a time, the last part filled up with its last id again, so that
        // every part is one statement, translated once with the first: a list of all of them would be
        // a statement of its own length, whose translation (each of its marks a value the translator
        // reads) the first write-off after the file is opened pays in full.
        constexpr qsizetype kIdsPerPart = 64;
        QList<long long> holding = remainder.keys();
        // Whether a line's batch names no product, by its place in `result`.
        std::vector<char> unnamed;
        std::sort(holding.begin(), holding.end());
        db::ForEachIdPart(holding, [&](const QList<long long>& part) {
            db::SqlParams params{today};
            const QString ids = db::IdParameterList(part, params, kIdsPerPart);
            // Read once, front to back: no row is kept by the recordset.
            auto rs = database.openRecordset(
                QStringLiteral("select s.id, p.pname, s.cost from storage as s left join products as p on p.id=s.id_product where "
                               "s.date_realization<? and s.id in %1")
                    .arg(ids),
                db::RecordsetType::ForwardOnly, params);
            for (; !rs->eof(); rs->moveNext()) {
                Line line;
                line.batchId = rs->value(0).toLongLong();
                const QVariant name = rs->value(1);
                line.productName = name.toString();
                line.quantity = remainder.value(line.batchId);
                line.price = db::stored::number(rs->value(2));
                unnamed.push_back(name.isNull() ? 1 : 0);
                result.push_back(line);
            }
        }, kIdsPerPart);
        // In product-name order as the file orders names (a batch without a product first), by batch
        // within a name.
        // Each name is weighed once, not on every comparison.
        std::vector<size_t> order(result.size());
        std::vector<std::u32string> keys(result.size());
        for (size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
            keys[i] = db::JetCollation::sortKey(result[i].productName);
        }
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            if (unnamed[a] != unnamed[b])
                return unnamed[a] > unnamed[b];
            if (const int byName = keys[a].compare(keys[b]); byName != 0)
                return byName < 0;
            return result[a].batchId < result[b].batchId;
        });
        std::vector<Line> sorted;
        sorted.reserve(result.size());
        for (size_t i : order)
            sorted.push_back(std::move(result[i]));
        result = std::move(sorted);
    } catch (const std::exception&) {
        result.clear();
    }
    return result;
}

void ExpiredWriteOff::storeBalanceQueries(db::Database& database, const QDate& today)
{
    const QString d = SqlDate(today);
    database.createQueryDef(
        QStringLiteral("prihodDok"),
        QStringLiteral("SELECT storage.IDSS,storage.id_product, storage.id, storage.quantity FROM (storages left join "
                       "storage on storages.IDSS=storage.IDSS) LEFT JOIN receipt ON storage.id_receipt=receipt.id WHERE "
                       "(((IIf([storage].[status]=-1,[storage].[status],[receipt].[status]))=-1)) and "
                       "iif(storage.status=-1,iif(not rddate is null,rddate,#01/01/1990#),rdate)<=%1;")
            .arg(d));
    database.createQueryDef(
        QStringLiteral("rashodDok"),
        QStringLiteral("SELECT expense.id_storage, sum(expense.quantity) AS r FROM ((expense LEFT JOIN expence_docum ON "
                       "expense.id_expence_docum=expence_docum.id) left join storage on expense.id_storage=storage.id) "
                       "left join storages on storages.IDSS=storage.IDSS Where expence_docum.Status = -1 and ddate<=%1 "
                       "GROUP BY expense.id_storage;")
            .arg(d));
    database.createQueryDef(
        QStringLiteral("spisanoDok"),
        QStringLiteral("SELECT spisanie_point.id_storage, sum(spisanie_point.quantity) AS s FROM (((spisanie_point LEFT "
                       "JOIN spisanie ON spisanie.id=spisanie_point.id_spisanie) left join storage on "
                       "spisanie_point.id_storage=storage.id)left join storages on storages.IDSS=storage.IDSS) Where "
                       "spisanie.Status = -1  and wdate<=%1 GROUP BY spisanie_point.id_storage;")
            .arg(d));
    database.createQueryDef(
        QStringLiteral("ostatokStorDok"),
        QStringLiteral("SELECT [prihodDok].IDSS,[prihodDok].id, quantity-iif(r>0,r,0)-iif(s>0,s,0) AS ostatok FROM "
                       "(prihodDok LEFT JOIN rashodDok ON [prihodDok].id=rashodDok.id_storage) LEFT JOIN spisanoDok ON "
                       "spisanoDok.id_storage=[prihodDok].id;"));
}

ExpiredWriteOff::Outcome ExpiredWriteOff::offer(db::Database& database, StoreDocumentState& state, HeaderForm& form)
{
    // Expiry is judged at the write-off's own date.
    const QDate today = HeaderWriter::documentDate(state.code, form);
    if (Messages::show(QStringLiteral("Выполнить автоматическое списание?"), MsgIcon::Question, MsgButtons::YesNo,
                       MsgAnswer::No) != MsgAnswer::Yes)
        return Declined;
    const std::vector<Line> found = lines(database, today);
    if (found.empty()) {
        Messages::warning(QStringLiteral("Не найдено продуктов на списание."));
        return NothingFound;
    }
    state.documentChanged = true;
    const HeaderOutcome outcome = HeaderWriter::save(database, state, form, [&](db::Database& db) {
        // The lines go in through a recordset of no rows: the whole table would be read first.
        auto rs = db.openRecordset(QStringLiteral("select * from spisanie_point where id=0"));
        // The fields are found by name once, not on every line.
        const int batch = rs->field(QStringLiteral("id_storage")).index();
        const int quantity = rs->field(QStringLiteral("quantity")).index();
        const int document = rs->field(QStringLiteral("id_spisanie")).index();
        const int why = rs->field(QStringLiteral("why")).index();
        // The total is figured from the lines as they are written, not read back from the file.
        std::vector<StoreLineFigures> figures;
        figures.reserve(found.size());
        for (const Line& line : found) {
            rs->addNew();
            rs->setValue(batch, line.batchId);
            rs->setValue(quantity, line.quantity);
            rs->setValue(document, state.documentId);
            rs->setValue(why, reason);
            // The quantity as bound to the row, as the Single field gives it back when read.
            figures.push_back({db::JetValue::singleValue(db::stored::number(rs->field(quantity).value())), line.price, line.batchId});
            rs->update();
        }
        WriteDocumentTotalOf(db, 25, state.documentId, figures);
        // The stock-balance queries for the day go in with the document, in its one commit. They only
        // serve other reports: a query the layer refuses (its name taken by a table) is undone alone and
        // the write-off stands without it; a failure of the file undoes the whole write-off.
        try {
            storeBalanceQueries(db, today);
        } catch (const db::DbError& error) {
            if (error.code() != 0)
                throw;
        }
    });
    return outcome == HeaderOutcome::Written ? Written : Failed;
}
