#include "logic/stock/menureq/BatchRecalculation.h"
#include "platform/db/JetParameters.h"

#include "data/common/WindowCodes.h"

#include "data/common/Transactions.h"
#include "platform/core/LongWork.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "logic/stock/BatchBalance.h"
#include "nutrition/CalculationTransaction.h"
#include "logic/stock/ShortageReport.h"
#include "logic/stock/menureq/IssueSettlement.h"
#include "logic/stock/menureq/MenuRequirementWork.h"
#include "platform/db/StoredValue.h"

#include <QStringList>
#include <algorithm>
#include <functional>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

namespace {

using db::JetValue;

using db::stored::number;
using db::stored::whole;
using db::stored::dayOf;

using db::IdParameterList;

constexpr int kExpense = 22;
constexpr int kWriteOff = 25;

struct Candidate {
    QDate date;
    int kind = kExpense;
    long long id = 0;
};

// The approved expenses and write-offs the request names, in the order they are issued anew.
std::vector<Candidate> candidates(db::Database& database, const ReissueRequest& request)
{
    const QString from = request.stockAdded ? QStringLiteral(">=?") : QStringLiteral(">?");
    std::vector<Candidate> found;
    const auto read = [&](int kind, const QString& sql, const db::SqlParams& params) {
        auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot, params);
        for (; !rs->eof(); rs->moveNext())
            found.push_back({dayOf(rs->value(1)), kind, whole(rs->value(0))});
    };

    QString expenses = QStringLiteral("select d.id, d.ddate from expence_docum as d where d.status=-1 and d.ddate%1").arg(from);
    db::SqlParams params{request.date};
    if (request.documentKind == kExpense) {
        expenses += QStringLiteral(" and d.id<>?");
        params.push_back(request.documentId);
    }
    // The lines are looked at of the documents from the date on only, not of the whole history.
    if (!request.productIds.isEmpty()) {
        const QString inLines = IdParameterList(request.productIds, params);
        const QString inMenus = IdParameterList(request.productIds, params);
        expenses += QStringLiteral(" and (exists (select l.id from expense as l inner join storage as s on s.id=l.id_storage "
                                   "where l.id_expence_docum=d.id and s.id_product in %1) or exists (select m.idm from menutr "
                                   "as m inner join menutr_point as p on p.idm=m.idm where m.id_ex=d.id and m.status=-1 and "
                                   "p.id_product in %2))")
                        .arg(inLines, inMenus);
    }
    if (request.leftOutDayMenuId != 0) {
        expenses += QStringLiteral(" and d.id not in (select menutr.id_ex from menutr inner join menutm on menutr.idm=menutm.idm "
                                   "where menutm.id_day_menu=? and not menutr.id_ex is null)");
        params.push_back(request.leftOutDayMenuId);
    }
    read(kExpense, expenses, params);

    QString writeOffs = QStringLiteral("select d.id, d.wdate from spisanie as d where d.status=-1 and d.wdate%1").arg(from);
    params = {request.date};
    if (request.documentKind == kWriteOff) {
        writeOffs += QStringLiteral(" and d.id<>?");
        params.push_back(request.documentId);
    }
    if (!request.productIds.isEmpty())
        writeOffs += QStringLiteral(" and exists (select l.id from spisanie_point as l inner join storage as s on "
                                    "s.id=l.id_storage where l.id_spisanie=d.id and s.id_product in %1)")
                         .arg(IdParameterList(request.productIds, params));
    read(kWriteOff, writeOffs, params);

    std::sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
        return std::tie(a.date, a.kind, a.id) < std::tie(b.date, b.kind, b.id);
    });
    return found;
}

// The approved menu-requirement an expense was made from.
struct MenuLink {
    long long savedId = 0;
    long long dayMenuId = 0;
    long long storeId = 0;
};

// Each row of `sql` for the ids of `ids`, a part of them at a time, read as it comes: `sql` holds %1
// where the IN list of the ids goes.
void eachRowOfIds(db::Database& database, const QString& sql, const QList<long long>& ids,
                  const std::function<void(const db::RowValues&)>& each)
{
    db::ForEachIdPart(ids, [&](const QList<long long>& part) {
        db::SqlParams params;
        database.eachRow(sql.arg(IdParameterList(part, params)), params, each);
    });
}

