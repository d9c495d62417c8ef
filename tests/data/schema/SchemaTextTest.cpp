// The DDL text generated from descriptors and the shape of the two built-in catalogues.
#include "data/schema/BaseTableCatalogue.h"
#include "data/schema/LaterTableCatalogue.h"
#include "data/schema/SchemaDescriptor.h"
#include "platform/db/TableDef.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// Checks the table descriptions without opening a database: the SQL text generated from them, the
// type words used in it, and the consistency of the base and later catalogues. Small helpers fill
// a fresh descriptor by table number or from hand-written lists, and the tests compare its
// statements or walk its parallel lists. One shared routine applies the common rules to both
// catalogues, with a flag for the points where the later tables differ. Further tests reuse one
// descriptor for several tables, to show what a catalogue call replaces and what it leaves alone.
SchemaDescriptor baseTable(int i)
{
    SchemaDescriptor d;
    BaseTableCatalogue(i, d);
    return d;
}

SchemaDescriptor laterTable(int i)
{
    SchemaDescriptor d;
    DescribeLaterTable(i, d);
    return d;
}

// The four field lists are parallel: position j in each describes field j. Index names and index
// field lists are paired in the same way, and leaving them out gives a table without CREATE INDEX
// statements.
SchemaDescriptor custom(const QString& table, const QStringList& names, const QList<int>& types,
                        const QList<int>& sizes, const QList<int>& attributes, const QStringList& indexNames = {},
                        const QStringList& indexFields = {})
{
    SchemaDescriptor d;
    d.schemaTableName = table;
    d.schemaFieldNames = names;
    d.schemaFieldTypes = types;
    d.schemaFieldSizes = sizes;
    d.schemaFieldAttributes = attributes;
    d.schemaIndexNames = indexNames;
    d.schemaIndexFields = indexFields;
    return d;
}

// An empty `table` means that no CREATE TABLE text is expected, and an empty `indexes` that no
// index statement is. The index statements are compared in order.
struct DdlCase {
    const char* what;
    SchemaDescriptor descriptor;
    QString table;
    QStringList indexes;
};

TEST(SchemaDdlText, StatementsFromDescriptors)
{
    // Index parts are split at semicolons, and a leading minus becomes DESC: "+a;-b" gives (a, b
    // DESC). In "a; ;+ b;" the blank parts drop out and "+ b" loses only its sign, so the space
    // stays and the result is (a,  b) with two spaces. In the last case attribute 17 selects the
    // word COUNTER, while type code 10 still adds the length, hence COUNTER(50).
    const DdlCase cases[] = {
        {"first base table", baseTable(1), "CREATE TABLE type_meal ([id] COUNTER, [tname] STRING(255));",
         {"CREATE INDEX PrimaryKey ON type_meal (id) WITH PRIMARY;"}},
        {"Byte, Text lengths and a field named MEMO", baseTable(35),
         "CREATE TABLE USERS ([IDU] COUNTER, [NAIM] STRING(50), [ROLE] BYTE, [PSSW] STRING(15), [MEMO] MEMO);",
         {"CREATE INDEX PrimaryKey ON USERS (IDU) WITH PRIMARY;"}},
        {"numero sign, Date and Boolean", baseTable(26),
         "CREATE TABLE spisanie ([id] COUNTER, [№docum] STRING(20), [wdate] DATETIME, [status] BIT, [comment] MEMO);",
         {"CREATE INDEX PrimaryKey ON spisanie (id) WITH PRIMARY;"}},
        {"INF: Integer is SMALLINT, Long is INTEGER, no index", baseTable(33),
         "CREATE TABLE INF ([IDLU] COUNTER, [Naim] MEMO, [FamDir] STRING(100), [ImDir] STRING(100), "
         "[OtchDir] STRING(100), [REF] INTEGER, [appMajor] INTEGER, [appMinor] INTEGER, [appRevision] INTEGER, "
         "[AREF] BIT, [ASEC] SMALLINT, [norms] BIT, [eatings] BIT);",
         {}},
        {"base table with Single", baseTable(31),
         "CREATE TABLE ed_izmer ([id] COUNTER, [ename] STRING(50), [koef] SINGLE);",
         {"CREATE INDEX PrimaryKey ON ed_izmer (id) WITH PRIMARY;"}},
        {"later table with Date, Boolean and Text", laterTable(5),
         "CREATE TABLE MENUTR ([IDM] COUNTER, [date] DATETIME, [status] BIT, [id_ex] INTEGER, [date_m] DATETIME, "
         "[nom_m] STRING(255));",
         {"CREATE INDEX PrimaryKey ON MENUTR (IDM) WITH PRIMARY;"}},
        {"later table with a Memo", laterTable(38),
         "CREATE TABLE TIPZHAR ([IDzhar] COUNTER, [naim] MEMO);",
         {"CREATE INDEX PrimaryKey ON TIPZHAR (IDzhar) WITH PRIMARY;"}},
        {"no field: no CREATE TABLE", custom("empty", {}, {}, {}, {}, {"PrimaryKey"}, {" "}), "", {}},
        {"ascending and descending parts, not a primary key",
         custom("t", {"a", "b"}, {4, 7}, {4, 8}, {1, 1}, {"ab"}, {"+a;-b"}),
         "CREATE TABLE t ([a] INTEGER, [b] DOUBLE);", {"CREATE INDEX ab ON t (a, b DESC);"}},
        {"a name containing PrimaryKey gets WITH PRIMARY, another case does not",
         custom("t", {"a"}, {4}, {4}, {17}, {"MyPrimaryKey2", "primarykey"}, {"+a", "-a"}),
         "CREATE TABLE t ([a] COUNTER);",
         {"CREATE INDEX MyPrimaryKey2 ON t (a) WITH PRIMARY;", "CREATE INDEX primarykey ON t (a DESC);"}},
        {"parts without a sign are ascending; blank parts are skipped; parts are not trimmed",
         custom("t", {"a", "b"}, {10, 12}, {31, 0}, {2, 2}, {"ix", "none"}, {"a; ;+ b;", " "}),
         "CREATE TABLE t ([a] STRING(31), [b] MEMO);", {"CREATE INDEX ix ON t (a,  b);"}},
        {"a counter is COUNTER whatever its type code", custom("t", {"k"}, {10}, {50}, {17}), "CREATE TABLE t ([k] COUNTER(50));", {}},
    };
    for (const DdlCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.descriptor.createTableStatement(), c.table);
        EXPECT_EQ(c.descriptor.createIndexStatements(), c.indexes);
    }
}

