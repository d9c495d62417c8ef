/*
 * Gives an SQLite connection the scalar functions, aggregates and text collation that make queries
 * behave as in Jet. An SQL call of a scalar enters guarded(), which runs one handler; the handler
 * reads its arguments through numberArg, dateArg or textArg and sets a value, Null or an error on
 * the context. Helpers throw ValueRefused for a number out of range, and guarded() turns that into
 * an SQL error. Dates travel as numbers, whole days plus a fraction for the time. Aggregates keep
 * their state in memory SQLite allots per group. registerOn must run before a statement uses these
 * names.
 */
#include "platform/db/JetFunctionsParts.h"

#include "platform/db/DbError.h"
#include "platform/db/JetCollation.h"
#include "platform/db/JetLike.h"
#include "platform/db/JetSql.h"
#include "platform/db/JetValue.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <cstring>
#include <optional>
#include <string>

namespace db {

using namespace jetfunctionparts;

namespace {

// ---------------------------------------------------------------------------------------------
// Argument helpers

// A value a function cannot give, raised by the helpers below and turned into the statement's error by
// guarded(): the statement stops and changes nothing.
struct ValueRefused {
    // Shown to the user as the SQL error text, so it is a complete sentence.
    QString message;
};

// Never returns, so callers use it as a bare statement and carry on as if the value were in range.
// It may only be called beneath guarded(), which catches what it throws.
[[noreturn]] void overflow(double value)
{
    throw ValueRefused{QStringLiteral("Переполнение: число %1 вне допустимого диапазона.").arg(JetValue::numberToText(value))};
}

// A number rounded half to even to a whole 64-bit number; beyond that range an overflow.
qint64 wholeNumber(double value)
{
    // Rounding comes before the range check, so the check sees the number that is really
    // converted: 2.5 gives 2 and 3.5 gives 4.
    const double r = JetValue::roundHalfEven(value);
    // The upper bound is exclusive because 2^63 itself does not fit a qint64, while -2^63 does.
    // Writing the test as a negation also refuses NaN, for which both comparisons are false;
    // converting either to qint64 would be undefined.
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        overflow(value);
    return qint64(r);
}

// A number used as a date: outside the dates a field holds (years 100 to 9999) an overflow.
double checkedDate(double value)
{
    // Returns its argument unchanged when it is in range, so it can wrap an expression on the way
    // in (dateArg) or on the way out (fnDateAdd).
    if (!JetValue::isDateInRange(value))
        throw ValueRefused{QStringLiteral("Переполнение: число %1 не является допустимой датой (годы 100 — 9999).")
                               .arg(JetValue::numberToText(value))};
    return value;
}

// A whole-number argument that the function uses as a count (years, months, days, hours): beyond the
// 32-bit range an overflow.
int countArg(double value)
{
    // Cuts toward zero, unlike wholeNumber, which rounds: 2.9 counts as 2 and -2.9 as -2. The
    // range is tested on the cut value, so 2147483647.5 still passes.
    const double t = std::trunc(value);
    if (!(t >= -2147483648.0 && t <= 2147483647.0))
        overflow(value);
    return int(t);
}

// Reads any value as text; SQLite converts numbers itself, and Null becomes an empty string, so
// callers that must tell Null apart test the type first.
QString textArg(sqlite3_value* v)
{
    // The text must be fetched before its byte count: this call may convert the value to UTF-8,
    // and sqlite3_value_bytes then reports the length of that converted form.
    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(p, sqlite3_value_bytes(v));
}

// Reads a value as a number. An empty result stands both for Null and for text that is neither
// number nor date, so handlers that report a type mismatch test for Null beforehand.
std::optional<double> numberArg(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return double(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    case SQLITE_NULL: return std::nullopt;
    default: {
        const QString t = textArg(v);
        // Number before date, the reverse of dateArg: a text that can be read both ways counts as
        // a number here and as a date there.
        if (auto n = JetValue::textToNumber(t)) return n;
        if (auto d = JetValue::textToDate(t)) return d;
        return std::nullopt;
    }
    }
}

// A date argument; a number outside the dates a field holds is refused (overflow).
std::optional<double> dateArg(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return checkedDate(double(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return checkedDate(sqlite3_value_double(v));
    case SQLITE_NULL: return std::nullopt;
    default: {
        const QString t = textArg(v);
        // A date read from text goes through the same range check as a number, so unreadable text
        // gives an empty result while a readable but impossible date throws.
        if (auto d = JetValue::textToDate(t)) return checkedDate(*d);
        if (auto n = JetValue::textToNumber(t)) return checkedDate(*n);
        return std::nullopt;
    }
    }
}

// SQLITE_TRANSIENT makes SQLite copy the bytes before this returns; the local UTF-8 buffer is
// destroyed right after.
void resultText(sqlite3_context* ctx, const QString& s)
{
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// Returns a whole value as an SQL integer and the rest as a real: 5.0 becomes 5, 2.5 stays 2.5.
// Infinity and NaN are refused as an overflow.
void resultNumber(sqlite3_context* ctx, double d)
{
    if (!std::isfinite(d)) overflow(d);
    // The limit 9.0e15 lies just under 2^53 (about 9.007e15), below which a double holds whole
    // numbers exactly, so the conversion loses nothing. Larger whole values stay real.
    if (d == std::floor(d) && std::fabs(d) < 9.0e15) sqlite3_result_int64(ctx, sqlite3_int64(d));
    else sqlite3_result_double(ctx, d);
}

// Sets the error but does not throw, so the caller has to return at once; a result set afterwards
// could replace it.
void typeMismatch(sqlite3_context* ctx, const char* fn)
{
    const QByteArray m = QStringLiteral("Несоответствие типа данных в функции %1.").arg(QLatin1String(fn)).toUtf8();
    sqlite3_result_error(ctx, m.constData(), int(m.size()));
}

// A number as Jet writes it; a value that a Single holds exactly is written with Single precision.
std::string numberText(double d)
{
    // isfinite stands first so that the narrowing comparisons are not tried on infinity or NaN.
    // 0.5 survives the trip through float and counts as Single; a double with more digits than a
    // float carries does not.
    const bool single = std::isfinite(d) && (JetValue::singleValue(d) == d || double(float(d)) == d) && std::fabs(d) < 1e30;
    return JetValue::numberToText(d, single).toStdString();
}

// Appends one value in its text form; Null adds nothing. Integers are written directly and not
// through a double, which would lose digits above 2^53.
void appendValueText(std::string& out, sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: out += std::to_string(sqlite3_value_int64(v)); break;
    case SQLITE_FLOAT: out += numberText(sqlite3_value_double(v)); break;
    case SQLITE_NULL: break;
    default:
        // The byte count is passed along because the text may contain zero bytes. In this call the
        // order in which the two arguments are evaluated does not matter for a value that is
        // already UTF-8 text.
        out.append(reinterpret_cast<const char*>(sqlite3_value_text(v)), size_t(sqlite3_value_bytes(v)));
        break;
    }
}

// Drops the time of day; fnDateAdd uses it on a value already cut to whole days.
QDate dateOf(double jet)
{
    return JetValue::fromJetDate(jet).date();
}

// Keeps date and time together, for handlers that need calendar parts of both.
QDateTime dateTimeOf(double jet)
{
    return JetValue::fromJetDate(jet);
}

// ---------------------------------------------------------------------------------------------
// Text

void fnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // Kept between calls so that its memory is reused row after row; clear() empties it without
    // giving the memory back. Each thread has its own, so connections on different threads do not
    // mix their texts.
    thread_local std::string buf;
    buf.clear();
    // Tells "all arguments Null" from "the result is empty": joining "a" and Null gives "a",
    // joining an empty text and Null gives an empty text, and joining Null and Null gives Null.
    bool any = false;
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) continue;
        any = true;
        appendValueText(buf, argv[i]);
    }
    if (!any) { sqlite3_result_null(ctx); return; }
    sqlite3_result_text(ctx, buf.data(), int(buf.size()), SQLITE_TRANSIENT);
}

