/*
 * Turns loosely typed values (numbers, text, dates, booleans) into the forms a Jet database field
 * holds, and turns stored values back into text with a decimal comma. Dates travel as a double:
 * whole days from 30 December 1899 plus the time as a fraction of a day; true is -1 and false 0.
 * Assignments enter through convertForField, which leans on convertForStorage; that picks a reader
 * by field type, rounds, checks the range and throws through conversionFailed. The readers
 * themselves report input they cannot interpret as std::nullopt, so callers can try another
 * reading first. The only state shared between calls is constant: compiled patterns, word lists
 * and powers of ten.
 */
#include "platform/db/JetValue.h"
#include "platform/db/PlainNumberText.h"

#include "platform/db/DbError.h"
#include "platform/db/JetFunctions.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>

namespace db {

namespace {

// Day 0 of the date numbers. The literal 25569 used further down is the distance in days from this
// date to 1 January 1970, so the two must stay in step.
const QDate kJetEpoch(1899, 12, 30);
constexpr double kSecondsPerDay = 86400.0;

// No-break, narrow no-break and thin spaces become ordinary blanks, so the parsers need to look
// for one character only. Runs of blanks inside the text are kept, so "1  650" with two blanks
// still fails the group pattern in textToNumber.
QString normalizeSpaces(QString text)
{
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    text.replace(QChar(0x202F), QLatin1Char(' '));
    text.replace(QChar(0x2009), QLatin1Char(' '));
    return text.trimmed();
}

// Compares the whole text, not a part of it, so the caller has to trim first, as textToBoolean
// does.
bool isTrueWord(const QString& t)
{
    static const QStringList words{QStringLiteral("true"), QStringLiteral("yes"), QStringLiteral("on"),
                                   QStringLiteral("истина"), QStringLiteral("да")};
    return words.contains(t, Qt::CaseInsensitive);
}

bool isFalseWord(const QString& t)
{
    static const QStringList words{QStringLiteral("false"), QStringLiteral("no"), QStringLiteral("off"),
                                   QStringLiteral("ложь"), QStringLiteral("нет")};
    return words.contains(t, Qt::CaseInsensitive);
}

std::optional<QTime> parseTime(const QString& text)
{
    // Seconds and the AM/PM mark are optional. The pattern checks only the number of digits; the
    // ranges are left to the hour test and QTime below.
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*(AM|PM|am|pm)?$"));
    auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int h = m.captured(1).toInt(), mi = m.captured(2).toInt(), s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    QString ampm = m.captured(4).toLower();
    if (!ampm.isEmpty()) {
        // With a mark the hour must be a 12-hour one, so "13:00 PM" and "0:30 AM" are refused.
        // Noon and midnight are the odd cases: 12 PM stays 12 and 12 AM becomes 0.
        if (h < 1 || h > 12)
            return std::nullopt;
        if (ampm == QLatin1String("pm") && h != 12)
            h += 12;
        if (ampm == QLatin1String("am") && h == 12)
            h = 0;
    }
    QTime t(h, mi, s);
    // Catches what two digits allow but a clock does not, such as "24:00" or "10:75".
    if (!t.isValid())
        return std::nullopt;
    return t;
}

std::optional<QDate> parseDate(const QString& text)
{
    // The back reference makes both separators the same character: "01.02.2020" matches,
    // "01.02-2020" does not.
    static const QRegularExpression re(QStringLiteral("^(\\d{1,4})([./-])(\\d{1,2})\\2(\\d{1,4})$"));
    auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    QString a = m.captured(1), b = m.captured(3), c = m.captured(4);
    int y, mo, d;
    // The length of the first group alone decides the order of the parts, so a year written first
    // needs all four digits.
    if (a.size() == 4) {          // yyyy-MM-dd
        y = a.toInt();
        mo = b.toInt();
        d = c.toInt();
    } else {                       // day first, as on a Russian system
        d = a.toInt();
        mo = b.toInt();
        y = c.toInt();
        // Short years are split at 30: "29" gives 2029 and "30" gives 1930. Three digits are
        // refused as ambiguous, while a four-digit "0100" is taken literally as the year 100.
        if (c.size() <= 2)
            y += y < 30 ? 2000 : 1900;
        else if (c.size() == 3)
            return std::nullopt;
    }
    // QDate knows the month lengths and leap years, so "31.02.2020" ends here.
    QDate date(y, mo, d);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// Whether `text` is a number written as ^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$ with ASCII digits,
// checked by hand: a pattern match per number cost more than storing the value.
bool isPlainNumber(const QString& text)
{
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    // The bound is tested before the character is read, which lets the loops below run up to the
    // end of the text without a check of their own.
    const auto digit = [&](qsizetype k) { return k < n && p[k].unicode() >= '0' && p[k].unicode() <= '9'; };
    if (i < n && (p[i] == u'+' || p[i] == u'-'))
        ++i;
    const qsizetype whole = i;
    while (digit(i))
        ++i;
    const bool wholeDigits = i > whole;
    if (i < n && p[i] == u'.') {
        ++i;
        const qsizetype fraction = i;
        while (digit(i))
            ++i;
        // A point needs a digit on at least one side: "5." and ".5" pass, "." alone does not.
        if (!wholeDigits && i == fraction)
            return false;
    } else if (!wholeDigits) {
        return false;
    }
    if (i < n && (p[i] == u'e' || p[i] == u'E')) {
        ++i;
        if (i < n && (p[i] == u'+' || p[i] == u'-'))
            ++i;
        const qsizetype exponent = i;
        while (digit(i))
            ++i;
        // An exponent mark must be followed by digits, so "1e" and "1e+" are refused.
        if (i == exponent)
            return false;
    }
    // Anything left over after the number, even one character, makes the text not a number.
    return i == n;
}

}  // namespace

double JetValue::plainToDouble(const QString& text, bool* ok)
{
    // The characters a C number may hold; anything else (and a zero, whose sign the general reader
    // keeps its own way) goes to QString::toDouble.
    char buffer[64];
    const qsizetype n = text.size();
    if (n > 0 && n < qsizetype(sizeof buffer)) {
        bool plain = true;
        // The loop stops at the first foreign character and leaves the buffer partly filled, so
        // everything after it has to test `plain` before using the contents.
        for (qsizetype k = 0; k < n && plain; ++k) {
            const char16_t c = text[k].unicode();
            plain = (c >= u'0' && c <= u'9') || c == u'.' || c == u'e' || c == u'E' || c == u'+' || c == u'-';
            buffer[k] = char(c);
        }
        // from_chars reads no leading plus, which QString::toDouble takes.
        const char* first = buffer + (plain && buffer[0] == '+' && n > 1 && buffer[1] != '-' && buffer[1] != '+' ? 1 : 0);
        double value = 0;
        const auto [end, error] = plain ? std::from_chars(first, buffer + n, value) : std::from_chars_result{nullptr, std::errc::invalid_argument};
        if (plain && error == std::errc() && end == buffer + n && value != 0 && std::isfinite(value)) {
            if (ok)
                *ok = true;
            return value;
        }
    }
    return text.toDouble(ok);
}

// Collects the digits as one integer and divides once by a power of ten: "12,50" gives 1250 with 2
// decimals, so 12.5. Up to fifteen digits both operands are exact doubles, so the single division
// is correctly rounded and equals a full parse. An empty result means only that the text lacks
// this simple shape (a sign, an exponent or blanks are enough), not that it is no number.
std::optional<double> JetValue::plainDecimal(const QString& text, bool commaIsPoint)
{
    // Sixteen characters are fifteen digits and one decimal mark.
    if (text.isEmpty() || text.size() > 16)
        return std::nullopt;
    long long digits = 0;
    int count = 0, decimals = 0;
    bool point = false;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c >= u'0' && c <= u'9') {
            digits = digits * 10 + (c - u'0');
            ++count;
            decimals += point ? 1 : 0;
        } else if (!point && (c == u'.' || (commaIsPoint && c == u','))) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    // No digits means a lone decimal mark. Sixteen digits could pass 2^53, where the integer would
    // no longer convert exactly; leading zeros count towards the limit too.
    if (count == 0 || count > 15)
        return std::nullopt;
    static const double tens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    return double(digits) / tens[decimals];
}

std::optional<double> JetValue::textToNumber(const QString& input)
{
    // The usual text, digits with one decimal comma or point after the first of them, is read fast.
    if (!input.isEmpty() && input.front().isDigit())
        if (const std::optional<double> plain = plainDecimal(input, true))
            return plain;
    QString text = normalizeSpaces(input);
    if (text.isEmpty())
        return std::nullopt;
    // The group pattern must run before the blanks are removed, since "1 2" would otherwise turn
    // into 12.
    if (text.contains(QLatin1Char(' '))) {
        // Blanks only as group separators of the whole part, as the Russian format writes them:
        // "1 650", "-12 345,5"; "1 2" and "12,5 0" are not numbers.
        static const QRegularExpression grouped(QStringLiteral("^[+-]?\\d{1,3}( \\d{3})+([.,]\\d*)?$"));
        if (!grouped.match(text).hasMatch())
            return std::nullopt;
        text.remove(QLatin1Char(' '));
    }
    // Comma and point both count as the decimal mark, and only one is allowed in total. So
    // "1.234,56" is refused, and "1,234" is read as 1.234, not as a thousand and more.
    int commas = int(text.count(QLatin1Char(',')));
    int dots = int(text.count(QLatin1Char('.')));
    if (commas + dots > 1)
        return std::nullopt;
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    if (!isPlainNumber(text))
        return std::nullopt;
    bool ok = false;
    double v = plainToDouble(text, &ok);
    // Well-formed text can still be too large for a double, such as "1e999".
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString JetValue::numberToText(double value, bool single)
{
    if (std::isnan(value))
        return QString();
    // Negative zero compares equal to 0 as well, so it is written without a minus.
    if (value == 0)
        return QStringLiteral("0");
    // Seven digits for a Single and fifteen for a Double hide the binary noise: 0.1 + 0.2 is shown
    // as 0,3. The 'g' format switches to an exponent once the number needs more whole digits than
    // that, so 1e15 comes out as "1E+15".
    QString s = QString::number(value, 'g', single ? 7 : 15);
    int e = int(s.indexOf(QLatin1Char('e')));
    if (e >= 0) {
        QString mant = s.left(e), exp = s.mid(e + 1);
        QChar sign = exp.at(0);
        QString digits = exp.mid(1);
        // Brings the exponent to at least two digits without surplus zeros, keeping its sign:
        // 1.5e-7 is written "1,5E-07" and 1e100 "1E+100".
        while (digits.size() > 2 && digits.startsWith(QLatin1Char('0')))
            digits.remove(0, 1);
        if (digits.size() < 2)
            digits.prepend(QLatin1Char('0'));
        s = mant + QLatin1Char('E') + sign + digits;
    }
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

namespace {

// The significant digits of `magnitude` (finite, above 0) rounded to `precision` of them, trailing
// zeros dropped, into `digits`, and the power of ten of the first one. False when the quick reading
// cannot be sure of the rounding: a half exactly at the first digit dropped, which the caller rounds
// the slow way.
bool roundedDigits(double magnitude, int precision, char* digits, int& count, int& exponent)
{
    char text[40];
    // The shortest text that reads back as the same number: with no more digits than asked for it is
    // already the rounded one, since fifteen digits never tell two doubles apart (a subnormal number
    // has fewer digits of its own: it is rounded below).
    const bool subnormal = magnitude < std::numeric_limits<double>::min();
    auto written = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific);
    // Takes the scientific text apart: "1.25e+03" leaves "125" in `digits`, 3 in `count` and 3 in
    // `exponent`. The plus is skipped because from_chars does not accept one, while a minus is
    // left for it to read. It overwrites all three outputs, so a second call starts afresh.
    auto split = [&](const char* end) {
        count = 0;
        const char* p = text;
        for (; p < end && *p != 'e'; ++p)
            if (*p != '.')
                digits[count++] = *p;
        std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exponent);
    };
    if (written.ec != std::errc())
        return false;
    split(written.ptr);
    if (count > precision || subnormal) {
        // One digit more than asked for, correctly rounded: unless it is a 5, it tells which way the
        // exact number rounds.
        written = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, precision);
        if (written.ec != std::errc())
            return false;
        split(written.ptr);
        // In scientific format the precision counts the digits after the first, so there are
        // precision + 1 of them and this index is the last.
        const char dropped = digits[precision];
        if (dropped == '5')
            return false;
        count = precision;
        // Rounding up carries through the nines. With seven digits, 9999999.7 arrives as
        // "99999997" with exponent 6; every kept 9 turns to 0, no digit is left to raise, and the
        // result is a single "1" with exponent 7.
        if (dropped > '5') {
            int i = precision - 1;
            for (; i >= 0 && digits[i] == '9'; --i)
                digits[i] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {
                digits[0] = '1';
                count = 1;
                ++exponent;
            }
        }
    }
    // At least one digit always stays, which the writers of the number rely on.
    while (count > 1 && digits[count - 1] == '0')
        --count;
    return true;
}

// The slow way, which rounds every number exactly (halves away from zero).
QString plainTextByQt(double value, bool single)
{
    QString s = QString::number(value, 'g', single ? 7 : 15);
    const int e = int(s.indexOf(QLatin1Char('e')));
    if (e >= 0) {
        // Written out in full: the significant digits moved by the exponent, never "5E-05".
        const bool negative = s.startsWith(QLatin1Char('-'));
        QString digits = s.left(e);
        digits.remove(QLatin1Char('-'));
        digits.remove(QLatin1Char('.'));
        const int exponent = s.mid(e + 1).toInt();
        // A large number is padded with zeros up to its units: 1.5e+20 has the digits "15" and
        // grows to 21 characters.
        if (exponent >= 0) {
            while (digits.size() < exponent + 1)
                digits.append(QLatin1Char('0'));
            if (digits.size() > exponent + 1)
                digits.insert(exponent + 1, QLatin1Char('.'));
        } else {
            // The exponent counts the place of the first digit after the point, so one zero fewer
            // goes in between: 1.5e-05 gives four zeros and "0.000015".
            digits = QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
        }
        s = negative ? QLatin1Char('-') + digits : digits;
    }
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

}  // namespace

// The counterpart of numberToText that never uses an exponent for a finite number. It tries whole
// numbers first, then the digits from roundedDigits, and falls back to plainTextByQt when the
// rounding is in doubt or the value is not finite. All three paths have to give the same text for
// the same number.
QString numberToPlainText(double value, bool single)
{
    if (std::isnan(value))
        return QString();
    if (value == 0)
        return QStringLiteral("0");
    // Whole numbers of no more digits than are shown are written as they are.
    if (std::fabs(value) < (single ? 1e7 : 1e15) && value == std::trunc(value))
        return QString::number(static_cast<qint64>(value));
    char digits[40];
    int count = 0, exponent = 0;
    if (!std::isfinite(value) || !roundedDigits(std::fabs(value), single ? 7 : 15, digits, count, exponent))
        return plainTextByQt(value, single);
    // The digits written out in full around a decimal comma.
    char out[400];
    // The buffer covers the extremes: about 309 whole digits for the largest double, and for the
    // smallest a sign, "0,", 323 zeros and fifteen digits. Raising the precision eats into that
    // margin.
    int n = 0;
    if (value < 0)
        out[n++] = '-';
    // Below 1 the first digit sits -exponent places after the comma: 0.00123 has the digits "123"
    // and exponent -3, so two zeros are written before them.
    if (exponent < 0) {
        out[n++] = '0';
        out[n++] = ',';
        for (int z = -exponent - 1; z > 0; --z)
            out[n++] = '0';
        for (int i = 0; i < count; ++i)
            out[n++] = digits[i];
    } else {
        // Places beyond the known digits are filled with zeros. For 12.5 the digits "125" with
        // exponent 1 give "12" here, and the remaining "5" goes after the comma.
        for (int i = 0; i <= exponent; ++i)
            out[n++] = i < count ? digits[i] : '0';
        if (count > exponent + 1) {
            out[n++] = ',';
            for (int i = exponent + 1; i < count; ++i)
                out[n++] = digits[i];
        }
    }
    return QString::fromLatin1(out, n);
}

QString toPlainText(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    // Floating-point values are taken out before JetValue::toText, which would write very large
    // and very small ones with an exponent.
    if (value.typeId() == QMetaType::Double)
        return numberToPlainText(value.toDouble());
    if (value.typeId() == QMetaType::Float)
        return numberToPlainText(double(value.toFloat()), true);
    return JetValue::toText(value);
}

QString moneyText(double amount)
{
    // Rounded before formatting, so that halves go away from zero by roundMoney's rule, whatever
    // the formatter does with them.
    return JetFunctions::formatNumber(JetValue::roundMoney(amount), QStringLiteral("#,##0.00"));
}

bool hasPartsOfKopeck(double price)
{
    // Works in hundredths with a tolerance, because the product carries binary noise: 0.29 * 100
    // is slightly below 29 and must still count as whole. 1.234 gives 123.4, which is 0.4 off and
    // counts as having parts.
    return std::abs(price * 100.0 - std::round(price * 100.0)) >= 1e-6;
}

QString priceText(double price)
{
    // Such prices keep up to six decimals; rounding them to two would show a different price.
    return hasPartsOfKopeck(price) ? JetFunctions::formatNumber(price, QStringLiteral("#,##0.00####")) : moneyText(price);
}

std::optional<double> JetValue::textToDate(const QString& input)
{
    QString text = normalizeSpaces(input);
    if (text.isEmpty())
        return std::nullopt;
    // A bare time is tried first and gives a fraction with day 0: "6:00" becomes 0.25.
    if (auto t = parseTime(text))
        return toJetTime(*t);
    // Split at the first blank only, so a time such as "5:30 PM" keeps its own blank and reaches
    // parseTime whole.
    int space = int(text.indexOf(QLatin1Char(' ')));
    QString datePart = space < 0 ? text : text.left(space);
    QString timePart = space < 0 ? QString() : text.mid(space + 1).trimmed();
    if (datePart.contains(QLatin1Char('T')) && space < 0) {     // ISO "yyyy-MM-ddTHH:mm:ss"
        int tpos = int(datePart.indexOf(QLatin1Char('T')));
        timePart = datePart.mid(tpos + 1);
        datePart = datePart.left(tpos);
    }
    auto d = parseDate(datePart);
    if (!d)
        return std::nullopt;
    double v = toJetDate(*d);
    if (!timePart.isEmpty()) {
        auto t = parseTime(timePart);
        if (!t)
            return std::nullopt;
        v += toJetTime(*t);
    }
    return v;
}

// The number alone decides the form: values from 0 up to 1 show only a time, whole days only a
// date, the rest both. So 0 itself is written "0:00:00" and not as 30.12.1899.
QString JetValue::dateToText(double jetDate)
{
    QDateTime dt = fromJetDate(jetDate);
    if (isTimeOnly(jetDate))
        return dt.time().toString(QStringLiteral("H:mm:ss"));
    if (dt.time() == QTime(0, 0))
        return dt.date().toString(QStringLiteral("dd.MM.yyyy"));
    return dt.toString(QStringLiteral("dd.MM.yyyy H:mm:ss"));
}

double JetValue::toJetDate(const QDate& date)
{
    return double(kJetEpoch.daysTo(date));
}

double JetValue::toJetTime(const QTime& time)
{
    // Milliseconds are rounded to whole seconds, so the last half second of a day gives exactly
    // 1.0: added to a day number, it becomes midnight of the next day.
    return std::round(time.msecsSinceStartOfDay() / 1000.0) / kSecondsPerDay;
}

double JetValue::toJetDate(const QDateTime& dateTime)
{
    if (dateTime.timeSpec() == Qt::UTC) {
        // The quick way for the dates this layer hands out: whole days and seconds from the epoch.
        qint64 ms = dateTime.toMSecsSinceEpoch() + 500;
        // Integer division truncates towards zero, so negative values need their own form to round
        // down: -1 ms gives -1 s, not 0. With the 500 added above, this is rounding to the nearest
        // second.
        qint64 secs = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);   // rounded to the nearest second
        // Earlier moments are left to the general path, because before day 0 the fraction is
        // subtracted instead of added.
        if (secs >= -2209161600LL) {   // 1899-12-30
            qint64 days = secs / 86400;
            qint64 rest = secs - days * 86400;
            // Before 1970 the remainder is negative and borrows a day: -1 second becomes day -1
            // with 86399 seconds, so 25568 plus the last second of that day.
            if (rest < 0) {
                rest += 86400;
                --days;
            }
            return double(days + 25569) + double(rest) / kSecondsPerDay;
        }
    }
    double days = toJetDate(dateTime.date());
    double frac = toJetTime(dateTime.time());
    // On negative days the fraction is a distance away from zero, although the time still runs
    // forwards: 29 December 1899 at 6:00 is -1.25, not -0.75.
    return days < 0 ? days - frac : days + frac;
}