TEST(SchemaDdlText, DoubleIsWrittenAsDouble)
{
    const SchemaDescriptor d = laterTable(7);   // MENUTR_POINT
    // Ties the number 7 to the table meant here, so a shifted catalogue fails on the name and not
    // on a puzzling text difference.
    ASSERT_EQ(d.schemaTableName, "MENUTR_POINT");
    EXPECT_TRUE(d.createTableStatement().contains("[kol] DOUBLE, [kolv] DOUBLE, [output] SINGLE"));
}

TEST(SchemaDdlText, TypeWords)
{
    // Codes without a word, such as 5, 9, 11, 13 and the negative -1, must give an empty string.
    // Code 0 gives COUNTER, the word that the statements above use for counter fields of type 4.
    const std::pair<int, const char*> words[] = {{0, "COUNTER"}, {1, "BIT"},      {2, "BYTE"},  {3, "SMALLINT"},
                                                 {4, "INTEGER"}, {5, ""},         {6, "SINGLE"}, {7, "DOUBLE"},
                                                 {8, "DATETIME"}, {9, ""},        {10, "STRING"}, {11, ""},
                                                 {12, "MEMO"},    {13, ""},       {-1, ""}};
    for (const auto& [code, word] : words)
        EXPECT_EQ(SchemaDescriptor::fieldTypeWord(code), QString::fromLatin1(word)) << code;
}