// The menu-requirement of each of the expenses `expenseIds` (the first approved one, by its id), read at
// once for a run: the run writes no menu-requirement's link.
std::map<long long, MenuLink> menuLinksOf(db::Database& database, const QList<long long>& expenseIds)
{
    std::map<long long, MenuLink> links;
    eachRowOfIds(database,
                 QStringLiteral("select menutr.id_ex, menutr.idm, menutm.id_day_menu, menutm.IDSkl from menutr inner join "
                                "menutm on menutr.idm=menutm.idm where menutr.id_ex in %1 and menutr.status=-1 order by menutr.id_ex, "
                                "menutr.idm"),
                 expenseIds, [&](const db::RowValues& row) {
                     links.try_emplace(row.whole(0), MenuLink{row.whole(1), row.whole(2), row.whole(3)});
                 });
    return links;
}

// The lines of each of the documents `documentIds` of kind `kind` (an expense or a write-off): by
// product, the quantity issued from each batch.
std::map<long long, IssuedLines> issuedByDocuments(db::Database& database, int kind, const QList<long long>& documentIds)
{
    const bool expense = kind == kExpense;
    std::map<long long, IssuedLines> issued;
    eachRowOfIds(database,
                 QStringLiteral("select l.%2, l.id_storage, l.quantity, s.id_product from %1 as l left join storage as s on s.id=l.id_storage "
                                "where l.%2 in %3 order by l.%2, l.id")
                     .arg(expense ? QStringLiteral("expense") : QStringLiteral("spisanie_point"),
                          expense ? QStringLiteral("id_expence_docum") : QStringLiteral("id_spisanie")),
                 documentIds, [&](const db::RowValues& row) {
                     double& q = issued[row.whole(0)][row.whole(3)][row.whole(1)];
                     q = JetValue::roundHalfEven(q + row.number(2), 3);
                 });
    return issued;
}

// What one document issued anew left: what it could not issue, and for an expense made from a
// menu-requirement its lines as the issue wrote them and the batches' balances after it.
struct ReissuedAt {
    std::vector<ProductShortage> missing;
    std::optional<IssuedLines> written;
    std::vector<menureq::FifoBatch> scratch;
};

// The one re-issue of a document at its date (ReissueDocumentAt); `options` carry what a run knows of
// the documents after it.
ReissuedAt reissueAt(db::Database& database, MenuRequirementWork& work, int kind, long long documentId, const QDate& date,
                     const MenuLink& link, MenuRequirementWork::IssueOptions options)
{
    ReissuedAt done;
    if (kind != kExpense || link.savedId <= 0 || link.dayMenuId <= 0) {
        done.missing = SettleIssueLines(database, kind, documentId, date);
        return done;
    }
    options.silent = true;
    options.storeId = link.storeId;
    options.date = date;
    MenuRequirementWork::IssueResult issued = work.reissueSaved(link.dayMenuId, link.savedId, documentId, options);
    done.missing = std::move(issued.shortages);
    done.scratch = std::move(issued.scratch);
    done.written.emplace();
    for (const menureq::FifoLine& line : issued.written) {
        double& q = (*done.written)[line.productId][line.batchId];
        q = JetValue::roundHalfEven(q + line.quantity, 3);
    }
    return done;
}

bool sameBatches(const std::map<long long, double>& a, const std::map<long long, double>& b)
{
    if (a.size() != b.size())
        return false;
    for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y)
        if (x->first != y->first || std::abs(x->second - y->second) > 0.0005)
            return false;
    return true;
}

} // namespace

IssuedLines IssuedByDocument(db::Database& database, int kind, long long documentId)
{
    return issuedByDocuments(database, kind, {documentId})[documentId];
}

std::vector<ProductShortage> ReissueDocumentAt(db::Database& database, int kind, long long documentId, const QDate& date)
{
    const std::map<long long, MenuLink> links = kind == kExpense ? menuLinksOf(database, {documentId}) : std::map<long long, MenuLink>{};
    const auto linked = links.find(documentId);
    MenuRequirementWork work(database);
    MenuRequirementWork::IssueOptions options;
    ReissuedAt done = reissueAt(database, work, kind, documentId, date, linked != links.end() ? linked->second : MenuLink{}, options);
    if (done.written)
        work.writeScratchBalances(done.scratch);
    return std::move(done.missing);
}

