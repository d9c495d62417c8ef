#include "logic/stock/LineOperations.h"

#include "data/common/Transactions.h"
#include "data/common/DbAccess.h"
#include "data/common/FailedAction.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/SettledBooksCheck.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/OrderDelivery.h"
#include "logic/stock/HeaderWriter.h"
#include "logic/stock/StoreDocumentKinds.h"
#include "logic/stock/StoreDocumentState.h"

#include <QStringList>

namespace {

bool refuseIssuedBatches(db::Database& database, const QList<long long>& batchIds)
{
    const QStringList issues = LineOperations::issuesOfBatches(database, batchIds);
    if (issues.isEmpty())
        return false;
    Messages::warning(QStringLiteral("Строку нельзя удалить: продукт этой поставки уже выдан документами: %1.")
                          .arg(issues.join(QStringLiteral(", "))));
    return true;
}

// The user kept the settled books (a new period's balances, a settled inventory): the writes roll
// back without a word more.
struct SettledChangeDeclined {};

// Runs the writes of one change of the document's lines in one transaction. A change of settled books
// (SettledBooksCheck) is put to the user before it is kept, as the document's OK does: lines deleted in the editor of an approved document are written at once, not at OK.
// `change` is what the writes may move of the books. `failed` (when given) tells a failed write from
// the user's «Нет».
bool runWrites(db::Database& database, const BooksChange& change, const std::function<void()>& writes, bool* failed = nullptr)
{
    try {
        RunInTransaction(database, [&] {
            SettledBooksCheck settled(database, change);
            writes();
            if (!settled.keep())
                throw SettledChangeDeclined();
        });
        return true;
    } catch (const SettledChangeDeclined&) {
        return false;
    } catch (const std::exception& error) {
        if (failed)
            *failed = true;
        if (!FailedAction::tellFileFailure(error))
            Messages::show(QStringLiteral("Произошла непредвиденная ошибка: %1 Строка не удалена.")
                               .arg(QString::fromUtf8(error.what())));
        return false;
    }
}

}  // namespace

QStringList LineOperations::issuesOfBatches(db::Database& database, const QList<long long>& batchIds)
{
    if (batchIds.isEmpty())
        return {};
    return BatchBalance::issuingDocuments(database, batchIds, false);
}

namespace {

// A receipt whose batches an expense or a write-off draws on keeps its lines: true after the refusal.
bool refuseIssuedReceipt(db::Database& database, const StoreDocumentState& state)
{
    if (state.code != StoreKindReceipt)
        return false;
    QList<long long> batches;
    auto rs = database.openRecordset(QStringLiteral("select id from storage where id_receipt=?"), db::RecordsetType::Snapshot,
                                     {state.headerId()});
    for (; !rs->eof(); rs->moveNext())
        batches << rs->value(0).toLongLong();
    return refuseIssuedBatches(database, batches);
}

void deleteLines(db::Database& database, const StoreKind& kind, long long id)
{
    if (kind.code == StoreKindDayMenu)
        database.execute(QStringLiteral("DELETE * From quantity_eating WHERE id_day_menu_point in (select id from "
                                        "day_menu_point where id_day_menu=?)"), {id});
    database.execute(QStringLiteral("DELETE * From %1 WHERE %2=?").arg(kind.linesTable, kind.lineLink), {id});
}

}  // namespace

bool LineOperations::deleteAll(db::Database& database, const StoreDocumentState& state)
{
    const StoreKind* kind = storeKind(state.code);
    const long long id = state.headerId();
    if (!kind || id < 1)
        return false;
    if (refuseIssuedReceipt(database, state))
        return false;
    return runWrites(database, StoreDocumentChange(database, state.code, id), [&] {
        deleteLines(database, *kind, id);
        WriteDocumentTotal(database, state.code, id);
    });
}

bool LineOperations::discardDocument(db::Database& database, const StoreDocumentState& state)
{
    const StoreKind* kind = storeKind(state.code);
    const long long id = state.headerId();
    if (!kind || id < 1)
        return true;
    if (refuseIssuedReceipt(database, state))
        return false;
    try {
        RunInTransaction(database, [&] {
            deleteLines(database, *kind, id);
            database.execute(QStringLiteral("DELETE * From %1 WHERE id=?").arg(kind->headerTable), {id});
            // A menu-requirement no longer names an expense that is gone.
            if (state.code == StoreKindExpense)
                database.execute(QStringLiteral("UPDATE menutr SET id_ex=0 WHERE id_ex=?"), {id});
            // An automatic order takes its plan days with it: the next one proposes them again.
            if (state.code == StoreKindOrder)
                database.execute(QStringLiteral("DELETE * From ZAKAZ WHERE id_orders=?"), {id});
            if (state.code == StoreKindReceipt)
                UpdateOrderDelivery(database, id);
        });
    } catch (const std::exception& error) {
        if (!FailedAction::tellFileFailure(error))
            Messages::show(QStringLiteral("Не удалось удалить несохраненный документ: %1").arg(QString::fromUtf8(error.what())),
                           MsgIcon::Warning);
        return false;
    }
    return true;
}

