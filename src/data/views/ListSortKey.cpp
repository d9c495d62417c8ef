#include "data/views/ListSortKey.h"

#include "platform/db/JetCollation.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/JetValue.h"

#include <QStringList>
#include <QVariant>
#include <cmath>

namespace {

// Ranks: an empty date cell, an ordinary key, a text in a date column, the totals row.
constexpr int RankEmpty = 0;
constexpr int RankValue = 1;
constexpr int RankOtherText = 2;
constexpr int RankTotals = 9;

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == QChar(0x00A0) || c == QChar(0x202F);
}

QString numberDisplay(double value)
{
    // Fifteen integer digits and three decimals, offset so that negative values keep their order as
    // texts; only shown in the hidden column.
    return QString::asprintf("%019.3f", value + 1e11);
}

} // namespace

double ListSortKey::readNumber(const QString& cell)
{
    // Non-breaking blanks (thousands separators of the Russian number form) are skipped like ordinary ones.
    QString text = cell;
    for (QChar& c : text)
        if (isBlank(c))
            c = u' ';
    return db::JetFunctions::leadingNumber(text);
}

QDate ListSortKey::readDate(const QString& cell)
{
    const QString s = cell.trimmed();
    if (s.isEmpty())
        return QDate();
    const std::optional<double> jetDate = db::JetValue::textToDate(s);
    if (!jetDate || db::JetValue::isTimeOnly(*jetDate))
        return QDate();
    return db::JetValue::fromJetDate(*jetDate).date();
}

int ListSortKey::weekdayIndex(const QString& cell)
{
    static const QStringList days = {QStringLiteral("Пн"), QStringLiteral("Вт"), QStringLiteral("Ср"),
                                     QStringLiteral("Чт"), QStringLiteral("Пт"), QStringLiteral("Сб"),
                                     QStringLiteral("Вс")};
    return static_cast<int>(days.indexOf(cell));
}

std::optional<ListSortKey> ListSortKey::make(int kind, const QString& cell, bool totalsRow)
{
    ListSortKey k;
    switch (kind) {
    case Text:
        if (totalsRow) {
            k.m_rank = RankTotals;
            k.m_display = QString(100, QChar(0x044F));
        } else {
            k.m_rank = RankValue;
            k.m_text = cell;
            k.m_display = cell;
        }
        return k;
    case Number:
        if (totalsRow) {
            k.m_rank = RankTotals;
            k.m_display = numberDisplay(999999999999.0 - 1e11);
        } else {
            k.m_rank = RankValue;
            k.m_number = readNumber(cell);
            k.m_display = numberDisplay(k.m_number);
        }
        return k;
    case Date: {
        if (totalsRow) {
            k.m_rank = RankTotals;
            k.m_display = QStringLiteral("99999999");
            return k;
        }
        const QString trimmed = cell.trimmed();
        const QDate d = trimmed.startsWith(QStringLiteral("Нед")) ? QDate() : readDate(trimmed);
        if (d.isValid()) {
            k.m_rank = RankValue;
            k.m_number = static_cast<double>(d.toJulianDay());
            k.m_display = d.toString(QStringLiteral("yyyyMMdd"));
        } else if (trimmed.isEmpty()) {
            k.m_rank = RankEmpty;
            k.m_display = cell;
        } else {
            k.m_rank = RankOtherText;
            k.m_text = cell;
            k.m_display = cell;
        }
        return k;
    }
    case Weekday: {
        if (totalsRow) {
            k.m_rank = RankTotals;
            k.m_display = QStringLiteral("99");
            return k;
        }
        const int day = weekdayIndex(cell);
        if (day < 0)
            return std::nullopt;
        k.m_rank = RankValue;
        k.m_number = day;
        k.m_display = QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'));
        return k;
    }
    default:
        return std::nullopt;
    }
}

bool ListSortKey::less(const ListSortKey& a, const ListSortKey& b)
{
    if (a.m_rank != b.m_rank)
        return a.m_rank < b.m_rank;
    if (a.m_number != b.m_number)
        return a.m_number < b.m_number;
    if (a.m_text.isEmpty() || b.m_text.isEmpty())
        return a.m_text.isEmpty() && !b.m_text.isEmpty();
    return db::JetCollation::compare(a.m_text, b.m_text) < 0;
}

bool ListSortKey::lessVariant(const QVariant& a, const QVariant& b)
{
    const bool hasA = a.canConvert<ListSortKey>() && a.isValid();
    const bool hasB = b.canConvert<ListSortKey>() && b.isValid();
    if (!hasA || !hasB)
        return !hasA && hasB;
    // The keys as they are held, compared without copying them (a list compares thousands).
    const QMetaType keyType = QMetaType::fromType<ListSortKey>();
    if (a.metaType() == keyType && b.metaType() == keyType)
        return less(*static_cast<const ListSortKey*>(a.constData()), *static_cast<const ListSortKey*>(b.constData()));
    return less(a.value<ListSortKey>(), b.value<ListSortKey>());
}
