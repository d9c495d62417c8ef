#pragma once
#include "platform/db/DaoType.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

namespace db {

// Value conversions as Jet performs them on a Russian system. Dates are Jet/OLE date numbers:
// days since 1899-12-30, the fraction being the time of day (a negative number keeps its time as a
// positive fraction, as Jet does). Shared by the recordsets and the SQL functions.
class JetValue {
public:
    // Text to a number: either "," or "." as the decimal mark, optional sign and exponent, spaces
    // (also no-break spaces used to group digits) ignored. std::nullopt when the text is not a number.
    static std::optional<double> textToNumber(const QString& text);
    // The usual text of a number, read fast: up to 15 digits with at most one decimal point (or, with
    // `commaIsPoint`, comma) and nothing else; std::nullopt for any other text, which the general
    // reading takes. The whole number of the digits is exact in a double, and dividing it by an exact
    // power of ten gives the correctly rounded value the general reading gives.
    static std::optional<double> plainDecimal(const QString& text, bool commaIsPoint);
    // QString::toDouble of a number in the C format: the same value and the same refusals, read without
    // the locale machinery when the text is plain ASCII of sensible length (the usual case).
    static double plainToDouble(const QString& text, bool* ok = nullptr);
    // A number as Jet writes it as text: up to 15 significant digits (7 for Single), decimal comma,
    // exponent as "1E+20" / "1E-05".
    static QString numberToText(double value, bool single = false);

    // Text to a date and/or time: "dd.MM.yyyy", "d.M.yy", "dd/MM/yyyy", "yyyy-MM-dd", each optionally
    // followed by a time; a bare time "8:30", "08:30:15" (the date part is then 1899-12-30).
    static std::optional<double> textToDate(const QString& text);
    // A date as Jet writes it as text: "dd.MM.yyyy", "dd.MM.yyyy H:mm:ss" when it has a time, "H:mm:ss"
    // when it is a time alone.
    static QString dateToText(double jetDate);

    static double toJetDate(const QDateTime& dateTime);
    static double toJetDate(const QDate& date);
    static double toJetTime(const QTime& time);          // the fraction of a day
    // Rounded to the second. The result carries the wall-clock date and time labelled as UTC
    // (Jet dates have no zone); compare dates and times through date()/time(), not with local ones.
    // A number beyond the dates it can show (not finite, or far outside the years a date field holds)
    // gives an invalid QDateTime.
    static QDateTime fromJetDate(double jetDate);
    // True for the date numbers a Date/Time field holds: years 100 to 9999.
    static bool isDateInRange(double jetDate);
    static bool isTimeOnly(double jetDate);              // date part is 1899-12-30

    // "-1", "1", "0", "True"/"False", "Yes"/"No", "Истина"/"Ложь", "Да"/"Нет" and numbers to -1/0.
    static std::optional<int> textToBoolean(const QString& text);

    // Round half to even on the decimal value the number stands for (its shortest decimal form), so
    // 0.125 gives 0.12 and 2.675 gives 2.68 at two decimals; the result is the double nearest the
    // rounded decimal. Jet's Round, CInt/CLng and integer field assignment.
    static double roundHalfEven(double value, int digits = 0);
    // An amount of money to the kopeck, the one rounding of every sum a document stores and every
    // window, journal, message and paper shows: the decimal the value stands for, halves away from zero,
    // as the accounting papers and the spreadsheet print it (6 287,605 gives 6 287,61).
    static double roundMoney(double value);
    // A value kept at single precision, as the double nearest the shortest decimal that reads back as
    // the same single: 0.165 stays 0.165 and 12.13 stays 12.13, so the arithmetic over a Single column
    // reckons with the decimal the user typed.
    static double singleValue(double value);

    // Any value to a Jet date number; std::nullopt when it cannot be read as one (Null included).
    static std::optional<double> toDateNumber(const QVariant& value);
    // Any value to a number (bool -1/0, dates as date numbers, text by textToNumber); std::nullopt when it cannot.
    static std::optional<double> toNumber(const QVariant& value);
    // Any value to text as Jet's CStr does (numbers with decimal comma, dates "dd.MM.yyyy").
    static QString toText(const QVariant& value);

    // A value converted for a field of the given type, as Jet converts on assignment: Null stays Null
    // (empty text into a non-text field too), numbers from text with either decimal mark, Booleans
    // -1/0, dates as QDateTime, whole numbers rounded half to even and range-checked, Single kept at
    // single precision, Currency at four decimals, Text no longer than `size`. Throws ConversionError
    // naming `fieldName` when the value cannot be stored.
    static QVariant convertForField(const QVariant& value, DaoType type, int size, const QString& fieldName);
    // The same, but a Date/Time field's value is given as its Jet date number (a double, rounded to the
    // second as fromJetDate rounds it), which is what the file stores; the recordsets keep that form
    // until the value is read.
    static QVariant convertForStorage(const QVariant& value, DaoType type, int size, const QString& fieldName);
    // A Jet date number rounded to the second: toJetDate(fromJetDate(jetDate)), without the QDateTime.
    static double roundJetDate(double jetDate);
};

}  // namespace db