// Checks what holds for every table of either catalogue: a Long counter key first, indexed by one
// ascending primary key; every field once; sizes and attributes that match the type.
void expectWellFormed(const SchemaDescriptor& d, bool later)
{
    SCOPED_TRACE(d.schemaTableName.toStdString());
    const qsizetype n = d.schemaFieldNames.size();
    ASSERT_GE(n, 2);
    // The three length checks are fatal because the loop below indexes all four lists with the
    // same j. A fatal assertion leaves only this function; the calling test goes on with its next
    // table.
    ASSERT_EQ(d.schemaFieldTypes.size(), n);
    ASSERT_EQ(d.schemaFieldSizes.size(), n);
    ASSERT_EQ(d.schemaFieldAttributes.size(), n);
    EXPECT_EQ(d.schemaFieldTypes[0], daocode::Long);
    EXPECT_EQ(d.schemaFieldSizes[0], 4);
    EXPECT_EQ(d.schemaFieldAttributes[0], daoattr::Counter);
    QSet<QString> seen;
    for (qsizetype j = 0; j < n; ++j) {
        const QString name = d.schemaFieldNames[j];
        // Names are compared in upper case, so "id" and "ID" in one table would count as a
        // duplicate. The database check ignores letter case in field names too, so such a pair
        // could not be told apart.
        EXPECT_FALSE(seen.contains(name.toUpper())) << name.toStdString();
        seen.insert(name.toUpper());
        const int type = d.schemaFieldTypes[j];
        const int size = d.schemaFieldSizes[j];
        if (type == daocode::Text) {
            EXPECT_TRUE(size > 0 && size <= 255) << name.toStdString();
        } else if (type == daocode::Memo) {
            // A Memo has no declared length and is described with size 0.
            EXPECT_EQ(size, 0) << name.toStdString();
        } else if (!later) {
            // Indexed by type code: code 3 (SMALLINT) needs size 2, code 4 (INTEGER) size 4, code
            // 8 (DATETIME) size 8. Later tables skip this comparison, so their sizes are checked
            // only for the key, Text and Memo.
            const int fixed[] = {0, 1, 1, 2, 4, 8, 4, 8, 8};
            // The array ends at code 8, so a larger code must stop the function before the
            // look-up.
            ASSERT_LT(type, 9);
            EXPECT_EQ(size, fixed[type]) << name.toStdString();
        }
        // Field 0 is left out because its counter attribute has been checked above.
        if (j > 0) {
            // Text and Memo fields carry 2 and the other types 1. For USERS that means 2 for NAIM,
            // a Text, and 1 for ROLE, a Byte.
            int expected = (type == daocode::Text || type == daocode::Memo) ? 2 : 1;
            // The two departures of the later tables that the file format has always carried.
            if (later && d.schemaTableName == "ROOM_JUR" && name == "Prim")
                expected = 0;
            // Applies to each SORT field after the key and replaces whatever value was chosen
            // above.
            if (later && d.schemaTableName == "SORT")
                expected = 4;
            EXPECT_EQ(d.schemaFieldAttributes[j], expected) << name.toStdString();
        }
    }
    // INF passes as well, because its index lists hold one blank entry each and are not empty.
    ASSERT_EQ(d.schemaIndexNames.size(), 1);
    ASSERT_EQ(d.schemaIndexFields.size(), 1);
}

TEST(BaseTableCatalogue, EveryTableIsWellFormed)
{
    QSet<QString> names;
    int fieldTotal = 0;
    for (int i = 1; i <= kBaseTableCount; ++i) {
        const SchemaDescriptor d = baseTable(i);
        expectWellFormed(d, false);
        // The set drops duplicates, so a table name used twice shows up below as a count that is
        // too low.
        names.insert(d.schemaTableName);
        fieldTotal += int(d.schemaFieldNames.size());
        if (d.schemaTableName == "INF") {
            // A blank entry keeps the lists at one element and yields no index statement.
            EXPECT_EQ(d.schemaIndexNames, QStringList{" "});
            EXPECT_EQ(d.schemaIndexFields, QStringList{" "});
        } else {
            EXPECT_EQ(d.schemaIndexNames, QStringList{"PrimaryKey"});
            // The plus sign marks ascending order; for USERS the expected list is "+IDU".
            EXPECT_EQ(d.schemaIndexFields, QStringList{"+" + d.schemaFieldNames[0]});
        }
    }
    EXPECT_EQ(names.size(), kBaseTableCount);
    // Pins the number of fields over all base tables, so a field added or lost anywhere fails here
    // even if its table is still well formed. Change it together with the catalogue.
    EXPECT_EQ(fieldTotal, 194);
    EXPECT_EQ(baseTable(1).schemaTableName, "type_meal");
    EXPECT_EQ(baseTable(33).schemaTableName, "INF");
    EXPECT_EQ(baseTable(35).schemaFieldNames[0], "IDU");
}

TEST(BaseTableCatalogue, DescribingReplacesTheMembersItSetsAndNothingElse)
{
    SchemaDescriptor d;
    // These values are set before the first catalogue call so that the test can tell whether a
    // base table description touches them.
    d.schemaFieldValues = {1, 2};
    BaseTableCatalogue(3, d);   // card_recipes, 14 fields
    // The descriptor still holds the 14 fields of card_recipes at this point. Appending instead of
    // replacing would leave 16 entries.
    BaseTableCatalogue(1, d);
    EXPECT_EQ(d.schemaFieldNames, (QStringList{"id", "tname"}));
    EXPECT_EQ(d.schemaFieldTypes.size(), 2);
    EXPECT_EQ(d.schemaFieldSizes.size(), 2);
    EXPECT_EQ(d.schemaFieldAttributes.size(), 2);
    EXPECT_EQ(d.schemaFieldValues, (QVariantList{1, 2}));   // a base table has no values

    // The valid numbers run from 1 to 35, so 0 and 36 are the nearest on either side. The
    // descriptor must keep table 1 from the call before.
    for (int outside : {0, 36, -1}) {
        BaseTableCatalogue(outside, d);
        EXPECT_EQ(d.schemaTableName, "type_meal");
        EXPECT_EQ(d.schemaFieldNames.size(), 2);
    }
    const SchemaDescriptor again = baseTable(1);
    // A reused descriptor and a fresh one must produce the same statement, so nothing of
    // card_recipes may remain.
    EXPECT_EQ(again.createTableStatement(), d.createTableStatement());
}

