#include "logic/planning/PlanMenuEditing.h"

#include "data/common/AppState.h"
#include "data/common/Transactions.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"

#include <vector>

namespace {

db::Database& database()
{
    db::Database* d = currentDatabase();
    if (!d)
        throw db::DbError(QStringLiteral("База данных не открыта"));
    return *d;
}

struct PlanLine {
    long long id = 0;
    long long mealId = 0;
    long long cardId = 0;
    QVariant categoryId;
};

// The lines of a day (`mealId` 0: of every meal), in their order.
std::vector<PlanLine> readLines(db::Database& d, long long dayId, long long mealId = 0)
{
    std::vector<PlanLine> lines;
    auto rs = mealId != 0 ? d.openRecordset(QStringLiteral("select * from plan_menu where id_day=? and id_eating=? order by id;"),
                                            db::RecordsetType::Snapshot, {dayId, mealId})
                          : d.openRecordset(QStringLiteral("select * from plan_menu where id_day=? order by id;"), db::RecordsetType::Snapshot,
                                            {dayId});
    for (; !rs->eof(); rs->moveNext())
        lines.push_back({rs->value(QStringLiteral("id")).toLongLong(), rs->value(QStringLiteral("id_eating")).toLongLong(),
                         rs->value(QStringLiteral("id_card_recipes")).toLongLong(), rs->value(QStringLiteral("id_type_meal"))});
    return lines;
}

long long appendLine(db::Database& d, long long dayId, const QVariant& mealId, long long cardId,
                     const QVariant& categoryId = QVariant())
{
    auto rs = d.openRecordset(QStringLiteral("select * from plan_menu where id=0;"), db::RecordsetType::Dynaset);
    rs->addNew();
    const long long id = rs->value(QStringLiteral("id")).toLongLong();
    rs->setValue(QStringLiteral("id_day"), dayId);
    rs->setValue(QStringLiteral("id_eating"), mealId);
    rs->setValue(QStringLiteral("id_card_recipes"), cardId);
    if (categoryId.isValid())
        rs->setValue(QStringLiteral("id_type_meal"), categoryId);
    rs->update();
    rs->close();
    return id;
}

long long firstLine(db::Database& d, long long dayId, long long mealId = 0)
{
    const std::vector<PlanLine> lines = readLines(d, dayId, mealId);
    return lines.empty() ? 0 : lines.front().id;
}

}  // namespace

long long InsertPlanMenuRow(long long dayId, long long mealId, long long cardId)
{
    db::Database& d = database();
    long long id = 0;
    RunInTransaction(d, [&] { id = appendLine(d, dayId, mealId, cardId); });
    return id;
}

long long PasteMealLines(long long sourceDay, long long sourceMeal, long long targetDay, long long targetMeal)
{
    db::Database& d = database();
    long long first = 0;
    RunInTransaction(d, [&] {
        for (const PlanLine& line : readLines(d, sourceDay, sourceMeal))
            appendLine(d, targetDay, targetMeal, line.cardId);
        first = firstLine(d, targetDay, targetMeal);
    });
    return first;
}

long long PasteDayLines(long long sourceDay, long long targetDay, bool replace)
{
    db::Database& d = database();
    long long first = 0;
    RunInTransaction(d, [&] {
        const std::vector<PlanLine> lines = readLines(d, sourceDay);
        if (replace && sourceDay != targetDay)
            d.execute(QStringLiteral("DELETE FROM plan_menu WHERE id_day=?"), {targetDay});
        for (const PlanLine& line : lines)
            appendLine(d, targetDay, line.mealId, line.cardId);
        first = firstLine(d, targetDay);
    });
    return first;
}

long long MovePlanMenuDish(long long movedLineId, long long movedCardId, const PlanMenuMoveTarget& target)
{
    db::Database& d = database();
    long long result = 0;
    RunInTransaction(d, [&] {
        auto moved = d.openRecordset(QStringLiteral("SELECT * FROM plan_menu WHERE id=?;"), db::RecordsetType::Dynaset, {movedLineId});
        if (moved->eof())
            return;
        if (target.cardId != 0 && target.lineId != 0 && target.lineId < movedLineId) {
            auto other = d.openRecordset(QStringLiteral("SELECT * FROM plan_menu WHERE id=?;"), db::RecordsetType::Dynaset, {target.lineId});
            if (other->eof())
                throw db::DbError(QStringLiteral("Строка план-меню не найдена"));
            moved->edit();
            other->edit();
            moved->setValue(QStringLiteral("id_eating"), other->value(QStringLiteral("id_eating")));
            moved->setValue(QStringLiteral("id_card_recipes"), other->value(QStringLiteral("id_card_recipes")));
            moved->setValue(QStringLiteral("id_day"), other->value(QStringLiteral("id_day")));
            other->setValue(QStringLiteral("id_eating"), target.mealId);
            other->setValue(QStringLiteral("id_card_recipes"), movedCardId);
            other->setValue(QStringLiteral("id_day"), target.dayId);
            moved->update();
            other->update();
            result = target.lineId;
            return;
        }
        moved->edit();
        moved->setValue(QStringLiteral("id_day"), target.dayId);
        if (target.mealId != 0)
            moved->setValue(QStringLiteral("id_eating"), target.mealId);
        moved->update();
        result = movedLineId;
    });
    return result;
}

int CopyPlanDayLines(long long sourceDay, long long targetDay, bool byMeals)
{
    db::Database& d = database();
    int copied = 0;
    RunInTransaction(d, [&] {
        for (const PlanLine& line : readLines(d, sourceDay)) {
            appendLine(d, targetDay, byMeals ? QVariant(line.mealId) : QVariant(), line.cardId,
                       line.categoryId.isNull() ? QVariant() : line.categoryId);
            ++copied;
        }
    });
    return copied;
}