// Text is handed back as it is; numbers are written by appendValueText, so CStr and concatenation
// show the same digits for the same number.
void fnCStr(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: sqlite3_result_null(ctx); return;
    case SQLITE_TEXT: sqlite3_result_value(ctx, argv[0]); return;
    default: {
        std::string s;
        appendValueText(s, argv[0]);
        sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
    }
    }
}

// Writes a date held as a number. Text passes through unchanged, since a value that is already
// text needs no date formatting.
void fnDateText(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: sqlite3_result_null(ctx); return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: resultText(ctx, JetValue::dateToText(sqlite3_value_double(argv[0]))); return;
    default: sqlite3_result_value(ctx, argv[0]); return;
    }
}

void fnUCase(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    resultText(ctx, textArg(argv[0]).toUpper());
}

void fnLCase(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    resultText(ctx, textArg(argv[0]).toLower());
}

void fnRight(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    const QString s = textArg(argv[0]);
    const qint64 n = sqlite3_value_int64(argv[1]);
    // The count is limited to the text's length while still 64 bits wide, so a huge count cannot
    // wrap when narrowed to int. Zero, negative and Null counts (Null reads as 0) give an empty
    // text.
    resultText(ctx, n <= 0 ? QString() : s.right(int(std::min<qint64>(n, s.size()))));
}

void fnSpace(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const qint64 n = sqlite3_value_int64(argv[0]);
    // Limits the length to 0..65535, so a negative or Null count gives an empty text and a huge
    // one cannot demand a huge allocation.
    resultText(ctx, QString(int(std::clamp<qint64>(n, 0, 65535)), u' '));
}

// Finds a text regardless of letter case and returns its 1-based position from the start of the
// whole text, or 0. With start 3, looking for "B" in "Abcb" gives 4, not 2. Null in any argument
// gives Null.
void fnInStr(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL || sqlite3_value_type(argv[2]) == SQLITE_NULL
        || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 start = sqlite3_value_int64(argv[0]);
    // Both texts become one folded code point per element, so positions count characters and not
    // UTF-8 bytes: a Cyrillic letter takes two bytes but moves the position by one.
    const std::u32string s = JetCollation::folded(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])),
                                                  sqlite3_value_bytes(argv[1]));
    const std::u32string sub = JetCollation::folded(reinterpret_cast<const char*>(sqlite3_value_text(argv[2])),
                                                    sqlite3_value_bytes(argv[2]));
    // Must precede the next test: start - 1 is cast to an unsigned type there, and a start of 0
    // would turn into an enormous position.
    if (start < 1) { sqlite3_result_error(ctx, "Недопустимый вызов процедуры InStr.", -1); return; }
    // A start one past the last character is still allowed; for "abc" that is 4, where an empty
    // search text is found at 4 and others give 0.
    if (size_t(start - 1) > s.size()) { sqlite3_result_int(ctx, 0); return; }
    if (sub.empty()) { sqlite3_result_int64(ctx, start); return; }
    const size_t pos = s.find(sub, size_t(start - 1));
    sqlite3_result_int64(ctx, pos == std::u32string::npos ? 0 : qint64(pos) + 1);
}

// Destructor handed to SQLite along with the cached pattern. SQLite decides when to call it, for
// instance when the statement ends.
void likeDelete(void* p)
{
    delete static_cast<JetLike*>(p);
}

