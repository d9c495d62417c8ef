#pragma once
#include <QString>
#include <QVariant>
#include <exception>
#include <memory>
#include <vector>

namespace db {
class Database;
class Recordset;
}

// The small routines through which every window reads the working database, and the general helpers
// that go with them. None of them raises an error to its caller: a failure gives the neutral result
// each one names.

// Closes the recordset when there is one and leaves the caller's reference empty in every case.
void CloseRecordset(std::unique_ptr<db::Recordset>& rs);

// The value of `fieldName` in the first row of `sql` (a SELECT text or a bare table name), opened as a
// snapshot on the working database. Null stays Null (an invalid QVariant). No row, a failing SQL text,
// an unknown field or no open database give the empty text "".
QVariant DbLookupValue(const QString& sql, const QString& fieldName);
// The same on a given database (used while a database is being prepared, before it is the working one).
QVariant DbLookupValue(db::Database* database, const QString& sql, const QString& fieldName);
// The same for a SELECT whose values stand as `?` marks, given in `params` in their order.
QVariant DbLookupValue(const QString& sql, const QString& fieldName, const std::vector<QVariant>& params);
QVariant DbLookupValue(db::Database* database, const QString& sql, const QString& fieldName,
                       const std::vector<QVariant>& params);

// Why a write to the database at `databasePath` failed, as the words that follow "Не удалось …" in a
// message: a full disk is named as the cause, with the folder to free space in; any other failure
// gives its own words. The changes were not written, and the words say so.
QString WriteFailureCause(const std::exception& error, const QString& databasePath);

// Whether the organisation keeps the store's accounts (INF.VestSkl), read as every Boolean of the file
// is: -1 as the program writes it, 1 as older files and column defaults hold it, the texts "True" and
// "False"; Null, an empty text or no database read as off. Every part that asks this asks here, so the
// menu-requirement, its prints and the costing cards price by the same rule.
bool StoreAccountingOn(db::Database* database);
bool StoreAccountingOn();

// The number of rows of `sql`; 0 for an empty result, a failing SQL text or no open database.
long long DbRecordCount(const QString& sql);
long long DbRecordCount(db::Database* database, const QString& sql);
// The same for a SELECT whose values stand as `?` marks, given in `params` in their order.
long long DbRecordCount(const QString& sql, const std::vector<QVariant>& params);
long long DbRecordCount(db::Database* database, const QString& sql, const std::vector<QVariant>& params);

// Text ready to stand between double quotes in Jet SQL: every double quote doubled. When
// `cutAtNumberSign` is true and a "№" stands after the first character, `text` itself is first cut to
// what stands before the character preceding "№" ("Котлета №12" becomes "Котлета").
QString SqlEscape(QString& text, bool cutAtNumberSign);
QString SqlEscape(const QString& text);

// The rounding precision written in the text of the setting "Settings", "tochOkrugl": the number at
// the start of the text as Val reads it (blanks ignored, "." the decimal mark), rounded to a whole
// number with halves to the even neighbour. A text without a number gives 0; a number beyond the
// 16-bit range gives the default 3.
int RoundingDigitsFromText(const QString& text);
// The same, read from the setting now (default 3).
int ReadRoundingDigits();

// Rounds a quantity to `digits` decimals. With 0 decimals the value is raised to the next whole number
// when a fraction remains at the precision of the setting "Settings", "tochOkrugl" (default 3); a
// negative value goes to its ceiling (-2.3 gives -2). With other decimals a result of 0 is retried with
// up to three more decimals, so a small quantity does not collapse to 0. Halves go to the even neighbour.
double RoundQuantity(double value, int digits);

// The decimals a product's quantities are rounded to by RoundQuantity: its rounding rule
// (`products.rule_okr`) less one, so that rule 1 (whole units) gives 0 and a piece product's part is
// raised to a whole piece, 2 tenths 1, 3 hundredths 2, 4 thousandths 3; a product without a rule (0 or
// empty) takes the setting "Settings", "tochOkrugl" (default 3).
int ProductQuantityDigits(int rule);
int ProductQuantityDigits(const QVariant& rule);

// The vitaminisation journal's figures. Filled from the menu-requirements, an entry's total is what they
// issued and the vitamin a person is that total shared among the eaters, in grams to the thousandth of a
// milligram, halves to even: the figure the journal's paper prints in milligrams, so that the list and the
// paper show one dose (a dose of a few milligrams is not rounded away). An entry typed by hand has the
// total of the eaters times the dose typed, to three decimals, halves to even.
double VitaminPerEater(double issued, double eaters);
double VitaminJournalAmount(double eaters, double perEater);

// The upper bound of a container that may be empty: its size minus one, or -1.
template <class Container>
long SafeUBound(const Container& container)
{
    return static_cast<long>(container.size()) - 1;
}

// Makes `path` the current folder of the process. An empty path returns true and changes nothing;
// a folder that cannot be entered returns false.
bool SetCurrentFolder(const QString& path);

// Deletes the outputs, food norms with their meal split and physiological norms with their vitamin rows
// of one eater type; the eater type itself stays. A failing statement is skipped.
void DeleteTypeEatingNorms(long long typeEatingId);
