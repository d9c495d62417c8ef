#pragma once
#include "data/schema/SchemaDescriptor.h"

// The later tables: tables that are not among the base tables. The opening of a database creates the
// missing ones among the first kCreatedLaterTableCount; the last three are described but never created.
inline constexpr int kLaterTableCount = 38;
inline constexpr int kCreatedLaterTableCount = 35;

// Replaces all eight members of `d` with later table `tableNumber` (1..38): its capitalised name, its
// fields (the first is the Long counter key), an empty value list (the seed values for RECEPTUR, 20)
// and one index "PrimaryKey" on the key. Any other number changes nothing.
void DescribeLaterTable(int tableNumber, SchemaDescriptor& d);

// Sets the value list to the seed values of the first RECEPTUR row: "", "Сборник", "Сборник".
void SetCollectionFieldDefaults(SchemaDescriptor& d);