// Matches a text against a pattern, giving 1 or 0, or Null when either is Null. The JetLike object
// built from the pattern is stored with the statement, so a constant pattern is not parsed anew
// for each row.
void fnLike(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // Slot 1 belongs to the second argument. SQLite keeps the slot only while that argument is
    // known to be constant, so a found object is valid for the present pattern.
    auto* like = static_cast<JetLike*>(sqlite3_get_auxdata(ctx, 1));
    if (!like) {
        like = new JetLike(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])), sqlite3_value_bytes(argv[1]));
        sqlite3_set_auxdata(ctx, 1, like, likeDelete);
        // Ownership passed to SQLite in the call above, which may already have deleted the object.
        // The pointer is therefore fetched again; the earlier one must not be used.
        like = static_cast<JetLike*>(sqlite3_get_auxdata(ctx, 1));
        if (!like) {   // SQLite dropped it at once: use a fresh one for this row
            JetLike once(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])), sqlite3_value_bytes(argv[1]));
            sqlite3_result_int(ctx, once.matches(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                                                 sqlite3_value_bytes(argv[0])) ? 1 : 0);
            return;
        }
    }
    sqlite3_result_int(ctx, like->matches(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                                          sqlite3_value_bytes(argv[0])) ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Numbers

void fnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || (argc > 1 && sqlite3_value_type(argv[1]) == SQLITE_NULL)) {
        sqlite3_result_null(ctx);
        return;
    }
    int digits = 0;
    if (argc > 1) {
        const auto d = numberArg(argv[1]);
        if (!d) { typeMismatch(ctx, "Round"); return; }
        // Clamped as a double before the cast, because converting an out-of-range double to int is
        // undefined. The two lines below bring -1 and 16 to the final range 0..15.
        digits = int(std::clamp(*d, -1.0, 16.0));
        if (digits < 0) digits = 0;   // Jet refuses negative digits; a whole number is the sound reading
        if (digits > 15) digits = 15;
    }
    // An integer has no decimals to round and is returned as it is, which also spares large ones a
    // lossy trip through double.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) { sqlite3_result_value(ctx, argv[0]); return; }
    const auto x = numberArg(argv[0]);
    if (!x) { typeMismatch(ctx, "Round"); return; }
    const double r = JetValue::roundHalfEven(*x, digits);
    // Without decimals the result becomes an SQL integer where it fits; with decimals it stays
    // real even when whole, so rounding 2.04 to one digit gives 2.0.
    if (digits == 0) resultNumber(ctx, r);
    else sqlite3_result_double(ctx, r);
}

// Shared body of Int and Fix, with the rounding function fixed at compile time. They differ only
// below zero: floorOf turns -2.5 into -3, truncOf turns it into -2.
template <double (*F)(double)>
void fnWhole(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) { sqlite3_result_value(ctx, argv[0]); return; }
    const auto x = numberArg(argv[0]);
    if (!x) { typeMismatch(ctx, "Int"); return; }
    resultNumber(ctx, F(*x));
}

// Plain functions are used because std::floor and std::trunc are overloaded, while the template
// needs one function with exactly this signature.
double floorOf(double x) { return std::floor(x); }
double truncOf(double x) { return std::trunc(x); }

// Rounds half to even, so 2.5 gives 2 and 3.5 gives 4; Int would give 2 and 3.
void fnCInt(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) { sqlite3_result_value(ctx, argv[0]); return; }
    const auto x = numberArg(argv[0]);
    if (!x) { typeMismatch(ctx, "CInt"); return; }
    // whole numbers beyond 16 bits are kept (ids above 32767 compare correctly)
    sqlite3_result_int64(ctx, wholeNumber(*x));
}

// CLng and CByte: rounded half to even, within a Long (-2,147,483,648 to 2,147,483,647) and a Byte
// (0 to 255) as Jet gives them; beyond, an overflow.
template <qint64 Low, qint64 High>
void fnCRange(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    const auto x = numberArg(argv[0]);
    if (!x) { typeMismatch(ctx, High == 255 ? "CByte" : "CLng"); return; }
    // Rounding comes first and the limits apply to the result. For a Byte, 255.4 gives 255, 255.5
    // rounds to 256 and is refused, and -0.5 rounds to 0 and passes.
    const qint64 whole = wholeNumber(*x);
    if (whole < Low || whole > High) overflow(*x);
    sqlite3_result_int64(ctx, whole);
}

// Hex and Oct: a number rounded to a whole Long, negative ones in two's complement (Hex(-1) is
// "FFFFFFFF"); beyond a Long an overflow.
template <int Base>
void fnRadix(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    const auto x = numberArg(argv[0]);
    if (!x) { typeMismatch(ctx, Base == 16 ? "Hex" : "Oct"); return; }
    const qint64 whole = wholeNumber(*x);
    // Must come before the narrowing below, which would otherwise silently drop the upper bits of
    // a larger number.
    if (whole < -2147483648LL || whole > 2147483647LL) overflow(*x);
    // Goes through the signed 32-bit type so that a negative number becomes its 32-bit pattern: -1
    // turns into 4294967295, written as FFFFFFFF in base 16 and 37777777777 in base 8.
    const quint32 bits = static_cast<quint32>(static_cast<qint32>(whole));
    resultText(ctx, QString::number(bits, Base).toUpper());
}

void fnCSng(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    const auto x = numberArg(argv[0]);
    if (!x) { typeMismatch(ctx, "CSng"); return; }
    // The bound is about the largest finite Single. The negated form also catches NaN, which would
    // pass a plain "greater than" test.
    if (!(std::fabs(*x) <= 3.402823466e38)) overflow(*x);
    sqlite3_result_double(ctx, JetValue::singleValue(*x));
}

void fnCDbl(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    const auto x = numberArg(argv[0]);
    if (!x) { typeMismatch(ctx, "CDbl"); return; }
    if (!std::isfinite(*x)) overflow(*x);
    sqlite3_result_double(ctx, *x);
}

void fnCBool(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        // Text has to be readable as a truth value here; unlike fnToBool, there is no second
        // attempt to read it as a number.
        if (auto b = JetValue::textToBoolean(textArg(argv[0]))) { sqlite3_result_int(ctx, *b); return; }
        typeMismatch(ctx, "CBool");
        return;
    }
    // Yes is -1, not 1, as in Jet. Code that compares the result with 1 would miss it.
    sqlite3_result_int(ctx, sqlite3_value_double(argv[0]) != 0 ? -1 : 0);
}

// Numbers are returned untouched; only text is parsed, by JetFunctions::val.
void fnVal(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: sqlite3_result_null(ctx); return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: sqlite3_result_value(ctx, argv[0]); return;
    default: {
        const QString text = textArg(argv[0]);
        const double number = JetFunctions::val(text);
        // Checked here and not left to resultNumber, so that the message can quote the text, cut
        // to 60 characters, instead of an infinite number.
        if (!std::isfinite(number))
            throw ValueRefused{QStringLiteral("Переполнение: число \"%1\" вне допустимого диапазона.").arg(text.left(60))};
        resultNumber(ctx, number);
    }
    }
}

void fnStr(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    const auto x = numberArg(argv[0]);
    if (!x) { typeMismatch(ctx, "Str"); return; }
    resultText(ctx, JetFunctions::str(*x));
}

// NaN aside, the sign alone decides: 0.001 gives 1, 0 gives 0 and -7 gives -1.
void fnSgn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    const auto x = numberArg(argv[0]);
    if (!x) { typeMismatch(ctx, "Sgn"); return; }
    sqlite3_result_int(ctx, *x > 0 ? 1 : *x < 0 ? -1 : 0);
}