bool JetValue::isDateInRange(double jetDate)
{
    // The lower limit lies a whole day below -657434 because fractions grow downwards there:
    // -657434.75 is still 1 January 100, at 18:00. NaN fails both comparisons and so is out of
    // range.
    return jetDate > -657435.0 && jetDate < 2958466.0;   // 01.01.100 0:00 to 31.12.9999 23:59:59
}

QDateTime JetValue::fromJetDate(double jetDate)
{
    // Written as a negation so that NaN is caught too. The limit also keeps the conversions to
    // qint64 below within range.
    if (!(std::fabs(jetDate) < 1e9))
        return {};
    // From day 0 on, the number maps straight to seconds since 1970. A fraction that rounds up to
    // 86400 seconds needs no special case, as the total simply runs into the next day.
    if (jetDate >= 0 && jetDate < 2958466.0) {
        double whole = std::floor(jetDate);
        qint64 secs = qint64(std::llround((jetDate - whole) * kSecondsPerDay));
        qint64 total = (qint64(whole) - 25569) * 86400 + secs;
        return QDateTime::fromMSecsSinceEpoch(total * 1000, Qt::UTC);
    }
    // Truncation, not floor, finds the day of a negative number: -1.25 is day -1 at 6:00, while
    // floor would give day -2.
    double whole = std::trunc(jetDate);
    double frac = std::fabs(jetDate - whole);
    qint64 secs = qint64(std::llround(frac * kSecondsPerDay));
    QDate date = kJetEpoch.addDays(qint64(whole));
    if (secs >= qint64(kSecondsPerDay)) {
        secs -= qint64(kSecondsPerDay);
        date = date.addDays(jetDate < 0 ? -1 : 1);
    }
    // UTC only as a label: Jet dates have no zone, and a local-time QDateTime costs a time-zone lookup.
    return QDateTime(date, QTime(0, 0).addSecs(int(secs)), Qt::UTC);
}

