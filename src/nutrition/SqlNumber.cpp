/*
 * Reads a database value as a double, 0.0 when it holds no number.
 */
#include "nutrition/SqlNumber.h"

#include "platform/db/JetValue.h"

#include <QVariant>

double ValueOrZero(const QVariant& value)
{
    return db::JetValue::toNumber(value).value_or(0.0);
}
