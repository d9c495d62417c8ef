#pragma once
#include <QString>

// What the record dialog does with the text of a one-line field when the user leaves it, without
// widgets: the decimal comma, an empty number field taken as 0, and the checks of whole numbers,
// fractions, taxpayer numbers and registration reason codes. Numbers are read in the program's fixed Russian format.

// The message of a field left with a bad number.
enum class LeaveFailure {
    None,
    WholeNumber,   // "Введите целое число. …": focus back, caret at the start
    Fraction,      // "Введите целое или дробное число. …": focus back, whole text selected
    TaxpayerId,    // a taxpayer number that is not 10 or 12 digits: focus back, whole text selected
    ReasonCode,    // a registration reason code that is not 4 digits, 2 digits or capital Latin letters
                   // and 3 digits: focus back, whole text selected
};

struct LeaveOutcome {
    QString text;                 // the field's text afterwards (kept as typed on failure, "." made ",")
    bool negativeNotice = false;  // "Вы ввели отрицательное значение!" is shown first; the steps go on
    LeaveFailure failure = LeaveFailure::None;
};

// The leave rules of a field of number format `numberFormat` and check `check` holding `text`.
LeaveOutcome ApplyLeaveRules(const QString& text, int numberFormat, int check);

// The texts of the messages.
QString LeaveFailureMessage(LeaveFailure failure);
QString NegativeValueMessage();

// A typed value its column cannot take (a number beyond the column's range, a text beyond its length):
// "Значение "<value>" поля "<caption>" не может быть сохранено: <reason>. Измените введенное значение."
// `reason` says what the column allows.
QString UnstorableValueMessage(const QString& value, const QString& caption, const QString& reason);

// The whole text (blanks around it ignored) as a number: decimal comma or point, the group separators the
// program writes (blanks, no-break blanks) between groups of three digits; false when it is not one.
bool StrictNumber(const QString& text, double& value);
// The whole text (blanks around it ignored) as a whole number; false when it is not one.
bool StrictWholeNumber(const QString& text, long long& value);
// The number a field holds, for the computations between fields: the whole text read as StrictNumber
// reads it, else the leading number of the text (0 when there is none).
double FieldNumber(const QString& text);
// A number as the dialog writes it into a field: decimal comma, no grouping, up to 15 digits.
QString NumberText(double value);

// The vitaminisation journal's amount: the product of the number of eaters and the vitamin per eater
// (empty fields count 0), rounded to 3 decimals, halves to even.
QString VitaminJournalTotal(const QString& eaters, const QString& vitaminPerEater);