bool JetValue::isTimeOnly(double jetDate)
{
    return jetDate >= 0 && jetDate < 1;
}

// Words are tried before numbers. Any non-zero number counts as true, so "2" gives -1 and "0,0"
// gives 0; empty or other text gives no answer rather than false.
std::optional<int> JetValue::textToBoolean(const QString& input)
{
    QString text = normalizeSpaces(input);
    if (isTrueWord(text))
        return -1;
    if (isFalseWord(text))
        return 0;
    if (auto n = textToNumber(text))
        return *n != 0 ? -1 : 0;
    return std::nullopt;
}

namespace {
// Declared ahead because the two public rounding methods stand before its definition.
double roundDecimal(double value, int digits, bool halfEven);
}  // namespace

// Exact halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. Whole-number and
// Currency fields are rounded this way.
double JetValue::roundHalfEven(double value, int digits)
{
    return roundDecimal(value, digits, true);
}

// Halves go away from zero here: 0.125 becomes 0.13, where roundHalfEven with two digits gives
// 0.12.
double JetValue::roundMoney(double value)
{
    return roundDecimal(value, 2, false);
}

namespace {

// Rounds the decimal number a double stands for, not its binary value. The literal 2.675 is stored
// slightly below 2.675, yet rounds to 2.68 here, because the tie is judged on its shortest decimal
// text. Whole and non-finite values come back unchanged, as does everything when `digits` is
// negative.
double roundDecimal(double value, int digits, bool halfEven)
{
    if (!std::isfinite(value) || digits < 0 || value == std::trunc(value))
        return value;
    // Away from a half, the decimal the value stands for and the value itself round to the same
    // neighbour: the scaled value is off the decimal's by far less than the margin kept here, and the
    // neighbour divided by the power of ten is the double nearest the rounded decimal, as read below.
    // Only a value near a half needs its decimal digits.
    static constexpr double kPowers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    if (digits < int(std::size(kPowers))) {
        const double scaled = std::fabs(value) * kPowers[digits];
        if (scaled < 1073741824.0) {   // 2^30: its last bit far below the margin
            const double whole = std::floor(scaled);
            const double fraction = scaled - whole;
            // For 1.23456 and two digits the scaled value is 123.456; its fraction is clear of a
            // half, so 123 / 100 is the answer without any text work.
            if (std::fabs(fraction - 0.5) > 1e-4) {
                const double result = (fraction > 0.5 ? whole + 1 : whole) / kPowers[digits];
                return value < 0 ? -result : result;
            }
        }
    }
    // The shortest decimal that reads back as the value, in fixed notation: the number as written.
    char buf[400];
    const auto written = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (written.ec != std::errc())
        return value;
    std::string text(buf, written.ptr);
    // The sign is set aside so that carrying works on digits alone and both signs round alike.
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        text.erase(0, 1);
    const size_t point = text.find('.');
    if (point == std::string::npos || text.size() - point - 1 <= size_t(digits))
        return value;   // no more decimals than asked for
    // The whole part and the wanted decimals without the point, so a carry can cross from decimals
    // to whole digits unhindered. For 9.995 and two digits this is "999", with '5' as the next
    // digit.
    std::string kept = text.substr(0, point) + text.substr(point + 1, size_t(digits));
    const char next = text[point + 1 + size_t(digits)];
    const std::string rest = text.substr(point + 2 + size_t(digits));
    const bool restZero = rest.find_first_not_of('0') == std::string::npos;
    bool up = next > '5' || (next == '5' && !restZero);
    // Only here do the two rules differ. For 2.665 the kept text "266" ends in an even digit:
    // half-even leaves 2.66, the other rule gives 2.67.
    if (next == '5' && restZero)
        up = !halfEven || (kept.back() - '0') % 2 == 1;   // an exact half: to the even neighbour, or away from zero
    if (up) {
        int i = int(kept.size()) - 1;
        for (; i >= 0; --i) {
            if (kept[size_t(i)] == '9') {
                kept[size_t(i)] = '0';
            } else {
                ++kept[size_t(i)];
                break;
            }
        }
        // All digits were nines and are now zeros: "999" became "000", and the added 1 makes
        // "1000", read below as 10.00.
        if (i < 0)
            kept.insert(kept.begin(), '1');
    }
    // The text has at least one whole digit before the decimals, so the point always lands inside
    // it.
    if (digits > 0)
        kept.insert(kept.size() - size_t(digits), 1, '.');
    double result = 0.0;
    std::from_chars(kept.data(), kept.data() + kept.size(), result);
    return negative ? -result : result;
}

}  // namespace

