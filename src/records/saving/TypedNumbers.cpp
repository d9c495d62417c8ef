/*
 * Turns typed text into numbers through the database layer's readers and lets no infinite or NaN
 * result through.
 */
#include "records/saving/TypedNumbers.h"

#include "platform/db/JetFunctions.h"
#include "platform/db/JetValue.h"

#include <cmath>

std::optional<double> localeNumber(const QString& text)
{
    const std::optional<double> value = db::JetValue::textToNumber(text);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

double leadingNumber(const QString& text)
{
    QString pointed = text;
    pointed.replace(QLatin1Char(','), QLatin1Char('.'));
    // "1,5 кг" arrives there as "1.5 кг"; the caller's text stays unchanged, since a copy is
    // edited.
    return leadingPointNumber(pointed);
}

double leadingPointNumber(const QString& text)
{
    const double value = db::JetFunctions::val(text);
    return std::isfinite(value) ? value : 0.0;
}
