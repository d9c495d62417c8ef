#include "platform/db/JetFunctionsParts.h"

#include "platform/db/JetValue.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>
#include <limits>

namespace db {

using namespace jetfunctionparts;

namespace {

// ---------------------------------------------------------------------------------------------
// Format helpers

const char* const kMonths[] = {"январь", "февраль", "март", "апрель", "май", "июнь", "июль", "август",
                               "сентябрь", "октябрь", "ноябрь", "декабрь"};
const char* const kMonthsGenitive[] = {"января", "февраля", "марта", "апреля", "мая", "июня", "июля", "августа",
                                       "сентября", "октября", "ноября", "декабря"};
const char* const kMonthsShort[] = {"янв", "фев", "мар", "апр", "май", "июн", "июл", "авг", "сен", "окт", "ноя", "дек"};
const char* const kDays[] = {"понедельник", "вторник", "среда", "четверг", "пятница", "суббота", "воскресенье"};
const char* const kDaysShort[] = {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"};

QString two(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// Splits a pattern into sections at ";" outside quotes.
QStringList sections(const QString& pattern)
{
    QStringList out;
    QString cur;
    bool quoted = false;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'"') quoted = !quoted;
        if (c == u'\\' && i + 1 < pattern.size()) { cur += c; cur += pattern[++i]; continue; }
        if (c == u';' && !quoted) { out << cur; cur.clear(); continue; }
        cur += c;
    }
    out << cur;
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Format, Val and Str

bool JetFunctions::isDatePattern(const QString& pattern)
{
    const QString p = pattern.trimmed().toLower();
    if (p == QLatin1String("short date") || p == QLatin1String("long date") || p == QLatin1String("medium date")
        || p == QLatin1String("short time") || p == QLatin1String("medium time") || p == QLatin1String("long time")
        || p == QLatin1String("general date"))
        return true;
    bool quoted = false;
    bool dateCode = false;
    for (int i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        if (c == u'"') { quoted = !quoted; continue; }
        if (quoted) continue;
        if (c == u'\\') { ++i; continue; }
        if (c == u'0' || c == u'#') return false;
        if (c == u'd' || c == u'm' || c == u'y' || c == u'h' || c == u'n' || c == u's' || c == u'w' || c == u'q')
            dateCode = true;
    }
    return dateCode;
}

QString JetFunctions::formatDate(double jetDate, const QString& pattern)
{
    const QDateTime dt = JetValue::fromJetDate(jetDate);
    const QDate d = dt.date();
    const QTime t = dt.time();
    const QString named = pattern.trimmed().toLower();
    if (named == QLatin1String("general date")) return JetValue::dateToText(jetDate);
    if (named == QLatin1String("short date")) return d.toString(QStringLiteral("dd.MM.yyyy"));
    if (named == QLatin1String("long date") || named == QLatin1String("medium date"))
        return QStringLiteral("%1 %2 %3 г.").arg(d.day()).arg(QString::fromUtf8(kMonthsGenitive[d.month() - 1])).arg(d.year());
    if (named == QLatin1String("short time")) return two(t.hour()) + u':' + two(t.minute());
    if (named == QLatin1String("medium time")) {
        const int h = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
        return two(h) + u':' + two(t.minute()) + (t.hour() < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
    }
    if (named == QLatin1String("long time")) return QStringLiteral("%1:%2:%3").arg(t.hour()).arg(two(t.minute()), two(t.second()));

    // a 12-hour clock when the pattern asks for AM/PM
    const QString lower = pattern.toLower();
    const bool twelve = lower.contains(QLatin1String("am/pm")) || lower.contains(QLatin1String("a/p"))
                        || lower.contains(QLatin1String("ampm"));
    QString out;
    bool afterHour = false;   // an "m" right after an hour means minutes
    const int n = pattern.size();
    for (int i = 0; i < n;) {
        const QChar c = pattern[i];
        const QChar lc = c.toLower();
        int run = 1;
        while (i + run < n && pattern[i + run].toLower() == lc) ++run;
        if (c == u'"') {
            const int close = pattern.indexOf(u'"', i + 1);
            out += pattern.mid(i + 1, (close < 0 ? n : close) - i - 1);
            i = close < 0 ? n : close + 1;
            continue;
        }
        if (c == u'\\' && i + 1 < n) { out += pattern[i + 1]; i += 2; continue; }
        if (lower.mid(i, 5) == QLatin1String("am/pm")) { out += t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"); i += 5; continue; }
        if (lower.mid(i, 3) == QLatin1String("a/p")) { out += t.hour() < 12 ? QStringLiteral("A") : QStringLiteral("P"); i += 3; continue; }
        if (lower.mid(i, 4) == QLatin1String("ampm")) { out += t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"); i += 4; continue; }
        if (lc == u'd') {
            if (run >= 5) out += d.toString(QStringLiteral("dd.MM.yyyy"));
            else if (run == 4) out += QString::fromUtf8(kDays[d.dayOfWeek() - 1]);
            else if (run == 3) out += QString::fromUtf8(kDaysShort[d.dayOfWeek() - 1]);
            else if (run == 2) out += two(d.day());
            else out += QString::number(d.day());
            afterHour = false;
        } else if (lc == u'm') {
            // minutes after an hour code, or before a seconds code
            bool minutes = afterHour && run <= 2;
            if (!minutes && run <= 2) {
                int j = i + run;
                while (j < n && !QStringLiteral("dmyhnswq").contains(pattern[j].toLower())) ++j;
                if (j < n && pattern[j].toLower() == u's') minutes = true;
            }
            if (minutes) out += run == 2 ? two(t.minute()) : QString::number(t.minute());
            else if (run >= 4) out += QString::fromUtf8(kMonths[d.month() - 1]);
            else if (run == 3) out += QString::fromUtf8(kMonthsShort[d.month() - 1]);
            else if (run == 2) out += two(d.month());
            else out += QString::number(d.month());
            afterHour = false;
        } else if (lc == u'y') {
            if (run >= 4) { out += QString::number(d.year()); }
            else if (run >= 2) { out += two(d.year() % 100); if (run == 3) out += QString::number(d.dayOfYear()); }
            else out += QString::number(d.dayOfYear());
            afterHour = false;
        } else if (lc == u'h') {
            int h = t.hour();
            if (twelve) h = h % 12 == 0 ? 12 : h % 12;
            out += run >= 2 ? two(h) : QString::number(h);
            afterHour = true;
        } else if (lc == u'n') {
            out += run >= 2 ? two(t.minute()) : QString::number(t.minute());
            afterHour = false;
        } else if (lc == u's') {
            out += run >= 2 ? two(t.second()) : QString::number(t.second());
            afterHour = false;
        } else if (lc == u'w') {
            out += run >= 2 ? QString::number(d.weekNumber()) : QString::number(weekdayOf(d, 1));
            afterHour = false;
        } else if (lc == u'q') {
            out += QString::number((d.month() - 1) / 3 + 1);
            afterHour = false;
        } else if (c == u'/') {
            out += QString(run, u'.');
        } else {
            out += QString(run, c);
            if (c != u':' && c != u' ') afterHour = false;
        }
        i += run;
    }
    return out;
}

QString JetFunctions::formatNumber(double value, const QString& patternIn)
{
    QString pattern = patternIn;
    const QString named = pattern.trimmed().toLower();
    if (named == QLatin1String("general number")) return JetValue::numberToText(value);
    if (named == QLatin1String("fixed")) pattern = QStringLiteral("0.00");
    else if (named == QLatin1String("standard")) pattern = QStringLiteral("#,##0.00");
    else if (named == QLatin1String("percent")) pattern = QStringLiteral("0.00%");
    else if (named == QLatin1String("currency")) pattern = QStringLiteral("#,##0.00");
    else if (named == QLatin1String("yes/no")) return value != 0 ? QStringLiteral("Да") : QStringLiteral("Нет");
    else if (named == QLatin1String("true/false")) return value != 0 ? QStringLiteral("Истина") : QStringLiteral("Ложь");
    else if (named == QLatin1String("on/off")) return value != 0 ? QStringLiteral("Вкл") : QStringLiteral("Выкл");

    const QStringList secs = sections(pattern);
    QString sec = secs[0];
    bool minus = value < 0;
    if (value < 0 && secs.size() > 1 && !secs[1].isEmpty()) { sec = secs[1]; minus = false; }
    if (value == 0 && secs.size() > 2 && !secs[2].isEmpty()) sec = secs[2];
    double v = std::fabs(value);

    // read the placeholders
    QString prefix, suffix;
    int intZeros = 0, decZeros = 0, decAll = 0;
    bool grouping = false, decimalPoint = false, percent = false, seenDigit = false;
    QString* lit = &prefix;
    for (int i = 0; i < sec.size(); ++i) {
        const QChar c = sec[i];
        if (c == u'"') {
            const int close = sec.indexOf(u'"', i + 1);
            *lit += sec.mid(i + 1, (close < 0 ? sec.size() : close) - i - 1);
            i = close < 0 ? sec.size() : close;
            continue;
        }
        if (c == u'\\' && i + 1 < sec.size()) { *lit += sec[++i]; continue; }
        if (c == u'0' || c == u'#') {
            seenDigit = true;
            lit = &suffix;
            if (decimalPoint) { ++decAll; if (c == u'0') decZeros = decAll; }
            else if (c == u'0') ++intZeros;
            continue;
        }
        if (c == u'.' && !decimalPoint) { decimalPoint = true; seenDigit = true; lit = &suffix; continue; }
        if (c == u',' && !decimalPoint && seenDigit) { grouping = true; continue; }
        if (c == u'%') { percent = true; *lit += c; continue; }
        *lit += c;
    }
    if (percent) v *= 100;
    if (!seenDigit) return prefix + suffix;
    const double scale = std::pow(10.0, decAll);
    v = std::round(v * scale) / scale;     // Format rounds halves away from zero
    QString digits = QString::number(v, 'f', decAll);
    QString intPart = digits.section(u'.', 0, 0);
    QString decPart = decAll > 0 ? digits.section(u'.', 1, 1) : QString();
    while (decPart.size() > decZeros && decPart.endsWith(u'0')) decPart.chop(1);
    if (intPart == QLatin1String("0") && intZeros == 0) intPart.clear();
    while (intPart.size() < intZeros) intPart.prepend(u'0');
    if (grouping && intPart.size() > 3) {
        QString g;
        const int len = intPart.size();
        for (int i = 0; i < len; ++i) {
            if (i > 0 && (len - i) % 3 == 0) g += QChar(0x00A0);
            g += intPart[i];
        }
        intPart = g;
    }
    QString number = intPart;
    if (decimalPoint) number += u',' + decPart;
    if (minus && (v != 0)) number.prepend(u'-');
    return prefix + number + suffix;
}

double JetFunctions::val(const QString& text)
{
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') s += c;
    if (s.startsWith(QLatin1String("&H"), Qt::CaseInsensitive) || s.startsWith(QLatin1String("&O"), Qt::CaseInsensitive)) {
        // As VB reads them: up to &HFFFF an Integer and up to &HFFFFFFFF a Long, the upper half of
        // each negative (&HFFFF is -1); a trailing "&" makes it a Long (&HFFFF& is 65535). Larger is
        // an overflow, given as an infinite number (the SQL function refuses it, a reader of typed
        // numbers takes 0).
        const int base = s[1].toLower() == u'h' ? 16 : 8;
        int j = 2;
        quint64 v = 0;
        while (j < s.size()) {
            const int d = s[j].isDigit() ? s[j].digitValue()
                          : (base == 16 && s[j].toLower() >= u'a' && s[j].toLower() <= u'f') ? s[j].toLower().unicode() - 'a' + 10
                                                                                              : -1;
            if (d < 0 || d >= base) break;
            v = v * base + quint64(d);
            if (v > 0xFFFFFFFFULL) return std::numeric_limits<double>::infinity();
            ++j;
        }
        const bool asLong = j < s.size() && s[j] == u'&';
        if (v <= 0xFFFF && !asLong) return double(qint16(quint16(v)));
        return double(qint32(quint32(v)));
    }
    int i = 0;
    const int n = s.size();
    if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
    const int digitsStart = i;
    while (i < n && s[i].isDigit() && s[i].unicode() < 128) ++i;
    if (i < n && s[i] == u'.') {
        ++i;
        while (i < n && s[i].isDigit() && s[i].unicode() < 128) ++i;
    }
    if (i == digitsStart || (i == digitsStart + 1 && s[digitsStart] == u'.')) return 0;
    int end = i;
    if (i < n && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
        int j = i + 1;
        if (j < n && (s[j] == u'+' || s[j] == u'-')) ++j;
        if (j < n && s[j].isDigit()) {
            while (j < n && s[j].isDigit()) ++j;
            end = j;
        }
    }
    QString num = s.left(end);
    num.replace(u'd', u'e').replace(u'D', u'e');
    return JetValue::plainToDouble(num);
}

double JetFunctions::leadingNumber(const QString& text, bool commasAsPoints)
{
    QString t = text;
    if (commasAsPoints)
        t.replace(u',', u'.');
    const double value = val(t);
    return std::isfinite(value) ? value : 0.0;
}

QString JetFunctions::str(double value)
{
    QString s = QString::number(value, 'g', 15);
    if (s.contains(u'e')) {
        s = JetValue::numberToText(value).replace(u',', u'.');
    }
    if (s.startsWith(QLatin1String("0."))) s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0."))) s.remove(1, 1);
    if (value >= 0) s.prepend(u' ');
    return s;
}

} // namespace db