// Narrows to Single precision but returns the decimal the Single stands for, so 0.1 comes back as
// the double 0.1 and not as 0.100000001490116.
double JetValue::singleValue(double value)
{
    const float single = float(value);
    if (!std::isfinite(single))
        return double(single);
    // A Single that is a decimal of up to seven digits (a whole number, a half, a quarter...) reads
    // back as itself: no shorter decimal is that close to it.
    {
        static constexpr double tens[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
        const double exact = double(single);
        double scaled = exact;
        // Each doubling removes one binary place, and a number with k binary places has k
        // decimals. 0.375 becomes whole at k = 3, and 0.375 * 1000 is under the seven-digit limit,
        // so it is returned as it is.
        for (int k = 0; k <= 10; ++k, scaled *= 2) {
            if (scaled == std::trunc(scaled)) {
                if (std::fabs(exact) * tens[k] < 1e7)
                    return exact;
                break;
            }
        }
    }
    char buf[64];
    // The overload for float writes the shortest text that identifies the Single; reading that
    // text as a double gives the wanted decimal.
    const auto written = std::to_chars(buf, buf + sizeof buf, single);
    double result = double(single);
    if (written.ec == std::errc())
        std::from_chars(buf, written.ptr, result);
    return result;
}

std::optional<double> JetValue::toDateNumber(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            return std::nullopt;
        return toJetDate(dt);
    }
    case QMetaType::QDate: {
        QDate d = value.toDate();
        if (!d.isValid())
            return std::nullopt;
        return toJetDate(d);
    }
    case QMetaType::QTime: {
        QTime t = value.toTime();
        if (!t.isValid())
            return std::nullopt;
        return toJetTime(t);
    }
    case QMetaType::QString:
        return textToDate(value.toString());
    default:
        // A plain number is taken as a date number already. toNumber sends date types back to this
        // method, which ends there because they have cases of their own above.
        return toNumber(value);
    }
}

