#pragma once

#include <QString>
#include <QVariant>

struct sqlite3;

namespace db {

// The functions Jet SQL offers, as SQLite functions (jet_round, jet_concat, jet_format, ...), and the
// VB conversions behind them that the program's own code can use too.
class JetFunctions {
public:
    // Registers the functions and the JETTEXT collation on a connection.
    static void registerOn(sqlite3* connection);

    // VB Format of a number with a pattern such as "0.000", "#,##0.00", "0%" or a named format
    // ("Fixed", "Standard", "Percent", "General Number"); "." is the decimal comma of a Russian system.
    static QString formatNumber(double value, const QString& pattern);
    // VB Format of a Jet date number with a pattern such as "dd.mm.yyyy", "H:mm", "dd/mm/yyyy hh:nn:ss"
    // or a named format ("Short Date", "Long Date", "Short Time", "Long Time", "General Date").
    static QString formatDate(double jetDate, const QString& pattern);
    // True when a pattern holds date or time codes rather than digit placeholders.
    static bool isDatePattern(const QString& pattern);
    // VB Val: the number at the start of a text ("." decimal point, blanks ignored, &H/&O prefixes read
    // as VB reads them: &HFFFF is -1, &HFFFF& 65535). A number beyond a Double, or a hexadecimal or
    // octal one beyond a Long, gives an infinite value (an overflow).
    static double val(const QString& text);
    // The number a user typed, read as Val reads it: with `commasAsPoints` every "," is taken as the decimal
    // point first ("12,5 кг" 12.5; without it "12,5" gives 12); 0 when the text does not begin with a number
    // or the number is beyond the range of a Double. The one reader of typed numbers; strict checks of a
    // whole field use JetValue::textToNumber.
    static double leadingNumber(const QString& text, bool commasAsPoints = true);
    // VB Str: a number with "." and a leading blank for positives.
    static QString str(double value);
};

} // namespace db