// Whole-number division: both operands are rounded first, then the quotient is cut toward zero.
// 7.5 by 2 becomes 8 / 2 = 4, and -7 by 2 gives -3. Null or unreadable text on either side gives
// Null.
void fnIntDiv(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const auto a = numberArg(argv[0]);
    const auto b = numberArg(argv[1]);
    if (!a || !b) { sqlite3_result_null(ctx); return; }
    const qint64 x = wholeNumber(*a), y = wholeNumber(*b);
    // Tested after rounding, since a divisor such as 0.4 only becomes 0 there. The result is then
    // Null and not an error, and the processor is spared a division by zero.
    if (y == 0) { sqlite3_result_null(ctx); return; }
    // the one quotient beyond the range: the smallest number divided by -1
    if (y == -1 && x == std::numeric_limits<qint64>::min()) overflow(-double(x));
    sqlite3_result_int64(ctx, x / y);
}

// Remainder of the rounded operands, with the sign of the dividend: 5.5 Mod 4 becomes 6 % 4 = 2,
// and -7 Mod 3 gives -1. A zero divisor gives Null, as in fnIntDiv.
void fnMod(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const auto a = numberArg(argv[0]);
    const auto b = numberArg(argv[1]);
    if (!a || !b) { sqlite3_result_null(ctx); return; }
    const qint64 x = wholeNumber(*a), y = wholeNumber(*b);
    if (y == 0) { sqlite3_result_null(ctx); return; }
    sqlite3_result_int64(ctx, y == -1 ? 0 : x % y);   // the smallest number Mod -1 would trap in the processor
}

// ---------------------------------------------------------------------------------------------
// Dates

void fnCDate(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    const auto d = dateArg(argv[0]);
    if (!d) { typeMismatch(ctx, "CDate"); return; }
    // The date leaves as a number: an integer when it has no time of day, otherwise a real.
    resultNumber(ctx, *d);
}

// Lets SQL text stop its own statement with a message. The handler sets no value, only the error.
void fnRaise(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_result_error(ctx, reinterpret_cast<const char*>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0]));
}

// A lenient counterpart of fnCDate: numbers and Null pass without a range check, and text that is
// no date is returned as it came, where fnCDate reports a mismatch. A text date outside the
// permitted years is still refused by dateArg.
void fnToDate(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) { sqlite3_result_value(ctx, argv[0]); return; }
    if (auto d = dateArg(argv[0])) { resultNumber(ctx, *d); return; }
    sqlite3_result_value(ctx, argv[0]);
}

// Assignment to a Yes/No column, jet_tobool(value, field): -1 for Yes (any number but 0, a text reading
// as Yes), 0 for No and Null; any other text is refused, naming the value and the field.
void fnToBool(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: sqlite3_result_int(ctx, 0); return;
    case SQLITE_INTEGER: sqlite3_result_int(ctx, sqlite3_value_int64(argv[0]) != 0 ? -1 : 0); return;
    case SQLITE_FLOAT: sqlite3_result_int(ctx, sqlite3_value_double(argv[0]) != 0 ? -1 : 0); return;
    case SQLITE_TEXT: {
        const QString t = textArg(argv[0]);
        // The order matters: truth words first, then numbers, and blank text last as No. What is
        // left falls out of the switch to the refusal below.
        if (auto b = JetValue::textToBoolean(t)) { sqlite3_result_int(ctx, *b != 0 ? -1 : 0); return; }
        if (auto n = JetValue::textToNumber(t)) { sqlite3_result_int(ctx, *n != 0 ? -1 : 0); return; }
        if (t.trimmed().isEmpty()) { sqlite3_result_int(ctx, 0); return; }
        break;
    }
    default: break;
    }
    JetValue::convertForStorage(textArg(argv[0]), DaoType::Boolean, 0, textArg(argv[1]));   // raises the refusal
    sqlite3_result_int(ctx, 0);
}

// Assignment to a number or date column: jet_store(value, DAO type, field) converts as Jet converts
// on assignment (the recordsets' own conversion): a text that is no number, a number beyond the
// field's range or a date beyond the years a date holds is refused, naming the value and the field.
void fnStore(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // The second argument carries the numeric value of a DaoType. It is not checked here, so the
    // SQL that calls this has to pass a valid one.
    const auto type = DaoType(sqlite3_value_int(argv[1]));
    QVariant value;
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: sqlite3_result_null(ctx); return;
    case SQLITE_INTEGER: {
        const sqlite3_int64 i = sqlite3_value_int64(argv[0]);
        // the usual cases need no conversion: a whole number into a Long, a Double or a Date
        if (type == DaoType::Double || (type == DaoType::Long && i >= -2147483648LL && i <= 2147483647LL)
            || (type == DaoType::Date && JetValue::isDateInRange(double(i)))) {
            // Handing back the argument itself keeps all 64 bits and skips building a QVariant,
            // which counts when many rows are written.
            sqlite3_result_value(ctx, argv[0]);
            return;
        }
        // A whole number the shortcuts do not cover, such as one for a Currency or one too big for
        // a Long, goes on to the general conversion, which stores or refuses it.
        value = qlonglong(i);
        break;
    }
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(argv[0]);
        // Infinity and NaN fail this test and reach the general conversion instead of being stored
        // unchecked.
        if (type == DaoType::Double && std::isfinite(d)) {
            sqlite3_result_value(ctx, argv[0]);
            return;
        }
        if (type == DaoType::Date && JetValue::isDateInRange(d)) {
            // Passed through roundJetDate, so the stored number can differ slightly from the one
            // given.
            sqlite3_result_double(ctx, JetValue::roundJetDate(d));
            return;
        }
        // a quantity or a price into a Single or a Currency within its range, as the conversion below keeps it
        if (type == DaoType::Single && std::fabs(d) <= 3.402823466e38) {
            sqlite3_result_double(ctx, JetValue::singleValue(d));
            return;
        }
        // Within the range a Currency keeps four decimals, so 1.23456 is stored as 1.2346. Values
        // at or past the bound go to the general conversion.
        if (type == DaoType::Currency && std::fabs(d) < 922337203685477.0) {
            sqlite3_result_double(ctx, JetValue::roundHalfEven(d, 4));
            return;
        }
        value = d;
        break;
    }
    default: value = textArg(argv[0]); break;
    }
    // A refusal leaves here as an exception and is reported by guarded(), so the lines below deal
    // with accepted values only.
    const QVariant stored = JetValue::convertForStorage(value, type, 0, textArg(argv[2]));
    // The type of the converted value, not the requested column type, selects the SQLite result
    // call; a variant of another type, or an empty one, becomes Null.
    switch (stored.typeId()) {
    case QMetaType::Int: sqlite3_result_int64(ctx, stored.toInt()); break;
    case QMetaType::LongLong: sqlite3_result_int64(ctx, stored.toLongLong()); break;
    case QMetaType::Double: sqlite3_result_double(ctx, stored.toDouble()); break;
    default: sqlite3_result_null(ctx); break;   // an empty text stores Null
    }
}