std::optional<double> JetValue::toNumber(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? -1.0 : 0.0;
    case QMetaType::QString:
        return textToNumber(value.toString());
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime:
        return toDateNumber(value);
    case QMetaType::QByteArray:
        // Raw bytes are taken as UTF-8 text and follow the same rules as a string.
        return textToNumber(QString::fromUtf8(value.toByteArray()));
    default: {
        bool ok = false;
        double d = value.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return d;
    }
    }
}

QString JetValue::toText(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case QMetaType::Double:
        return numberToText(value.toDouble());
    case QMetaType::Float:
        return numberToText(double(value.toFloat()), true);
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime:
        // An invalid date or time has no number and becomes a null string.
        if (auto d = toDateNumber(value))
            return dateToText(*d);
        return QString();
    default:
        return value.toString();
    }
}

namespace {

// Never returns, and convertForStorage depends on that: it reads its optionals right after calling
// this for the empty ones.
[[noreturn]] void conversionFailed(const QVariant& value, const QString& fieldName, const QString& why)
{
    // Long values are cut to 57 characters plus three dots, so at most 60 appear in the message.
    QString shown = JetValue::toText(value);
    if (shown.size() > 60)
        shown = shown.left(57) + QStringLiteral("...");
    // The three texts go in with a single arg call, so a "%2" inside the value itself is not taken
    // for a placeholder.
    throw ConversionError(fieldName, QStringLiteral("Значение \"%1\" нельзя записать в поле \"%2\": %3")
                                         .arg(shown, fieldName, why));
}

}  // namespace

