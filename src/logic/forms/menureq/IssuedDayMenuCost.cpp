/*
 * Prices a day menu by what the stock expense of its menu-requirement gave out. The saved
 * menu-requirement is looked up first, its print data then tells whether it was issued, and only
 * then are the issued costs summed per dish, eater type and meal. A failed lookup query ends as an
 * empty text or as no cost, not as an exception.
 */
#include "logic/forms/menureq/IssuedDayMenuCost.h"

#include "logic/forms/menureq/MenuReqPrintData.h"
#include "logic/forms/menureq/MenuReqPrintFrame.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <QSet>

namespace menureqprint {

QString IssuingExpenseText(db::Database& database, long long savedId)
{
    if (savedId <= 0)
        return QString();
    try {
        auto rs = database.openRecordset(QStringLiteral("select e.[№docum] as n, e.ddate as d from menutr as m, expence_docum as e "
                                                        "where e.id=m.id_ex and m.idm=?"),
                                         db::RecordsetType::Snapshot, {savedId});
        if (rs->eof())
            return QString();
        const QDate date = rs->value(QStringLiteral("d")).toDate();
        return QStringLiteral("расходом № ") + rs->value(QStringLiteral("n")).toString().trimmed() + QStringLiteral(" от ") +
               (date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString());
    } catch (const std::exception&) {
        return QString();
    }
}

std::optional<IssuedDayMenuCost> IssuedDayMenuCostOf(db::Database& database, long long dayMenuId)
{
    long long savedId = 0;
    try {
        // The highest IDM counts when several menu-requirements belong to the day menu. An
        // aggregate gives a row even when nothing matches, so absence is left to the savedId check
        // below.
        auto rs = database.openRecordset(QStringLiteral("select max(IDM) as k from MENUTM where ID_day_menu=?"), db::RecordsetType::Snapshot,
                                         {dayMenuId});
        if (!rs->eof())
            savedId = db::stored::whole(rs->value(0));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (savedId <= 0)
        return std::nullopt;
    const MenuReqPrintData data(database, PrintDocumentOf(dayMenuId, savedId, 0));
    if (!data.cover().issued())
        return std::nullopt;
    IssuedDayMenuCost cost;
    cost.basis = QStringLiteral("по выданному со склада ") + IssuingExpenseText(database, savedId);
    const bool categories = data.byCategories();
    // A dish listed again for another of its outputs counts its lines once.
    QSet<QString> seen;
    for (const PrintDishLine& l : data.dishLines(MenuReqPrintData::MealOrder::MealDish, false)) {
        const long long meal = categories ? 0 : l.groupId;
        // Outputs 100 and 150 of card 5, type 2, meal 3 give two keys, and both add to one entry
        // of `lines`; by categories both become 0/5/2/0 and the second is skipped.
        const QString key = QStringLiteral("%1/%2/%3/%4").arg(meal).arg(l.cardId).arg(l.typeId).arg(categories ? 0.0 : l.output, 0, 'g', 17);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        const QHash<long long, PrintQuantity> q = data.quantities(l.cardId, l.typeId, meal, categories ? nullptr : &l.output, true);
        double sum = 0;
        for (const PrintQuantity& p : q)
            sum += p.issuedCost;
        cost.lines[{l.cardId, l.typeId, meal}] += sum;
        cost.total += sum;
    }
    // Rounded once, after the last line: the entries of `lines` keep their unrounded sums.
    cost.total = db::JetValue::roundMoney(cost.total);
    return cost;
}

}  // namespace menureqprint
