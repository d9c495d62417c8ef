#include "platform/db/JetParameters.h"

#include "platform/db/DbError.h"

#include <QDate>
#include <QDateTime>

namespace db {

namespace {

QString general(double value, int digits)
{
    if (value == 0.0)
        return QStringLiteral("0");   // also for -0
    return QString::number(value, 'g', digits).toUpper();
}

// A negative number in brackets, so that "a - ?" never reads as "a --5".
QString signedText(const QString& text)
{
    return text.startsWith(QLatin1Char('-')) ? QLatin1Char('(') + text + QLatin1Char(')') : text;
}

QString literalOf(const QVariant& value, const QString& jetSql)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("Null");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return signedText(QString::number(value.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
        return QString::number(value.toULongLong());
    case QMetaType::Double:
        return signedText(general(value.toDouble(), 15));
    case QMetaType::Float:
        return signedText(general(double(value.toFloat()), 7));
    case QMetaType::QDate:
        if (value.toDate().isValid())
            return QLatin1Char('#') + value.toDate().toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('#');
        return QStringLiteral("Null");
    case QMetaType::QDateTime:
        if (value.toDateTime().isValid())
            return QLatin1Char('#') + value.toDateTime().toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")) + QLatin1Char('#');
        return QStringLiteral("Null");
    case QMetaType::QString: {
        QString text = value.toString();
        text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + text + QLatin1Char('"');
    }
    default:
        throw DbError(QStringLiteral("Значение типа %1 нельзя передать в инструкцию SQL.")
                          .arg(QString::fromLatin1(value.typeName())),
                      jetSql);
    }
}

}  // namespace

qsizetype IdListLength(qsizetype count)
{
    if (count <= 4)
        return count;
    if (count > 1024)
        return (count + 1023) / 1024 * 1024;
    qsizetype length = 8;
    while (length < count)
        length *= 2;
    return length;
}

QString ParameterList(qsizetype count)
{
    QString marks = QStringLiteral("(");
    for (qsizetype i = 0; i < count; ++i)
        marks += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    return marks + QLatin1Char(')');
}

QString FillJetParameters(const QString& jetSql, const SqlParams& params)
{
    // The marks outside texts, bracketed names and dates; a doubled quote inside a text closes and
    // reopens it, which leaves the scan where it was.
    std::vector<qsizetype> marks;
    QChar closing;
    for (qsizetype i = 0; i < jetSql.size(); ++i) {
        const QChar c = jetSql.at(i);
        if (!closing.isNull()) {
            if (c == closing)
                closing = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('#')) {
            closing = c;
        } else if (c == QLatin1Char('[')) {
            closing = QLatin1Char(']');
        } else if (c == QLatin1Char('?')) {
            marks.push_back(i);
        }
    }
    if (marks.size() != params.size())
        throw DbError(QStringLiteral("В инструкции SQL %1 знаков параметров, передано значений: %2.")
                          .arg(marks.size())
                          .arg(params.size()),
                      jetSql);
    QString out = jetSql;
    for (size_t i = marks.size(); i-- > 0;)
        out.replace(marks[i], 1, literalOf(params[i], jetSql));
    return out;
}

}  // namespace db