// Brings a date number to whole seconds, so that a time which went through arithmetic equals the
// same time entered directly.
double JetValue::roundJetDate(double jetDate)
{
    if (jetDate >= 0 && jetDate < 2958466.0) {
        // the arithmetic of fromJetDate followed by that of toJetDate, on whole seconds; a day without
        // a time of day (most dates written) is its own rounding
        const double whole = std::floor(jetDate);
        if (whole == jetDate)
            return double(qint64(whole));
        // The fraction may round up to a full 86400 seconds; the division then carries it into the
        // day. 1.999999 gives day 2 with no remainder.
        const qint64 secs = qint64(std::llround((jetDate - whole) * kSecondsPerDay));
        const qint64 days = qint64(whole) + secs / 86400;
        return double(days) + double(secs % 86400) / kSecondsPerDay;
    }
    return toJetDate(fromJetDate(jetDate));
}

QVariant JetValue::convertForField(const QVariant& value, DaoType type, int size, const QString& fieldName)
{
    // Only dates differ between the two forms: a double in storage, a QDateTime for the field. A
    // null passes through untouched, since its type is not Double.
    QVariant v = convertForStorage(value, type, size, fieldName);
    if (type == DaoType::Date && v.typeId() == QMetaType::Double)
        return fromJetDate(*static_cast<const double*>(v.constData()));
    return v;
}

