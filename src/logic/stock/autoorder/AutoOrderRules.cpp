#include "logic/stock/autoorder/AutoOrderRules.h"

#include "data/common/DbAccess.h"
#include "platform/db/JetParameters.h"
#include "platform/db/JetValue.h"

#include <algorithm>
#include <cmath>

namespace autoorder {

std::optional<int> ProductRule(const QVariant& stored)
{
    if (!stored.isValid() || stored.isNull())
        return std::nullopt;
    const QString text = stored.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // "0" put in front of the text: a sign then ends the number, so a negative rule reads as 0.
    int digits = 0;
    while (digits < text.size() && text.at(digits).isDigit())
        ++digits;
    bool ok = false;
    const int rule = text.left(digits).toInt(&ok);
    return ok ? rule : 0;
}

int StockDecimals(std::optional<int> rule)
{
    if (!rule || *rule <= 0)
        return ReadRoundingDigits();
    return *rule - 1;
}

namespace {

// Decimals of the first rounding of a need row for a rule other than 1.
int NeedDecimals(int rule)
{
    switch (rule) {
    case 0: return 5;
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    default: return 4;
    }
}

}  // namespace

double RoundNeedRow(double quantity, int rule)
{
    using db::JetValue;
    if (rule < 0)
        rule = 0;
    if (rule == 1) {
        // A whole need stays, any fraction goes up: a positive need never rounds to 0.
        const double whole = std::trunc(quantity);
        return quantity > whole ? whole + 1 : whole;
    }
    int tried = rule;
    double result = JetValue::roundHalfEven(quantity, NeedDecimals(tried));
    // A need that rounds away is kept with the decimals of the next rules, up to four decimals.
    while (result == 0.0 && tried <= 4) {
        ++tried;
        result = JetValue::roundHalfEven(quantity, NeedDecimals(tried));
    }
    return result == 0.0 ? 0.0 : result;
}

double OrderQuantity(double shortage, std::optional<int> rule, double unitGrams)
{
    int decimals = 0;
    if (rule && *rule > 0)
        decimals = std::min(*rule - 1, 3);
    else
        decimals = unitGrams >= 1000 ? 1 : 0;
    const double scale = std::pow(10.0, decimals);
    // The shortage is a sum of rounded figures: a last digit's error of the double is not a step more.
    const double steps = std::ceil(db::JetValue::roundHalfEven(std::abs(shortage) * scale, 6));
    return db::JetValue::roundHalfEven(steps / scale, decimals);
}

namespace {

// The place of `dayId` among the days; a day that is not there stands after the last smaller id
// (-1 before the first day).
long long PlaceOf(const std::vector<long long>& dayIds, long long dayId)
{
    const auto it = std::lower_bound(dayIds.begin(), dayIds.end(), dayId);
    if (it != dayIds.end() && *it == dayId)
        return it - dayIds.begin();
    return (it - dayIds.begin()) - 1;
}

}  // namespace

long long PlanDayAfter(const std::vector<long long>& dayIds, long long fromDayId, long long offset)
{
    if (dayIds.empty())
        return 0;
    const long long count = static_cast<long long>(dayIds.size());
    long long place = (PlaceOf(dayIds, fromDayId) + offset) % count;
    if (place < 0)
        place += count;
    return dayIds[static_cast<size_t>(place)];
}

std::vector<long long> PlanDaysFrom(const std::vector<long long>& dayIds, long long firstDayId, long long count)
{
    std::vector<long long> days;
    days.push_back(firstDayId);
    for (long long k = 1; k < count; ++k)
        days.push_back(PlanDayAfter(dayIds, firstDayId, k));
    return days;
}

QString PlanDaysCondition(const std::vector<long long>& days)
{
    // The condition becomes part of the stored queries the need is read from, which hold no bound
    // values: the layer writes the day ids into the text as literals.
    QString condition;
    db::SqlParams ids;
    for (size_t i = 0; i < days.size(); ++i) {
        condition += i == 0 ? QStringLiteral(" pm.id_day = ?") : QStringLiteral(" or pm.id_day = ?");
        ids.push_back(days[i]);
    }
    return db::FillJetParameters(condition, ids);
}

QString PlanDayHint(const QString& lastDayName, const QString& proposedDayName)
{
    if (lastDayName.isEmpty())
        return QStringLiteral("Примечание: Рекомендуем начать с %1.").arg(proposedDayName);
    return QStringLiteral("Примечание: Последний заказ рассчитывался с %1. Рекомендуем начать с %2.").arg(lastDayName, proposedDayName);
}

}  // namespace autoorder
