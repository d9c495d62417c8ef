#include "data/common/SqlLiterals.h"

#include <QDate>

namespace {

QString general(double value, int digits)
{
    if (value == 0.0)
        return QStringLiteral("0");   // also for -0
    QString text = QString::number(value, 'g', digits);
    // The C locale's exponent form ("1e+20") reads back in Jet SQL as it stands; upper case as Jet writes it.
    return text.toUpper();
}

}  // namespace

QString SqlSingle(double value)
{
    return general(double(float(value)), 7);
}

QString SqlDouble(double value)
{
    return general(value, 15);
}

QString SqlInteger(long long value)
{
    return QString::number(value);
}

QString SqlDate(const QDate& date)
{
    return QLatin1Char('#') + date.toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('#');
}
