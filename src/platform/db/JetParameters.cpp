#include "platform/db/JetParameters.h"

#include "platform/db/DbError.h"
#include "platform/db/JetSqlWriter.h"

#include <QDate>
#include <QDateTime>

#include <limits>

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

// A day the stored dates can hold as given (the years 100 to 9999): a year of fewer digits would be
// read as one of this century or the last, so it is refused instead of being stored as another day.
const QDate& storableDay(const QDate& day, const QString& jetSql)
{
    if (day.year() < 100 || day.year() > 9999)
        throw DbError(QStringLiteral("Дата %1 не может быть записана: допустимы даты с 01.01.0100 по 31.12.9999.")
                          .arg(QStringLiteral("%1.%2.%3")
                                   .arg(day.day(), 2, 10, QLatin1Char('0'))
                                   .arg(day.month(), 2, 10, QLatin1Char('0'))
                                   .arg(day.year(), 4, 10, QLatin1Char('0'))),
                      jetSql);
    return day;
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
            return QLatin1Char('#') + storableDay(value.toDate(), jetSql).toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('#');
        return QStringLiteral("Null");
    case QMetaType::QDateTime:
        if (value.toDateTime().isValid()) {
            storableDay(value.toDateTime().date(), jetSql);
            return QLatin1Char('#') + value.toDateTime().toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")) + QLatin1Char('#');
        }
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

// The marks outside texts, bracketed names and dates; a doubled quote inside a text closes and reopens
// it, which leaves the scan where it was.
static std::vector<qsizetype> markPositions(const QString& jetSql)
{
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
    return marks;
}

QString FillJetParameters(const QString& jetSql, const SqlParams& params, std::vector<std::pair<qsizetype, qsizetype>>& spans)
{
    const std::vector<qsizetype> marks = markPositions(jetSql);
    if (marks.size() != params.size())
        throw DbError(QStringLiteral("В инструкции SQL %1 знаков параметров, передано значений: %2.")
                          .arg(marks.size())
                          .arg(params.size()),
                      jetSql);
    QString out;
    out.reserve(jetSql.size() + qsizetype(params.size()) * 4);
    spans.clear();
    spans.reserve(marks.size());
    qsizetype from = 0;
    for (size_t i = 0; i < marks.size(); ++i) {
        out += QStringView(jetSql).mid(from, marks[i] - from);
        const QString literal = literalOf(params[i], jetSql);
        spans.emplace_back(out.size(), literal.size());
        out += literal;
        from = marks[i] + 1;
    }
    out += QStringView(jetSql).mid(from);
    return out;
}

QString FillJetParameters(const QString& jetSql, const SqlParams& params)
{
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    return FillJetParameters(jetSql, params, spans);
}

namespace {

// A number's literal as FillJetParameters writes it: its code and what its parameter holds.
bool numberForm(const QString& literal, char& code, QVariant& bound)
{
    QStringView digits(literal);
    const bool negative = digits.startsWith(QLatin1String("(-"));
    if (negative)
        digits = digits.mid(2, digits.size() - 3);
    bool fraction = false, exponent = false;
    for (QChar c : digits) {
        if (c == QLatin1Char('.'))
            fraction = true;
        else if (c == QLatin1Char('E') || c == QLatin1Char('e'))
            exponent = true;
        else if (!c.isDigit() && c != QLatin1Char('+') && c != QLatin1Char('-'))
            return false;   // INF, NAN: no literal
    }
    if (digits.isEmpty() || !digits.front().isDigit())
        return false;
    code = exponent ? 'E' : fraction ? 'R' : 'I';
    if (negative)
        code = char(code - 'A' + 'a');
    if (code == 'I' || code == 'i') {
        bool ok = false;
        const qint64 whole = digits.toLongLong(&ok);
        bound = ok ? QVariant(whole) : QVariant(digits.toDouble());
    } else {
        bound = digits.toDouble();
    }
    return true;
}

}  // namespace

bool BoundParameterForms(const SqlParams& params, QByteArray& codes, std::vector<QVariant>& bound)
{
    codes.resize(qsizetype(params.size()));
    bound.resize(params.size());
    for (size_t i = 0; i < params.size(); ++i) {
        const QVariant& value = params[i];
        char& code = codes[qsizetype(i)];
        QVariant& out = bound[i];
        if (!value.isValid() || value.isNull()) {
            code = 'N';
            out = QVariant();
            continue;
        }
        switch (value.typeId()) {
        case QMetaType::Bool:
            code = value.toBool() ? 'T' : 'F';
            out = QVariant();
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::Long: {
            const qint64 v = value.toLongLong();
            if (v == std::numeric_limits<qint64>::min())
                return false;
            code = v < 0 ? 'i' : 'I';
            out = QVariant(qint64(v < 0 ? -v : v));
            break;
        }
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::UShort:
        case QMetaType::ULong: {
            const quint64 v = value.toULongLong();
            if (v > quint64(std::numeric_limits<qint64>::max()))
                return false;
            code = 'I';
            out = QVariant(qint64(v));
            break;
        }
        case QMetaType::Double:
        case QMetaType::Float:
            if (!numberForm(literalOf(value, QString()), code, out))
                return false;
            break;
        case QMetaType::QDate:
        case QMetaType::QDateTime: {
            const QDate day = value.typeId() == QMetaType::QDate ? value.toDate() : value.toDateTime().date();
            if (!day.isValid() || (value.typeId() == QMetaType::QDateTime && !value.toDateTime().isValid())) {
                code = 'N';
                out = QVariant();
                break;
            }
            if (day.year() < 100 || day.year() > 9999)
                return false;
            const QString literal = literalOf(value, QString());
            const auto number = JetSqlWriter::parseDateLiteral(literal.mid(1, literal.size() - 2));
            if (!number)
                return false;
            code = 'D';
            out = *number;
            break;
        }
        case QMetaType::QString:
            code = 'S';
            out = QVariant(value.toString());
            break;
        default:
            return false;
        }
    }
    return true;
}

}  // namespace db
