/*
 * Runs through the numbered column additions and checks that each descriptor is complete, with
 * names, types and sizes in lists of equal length, and that numbers outside the catalogue leave a
 * descriptor untouched.
 */
#include "data/maintenance/ColumnAdditionCatalogue.h"
#include "data/maintenance/ColumnTypeConversion.h"

#include <gtest/gtest.h>

namespace {

TEST(ColumnAdditionCatalogueTest, EveryAdditionIsCompleteAndParallel)
{
    // Columns per addition, 1 to 36.
    const int columnCounts[kColumnAdditionCount] = {4, 2, 8, 1, 20, 1, 28, 15, 4, 1, 2, 1, 3, 1, 1, 1, 1,
                                                    1, 3, 1, 2, 1, 1, 1, 1, 5, 3, 3, 1, 1, 1, 2, 2, 1, 1, 1};
    // Only these additions carry initial values, one per column; for the others the list must be
    // empty.
    const QList<int> withValues{3, 8, 9, 13, 19, 28, 32, 33};
    for (int n = 1; n <= kColumnAdditionCount; ++n) {
        SCOPED_TRACE(n);
        SchemaDescriptor d;
        ColumnAdditionCatalogue(n, d);
        EXPECT_FALSE(d.schemaTableName.isEmpty());
        EXPECT_EQ(d.schemaTableName, d.schemaTableName.toUpper());
        EXPECT_EQ(d.schemaFieldNames.size(), columnCounts[n - 1]);
        EXPECT_EQ(d.schemaFieldTypes.size(), d.schemaFieldNames.size());
        EXPECT_EQ(d.schemaFieldSizes.size(), d.schemaFieldNames.size());
        EXPECT_EQ(d.schemaFieldValues.size(), withValues.contains(n) ? d.schemaFieldNames.size() : 0);
    }
}

TEST(ColumnAdditionCatalogueTest, NumbersOutsideTheCatalogueChangeNothing)
{
    SchemaDescriptor d;
    // Addition 9 has values, so the comparison below covers a filled list too.
    ColumnAdditionCatalogue(9, d);
    const SchemaDescriptor before = d;
    for (int n : {0, 37, -1}) {
        ColumnAdditionCatalogue(n, d);
        // The conversions are numbered separately: 11 takes the place of 37, while 0 and -1 go to
        // both functions.
        DescribeColumnTypeConversion(n == 37 ? 11 : n, d);
        EXPECT_EQ(d.schemaTableName, before.schemaTableName);
        EXPECT_EQ(d.schemaFieldNames, before.schemaFieldNames);
        EXPECT_EQ(d.schemaFieldValues, before.schemaFieldValues);
    }
}

} // namespace
