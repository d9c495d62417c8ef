#include "logic/cards/CardNumbers.h"

#include "platform/db/JetFunctions.h"

#include "platform/db/JetValue.h"
#include "logic/records/FieldInputRules.h"

#include <QRegularExpression>
#include <QVariant>

bool ReadDecimal(const QString& text, double& value)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return StrictNumber(t, value);
}

BaseWeightReading ReadBaseWeight(const QString& text, int& grams)
{
    const QString t = text.trimmed();
    static const QRegularExpression whole(QStringLiteral("^\\+?\\d+$"));
    if (whole.match(t).hasMatch()) {
        bool ok = false;
        const long long v = t.toLongLong(&ok);
        if (!ok || v > 1000000000LL)
            return BaseWeightReading::NotWhole;
        if (v == 0)
            return BaseWeightReading::Zero;
        grams = static_cast<int>(v);
        return BaseWeightReading::Valid;
    }
    const double leading = db::JetFunctions::leadingNumber(t, true);
    if (leading < 0)
        return BaseWeightReading::Negative;
    if (leading == 0)
        return BaseWeightReading::Zero;
    return BaseWeightReading::NotWhole;
}

QString BoxNumberText(const QVariant& value)
{
    if (!value.isValid() || value.isNull() || value.toString().isEmpty())
        return QStringLiteral("0");
    bool ok = false;
    const double v = value.toDouble(&ok);
    return ok ? NumberText(v) : QStringLiteral("0");
}

double PerHundredGrams(double amount, int grams)
{
    return db::JetValue::roundHalfEven(amount * 100.0 / grams, 2);
}

double ForGrams(double perHundred, int grams)
{
    return db::JetValue::roundHalfEven(perHundred * grams / 100.0, 2);
}

double VitaminPerHundredGrams(double amount, int grams)
{
    return db::JetValue::singleValue(amount * 100.0 / grams);
}

double VitaminForGrams(double perHundred, int grams)
{
    return db::JetValue::singleValue(perHundred * grams / 100.0);
}