void AddIssueChanges(db::Database& database, ReissueReport& report, int kind, long long documentId, const IssuedLines& before,
                     const IssuedLines& after, const std::vector<ProductShortage>& missing, IssueNames* names)
{
    using Issued = IssuedLines;
    QList<long long> changed;
    std::set<long long> batches;
    for (const Issued* side : {&before, &after})
        for (const auto& [productId, perBatch] : *side) {
            const auto other = (side == &before ? after : before).find(productId);
            const bool same = other != (side == &before ? after : before).end() && sameBatches(perBatch, other->second);
            if (!same && !changed.contains(productId))
                changed << productId;
            for (const auto& entry : perBatch)
                batches.insert(entry.first);
        }
    if (changed.isEmpty())
        return;
    using Product = IssueNames::Product;
    using Batch = IssueNames::Batch;
    IssueNames own;
    IssueNames& known = names ? *names : own;
    std::map<long long, Product>& products = known.products;
    QList<long long> unknownProducts, unknownBatches;
    for (long long id : std::as_const(changed))
        if (!products.count(id))
            unknownProducts << id;
    for (long long id : batches)
        if (!known.batches.count(id))
            unknownBatches << id;
    // A run names a few new products and batches at each document: read in parts of one length, so
    // that each reading is one statement whatever their number.
    constexpr qsizetype kPart = 64;
    db::ForEachIdPart(
        unknownProducts,
        [&](const QList<long long>& part) {
            db::SqlParams ids;
            database.eachRow(QStringLiteral("select p.id, p.pname, e.ename, e.koef from products as p left join ed_izmer as e on "
                                            "e.id=p.id_ed_izmer where p.id in %1")
                                 .arg(IdParameterList(part, ids, kPart)),
                             ids, [&](const db::RowValues& row) {
                                 const double factor = row.number(3);
                                 products[row.whole(0)] = {row.text(1), row.text(2), factor == 0 ? 1.0 : factor};
                             });
        },
        kPart);
    std::map<long long, Batch>& batchOf = known.batches;
    db::ForEachIdPart(
        unknownBatches,
        [&](const QList<long long>& part) {
            db::SqlParams ids;
            database.eachRow(QStringLiteral("select s.id, s.status, r.[№docum], iif(s.status=-1,s.rddate,r.rdate), e.koef from (storage as "
                                            "s left join receipt as r on r.id=s.id_receipt) left join ed_izmer as e on "
                                            "e.id=s.id_ed_izmer where s.id in %1")
                                 .arg(IdParameterList(part, ids, kPart)),
                             ids, [&](const db::RowValues& row) {
                                 Batch b;
                                 b.enteredAsBalance = row.number(1) != 0;
                                 b.receiptNumber = row.text(2);
                                 b.date = row.day(3);
                                 const double factor = row.number(4);
                                 b.factor = factor == 0 ? 1.0 : factor;
                                 batchOf[row.whole(0)] = b;
                             });
        },
        kPart);
    const QString document = StoreDocumentName(database, kind, documentId);
    report.documents << document;
    std::vector<ReissueChange> rows;
    for (long long productId : changed) {
        const Product p = products.count(productId) ? products[productId] : Product{QStringLiteral("Продукт %1").arg(productId), {}, 1};
        const auto quantity = [&](const Issued& side, QStringList* texts) {
            double grams = 0;
            const auto it = side.find(productId);
            if (it == side.end())
                return 0.0;
            for (const auto& [batchId, q] : it->second) {
                const auto known = batchOf.find(batchId);
                const Batch b = known != batchOf.end() ? known->second : Batch{};
                grams += q * b.factor;
                if (texts)
                    *texts << QStringLiteral("%1: %2").arg(known != batchOf.end() ? BatchBalance::batchText(b.enteredAsBalance, b.receiptNumber, b.date)
                                                                                   : QString(),
                                                           ReportQuantity(q));
            }
            return grams / p.factor;
        };
        ReissueChange row;
        row.document = document;
        row.product = p.name;
        row.unit = p.unit;
        QStringList texts;
        row.before = quantity(before, nullptr);
        row.after = quantity(after, &texts);
        row.batchesAfter = texts.join(QStringLiteral("; "));
        for (const ProductShortage& s : missing)
            if (s.productId == productId)
                row.missing = s.shortage();
        rows.push_back(row);
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ReissueChange& a, const ReissueChange& b) { return a.product.localeAwareCompare(b.product) < 0; });
    report.changes.insert(report.changes.end(), rows.begin(), rows.end());
}