// Assignment to a Text(n) column: jet_fit(value, n, field) refuses a text longer than n characters.
void fnFit(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // Only text is measured. Numbers and Null pass through whatever their printed length.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const int bytes = sqlite3_value_bytes(argv[0]);
        const int size = sqlite3_value_int(argv[1]);
        // a text of no more bytes than characters allowed cannot be too long
        if (bytes > size) {
            QString text = textArg(argv[0]);
            // The length counts UTF-16 units, not bytes: ten Cyrillic letters are 20 bytes, so
            // Text(15) gets as far as this test and passes with 10. A character outside the basic
            // plane counts as two.
            if (text.size() > size) {
                // Shortens only the copy quoted in the message, to 57 characters plus three dots;
                // the length has already been judged.
                if (text.size() > 60) text = text.left(57) + QStringLiteral("...");
                // The three-argument arg() fills all places in one pass, so a "%2" inside the
                // user's text is not taken for a placeholder.
                const QByteArray m = QStringLiteral("Значение \"%1\" нельзя записать в поле \"%2\": текст длиннее %3 знаков")
                                         .arg(text, textArg(argv[2]), QString::number(size))
                                         .toUtf8();
                sqlite3_result_error(ctx, m.constData(), int(m.size()));
                return;
            }
        }
    }
    sqlite3_result_value(ctx, argv[0]);
}

void fnDateValue(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    const auto d = dateArg(argv[0]);
    if (!d) { typeMismatch(ctx, "DateValue"); return; }
    // Cut toward zero, not floored: for dates before day 0 the fraction still counts the time
    // forward from midnight. -1.25 is day -1 at 6:00, so the day is -1; floor would give -2.
    sqlite3_result_int64(ctx, qint64(std::trunc(*d)));
}

void fnTimeValue(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    const auto d = dateArg(argv[0]);
    if (!d) { typeMismatch(ctx, "TimeValue"); return; }
    // The other half of fnDateValue: the absolute value gives a time of 0.25 (6:00) for both 1.25
    // and -1.25.
    sqlite3_result_double(ctx, std::fabs(*d - std::trunc(*d)));
}

void fnDate(sqlite3_context* ctx, int, sqlite3_value**)
{
    sqlite3_result_int64(ctx, sqlite3_int64(JetValue::toJetDate(QDate::currentDate())));
}

void fnNow(sqlite3_context* ctx, int, sqlite3_value**)
{
    QDateTime now = QDateTime::currentDateTime();
    // Milliseconds are dropped, so the value is a whole second, as a date written out in text and
    // read back would be.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    sqlite3_result_double(ctx, JetValue::toJetDate(now));
}

void fnTime(sqlite3_context* ctx, int, sqlite3_value**)
{
    const QTime t = QTime::currentTime();
    // Only the fraction of a day is returned, cut to whole seconds as in fnNow.
    sqlite3_result_double(ctx, JetValue::toJetTime(QTime(t.hour(), t.minute(), t.second())));
}

// Completes two-digit years: 0..29 fall in 2000..2029 and 30..99 in 1930..1999. Others, such as
// 100 or -5, stay as they are and are left to the later range check.
int fullYear(int y)
{
    if (y >= 0 && y < 30) return 2000 + y;
    if (y >= 30 && y < 100) return 1900 + y;
    return y;
}

void fnDateSerial(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const auto y = numberArg(argv[0]), m = numberArg(argv[1]), d = numberArg(argv[2]);
    if (!y || !m || !d) { sqlite3_result_null(ctx); return; }
    // Starts from January 1 and adds the month and day as offsets, so values outside the calendar
    // roll over. For 2024, 14, 0: thirteen months on is February 1, 2025, and minus one day is
    // January 31, 2025.
    QDate date(fullYear(countArg(*y)), 1, 1);
    date = date.addMonths(countArg(*m) - 1).addDays(qint64(countArg(*d)) - 1);
    // Qt keeps an invalid date invalid through addMonths and addDays, so a single test at the end
    // covers all steps.
    if (!date.isValid()) { sqlite3_result_error(ctx, "Недопустимая дата в DateSerial.", -1); return; }
    sqlite3_result_int64(ctx, qint64(checkedDate(JetValue::toJetDate(date))));
}

void fnTimeSerial(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const auto h = numberArg(argv[0]), m = numberArg(argv[1]), s = numberArg(argv[2]);
    if (!h || !m || !s) { sqlite3_result_null(ctx); return; }
    // Summed as doubles, so large counts cannot overflow an int. Parts may be negative or exceed
    // their usual limits: 6, -30, 0 gives 19800 seconds, or 5:30, and 25 hours give a value above
    // one day.
    const double seconds = double(countArg(*h)) * 3600 + double(countArg(*m)) * 60 + double(countArg(*s));
    sqlite3_result_double(ctx, checkedDate(seconds / 86400.0));
}

// The units shared by DateAdd, DateDiff and DatePart. Bad marks an unknown code, which each
// handler reports under its own function name.
enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second, Bad };

// Ignores case and surrounding blanks. The codes are easy to mix up: "yyyy" is the year but "y"
// the day of the year, "m" is the month but "n" the minute. Null reads as empty text and gives
// Bad.
Interval intervalOf(sqlite3_value* v)
{
    const QString s = textArg(v).trimmed().toLower();
    if (s == QLatin1String("yyyy")) return Interval::Year;
    if (s == QLatin1String("q")) return Interval::Quarter;
    if (s == QLatin1String("m")) return Interval::Month;
    if (s == QLatin1String("y")) return Interval::DayOfYear;
    if (s == QLatin1String("d")) return Interval::Day;
    if (s == QLatin1String("w")) return Interval::Weekday;
    if (s == QLatin1String("ww")) return Interval::Week;
    if (s == QLatin1String("h")) return Interval::Hour;
    if (s == QLatin1String("n")) return Interval::Minute;
    if (s == QLatin1String("s")) return Interval::Second;
    return Interval::Bad;
}

