#pragma once
#include <QHash>

#include <algorithm>
#include <vector>

// Whether a dish is served to an eater type: not when its output for the type is 0 while another type
// has one (the dish the type's diet excludes, or a diet's dish for a type without that diet). A dish no
// type has an output for yet is served to them all, so that the cook sees it and sets them. Every list
// and paper that shows an eater type its dishes shows only the ones served to it.
bool ServedToEaterType(double output, double largestOutput);

namespace db {
class Database;
}
// The same for dish `cardId` and eater type `eaterTypeId` as the outputs stored: also not when the type
// has no output row for the dish at all. False when the outputs cannot be read.
bool DishServedToEaterType(db::Database& database, long long cardId, long long eaterTypeId);

// Drops from `lines` (a dish for an eater type each) the ones whose dish is not served to their type,
// the dish's largest output taken among `lines`; `cardOf` and `outputOf` read a line's dish and output.
template <typename Line, typename CardOf, typename OutputOf>
void DropDishesNotServed(std::vector<Line>& lines, CardOf cardOf, OutputOf outputOf)
{
    QHash<long long, double> largest;
    for (const Line& l : lines) {
        double& most = largest[cardOf(l)];
        most = std::max(most, outputOf(l));
    }
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [&](const Line& l) { return !ServedToEaterType(outputOf(l), largest.value(cardOf(l))); }),
                lines.end());
}
