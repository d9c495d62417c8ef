#pragma once
#include "data/schema/SchemaDescriptor.h"

// The columns that later program versions added to existing tables, numbered 1 to 36 and always
// applied in that order. Each addition names one table and its columns; some carry initial values.
inline constexpr int kColumnAdditionCount = 36;

// The two additions that keep an older column under a new name and create its successor.
inline constexpr int kAdditionOrderQuantity = 6;     // ORDER_POINT: quantity -> quantity1, new quantity
inline constexpr int kAdditionCardNumber = 10;       // CARD_RECIPES: number -> number1, new number

// Describes addition `number` (1..36) into `d`: the table name (upper case), the column names, type
// codes and sizes, and in `schemaFieldValues` the initial values parallel to the columns when the
// addition has them (texts; an empty text writes nothing), else an empty list. The attribute and
// index members are not touched. Any other number changes nothing.
void ColumnAdditionCatalogue(int number, SchemaDescriptor& d);

// For additions 6 and 10: the name of the older column the listed column stands for ("quantity",
// "number"); empty for every other addition.
QString RecreatedColumnName(int additionNumber);
