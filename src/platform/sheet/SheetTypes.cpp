#include "platform/sheet/SheetTypes.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <charconv>
#include <cmath>
#include <iterator>
#include <string_view>

CellRange CellRange::normalized() const
{
    return {std::min(row1, row2), std::min(col1, col2), std::max(row1, row2), std::max(col1, col2)};
}

bool CellRange::valid() const
{
    auto inRows = [](int r) { return r >= 1 && r <= kSheetMaxRow; };
    auto inCols = [](int c) { return c >= 1 && c <= kSheetMaxColumn; };
    return inRows(row1) && inRows(row2) && inCols(col1) && inCols(col2);
}

double dateToSerial(int year, int month, int day, int hour, int minute, double second)
{
    const QDate base(1899, 12, 30);
    const qint64 days = base.daysTo(QDate(year, month, day));
    return static_cast<double>(days) + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

double figureToDecimals(double value, int decimals)
{
    static constexpr double kPowers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (!std::isfinite(value) || decimals < 0 || decimals >= static_cast<int>(std::size(kPowers)))
        return value;
    const double power = kPowers[decimals];
    const double scaled = std::fabs(value) * power;
    if (scaled >= 4503599627370496.0)   // 2^52: nothing lies below the digits shown
        return value;
    double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) < 1e-6) {
        // Near a half the decimal the value stands for decides, not its binary neighbour: 2,675 is
        // 2,67499999999999982 in binary and shows as 2,68.
        char digits[64];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, std::fabs(value), std::chars_format::fixed);
        const std::string_view text(digits, error == std::errc() ? static_cast<size_t>(end - digits) : 0);
        const size_t dot = text.find('.');
        const size_t next = dot == std::string_view::npos ? std::string_view::npos : dot + 1 + static_cast<size_t>(decimals);
        if (next != std::string_view::npos && next < text.size())
            whole += text[next] >= '5' ? 1 : 0;
    } else if (fraction > 0.5) {
        whole += 1;
    }
    const double figure = whole / power;
    return value < 0 && figure != 0 ? -figure : figure;
}

double figureToSignificant(double value, int significant)
{
    if (!std::isfinite(value) || value == 0 || (value == std::trunc(value) && std::fabs(value) < 9007199254740992.0))
        return value;
    const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    const int decimals = significant - 1 - magnitude;
    if (decimals >= 0 && decimals < 16)
        return figureToDecimals(value, decimals);
    return QString::number(value, 'g', significant).toDouble();
}

QString formatSheetNumber(double v, int maxSignificant)
{
    if (!std::isfinite(v))
        return QStringLiteral("#NUM!");
    if (v == 0)
        return QStringLiteral("0");
    QString s = QString::number(v, 'g', maxSignificant);
    if (s.contains(QLatin1Char('e'))) {
        // Plain digits for the magnitudes a form shows; exponents only for the extreme.
        const double a = std::fabs(v);
        if (a >= 1e-10 && a < 1e15) {
            const int decimals = std::max(0, maxSignificant - 1 - static_cast<int>(std::floor(std::log10(a))));
            s = QString::number(v, 'f', std::min(decimals, 20));
            if (s.contains(QLatin1Char('.'))) {
                while (s.endsWith(QLatin1Char('0')))
                    s.chop(1);
                if (s.endsWith(QLatin1Char('.')))
                    s.chop(1);
            }
        }
    }
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

QString CellValue::toText() const
{
    switch (kind) {
    case Empty: return {};
    case Text:
    case Error: return text;
    case Boolean: return number != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case Number:
        break;
    }
    // A serial past 31.12.9999 23:59:59 (or before the serials' start) is no date: it reads as the number.
    if (!isDate || !(number >= 0 && number < 2958466.0))
        return formatSheetNumber(number);
    const double days = std::floor(number);
    const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(days));
    const qint64 secs = std::llround((number - days) * 86400.0);
    if (secs == 0)
        return date.toString(QStringLiteral("dd.MM.yyyy"));
    if (secs >= 86400)
        return date.year() >= 9999 && date.month() == 12 && date.day() == 31 ? formatSheetNumber(number)
                                                                             : date.addDays(1).toString(QStringLiteral("dd.MM.yyyy"));
    const QTime t = QTime(0, 0).addSecs(static_cast<int>(secs));
    return date.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ') + t.toString(QStringLiteral("H:mm:ss"));
}

QString columnLetters(int col)
{
    QString out;
    while (col > 0) {
        const int rem = (col - 1) % 26;
        out.prepend(QChar(u'A' + rem));
        col = (col - 1) / 26;
    }
    return out;
}

int columnFromLetters(QStringView letters)
{
    if (letters.isEmpty() || letters.size() > 3)
        return 0;
    int col = 0;
    for (QChar ch : letters) {
        const char16_t u = ch.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            return 0;
        col = col * 26 + (u - u'A' + 1);
    }
    return col <= kSheetMaxColumn ? col : 0;
}

QString cellAddress(int row, int col)
{
    return columnLetters(col) + QString::number(row);
}

char* putCellAddress(char* out, int row, int col)
{
    char letters[4];
    int n = 0;
    while (col > 0 && n < 4) {
        letters[n++] = static_cast<char>('A' + (col - 1) % 26);
        col = (col - 1) / 26;
    }
    while (n > 0)
        *out++ = letters[--n];
    return std::to_chars(out, out + 11, row).ptr;
}

void appendCellAddress(QByteArray& out, int row, int col)
{
    char address[16];
    out.append(address, putCellAddress(address, row, col) - address);
}

void appendInteger(QByteArray& out, long long value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, static_cast<qsizetype>(end - digits));
}

bool parseCellAddress(QStringView text, int* row, int* col)
{
    qsizetype i = 0;
    if (i < text.size() && text[i] == u'$')
        ++i;
    const qsizetype letterStart = i;
    while (i < text.size() && text[i].isLetter() && text[i].unicode() < 128)
        ++i;
    const int c = columnFromLetters(text.mid(letterStart, i - letterStart));
    if (i < text.size() && text[i] == u'$')
        ++i;
    const qsizetype digitStart = i;
    while (i < text.size() && text[i].isDigit())
        ++i;
    if (c == 0 || digitStart == i || i != text.size() || text[digitStart] == u'0')
        return false;
    bool ok = false;
    const int r = text.mid(digitStart).toInt(&ok);
    if (!ok || r < 1 || r > kSheetMaxRow)
        return false;
    *row = r;
    *col = c;
    return true;
}
