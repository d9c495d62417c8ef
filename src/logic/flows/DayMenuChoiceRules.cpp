/*
 * Pure functions over passed-in values build menu type captions, decide which rows stay tickable
 * and turn page numbers into row ranges; the current page stays with the caller.
 */
#include "logic/flows/DayMenuChoiceRules.h"

#include "data/common/MenuTypeSeasons.h"

#include <algorithm>


QString MenuTypeDisplayName(const QString& name, const QVariant& season, const QVariant& status)
{
    QString text = MenuTypeNameWithSeason(name, season);
    const bool byMeals = !status.isNull() && status.toLongLong() == 2;
    text += byMeals ? QStringLiteral(" по приемам пищи") : QStringLiteral(" по категориям блюд");
    return text;
}

QString MenuTypeCaption(const QString& displayName)
{
    return displayName.size() > 60 ? displayName.left(57) + QStringLiteral("...") : displayName;
}

QList<bool> EnabledMenuTypeRows(const QList<QString>& formations, const QList<bool>& ticked, int clicked)
{
    const bool active = std::any_of(ticked.begin(), ticked.end(), [](bool t) { return t; });
    QList<bool> enabled;
    for (int j = 0; j < formations.size(); ++j)
        enabled << !(active && formations[j] != formations.value(clicked));
    return enabled;
}

int MenuTypeRowSlot(int row)
{
    // Later pages hold at most eight consecutive rows, so no slot repeats on one: rows 17 to 24
    // take slot 8, then 0 to 6.
    return row % 9;
}

int TurnMenuTypePage(int page, int rowCount, bool forward)
{
    if (!forward)
        return std::max(page - 1, 0);
    return std::min(page + 1, rowCount / 8);
}

std::pair<int, int> MenuTypePageRows(int page, int rowCount)
{
    // The extra 1 skips row 8, already on page 0: with 20 rows, page 2 gives 17 to 19.
    const int first = page * 8 + (page > 0 ? 1 : 0);
    const int last = std::min(page * 8 + 8, rowCount - 1);
    return {first, last};
}