TEST(LaterTableCatalogue, EveryTableIsWellFormed)
{
    QSet<QString> names;
    // Seeds the set with the base names in upper case. Later names must be upper case themselves,
    // so a plain look-up also finds a clash that differs only in letter case.
    for (int i = 1; i <= kBaseTableCount; ++i)
        names.insert(baseTable(i).schemaTableName.toUpper());
    for (int i = 1; i <= kLaterTableCount; ++i) {
        const SchemaDescriptor d = laterTable(i);
        expectWellFormed(d, true);
        EXPECT_EQ(d.schemaTableName, d.schemaTableName.toUpper());
        EXPECT_FALSE(names.contains(d.schemaTableName)) << d.schemaTableName.toStdString();
        names.insert(d.schemaTableName);
        EXPECT_EQ(d.schemaIndexNames, QStringList{"PrimaryKey"});
        EXPECT_EQ(d.schemaIndexFields, QStringList{"+" + d.schemaFieldNames[0]});
        // Table 20 is the one later table with values; the others must leave the list empty.
        if (i == 20)
            EXPECT_EQ(d.schemaFieldValues, (QVariantList{QString(""), QString("Сборник"), QString("Сборник")}));
        else
            EXPECT_TRUE(d.schemaFieldValues.isEmpty()) << i;
    }
    // 35 base and 38 later names, all distinct, give 73.
    EXPECT_EQ(names.size(), kBaseTableCount + kLaterTableCount);
    // Tables are requested by number, so these spot checks catch an insertion or swap that keeps
    // each description valid but moves it to another number.
    EXPECT_EQ(laterTable(1).schemaTableName, "STORAGES");
    EXPECT_EQ(laterTable(20).schemaTableName, "RECEPTUR");
    EXPECT_EQ(laterTable(35).schemaTableName, "SORT");
    EXPECT_EQ(laterTable(36).schemaFieldNames.size(), 12);
    EXPECT_EQ(laterTable(37).schemaTableName, "VIDZHIR");
}

TEST(LaterTableCatalogue, ValuesAreClearedAfterTheCollectionAndNumbersOutsideChangeNothing)
{
    SchemaDescriptor d;
    DescribeLaterTable(20, d);
    ASSERT_EQ(d.schemaFieldValues.size(), 3);
    // Reusing the descriptor after table 20 shows that a later table clears the values, whereas a
    // base table leaves them as they are.
    DescribeLaterTable(1, d);
    EXPECT_TRUE(d.schemaFieldValues.isEmpty());
    EXPECT_EQ(d.schemaFieldNames, (QStringList{"IDSS", "name"}));

    DescribeLaterTable(20, d);
    // 39 is one past the last later table. As with the base catalogue, the fields and values of
    // the previous table must stay.
    for (int outside : {0, 39, -5}) {
        DescribeLaterTable(outside, d);
        EXPECT_EQ(d.schemaTableName, "RECEPTUR");
        EXPECT_EQ(d.schemaFieldValues.size(), 3);
    }

    SchemaDescriptor other;
    // Called directly on a fresh descriptor, it sets the values and leaves the field names empty.
    SetCollectionFieldDefaults(other);
    EXPECT_EQ(other.schemaFieldValues, (QVariantList{QString(""), QString("Сборник"), QString("Сборник")}));
    EXPECT_TRUE(other.schemaFieldNames.isEmpty());
}

TEST(LaterTableCatalogue, OddAttributeEntriesBecomeTheTypesOwnInATableDefinition)
{
    SchemaDescriptor d;
    DescribeLaterTable(22, d);   // ROOM_JUR: Prim carries 0
    // value() also returns 0 for a position beyond the list, so the field count asserted below is
    // needed as well.
    ASSERT_EQ(d.schemaFieldAttributes.value(3), 0);
    db::TableDef def = d.toTableDef();
    ASSERT_EQ(def.fields.size(), 4u);
    EXPECT_TRUE(def.fields[0].isAutoIncrement());
    // The stored 0 is not copied into the definition: a Memo gets the variable-length attribute
    // that belongs to its type.
    EXPECT_EQ(def.fields[3].attributes, db::VariableField);
    EXPECT_EQ(def.fields[3].type, db::DaoType::Memo);

    DescribeLaterTable(35, d);   // SORT: non-key Longs carry 4
    def = d.toTableDef();
    // Starts at 1 because field 0 is the counter key. The remaining fields must come out as
    // fixed-size although the description gives them 4.
    for (size_t j = 1; j < def.fields.size(); ++j)
        EXPECT_EQ(def.fields[j].attributes, db::FixedField);
}

} // namespace