QVariant JetValue::convertForStorage(const QVariant& value, DaoType type, int size, const QString& fieldName)
{
    // the usual assignments that need no conversion: a whole number to a Long, a double to a Double
    const int typeId = value.typeId();
    // An infinite or NaN double is kept off this shortcut so that it reaches the range check at
    // the end.
    if ((typeId == QMetaType::Int && type == DaoType::Long)
        || (typeId == QMetaType::Double && type == DaoType::Double && std::isfinite(*static_cast<const double*>(value.constData()))))
        return value;
    if (!value.isValid() || value.isNull())
        return QVariant();
    bool isText = value.typeId() == QMetaType::QString;
    // Text fields come before the blank test below, so an empty string stays an empty string here,
    // while for other field types it means null. The length limit applies to Text with a positive
    // size; Memo has none.
    if (type == DaoType::Text || type == DaoType::Memo) {
        QString text = toText(value);
        if (type == DaoType::Text && size > 0 && text.size() > size)
            conversionFailed(value, fieldName, QStringLiteral("текст длиннее %1 знаков").arg(size));
        return text;
    }
    if (isText && normalizeSpaces(value.toString()).isEmpty())
        return QVariant();
    if (type == DaoType::Date) {
        std::optional<double> d;
        // A double is taken directly as a date number. Text is read as a date first and only then
        // as a number, so "45000" is also accepted.
        if (value.typeId() == QMetaType::Double)
            d = *static_cast<const double*>(value.constData());
        else
            d = toDateNumber(value);
        if (!d && isText)
            d = textToNumber(value.toString());
        if (!d)
            conversionFailed(value, fieldName, QStringLiteral("это не дата и не время"));
        // Checked before rounding, so roundJetDate gets only numbers that stand for a real date.
        if (!isDateInRange(*d))
            conversionFailed(value, fieldName, QStringLiteral("дата вне допустимого диапазона (годы 100 — 9999)"));
        return roundJetDate(*d);
    }
    std::optional<double> n;
    int id = value.typeId();
    if (id == QMetaType::Int && (type == DaoType::Long || type == DaoType::Double)) {
        if (type == DaoType::Long)
            return value;
        return double(*static_cast<const int*>(value.constData()));
    }
    if (id == QMetaType::Double)
        n = *static_cast<const double*>(value.constData());
    else if (id == QMetaType::Int)
        n = double(*static_cast<const int*>(value.constData()));
    else if (type == DaoType::Boolean && isText) {
        // Text that is neither a known word nor a number leaves `n` empty and ends in the error
        // below.
        auto b = textToBoolean(value.toString());
        if (b)
            n = double(*b);
    } else {
        n = toNumber(value);
    }
    if (!n)
        conversionFailed(value, fieldName, QStringLiteral("это не число"));
    double v = *n;
    switch (type) {
    case DaoType::Boolean:
        return v != 0 ? -1 : 0;
    case DaoType::Byte:
    case DaoType::Integer:
    case DaoType::Long: {
        // Rounded first and checked afterwards, so for a Byte 255.4 fits as 255, while 255.5
        // becomes 256 and is refused.
        double r = roundHalfEven(v);
        double lo = type == DaoType::Byte ? 0 : type == DaoType::Integer ? -32768.0 : -2147483648.0;
        double hi = type == DaoType::Byte ? 255 : type == DaoType::Integer ? 32767.0 : 2147483647.0;
        if (r < lo || r > hi)
            conversionFailed(value, fieldName,
                             QStringLiteral("число вне допустимого диапазона (целые числа от %1 до %2)")
                                 .arg(QString::number(qint64(lo)), QString::number(qint64(hi))));
        return int(r);
    }
    case DaoType::Currency:
        // The negated comparison refuses NaN together with values that are too large.
        if (!(std::fabs(v) < 922337203685477.0))
            conversionFailed(value, fieldName,
                             QStringLiteral("число вне допустимого диапазона (от -922337203685477 до 922337203685477)"));
        // Four decimals, halves to even: 1.00005 is stored as 1 and 1.00015 as 1.0002.
        return roundHalfEven(v, 4);
    case DaoType::Single: {
        if (std::fabs(v) > 3.402823466e38)
            conversionFailed(value, fieldName, QStringLiteral("число вне допустимого диапазона (от -3,4E+38 до 3,4E+38)"));
        return singleValue(v);
    }
    default:
        if (!std::isfinite(v))
            conversionFailed(value, fieldName, QStringLiteral("число вне допустимого диапазона (от -1,7E+308 до 1,7E+308)"));
        return v;
    }
}

}  // namespace db
