/*
 * Converts between stored values and bool, keeping "no value" apart from false.
 */
#include "shell/BooleanText.h"

#include "platform/db/JetValue.h"

std::optional<bool> BooleanText::parse(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    // Texts read as the database reads them ("True", "False", numbers with either decimal mark).
    if (value.typeId() == QMetaType::QString) {
        // Texts are handled before the numeric reading, so "True" is understood as a word.
        const std::optional<int> b = db::JetValue::textToBoolean(value.toString());
        if (!b)
            return std::nullopt;
        return *b != 0;
    }
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const std::optional<double> n = db::JetValue::toNumber(value);
    // What can't be read as a number gives nullopt rather than false.
    if (!n)
        return std::nullopt;
    return *n != 0.0;
}

QString BooleanText::format(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}
