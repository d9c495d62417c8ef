#pragma once
#include <QDate>
#include <QString>
#include <QVariant>

class Workbook;
class Worksheet;
namespace db {
class Database;
}

namespace menureqprint {

// "Surname I.O." of a post holder from the three name fields of the settings row: empty when the
// surname is Null; otherwise the surname as stored, a blank and, when the first name is not Null, its
// first letter in upper case and "." followed, when the patronymic is not Null, by its first letter in
// upper case and ".". Only Null counts as missing: an empty first name still gives its ".".
QString SignatureName(const QVariant& surname, const QVariant& firstName, const QVariant& patronymic);

// The signature block of the menu-requirement forms on the active sheet of `book`, from `startRow`
// down ten rows: accountant, dietitian and responsible executor on the left (columns B to M), cook
// and storekeeper on the right (O to Z), each with its signature line, the holder's name from the
// settings row INF and the captions under them. Font size "Schrif". The statutory forms use it too.
// On paper the block stands whole on one page (SignaturePlace::withLastLine).
void PrintSignatureBlock(Workbook& book, db::Database& database, int startRow);

// Where the block stands and how many columns each of its areas takes: from `column` (the accountant's
// caption; B by default) the post's caption, the signature line and the name of the left posts, a gap,
// then the same for the right ones. A form whose columns are wider than the default ones gives fewer.
struct SignaturePlace {
    int column = 2;
    int label = 3;
    int line = 4;
    int name = 5;
    int gap = 1;
    // On paper the block stands whole on one page with the last line above it; without it, whole on one
    // page, where a page down of its own repeats the form's head.
    bool withLastLine = true;
    // The columns the block takes from its first one.
    int columns() const;
};
void PrintSignatureBlock(Workbook& book, db::Database& database, int startRow, const SignaturePlace& place);

// The page of a menu-requirement form: A4 landscape with narrow margins, so that a page holds as many
// columns as their type allows.
void SetFormPage(Worksheet& sheet);
// The paper the user chose for the wide forms of the day menu `dayMenuId`: A3 when chosen for a part
// whose eater types the day feeds (LargePaperSetting), shrunk onto A4 when the printer takes A4 only
// (LargePaperOnA4Setting).
struct ChosenPaper {
    bool large = false;
    bool onA4 = false;
};
ChosenPaper ChosenPaperOf(db::Database& database, long long dayMenuId);
// Lays the sheet out on that paper: A3 when chosen, else as it is. A3 shrunk onto A4 is laid out so only
// where the shrunk pages keep the sheet's type readable (Workbook::kReadableType): else the sheet is laid
// out on A4 at its own size, on more sheets.
void UseChosenPaper(Worksheet& sheet, const ChosenPaper& paper);
// Whether UseChosenPaper lays `sheet` out on A3 (shrunk onto A4 or not).
bool LaysOutOnChosenPaper(const Worksheet& sheet, const ChosenPaper& paper);
// The height of a row of 8 pt figures on such a form, in points.
inline constexpr double kCompactRow = 9.25;
// The grams of one portion on such a form: to the hundredth.
inline const QString kPortionFormat = QStringLiteral("0.0#");
// The format of a portion's figure rounded to `digits` decimals (DishPortionDigits): to the hundredth, or
// to its digits (a dose to its milligram), each shown only where it is not 0.
inline QString PortionFormat(int digits)
{
    return digits > 2 ? QStringLiteral("0.0") + QString(digits - 1, QLatin1Char('#')) : kPortionFormat;
}

// The weights a menu-requirement form prints, as its title and file name say them: "брутто" or "нетто".
QString WeightsWord(bool gross);

// The title line of a menu-requirement form: "<head> (нетто) № 7 от 15.03.2026", the number and the
// date left out when unknown.
QString MenuRequirementTitle(const QString& head, bool gross, const QString& number, const QDate& date);

}  // namespace menureqprint
