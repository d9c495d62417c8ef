#pragma once
#include "data/schema/SchemaDescriptor.h"

// The base tables: the first 35 tables of every database file, created by the create call and held
// strictly to their descriptions by the open call.
inline constexpr int kBaseTableCount = 35;

// Describes base table `tableNumber` (1..35, in creation order) into `d`: the table name, the field
// lists and the index lists are replaced, the value list is left alone. Any other number changes
// nothing. Touches nothing else, so it may be called any number of times in any order.
void BaseTableCatalogue(int tableNumber, SchemaDescriptor& d);