int LineOperations::deleteRows(db::Database& database, const StoreDocumentState& state, const QList<Row>& rows)
{
    const StoreKind* kind = storeKind(state.code);
    if (!kind)
        return -1;
    if (state.code == StoreKindReceipt) {
        QList<long long> batches;
        for (const Row& r : rows)
            batches << r.lineId;
        if (refuseIssuedBatches(database, batches))
            return -1;
    }
    int deleted = 0;
    bool failed = false;
    const bool ok = runWrites(database, StoreDocumentChange(database, state.code, state.headerId()), [&] {
        for (const Row& r : rows) {
            if (state.code == StoreKindDayMenu) {
                database.execute(QStringLiteral("DELETE * From quantity_eating WHERE id_day_menu_point=? and "
                                                "id_type_eating =?"), {r.lineId, r.eaterTypeId});
                if (DbRecordCount(&database,
                                  QStringLiteral("select * From quantity_eating WHERE id_day_menu_point=?"),
                                  {r.lineId}) == 0)
                    database.execute(QStringLiteral("DELETE * From day_menu_point WHERE id=?"), {r.lineId});
            } else {
                database.execute(QStringLiteral("DELETE * From %1 WHERE %2=?").arg(kind->linesTable, kind->lineKey), {r.lineId});
            }
            ++deleted;
        }
        if (state.headerId() > 0)
            WriteDocumentTotal(database, state.code, state.headerId());
    }, &failed);
    return ok ? deleted : failed ? -2 : -1;
}

QString LineOperations::normLinesSum(db::Database& database, long long normId)
{
    const QVariant v = DbLookupValue(
        &database, QStringLiteral("select sum(kol) as d from norms_point where id_norms =  ?"), QStringLiteral("d"),
        {normId});
    if (!v.isValid() || v.toString().isEmpty())
        return QString();
    return db::JetValue::toText(v);
}

QString LineOperations::dayMenuContent(db::Database& database, long long dayMenuId, bool withHeader)
{
    QStringList rows;
    const QString statements[] = {
        QStringLiteral("select * from day_menu where id=?"),
        QStringLiteral("select * from day_menu_point where id_day_menu=? order by id"),
        QStringLiteral("select q.* from quantity_eating as q, day_menu_point as d where q.id_day_menu_point=d.id and d.id_day_menu=? "
                       "order by q.id"),
    };
    try {
        for (const QString& sql : statements) {
            if (!withHeader && &sql == &statements[0])
                continue;
            auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot, {dayMenuId});
            for (; !rs->eof(); rs->moveNext()) {
                QStringList fields;
                for (int i = 0; i < rs->fieldCount(); ++i)
                    fields << db::JetValue::toText(rs->value(i));
                rows << fields.join(QLatin1Char('\t'));
            }
            rows << QString();
        }
    } catch (const std::exception&) {
        return QString();
    }
    return rows.join(QLatin1Char('\n'));
}

long long LineOperations::moveDayMenuLine(db::Database& database, const QList<long long>& lineOrder, long long lineId,
                                          int direction, bool groupedByMeals)
{
    const int p = int(lineOrder.indexOf(lineId));
    const int q = p + (direction < 0 ? -1 : 1);
    if (p < 0 || q < 0 || q >= lineOrder.size())
        return 0;
    const long long a = lineId;
    const long long b = lineOrder[q];
    auto read = [&](long long id, QVariant& card, QVariant& eating) {
        auto rs = database.openRecordset(QStringLiteral("select id_card_recipe, id_eating from day_menu_point where id=?"),
                                         db::RecordsetType::Snapshot, {id});
        if (rs->eof())
            return false;
        card = rs->value(0);
        eating = rs->value(1);
        return true;
    };
    QVariant cardA, eatingA, cardB, eatingB;
    if (!read(a, cardA, eatingA) || !read(b, cardB, eatingB))
        return 0;
    if (groupedByMeals && eatingA != eatingB)
        return 0;
    // An empty key is written back as Null.
    auto value = [](const QVariant& v) { return v.isValid() && !v.toString().isEmpty() ? v : QVariant(); };
    // The lines of one day menu change places: what it may move is what its press may.
    const long long dayMenu = db::stored::whole(DbLookupValue(&database, QStringLiteral("select id_day_menu from day_menu_point where id=?"),
                                                              QStringLiteral("id_day_menu"), {a}));
    const bool ok = runWrites(database, dayMenu > 0 ? StoreDocumentChange(database, StoreKindDayMenu, dayMenu) : BooksChange{}, [&] {
        database.execute(QStringLiteral("update day_menu_point set id_card_recipe=?, id_eating=? where id=?"),
                         {value(cardB), value(eatingB), a});
        database.execute(QStringLiteral("update day_menu_point set id_card_recipe=?, id_eating=? where id=?"),
                         {value(cardA), value(eatingA), b});
        // The eater counts go with their dish: through a free key, so the two sets never mix.
        database.execute(QStringLiteral("update quantity_eating set id_day_menu_point=-1 where id_day_menu_point=?"),
                         {a});
        database.execute(QStringLiteral("update quantity_eating set id_day_menu_point=? where id_day_menu_point=?"),
                         {a, b});
        database.execute(QStringLiteral("update quantity_eating set id_day_menu_point=? where id_day_menu_point=-1"),
                         {b});
    });
    return ok ? b : 0;
}
