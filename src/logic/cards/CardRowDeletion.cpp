#include "logic/cards/CardRowDeletion.h"

#include "data/common/Transactions.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/FailedAction.h"
#include "logic/stock/DayMenuServing.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"

#include <functional>

namespace {

// A refusal; true when the run goes on.
bool refuse(QString text, int& remaining)
{
    if (remaining > 1) {
        text += QStringLiteral("\n\nУдалить остальные выделенные строки?");
        const bool goOn = Messages::show(text, MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No) == MsgAnswer::Yes;
        --remaining;
        return goOn;
    }
    Messages::warning(text);
    --remaining;
    return true;
}

long long count(const QString& sql, const std::vector<QVariant>& params)
{
    return DbLookupValue(sql, QStringLiteral("ss"), params).toLongLong();
}

// Runs `visit` in one transaction; a failure undoes the run and reports it.
DeletionOutcome inTransaction(const std::function<void(db::Database&, DeletionOutcome&)>& visit)
{
    DeletionOutcome out;
    db::Database* db = currentDatabase();
    if (!db)
        return out;
    try {
        RunInTransaction(*db, [&] {
            visit(*db, out);
        });
    } catch (const db::DbError& e) {
        if (!FailedAction::tellFileFailure(e))
            Messages::warning(QStringLiteral("Возникла ошибка при удалении строк. Ошибка: ") + QString::number(e.code()) +
                              QLatin1Char(' ') + e.message());
        out.deleted = 0;
    } catch (const std::exception& e) {
        if (!FailedAction::tellFileFailure(e))
            Messages::warning(QStringLiteral("Возникла ошибка при удалении строк. Ошибка: ") + QString::fromUtf8(e.what()));
        out.deleted = 0;
    }
    return out;
}

}  // namespace

DeletionOutcome DeleteIngredientRows(const QVector<CardDeletionRow>& selected)
{
    return inTransaction([&](db::Database& db, DeletionOutcome& out) {
        int remaining = selected.size();
        for (const CardDeletionRow& row : selected) {
            if (row.rowId <= 0) {
                if (!refuse(QStringLiteral("Невозможно удалить продукт/блюдо \"%1\", так как он/оно является ингредиентом "
                                           "вложенного блюда. Удалите вложенное блюдо.")
                                .arg(row.text),
                            remaining))
                    return;
                continue;
            }
            const long long variants = DbLookupValue(QStringLiteral("SELECT Count(recipes.id) AS [Count-id] From recipes "
                                                                    "WHERE (((recipes.id_MAINCARD)=?));"),
                                                     QStringLiteral("Count-id"), {row.rowId})
                                           .toLongLong();
            if (variants > 0) {
                if (!refuse(QStringLiteral("Невозможно удалить основной продукт/блюдо \"%1\", так как для него добавлены "
                                           "варианты. Сначала удалите варианты.")
                                .arg(row.text),
                            remaining))
                    return;
                continue;
            }
            const QString cardSql = QStringLiteral("select c.cname, c.id from card_recipes as c, recipes as r where "
                                                   "r.id_card_recipes=c.id and r.id=?;");
            out.cardName = DbLookupValue(cardSql, QStringLiteral("cname"), {row.rowId}).toString();
            out.cardId = DbLookupValue(cardSql, QStringLiteral("id"), {row.rowId}).toLongLong();
            out.deleted += db.execute(QStringLiteral("DELETE recipes.* From recipes WHERE (recipes.id) =?;"),
                                      {row.rowId}) > 0;
        }
    });
}

DeletionOutcome DeleteOutputRows(long long cardId, const QVector<CardDeletionRow>& selected)
{
    return inTransaction([&](db::Database& db, DeletionOutcome& out) {
        int remaining = selected.size();
        bool asked = false;
        for (const CardDeletionRow& row : selected) {
            if (row.rowId <= 0) {
                --remaining;
                continue;
            }
            const long long eaterType =
                DbLookupValue(QStringLiteral("select * from output where id=?;"), QStringLiteral("id_type_eating"),
                              {row.rowId})
                    .toLongLong();
            QString refusal;
            if (count(QStringLiteral("select count(plan_menu.id) as ss from plan_menu, days, type_eating where "
                                     "id_card_recipes=? and days.id=plan_menu.id_day and "
                                     "days.id_type_menu=type_eating.id_type_menu and type_eating.id=?;"),
                      {cardId, eaterType}) > 0)
                refusal = QStringLiteral("Невозможно удалить выход \"%1\", так как блюдо используется в плане-меню.");
            else if (DayMenusServeDish(*currentDatabase(), cardId, eaterType))
                refusal = QStringLiteral("Невозможно удалить выход \"%1\", так как блюдо используется в меню на день.");
            if (!refusal.isEmpty()) {
                if (!refuse(refusal.arg(row.text), remaining))
                    return;
                continue;
            }
            if (!asked) {
                asked = true;
                if (!Messages::askYesNo(QStringLiteral("Внимание! Для корректной работы в технологических картах должны быть "
                                                       "введены выходы для каждого типа довольствующихся. Удалить выход?"))) {
                    out.cancelled = true;
                    return;
                }
            }
            out.deleted += db.execute(QStringLiteral("DELETE output.* From output WHERE (output.id) =?;"), {row.rowId}) > 0;
        }
    });
}
