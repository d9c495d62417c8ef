#pragma once
#include "platform/db/JetValue.h"

#include <QString>
#include <QVariant>

// How the store document editor reads the values of its records: a cell's text as the lines show it,
// and a stored number given as text.
namespace storedocument {

inline QString cellText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral(" ");
    QString text = db::JetValue::toText(value);
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

inline double number(const QString& text)
{
    return db::JetValue::textToNumber(text).value_or(0.0);
}

// What a day menu's "Формируем по:" shows for the way its menu type is formed: the caption already
// says "по", so the value never says it again, whether the menu is new or stored.
inline QString formedByText(int typeMenuStatus)
{
    return typeMenuStatus == 1 ? QStringLiteral("категориям блюд") : QStringLiteral("приемам пищи");
}

inline QString formedByText(const QString& stored)
{
    const QString text = stored.trimmed();
    return text.startsWith(QStringLiteral("по ")) ? text.mid(3) : text;
}

}  // namespace storedocument