namespace {

QList<long long> productsOf(db::Database& database, const QString& sql, long long documentId)
{
    QList<long long> ids;
    auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot, {documentId});
    for (; !rs->eof(); rs->moveNext())
        ids << whole(rs->value(0));
    return ids;
}

// Thrown to roll back a re-issue the user declined.
struct DeclinedReissue {};

const QString kStoppedText = QStringLiteral("Перерасчет остатков партий продуктов прерван: документы \"Расход\" остались без "
                                            "изменений.");

} // namespace

ReissueRequest ReissueAfterApproval(db::Database& database, int kind, long long documentId, const QDate& date)
{
    ReissueRequest request;
    request.date = date;
    request.documentKind = kind;
    request.documentId = documentId;
    request.stockAdded = kind == 24 || kind == KindStoreBalances;
    if (kind == 24)
        request.productIds = productsOf(database, QStringLiteral("select distinct id_product from storage where id_receipt=?"), documentId);
    else if (kind == KindStoreBalances)
        request.productIds = productsOf(database, QStringLiteral("select distinct id_product from storage where id=?"), documentId);
    else if (kind == kExpense || kind == kWriteOff)
        request.productIds = productsOf(
            database, QStringLiteral("select distinct s.id_product from %1 as l inner join storage as s on s.id=l.id_storage where l.%2=?")
                          .arg(kind == kExpense ? QStringLiteral("expense") : QStringLiteral("spisanie_point"),
                               kind == kExpense ? QStringLiteral("id_expence_docum") : QStringLiteral("id_spisanie")),
            documentId);
    return request;
}

ReissueReport ReissueLaterDocuments(db::Database& database, const ReissueRequest& request)
{
    ReissueReport report;
    // A document without products touches no later one.
    if (!request.date.isValid() || (request.documentId > 0 && request.productIds.isEmpty()))
        return report;
    const std::vector<Candidate> later = candidates(database, request);
    if (later.empty())
        return report;
    StatusReporter& status = StatusReporter::current();
    status.setProgressRange(static_cast<int>(later.size()));
    // A long re-issue shows its progress and may be stopped: the caller's transaction then undoes it.
    LongWork stoppable(QStringLiteral("Документы, выданные после %1, выдаются заново в порядке дат...")
                           .arg(request.date.toString(QStringLiteral("dd.MM.yyyy"))),
                       static_cast<int>(later.size()));
    // The run is one level of the caller's transaction: a failure or a stop undoes every document it
    // issued anew, not only the one under way.
    CalculationTransaction runLevel(&database);
    MenuRequirementWork work(database);
    // One balance pass for the whole period: each day issues from the batches it read, kept current
    // with what the days before wrote.
    const BalancePass pass(database, {}, request.date);
    // The batches' balances of the last menu issue go to the scratch table, as one issue leaves them.
    std::optional<std::vector<menureq::FifoBatch>> scratch;
    // The run writes no product and no batch: their names are read once for all its documents.
    IssueNames names;
    // The menu-requirements of the expenses, and the lines of those made from one, read once for the run.
    QList<long long> expenseIds, fromMenuIds;
    for (const Candidate& c : later)
        if (c.kind == kExpense)
            expenseIds << c.id;
    const std::map<long long, MenuLink> links = menuLinksOf(database, expenseIds);
    for (const auto& [expenseId, link] : links)
        if (link.savedId > 0 && link.dayMenuId > 0)
            fromMenuIds << expenseId;
    std::map<long long, IssuedLines> linesBefore = issuedByDocuments(database, kExpense, fromMenuIds);
    {
        QList<long long> savedIds, dayMenuIds;
        for (long long expenseId : std::as_const(fromMenuIds)) {
            savedIds << links.at(expenseId).savedId;
            dayMenuIds << links.at(expenseId).dayMenuId;
        }
        work.readSavedForRun(savedIds, dayMenuIds);
    }
    for (size_t i = 0; i < later.size(); ++i) {
        const Candidate& c = later[i];
        status.setProgressValue(static_cast<int>(i) + 1);
        try {
            stoppable.step(static_cast<int>(i));
        } catch (const WorkStopped&) {
            status.setProgressRange(0);
            throw;
        }
        const auto linked = c.kind == kExpense ? links.find(c.id) : links.end();
        const MenuLink link = linked != links.end() ? linked->second : MenuLink{};
        const bool fromMenu = link.savedId > 0 && link.dayMenuId > 0;
        // An expense made from a menu-requirement is issued anew whatever its batches hold; any other
        // document only when they no longer hold.
        if (!fromMenu && BatchBalance::shortagesOnApproval(database, c.kind, c.id, c.date).empty())
            continue;
        const IssuedLines before = fromMenu ? std::move(linesBefore[c.id]) : IssuedByDocument(database, c.kind, c.id);
        MenuRequirementWork::IssueOptions options;
        options.writeScratch = false;
        // The expenses of the same day issued anew after this one do not count yet.
        if (fromMenu)
            for (size_t j = i + 1; j < later.size(); ++j)
                if (later[j].kind == kExpense)
                    options.leftOutExpenseIds << later[j].id;
        ReissuedAt done = reissueAt(database, work, c.kind, c.id, c.date, link, options);
        if (done.written)
            scratch = std::move(done.scratch);
        // A menu-requirement's expense's lines now are those the issue wrote: not read back.
        AddIssueChanges(database, report, c.kind, c.id, before, done.written ? *done.written : IssuedByDocument(database, c.kind, c.id),
                        done.missing, &names);
    }
    if (scratch)
        work.writeScratchBalances(*scratch);
    if (!runLevel.commit()) {
        if (runLevel.failure())
            std::rethrow_exception(runLevel.failure());
        throw db::DbError(QStringLiteral("Не удалось сохранить изменения."));
    }
    status.setProgressRange(0);
    return report;
}

