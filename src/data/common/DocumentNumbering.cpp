#include "data/common/DocumentNumbering.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/WindowCodes.h"

namespace {
// How many used numbers are skipped at most before the candidate is proposed unchecked.
constexpr int kMaxChecks = 1000;

// The condition "the date lies in the year of `today`": from the first moment of 1 January up to,
// not including, the first moment of 1 January of the next year, so 31 December counts whole. Its two
// bounds are the values yearBounds gives, bound in this order.
QString yearCondition(const QString& dateField)
{
    return dateField + QStringLiteral(" >= ? and ") + dateField + QStringLiteral(" < ?");
}

std::vector<QVariant> yearBounds(const QDate& today)
{
    return {QDate(today.year(), 1, 1), QDate(today.year() + 1, 1, 1)};
}

QString nextNumber(const QString& table, const QString& numberField, const QString& dateField, const QDate& today)
{
    const QString inYear = yearCondition(dateField);
    // Only numbers holding a digit count: a word used as a number (the example documents' "Пример")
    // gives no next number.
    QString latest = DbLookupValue(currentDatabase(),
                                   QStringLiteral("SELECT ") + numberField + QStringLiteral(",id From ") + table + QStringLiteral(" where ")
                                       + inYear + QStringLiteral(" and ") + numberField + QStringLiteral(" like \"*#*\" ORDER BY id DESC;"),
                                   numberField, yearBounds(today))
                         .toString()
                         .trimmed();
    if (latest.isEmpty())
        latest = QStringLiteral("0");
    QString candidate = IncrementNumberString(latest);
    const QString usedSql = QStringLiteral("select * from ") + table + QStringLiteral(" where ") + numberField + QStringLiteral("=? and ")
                            + inYear + QStringLiteral(";");
    for (int i = 0; i < kMaxChecks; ++i) {
        std::vector<QVariant> values{candidate};
        for (const QVariant& bound : yearBounds(today))
            values.push_back(bound);
        const QVariant used = DbLookupValue(currentDatabase(), usedSql, QStringLiteral("id"), values);
        if (!(used.toDouble() > 0))
            break;
        candidate = IncrementNumberString(candidate);
    }
    return candidate;
}
}

QString IncrementNumberString(const QString& number)
{
    const auto isDigit = [&](qsizetype i) { return number.at(i) >= QLatin1Char('0') && number.at(i) <= QLatin1Char('9'); };
    qsizetype digitsStart = 0;
    while (digitsStart < number.size() && !isDigit(digitsStart))
        ++digitsStart;
    if (digitsStart == number.size())
        return QStringLiteral("1");
    qsizetype digitsEnd = digitsStart;
    while (digitsEnd < number.size() && isDigit(digitsEnd))
        ++digitsEnd;
    const QString before = number.left(digitsStart);
    QString digits = number.mid(digitsStart, digitsEnd - digitsStart);
    const QString rest = number.mid(digitsEnd);
    qsizetype i = digits.size() - 1;
    for (; i >= 0; --i) {
        if (digits.at(i) == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
        } else {
            digits[i] = QChar(digits.at(i).unicode() + 1);
            break;
        }
    }
    if (i < 0)
        digits.prepend(QLatin1Char('1'));
    return before + digits + rest;
}

QString NextDayMenuNumber(const QDate& today)
{
    return nextNumber(QStringLiteral("day_menu"), QStringLiteral("nom"), QStringLiteral("ddate"), today);
}

QString NextDocumentNumber(int docKind, const QDate& today)
{
    const int searched = docKind == KindExpense ? KindExpenseDocuments : docKind;
    QString dateField;
    switch (searched) {
    case KindExpenseDocuments: dateField = QStringLiteral("ddate"); break;
    case KindReceipts: dateField = QStringLiteral("rdate"); break;
    case KindWriteOffs: dateField = QStringLiteral("wdate"); break;
    case KindOrders: dateField = QStringLiteral("odate"); break;
    default: dateField = QStringLiteral("wdate"); break;
    }
    return nextNumber(kindTableName(searched), QStringLiteral("№docum"), dateField, today);
}
