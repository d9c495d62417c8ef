/*
 * Spells a sum of money in Russian words. The amount is rounded to a whole number of kopecks, the
 * roubles are split into groups of three digits from trillions down, and each group is spelled by
 * spellTriple and given its noun form by groupWord. The pieces end with a blank, so they can
 * simply be joined. The shorter overload looks up the currency name and calls the other.
 */
#include "data/common/AmountInWords.h"

#include "data/common/DbAccess.h"
#include "platform/db/JetValue.h"

#include <cmath>

namespace {
const char* const kHundreds[10] = {"", "сто ", "двести ", "триста ", "четыреста ", "пятьсот ", "шестьсот ",
                                   "семьсот ", "восемьсот ", "девятьсот "};
// Entries 0 and 1 are empty because 10 to 19 are single words taken from kUnits.
const char* const kTens[10] = {"", "", "двадцать ", "тридцать ", "сорок ", "пятьдесят ", "шестьдесят ",
                               "семьдесят ", "восемьдесят ", "девяносто "};
const char* const kUnits[20] = {"", "один ", "два ", "три ", "четыре ", "пять ", "шесть ", "семь ", "восемь ",
                                "девять ", "десять ", "одиннадцать ", "двенадцать ", "тринадцать ",
                                "четырнадцать ", "пятнадцать ", "шестнадцать ", "семнадцать ", "восемнадцать ",
                                "девятнадцать "};

// The words of 1 to 999, each followed by a blank; thousands take the feminine "одна", "две".
QString spellTriple(int n, bool feminine)
{
    // For 342 this gives "триста ", then "сорок " with 2 left, then "два " or, for thousands, "две
    // ". A rest of 0 adds the empty entry of kUnits.
    QString out = QString::fromUtf8(kHundreds[n / 100]);
    int rest = n % 100;
    if (rest >= 20) {
        out += QString::fromUtf8(kTens[rest / 10]);
        rest %= 10;
    }
    if (rest == 1 && feminine)
        out += QStringLiteral("одна ");
    else if (rest == 2 && feminine)
        out += QStringLiteral("две ");
    else
        out += QString::fromUtf8(kUnits[rest]);
    return out;
}

// The group word for n of it: 1 the singular, 2 to 4 the genitive singular, otherwise (and 11 to 14)
// the genitive plural.
QString groupWord(int n, const QString& one, const QString& few, const QString& many)
{
    // The teens are tested before the last digit: 112 ends in 2 but takes the plural for 12, while
    // 122 takes `few`.
    const int lastTwo = n % 100;
    const int last = n % 10;
    if (lastTwo >= 11 && lastTwo <= 14)
        return many;
    if (last == 1)
        return one;
    if (last >= 2 && last <= 4)
        return few;
    return many;
}
}

QString AmountInWords(double amount, bool alwaysShowKopecks, const QString& currencyShortName)
{
    // The amount as a currency value (ten-thousandths), then whole kopecks as the kopeck digits are
    // formatted (halves away from zero, 1.125 gives 13 kopecks), so that 1.999 reads as 2 roubles
    // 00 kopecks and 0.995 as 1 rouble 00 kopecks.
    const long long tenThousandths = std::llround(db::JetValue::roundHalfEven(std::fabs(amount), 4) * 10000.0);
    long long kopecksTotal = tenThousandths / 100;
    if (tenThousandths % 100 >= 50)
        ++kopecksTotal;
    // Tested after rounding, so -0.004 becomes 0 kopecks and reads as zero without a minus.
    const bool negative = amount < 0 && kopecksTotal > 0;
    const long long whole = kopecksTotal / 100;
    const int kopecks = static_cast<int>(kopecksTotal % 100);

    QString words;
    if (whole == 0) {
        words = QStringLiteral("ноль ");
    } else {
        struct Group { long long scale; bool feminine; const char* one; const char* few; const char* many; };
        const Group groups[] = {
            {1000000000000LL, false, "триллион ", "триллиона ", "триллионов "},
            {1000000000LL, false, "миллиард ", "миллиарда ", "миллиардов "},
            {1000000LL, false, "миллион ", "миллиона ", "миллионов "},
            {1000LL, true, "тысяча ", "тысячи ", "тысяч "},
        };
        long long rest = whole;
        // With 1234567 the trillions and billions give 0 and add nothing, the millions give 1, the
        // thousands 234, and 567 is left for the step after the loop.
        for (const Group& g : groups) {
            const int n = static_cast<int>((rest / g.scale) % 1000);
            // From 1000 trillions on, `n` would drop the higher digits through the modulo, so the
            // full count is printed instead.
            if (rest >= g.scale * 1000 && g.scale == 1000000000000LL) {
                // Beyond what a document total reaches: spell the number of trillions as digits.
                words += QString::number(rest / g.scale) + QLatin1Char(' ') + QString::fromUtf8(g.many);
            } else if (n > 0) {
                words += spellTriple(n, g.feminine)
                    + groupWord(n, QString::fromUtf8(g.one), QString::fromUtf8(g.few), QString::fromUtf8(g.many));
            }
            rest %= g.scale;
        }
        if (rest > 0)
            words += spellTriple(static_cast<int>(rest), false);
    }
    if (negative)
        words = QStringLiteral("минус ") + words;

    QString text = words + currencyShortName + QLatin1Char(' ');
    if (kopecks != 0 || alwaysShowKopecks) {
        // Padded to two digits, so 5 kopecks print as 05.
        text += QStringLiteral("%1").arg(kopecks, 2, 10, QLatin1Char('0'));
        if (currencyShortName == QStringLiteral("руб."))
            text += QStringLiteral(" коп.");
    }
    // Done last, so the capital falls on the minus word when there is one.
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

QString AmountInWords(double amount, bool alwaysShowKopecks)
{
    // A Yes/No column holds -1 for true in Jet databases.
    const QString currency =
        DbLookupValue(QStringLiteral("select * from valuta where status=-1"), QStringLiteral("shnamev")).toString();
    return AmountInWords(amount, alwaysShowKopecks, currency);
}