void fnDateAdd(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const Interval iv = intervalOf(argv[0]);
    const auto n = numberArg(argv[1]);
    const auto d = dateArg(argv[2]);
    // Null, or text that cannot be read, settles the result before the interval is looked at, so
    // an unknown interval with a Null date gives Null and not an error.
    if (!n || !d) { sqlite3_result_null(ctx); return; }
    const qint64 k = countArg(*n);
    double r = *d;
    switch (iv) {
    case Interval::Year:
    case Interval::Quarter:
    case Interval::Month: {
        const qint64 months = k * (iv == Interval::Year ? 12 : iv == Interval::Quarter ? 3 : 1);
        // 120000 months are 10000 years, more than the permitted dates span, so a longer step is
        // bound to leave the range. The test also keeps the cast to int below from cutting the
        // number.
        if (std::abs(months) > 12 * 10000) overflow(double(k));
        // The time of day is set aside and added back after the calendar step. For a date before
        // day 0 it is negative, like the day itself, so the sum keeps the same time.
        const double frac = *d - std::trunc(*d);
        // Where the target month is shorter, Qt takes its last day: January 31 plus one month
        // gives February 28 or 29.
        const QDate nd = dateOf(std::trunc(*d)).addMonths(int(months));
        r = JetValue::toJetDate(nd) + frac;
        break;
    }
    case Interval::DayOfYear:
    case Interval::Day:
    // All three day-like codes add plain days; "w" does not skip weekends.
    case Interval::Weekday: r = *d + double(k); break;
    case Interval::Week: r = *d + 7.0 * double(k); break;
    case Interval::Hour: r = *d + double(k) / 24.0; break;
    case Interval::Minute: r = *d + double(k) / 1440.0; break;
    case Interval::Second: r = *d + double(k) / 86400.0; break;
    case Interval::Bad: sqlite3_result_error(ctx, "Недопустимый интервал в DateAdd.", -1); return;
    }
    // A start date in range can still be moved out of it, so the result is checked once more.
    resultNumber(ctx, checkedDate(r));
}

// Counts from the first date to the second, negative when the second is earlier. For most units it
// counts boundaries crossed and not full periods: December 31 to January 1 is one year, one
// quarter and one month.
void fnDateDiff(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const Interval iv = intervalOf(argv[0]);
    const auto a = dateArg(argv[1]);
    const auto b = dateArg(argv[2]);
    if (!a || !b) { sqlite3_result_null(ctx); return; }
    const QDateTime da = dateTimeOf(*a), db = dateTimeOf(*b);
    qint64 r = 0;
    switch (iv) {
    case Interval::Year: r = db.date().year() - da.date().year(); break;
    case Interval::Quarter:
        // Quarters are numbered 0 to 3 within a year. November 2023 to February 2024 gives 1 * 4 +
        // 0 - 3 = 1.
        r = (db.date().year() - da.date().year()) * 4 + (db.date().month() - 1) / 3 - (da.date().month() - 1) / 3;
        break;
    case Interval::Month: r = (db.date().year() - da.date().year()) * 12 + db.date().month() - da.date().month(); break;
    case Interval::DayOfYear:
    case Interval::Day: r = da.date().daysTo(db.date()); break;
    // Whole weeks between the dates, cut toward zero: 13 days give 1 and -13 give -1. The "ww"
    // case below counts differently.
    case Interval::Weekday: r = da.date().daysTo(db.date()) / 7; break;
    case Interval::Week: {
        // Sundays crossed
        auto sundayIndex = [](const QDate& d) { return (d.toJulianDay() + 1) / 7; };
        // Julian day 0 was a Monday, so day + 1 is a multiple of 7 on Sundays and the index grows
        // by one there. Saturday to the next day gives 1, while Sunday to the following Saturday
        // gives 0, although six days have passed.
        r = sundayIndex(db.date()) - sundayIndex(da.date());
        break;
    }
    // Counts full clock hours reached, so 9:59 to 10:01 gives 1. The small addition offsets binary
    // fractions: 10:00 may be held as a shade under its true value and would otherwise count as
    // hour 9.
    case Interval::Hour: r = qint64(std::floor(*b * 24 + 1e-7)) - qint64(std::floor(*a * 24 + 1e-7)); break;
    case Interval::Minute: r = qint64(std::floor(*b * 1440 + 1e-7)) - qint64(std::floor(*a * 1440 + 1e-7)); break;
    case Interval::Second: r = da.secsTo(db); break;
    case Interval::Bad: sqlite3_result_error(ctx, "Недопустимый интервал в DateDiff.", -1); return;
    }
    sqlite3_result_int64(ctx, r);
}

// One body for Year, Month, Day, Hour, Minute, Second and Weekday; the template number, matched to
// the SQL name in registerOn, selects the case.
template <int Part>
void fnDatePart(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    const auto d = dateArg(argv[0]);
    if (!d) { typeMismatch(ctx, "Date"); return; }
    const QDateTime dt = dateTimeOf(*d);
    int r = 0;
    switch (Part) {
    case 0: r = dt.date().year(); break;
    case 1: r = dt.date().month(); break;
    case 2: r = dt.date().day(); break;
    case 3: r = dt.time().hour(); break;
    case 4: r = dt.time().minute(); break;
    case 5: r = dt.time().second(); break;
    case 6: {
        int first = 1;
        if (argc > 1 && sqlite3_value_type(argv[1]) != SQLITE_NULL) first = sqlite3_value_int(argv[1]);
        // A first day of 0 is replaced by 2, which in the Basic numbering is Monday; without the
        // argument the week begins on day 1, Sunday.
        r = weekdayOf(dt.date(), first == 0 ? 2 : first);
        break;
    }
    }
    sqlite3_result_int(ctx, r);
}

