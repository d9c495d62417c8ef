#pragma once
#include "logic/records/saving/SaveRefusal.h"

#include <QString>

// The checks every window code's fields get before a record is saved: required values, the form of a
// typed number or time, and values that must be unique in the window code's table.

// Number formats a text field may demand (the descriptor's format entry).
inline constexpr int FormatAnyText = 0;
inline constexpr int FormatWholeNumber = 1;
inline constexpr int FormatDecimal = 2;
inline constexpr int FormatTime = 3;

// Where a decimal field stands, for the exceptions of its format test.
struct DecimalFieldContext {
    int dialogKind = 0;
    QString column;              // the column the field writes
    int fieldIndex = -1;
    bool recipeCommentTicked = false;   // window code 4: the row is marked "Комментарий"
};

// True when `value` (blanks at both ends removed) has the form `format` asks for. A whole number is
// any number the user's locale writes; a decimal number must, written after a "0", read as a number
// other than 0 (in tech cards: not negative; zero is allowed for prices and sums of store lines, the
// norm of a food norm and the weights of a recipe comment row); a time reads as hours and minutes.
bool hasValidFormat(int format, const QString& value, const DecimalFieldContext& context);

// A number field's value outside what its column of the window code's table allows (data/schema/
// ValueLimits.h, the ranges every import checks too): "Значение "<value>" поля "<caption>" не может быть
// сохранено: <why>. Измените введенное значение."; "" when it lies within (or is no number).
QString valueLimitMessage(int format, const QString& value, const QString& caption, const DecimalFieldContext& context);

// "Необходимо обязательно заполнить поле "<caption>"."
QString requiredTextMessage(const QString& caption);
// "Необходимо обязательно выбрать строку в списке "<caption>"."
QString requiredListMessage(const QString& caption);
// "Значение "<value>" поля "<caption>" не корректно. Измените введенное значение."
QString badFormatMessage(const QString& value, const QString& caption);
// "Значение "<value>" поля "<caption>" уже имеется в другой строке справочника. " followed by the
// question "Продолжить сохранение?" or the request "Измените введенное значение.".
QString duplicateMessage(const QString& value, const QString& caption, bool asQuestion);

// True when another row of `table` holds `value` in `column`: for a whole-number field the stored
// number equals the typed one, for any other field the stored text equals it regardless of letter
// case (Cyrillic included). The row keyed `excludedId` in `keyField` is not counted (0 excludes
// nothing: a new record or a copy). A query that fails finds no duplicate.
bool isDuplicateFieldValue(const QString& table, const QString& keyField, const QString& column,
                           const QString& value, bool wholeNumber, long long excludedId);

// The unique lists of three window codes, tested for a new record or a copy only: a replacement of the
// same product by the same substitute (15), a food norm of the same eater type, product and group (8),
// a dish volume of the same eater type and meal (55). True when such a row exists.
bool replacementExists(long long productId, long long replacementId);
bool foodNormExists(long long typeEatingId, long long productId, const QString& groupName);
bool dishVolumeExists(long long typeEatingId, long long mealId);