BatchRecalculationResult RecalcBatchesAfterChange(db::Database& database, const QDate& changeDate, long long leftOutDayMenuId,
                                                  std::function<void()>* tellLater)
{
    BatchRecalculationResult result;
    ReissueRequest request;
    request.date = changeDate;
    request.stockAdded = true;
    request.leftOutDayMenuId = leftOutDayMenuId;
    // The re-issue runs once, in one transaction: what it changed is put to the user while the
    // transaction is open, and a "Нет" rolls all of it back. Nothing is asked when nothing changed.
    ReissueReport done;
    try {
        RunInTransaction(database, [&] {
            done = ReissueLaterDocuments(database, request);
            if (!done.empty() && !Messages::askYesNo(ReissueQuestion(done, changeDate)))
                throw DeclinedReissue{};
        });
    } catch (const DeclinedReissue&) {
        result.candidates = static_cast<int>(done.documents.size());
        result.declined = true;
        Messages::info(QStringLiteral("Поскольку перерасчет расходования партий продуктов не был выполнен, то остатки по "
                                      "складу по партиям товаров могут быть некорректны. Общее количество оставшихся "
                                      "продуктов по всем партиям остается верным."));
        return result;
    } catch (const WorkStopped&) {
        result.stopped = true;
        Messages::info(kStoppedText);
        return result;
    } catch (const std::exception&) {
        StatusReporter::current().setProgressRange(0);
        result.failed = std::max(1, static_cast<int>(done.documents.size()));
        Messages::warning(QStringLiteral("Не удалось выполнить перерасчет остатков партий продуктов: документы \"Расход\" "
                                         "остались без изменений."));
        return result;
    }
    result.candidates = static_cast<int>(done.documents.size());
    if (done.empty())
        return result;
    result.reissued = static_cast<int>(done.documents.size());
    for (const ReissueChange& c : done.changes)
        if (c.missing > 0.0005) {
            ++result.overdrawn;
        }
    const ReportTable table = ReissueTable(done, QStringLiteral("Операция перерасчета остатков партий продуктов успешно выполнена. "
                                                                "Изменились документы:"));
    if (tellLater)
        *tellLater = [table] { ShowReportTable(table); };
    else
        ShowReportTable(table);
    return result;
}