// DatePart with the unit chosen by text at run time. Its date is the second argument, and a Null
// or unreadable one gives Null even when the interval is unknown.
void fnDatePartGeneric(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const Interval iv = intervalOf(argv[0]);
    const auto d = dateArg(argv[1]);
    if (!d) { sqlite3_result_null(ctx); return; }
    const QDateTime dt = dateTimeOf(*d);
    int first = 1;
    if (argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL) first = sqlite3_value_int(argv[2]);
    int r = 0;
    switch (iv) {
    case Interval::Year: r = dt.date().year(); break;
    // Whole-number division groups the months by three: August is (8 - 1) / 3 + 1 = 3.
    case Interval::Quarter: r = (dt.date().month() - 1) / 3 + 1; break;
    case Interval::Month: r = dt.date().month(); break;
    case Interval::DayOfYear: r = dt.date().dayOfYear(); break;
    case Interval::Day: r = dt.date().day(); break;
    case Interval::Weekday: r = weekdayOf(dt.date(), first); break;
    case Interval::Week: r = dt.date().weekNumber(); break;
    case Interval::Hour: r = dt.time().hour(); break;
    case Interval::Minute: r = dt.time().minute(); break;
    case Interval::Second: r = dt.time().second(); break;
    case Interval::Bad: sqlite3_result_error(ctx, "Недопустимый интервал в DatePart.", -1); return;
    }
    sqlite3_result_int(ctx, r);
}

void fnFormat(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    const QString pattern = sqlite3_value_type(argv[1]) == SQLITE_NULL ? QString() : textArg(argv[1]);
    // The third argument tells whether the value is a date. SQLite holds dates as plain numbers,
    // so the type of the value itself cannot show it. The flag counts only when there is no
    // pattern.
    const bool isDate = sqlite3_value_int(argv[2]) != 0;
    const int type = sqlite3_value_type(argv[0]);
    if (pattern.isEmpty()) {
        if (isDate && type != SQLITE_TEXT) { resultText(ctx, JetValue::dateToText(sqlite3_value_double(argv[0]))); return; }
        fnCStr(ctx, 1, argv);
        return;
    }
    // With a pattern given, the pattern decides how the value is read, as a date or as a number.
    // Text that cannot be read that way is returned unformatted and not reported as an error.
    if (JetFunctions::isDatePattern(pattern)) {
        const auto d = dateArg(argv[0]);
        if (!d) { sqlite3_result_value(ctx, argv[0]); return; }
        resultText(ctx, JetFunctions::formatDate(*d, pattern));
        return;
    }
    const auto x = numberArg(argv[0]);
    if (!x) { sqlite3_result_value(ctx, argv[0]); return; }
    resultText(ctx, JetFunctions::formatNumber(*x, pattern));
}

// ---------------------------------------------------------------------------------------------
// Aggregates

struct FirstLast {
    // A copy owned by this state: made by sqlite3_value_dup, it needs exactly one
    // sqlite3_value_free.
    sqlite3_value* value;
    // Starts out false without an initialiser, because SQLite fills new aggregate memory with
    // zeros. While it is false, value holds nothing to free.
    bool set;
};

void firstStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* s = static_cast<FirstLast*>(sqlite3_aggregate_context(ctx, sizeof(FirstLast)));
    // Later rows of the group are ignored. A Null in the first row counts as the first value, so
    // it is not passed over for a later one.
    if (!s || s->set) return;
    // The argument is valid only during this call, so a copy is needed to keep it until the group
    // ends.
    s->value = sqlite3_value_dup(argv[0]);
    s->set = true;
}

void lastStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* s = static_cast<FirstLast*>(sqlite3_aggregate_context(ctx, sizeof(FirstLast)));
    if (!s) return;
    // The previous row's copy is released before it is replaced; otherwise each row but the last
    // would leak one.
    if (s->set) sqlite3_value_free(s->value);
    s->value = sqlite3_value_dup(argv[0]);
    s->set = true;
}

void firstLastFinal(sqlite3_context* ctx)
{
    // Size 0 asks for existing memory without allotting any, so a group with no rows yields a null
    // pointer and the result is Null.
    auto* s = static_cast<FirstLast*>(sqlite3_aggregate_context(ctx, 0));
    if (!s || !s->set) { sqlite3_result_null(ctx); return; }
    sqlite3_result_value(ctx, s->value);
    // Comes after the result call, which makes its own copy. Clearing the flag below marks the
    // value as gone.
    sqlite3_value_free(s->value);
    s->set = false;
}

// Running state of Welford's method: m2 is the sum of squared distances from the mean so far. It
// needs one pass and avoids subtracting two large sums, which would lose digits.
struct Variance {
    qint64 n;
    double mean;
    double m2;
};

void varianceStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // Null rows leave the count alone, so they affect neither the mean nor the divisor.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
    auto* s = static_cast<Variance*>(sqlite3_aggregate_context(ctx, sizeof(Variance)));
    if (!s) return;
    const double x = sqlite3_value_double(argv[0]);
    ++s->n;
    const double delta = x - s->mean;
    s->mean += delta / double(s->n);
    // Uses the distance from the old mean times that from the new one, so the mean must be updated
    // just before. For 2, 4, 6 the mean goes 2, 3, 4 and m2 goes 0, 2, 8.
    s->m2 += delta * (x - s->mean);
}

template <bool Root>
void varianceFinal(sqlite3_context* ctx)
{
    auto* s = static_cast<Variance*>(sqlite3_aggregate_context(ctx, 0));
    // One value has no spread to estimate, and the divisor n - 1 would be 0, so fewer than two
    // values give Null.
    if (!s || s->n < 2) { sqlite3_result_null(ctx); return; }
    // Divides by n - 1, the sample form: 2, 4, 6 give 8 / 2 = 4, and 2 once Root takes the square
    // root.
    const double v = s->m2 / double(s->n - 1);
    sqlite3_result_double(ctx, Root ? std::sqrt(v) : v);
}

// Adapts SQLite's argument order, length before text, to JetCollation. The texts are not
// zero-terminated, so the lengths have to go along.
int collate(void*, int na, const void* a, int nb, const void* b)
{
    return JetCollation::compare(static_cast<const char*>(a), na, static_cast<const char*>(b), nb);
}

} // namespace

