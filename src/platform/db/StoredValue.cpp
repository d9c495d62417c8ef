#include "platform/db/StoredValue.h"

#include "platform/db/JetValue.h"

#include <cmath>

namespace db::stored {

double number(const QVariant& value)
{
    return JetValue::toNumber(value).value_or(0.0);
}

std::optional<double> optionalNumber(const QVariant& value)
{
    return JetValue::toNumber(value);
}

long long whole(const QVariant& value)
{
    const double n = number(value);
    // beyond the whole numbers an id or a count holds the cut has no meaning
    return std::isfinite(n) && std::abs(n) < 9.2e18 ? static_cast<long long>(n) : 0;
}

QDate dayOf(const QVariant& value)
{
    const std::optional<double> date = JetValue::toDateNumber(value);
    return date ? JetValue::fromJetDate(*date).date() : QDate();
}

QString text(const QVariant& value)
{
    return JetValue::toText(value);
}

}  // namespace db::stored