namespace {

// Every function runs through this: a value refused by the helpers or by the field conversion ends the
// statement with its message (an exception never crosses the engine).
template <void (*Function)(sqlite3_context*, int, sqlite3_value**)>
void guarded(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // Declared outside the try block so that the text outlives the caught exception until SQLite
    // has copied it below.
    QByteArray message;
    try {
        Function(ctx, argc, argv);
        return;
    } catch (const ValueRefused& refused) {
        message = refused.message.toUtf8();
    } catch (const DbError& error) {
        message = error.message().toUtf8();
    } catch (const std::exception& error) {
        message = error.what();
    }
    sqlite3_result_error(ctx, message.constData(), int(message.size()));
}

}  // namespace

void JetFunctions::registerOn(sqlite3* db)
{
    if (!db) return;
    // Deterministic lets SQLite reuse a result for equal arguments, so it suits only functions
    // whose result depends on nothing else.
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    // For the clock functions, whose result changes between calls, and for jet_raise, so that
    // SQLite does not treat a call with constant arguments as a constant.
    const int nondet = SQLITE_UTF8 | SQLITE_INNOCUOUS;
    struct F {
        const char* name;
        // SQLite picks a function by name and argument count, so one with optional arguments needs
        // a row for each count; -1 accepts any number.
        int args;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
        int flags;
    };
    const F scalars[] = {
        {"jet_concat", -1, guarded<fnConcat>, det},
        {"jet_raise", 1, guarded<fnRaise>, nondet},
        {"jet_cstr", 1, guarded<fnCStr>, det},
        {"jet_datetext", 1, guarded<fnDateText>, det},
        {"jet_ucase", 1, guarded<fnUCase>, det},
        {"jet_lcase", 1, guarded<fnLCase>, det},
        {"jet_right", 2, guarded<fnRight>, det},
        {"jet_space", 1, guarded<fnSpace>, det},
        {"jet_instr", 3, guarded<fnInStr>, det},
        {"jet_like", 2, guarded<fnLike>, det},
        {"jet_round", 1, guarded<fnRound>, det},
        {"jet_round", 2, guarded<fnRound>, det},
        {"jet_int", 1, guarded<fnWhole<floorOf>>, det},
        {"jet_fix", 1, guarded<fnWhole<truncOf>>, det},
        {"jet_cint", 1, guarded<fnCInt>, det},
        {"jet_clng", 1, guarded<fnCRange<-2147483648LL, 2147483647LL>>, det},
        {"jet_cbyte", 1, guarded<fnCRange<0, 255>>, det},
        {"jet_hex", 1, guarded<fnRadix<16>>, det},
        {"jet_oct", 1, guarded<fnRadix<8>>, det},
        {"jet_csng", 1, guarded<fnCSng>, det},
        {"jet_cdbl", 1, guarded<fnCDbl>, det},
        {"jet_cbool", 1, guarded<fnCBool>, det},
        {"jet_val", 1, guarded<fnVal>, det},
        {"jet_str", 1, guarded<fnStr>, det},
        {"jet_sgn", 1, guarded<fnSgn>, det},
        {"jet_intdiv", 2, guarded<fnIntDiv>, det},
        {"jet_mod", 2, guarded<fnMod>, det},
        {"jet_cdate", 1, guarded<fnCDate>, det},
        {"jet_todate", 1, guarded<fnToDate>, det},
        {"jet_store", 3, guarded<fnStore>, det},
        {"jet_tobool", 2, guarded<fnToBool>, det},
        {"jet_fit", 3, guarded<fnFit>, det},
        {"jet_datevalue", 1, guarded<fnDateValue>, det},
        {"jet_timevalue", 1, guarded<fnTimeValue>, det},
        {"jet_date", 0, guarded<fnDate>, nondet},
        {"jet_now", 0, guarded<fnNow>, nondet},
        {"jet_time", 0, guarded<fnTime>, nondet},
        {"jet_dateserial", 3, guarded<fnDateSerial>, det},
        {"jet_timeserial", 3, guarded<fnTimeSerial>, det},
        {"jet_dateadd", 3, guarded<fnDateAdd>, det},
        {"jet_datediff", 3, guarded<fnDateDiff>, det},
        {"jet_datediff", 4, guarded<fnDateDiff>, det},
        {"jet_datediff", 5, guarded<fnDateDiff>, det},
        {"jet_datepart", 2, guarded<fnDatePartGeneric>, det},
        {"jet_datepart", 3, guarded<fnDatePartGeneric>, det},
        {"jet_datepart", 4, guarded<fnDatePartGeneric>, det},
        {"jet_year", 1, guarded<fnDatePart<0>>, det},
        {"jet_month", 1, guarded<fnDatePart<1>>, det},
        {"jet_day", 1, guarded<fnDatePart<2>>, det},
        {"jet_hour", 1, guarded<fnDatePart<3>>, det},
        {"jet_minute", 1, guarded<fnDatePart<4>>, det},
        {"jet_second", 1, guarded<fnDatePart<5>>, det},
        {"jet_weekday", 1, guarded<fnDatePart<6>>, det},
        {"jet_weekday", 2, guarded<fnDatePart<6>>, det},
        {"jet_format", 3, guarded<fnFormat>, det},
    };
    // Functions belong to this one connection, so each newly opened connection must be registered
    // again.
    for (const F& f : scalars) sqlite3_create_function_v2(db, f.name, f.args, f.flags, nullptr, f.fn, nullptr, nullptr, nullptr);
    // The aggregates are registered without guarded(), so their steps must not throw; they call
    // only SQLite and plain arithmetic.
    sqlite3_create_function_v2(db, "jet_first", 1, det, nullptr, nullptr, firstStep, firstLastFinal, nullptr);
    sqlite3_create_function_v2(db, "jet_last", 1, det, nullptr, nullptr, lastStep, firstLastFinal, nullptr);
    sqlite3_create_function_v2(db, "jet_stdev", 1, det, nullptr, nullptr, varianceStep, varianceFinal<true>, nullptr);
    sqlite3_create_function_v2(db, "jet_var", 1, det, nullptr, nullptr, varianceStep, varianceFinal<false>, nullptr);
    // Comparisons and indexes that name this collation depend on its order; changing the order
    // would put existing indexes that use it out of step with their data.
    sqlite3_create_collation_v2(db, kJetCollation, SQLITE_UTF8, nullptr, collate, nullptr);
}

void registerJetFunctions(sqlite3* connection)
{
    JetFunctions::registerOn(connection);
}

} // namespace db
