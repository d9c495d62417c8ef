/*
 * Runs packages of XML reference files through the loader and reads the outcome back from a
 * scratch database. The fixture copies a template database, opens it as the application's current
 * one and passes a raw pointer to it in the load context, so its setup has to come before any
 * load. A typical test zips some of the XML texts below, calls the loader with the name of a legal
 * act, then compares counts and column values; many load the same package again to show that
 * nothing is added. The failure tests script the expected message first and then check that the
 * refused content left no rows. Database, meal-regime and package-choice settings live in
 * application-wide state, which outlasts a single test.
 */
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "logic/exchange/LegalActImport.h"
#include "logic/exchange/PackageLoader.h"
#include "platform/db/Database.h"
#include "platform/zip/ZipArchive.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"
#include "support/TemplateDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <iconv.h>
#include <gtest/gtest.h>

namespace {

// Ends in a line break so that the root element can be appended directly. The windows-1251 helper
// further down searches for the exact text encoding="UTF-8" in this declaration, so a change of
// quoting or spacing here would stop its replacement from matching.
const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The assertions depend on details of this text. Numbers come with both decimal signs ("3,2" and
// "2.9"), a flag comes as "True" and as "0", one vitamin record has an element name of its own,
// and one type_culinary record is nameless. Milk refers to a short name "Z" that no vitamin here
// has, and Кефир to a unit "литр" that is not listed. The second Кефир carries fat 9, so a load
// that overwrote the first would show.
const QByteArray kProducts = kDeclaration + R"(<entities>
  <vitamins>
    <vitamin><vname>Витамин C</vname><shname>C</shname><ispCard>True</ispCard></vitamin>
    <!-- records may carry any name -->
    <v><vname>Кальций</vname><shname>Ca</shname><ispCard>0</ispCard></v>
  </vitamins>
  <ed_izmers><ed_izmer><ename>кг</ename><koef>1000</koef></ed_izmer><ed_izmer><ename>шт</ename><koef>50,5</koef></ed_izmer></ed_izmers>
  <eatings><eating><ename>Завтрак</ename><time>08:30</time></eating></eatings>
  <type_culinarys><type_culinary><cname>Варка</cname></type_culinary><t><cname></cname></t></type_culinarys>
  <products>
    <product>
      <pname>Молоко 3,2%</pname><fat>3,2</fat><protein>2.9</protein><carbohyd>4,7</carbohyd><calories>58</calories>
      <time_storage>36</time_storage><time_period>1</time_period><schif>0001</schif><plpris></plpris>
      <rule_okr>3</rule_okr><procNe>0</procNe><ename>кг</ename>
      <products_group><pname>Молочные продукты</pname></products_group>
      <vitamin_quantitys><vq><shname>C</shname><quantity>1,3</quantity></vq><vq><shname>Z</shname><quantity>2</quantity></vq></vitamin_quantitys>
      <sezons>
        <s><day_n>1</day_n><mes_n>8</mes_n><day_o>31</day_o><mes_o>9</mes_o><proz>25,5</proz></s>
      </sezons>
    </product>
    <product><pname>Кефир</pname><ename>литр</ename><products_group><pname>Молочные продукты</pname></products_group></product>
    <product><pname>Кефир</pname><fat>9</fat></product>
    <product><fat>1</fat></product>
  </products>
</entities>)";

// Leans on the products text: norms, replacements and vitamin names point to records stored from
// there. Entries that match nothing are mixed in on purpose: vitamin "Q", product "Хлеб", a
// replacement by "нет" and an element "other" that is not an eater type. ЗАВТРАК in capitals has
// to meet the stored Завтрак, and the vitamins section uses both "True" and "1", which end up with
// different flags.
const QByteArray kLegalAct = kDeclaration + R"(<entities>
  <sanpin>СанПиН 2.3/2.4.3590-20</sanpin>
  <type_eating>
    <shname>1-3</shname><ename>Ясли</ename><status>True</status><pes>0</pes><kod>1</kod>
    <type_menu><tname>Детский сад</tname><status>2</status><x/><sezon>0</sezon></type_menu>
    <fnorms><f><nfat>47</nfat><nprotein>42</nprotein><ncarbohyd>203</ncarbohyd><ncalories>1400,5</ncalories>
      <fnorms_vits><v><shname>C</shname><kol>45</kol></v><v><shname>Q</shname><kol>1</kol></v></fnorms_vits></f></fnorms>
    <sobbluds><s><ename>Завтрак</ename><objemmin>350</objemmin><objemmax>450</objemmax></s>
      <s><ename>Обед</ename><objemmin>400</objemmin><objemmax></objemmax></s></sobbluds>
    <normss><n><gname>Молоко</gname><pname>Молоко 3,2%</pname><norm>390</norm></n>
      <n><gname>Хлеб</gname><pname>Хлеб</pname><norm>40</norm></n></normss>
  </type_eating>
  <!-- staff -->
  <type_eating><shname>3-7</shname><ename>Сад</ename><type_menu><tname>Детский сад</tname><status>2</status></type_menu></type_eating>
  <other><shname>не тип</shname></other>
  <replaces><r><pname>Молоко 3,2%</pname><pname_replace>Кефир</pname_replace><pr_weight>100</pr_weight><repl_weight>120,5</repl_weight></r>
    <r><pname>Молоко 3,2%</pname><pname_replace>нет</pname_replace><pr_weight>1</pr_weight></r></replaces>
  <rasps_calls>
    <r><eating><n>ЗАВТРАК</n><t>08:00</t></eating><status>TRUE</status><shname>Детский сад</shname><proz1>20</proz1><proz2>25</proz2></r>
    <r><eating><n>Полдник</n><t>15:30</t></eating><status>false</status><shname>Детский сад</shname><proz1>10</proz1></r>
  </rasps_calls>
  <vitamins><v><n>Кальций</n><f>True</f></v><v><n>Витамин C</n><f>1</f></v></vitamins>
</entities>)";

// The dish Котлета с пюре stands before Пюре, which it contains, so a load in plain file order
// would not find the nested card. It also has no number, while Пюре has 12. The second eater type
// repeats the short name 1-3 under another full name, one plan line names a menu type that does
// not exist, and the last plan line gives a meal type instead of an eating.
const QByteArray kCollection = kDeclaration + R"(<entities>
  <type_eating><shname>Сотр</shname><ename>Сотрудники</ename><status>-1</status><pes>True</pes><kod></kod>
    <type_menu><tname></tname><status>5</status><sumdolpotr>50</sumdolpotr><sezon>0</sezon></type_menu></type_eating>
  <type_eating><shname>1-3</shname><ename>Другое имя</ename><type_menu><tname>Детский сад</tname></type_menu></type_eating>
  <recipe><name>Котлета с пюре</name><type>Вторые блюда</type><author><namev>Сборник 2026</namev><namesh>С26</namesh></author>
    <weight><type>1-3</type><output1>200</output1></weight>
    <ingredient><name>Пюре</name><isCard>1</isCard><brutto>150</brutto><netto>150</netto></ingredient></recipe>
  <!-- a comment between recipes -->
  <recipe><name>Пюре</name><number>12</number><type>Гарниры</type><sub-type>Варка</sub-type>
    <author><namev>Сборник 2026</namev><namesh>С26</namesh></author>
    <weight><type>1-3</type><output1>150</output1><output2>0</output2></weight><weight><type>нет</type><output1>1</output1></weight>
    <instructions>Отварить и протереть.</instructions>
    <nutrition><fat>3,5</fat><protein>2</protein><C>12</C><Zn>0,5</Zn></nutrition>
    <ingredient><name>Картофель</name><isCard>0</isCard><isComment>0</isComment><brutto>120,5</brutto><netto>100</netto>
      <product><ed_izmer><n>кг</n><k>1000</k></ed_izmer><product_group>Овощи</product_group><fat>0,1</fat><Fe>0.9</Fe></product></ingredient>
    <ingredient><name>Морковь</name><isVariant>1</isVariant><MainCard>Картофель</MainCard><brutto>130</brutto></ingredient>
    <ingredient><isComment>1</isComment><MainCard>Картофель</MainCard><comment>Посолить</comment></ingredient>
    <ingredient><name>Молоко 3,2%</name><netto>20</netto></ingredient>
  </recipe>
  <plans>
    <planStr><type_menu_Name>Детский сад</type_menu_Name><day><d>День 1</d></day><eating><n>Завтрак</n></eating>
      <cards><cname>Пюре</cname><number>12</number></cards></planStr>
    <planStr><type_menu_Name>Нет меню</type_menu_Name><day><d>День 9</d></day><eating><n>Завтрак</n></eating>
      <cards><cname>Пюре</cname><number>12</number></cards></planStr>
    <planStr><type_menu_Name>Детский сад</type_menu_Name><day><d>День 1</d></day><type_meal><t>Гарниры</t></type_meal>
      <cards><cname>Котлета с пюре</cname></cards></planStr>
  </plans>
</entities>)";

// The smallest legal-act file, holding only the name of the act. The name is inserted unescaped,
// so it must not contain characters such as "&" or "<".
QByteArray legalAct(const char* act) { return kDeclaration + "<entities><sanpin>" + act + "</sanpin></entities>"; }

// Gives each test a database file and an unpack folder of its own inside one temporary directory.
// The members are shared by the tests' helper lambdas, and a test that needs a second fresh
// database can call TearDown and SetUp itself, as the one on special characters does.
class PackageLoaderTest : public ::testing::Test {
protected:
    // QFile::copy does not overwrite, so work.db must not exist yet when this runs; a test that
    // calls it again has to remove the old file first. The ASSERT leaves the method at once on a
    // failed copy, before anything is opened.
    void SetUp() override
    {
        const QString file = m_dir.file(QStringLiteral("work.db"));
        ASSERT_TRUE(QFile::copy(EmptyReferenceBooksTemplate(), file));
        // QFile::copy carries the permissions of the source over to the copy, so a read-only
        // template would give a database that cannot be written. Owner read and write are set
        // before the file is opened.
        QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        appState().currentDatabase = db::Database::open(file);
        // The context only borrows the pointer; the application state owns the database. The
        // pointer is valid until TearDown resets the owner, and a repeated SetUp has to refresh
        // it, which this line does.
        m_context.database = appState().currentDatabase.get();
        m_context.unpackFolder = m_dir.file(QStringLiteral("Tempp"));
    }
    // Closes the database before the members are destroyed, because m_dir holds the file. It also
    // clears the application-wide pointer, which would otherwise still refer to this test's
    // database after the test ends.
    void TearDown() override
    {
        appState().currentDatabase->close();
        appState().currentDatabase.reset();
    }

    // Writes the entries to a new archive and returns its path. The running number gives
    // package1.zip, package2.zip and so on, so archives made within one test do not replace each
    // other. A failed write is recorded as a test failure, but the path is returned all the same
    // and the test goes on.
    QString package(const QList<ZipEntry>& entries)
    {
        const QString path = m_dir.file(QStringLiteral("package%1.zip").arg(++m_packages));
        EXPECT_TRUE(ZipArchive::write(path, entries));
        return path;
    }

    // Takes either a full SELECT or a bare table name, and the tests use both. When several rows
    // match, the tests count on the first one, so the queries carry an ORDER BY wherever the
    // choice matters; appending " DESC" to such a query reaches the other end of the list.
    QVariant value(const QString& sql, const char* field) { return DbLookupValue(sql, QString::fromLatin1(field)); }
    long long count(const QString& sql) { return DbRecordCount(sql); }
    // Adds up the row counts of the tables that reference data goes into. An untouched copy of the
    // template gives 0, which is how the failure tests show that nothing was stored. The tables
    // replace and RASPS_CALL are not in the list, so the legal-act test adds their counts itself.
    long long referenceRows()
    {
        long long total = 0;
        for (const char* table : {"vitamin", "products", "vitamin_quantity", "SEZON", "product_group", "ed_izmer", "eating",
                                  "type_culinary", "type_eating", "type_menu", "FNORMS", "FNORMS_VIT", "SOBBLUD", "norms"})
            total += count(QString::fromLatin1(table));
        return total;
    }

    // Declared before the other members and therefore destroyed after them; the database inside it
    // has been closed by TearDown by then.
    TempDir m_dir;
    PackageLoadContext m_context;
    int m_packages = 0;
};

TEST_F(PackageLoaderTest, ProductsFileLoadsItsReferenceBooksOnceAndAgainChangesNothing)
{
    // The entry sits in a folder inside the archive and is still expected to be found, so the
    // loader has to go by the file name and not by the whole entry path.
    const QString path = package({{QStringLiteral("data/Продукты.xml"), kProducts}});
    LoadReferencePackage(m_context, path, QStringLiteral("СанПиН 2.3/2.4.3590-20"), true);
    // The products text has five sections, and the counter stands at 5 after it. The later tests
    // expect 6 when a legal act is loaded as well, and 9 when a collection with its plans follows.
    EXPECT_EQ(m_context.progressCounter, 5);

    EXPECT_EQ(count(QStringLiteral("vitamin")), 2);
    // "True" in the file is expected as -1 in the column, while "0" stays 0. Elsewhere the flags
    // are only compared with zero, so this line is the one that fixes the stored value.
    EXPECT_EQ(value(QStringLiteral("SELECT ispCard FROM vitamin WHERE shname = \"C\""), "ispCard").toInt(), -1);
    EXPECT_EQ(value(QStringLiteral("SELECT ispCard FROM vitamin WHERE shname = \"Ca\""), "ispCard").toInt(), 0);
    // The file has "50,5", so this fails if the decimal comma is not understood and the number is
    // cut to 50 or dropped.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT koef FROM ed_izmer WHERE ename = \"шт\""), "koef").toDouble(), 50.5);
    EXPECT_EQ(count(QStringLiteral("eating")), 1);
    EXPECT_EQ(count(QStringLiteral("type_culinary")), 1) << "a record without a name is skipped";

    EXPECT_EQ(count(QStringLiteral("products")), 2) << "the second Кефир and the nameless product are skipped";
    const QString milk = QStringLiteral("SELECT * FROM products WHERE PNAME = \"Молоко 3,2%\"");
    EXPECT_DOUBLE_EQ(value(milk, "fat").toDouble(), 3.2);
    EXPECT_DOUBLE_EQ(value(milk, "protein").toDouble(), 2.9);
    EXPECT_TRUE(value(milk, "plpris").isNull()) << "an empty text leaves the column unset";
    EXPECT_EQ(value(milk, "schif").toString(), QStringLiteral("0001"));
    const long long milkId = value(milk, "id").toLongLong();
    const long long kg = value(QStringLiteral("SELECT id FROM ed_izmer WHERE ename = \"кг\""), "id").toLongLong();
    EXPECT_EQ(value(milk, "id_ed_izmer").toLongLong(), kg);
    const QString kefir = QStringLiteral("SELECT * FROM products WHERE PNAME = \"Кефир\"");
    // The unit "литр" is not among the units of the file. The product is kept without a unit, and
    // both an unset column and 0 are accepted as "none". The same pair is accepted for fat below,
    // where 9 would mean that the second Кефир had overwritten the first.
    EXPECT_TRUE(value(kefir, "id_ed_izmer").isNull() || value(kefir, "id_ed_izmer").toLongLong() == 0);
    EXPECT_TRUE(value(kefir, "fat").isNull() || value(kefir, "fat").toDouble() == 0);
    // Both products name the same group, so the first creates it and the second has to reuse its
    // id instead of adding a twin.
    EXPECT_EQ(count(QStringLiteral("product_group")), 1);
    EXPECT_EQ(value(kefir, "id_product_group").toLongLong(), value(milk, "id_product_group").toLongLong());

    // Sorted by quantity, the row for vitamin C (1.3) comes first and the row for the unknown "Z"
    // (2) last. Appending " DESC" to the same text therefore picks the "Z" row, which is kept with
    // a vitamin id of 0 and not dropped.
    const QString contents = QStringLiteral("SELECT * FROM vitamin_quantity WHERE id_product = %1 ORDER BY quantity").arg(milkId);
    EXPECT_EQ(count(contents), 2);
    EXPECT_DOUBLE_EQ(value(contents, "quantity").toDouble(), 1.3);
    EXPECT_EQ(value(contents + QStringLiteral(" DESC"), "id_vitamin").toLongLong(), 0) << "an unknown short name gives 0";
    const QString periods = QStringLiteral("SELECT * FROM SEZON WHERE id_PRODUCT = %1").arg(milkId);
    EXPECT_EQ(count(periods), 1);
    EXPECT_EQ(value(periods, "MES_N").toInt(), 8);
    EXPECT_DOUBLE_EQ(value(periods, "PROZ").toDouble(), 25.5);

    // The repeated load goes through the same archive and the same database, so equal totals mean
    // that the records were recognised by what is stored and not inserted afresh.
    const long long rows = referenceRows();
    LoadReferencePackage(m_context, path, QStringLiteral("СанПиН 2.3/2.4.3590-20"), true);
    EXPECT_EQ(referenceRows(), rows);
}

TEST_F(PackageLoaderTest, LegalActLoadsEaterTypesMenuTypesAndScaledNorms)
{
    appState().regimeVariant = 0;   // 75 % of the day
    // The products file has to be in the package too: the norms and replacements of the act are
    // joined to products by name and its norms to vitamins by short name, and the id checks below
    // need those rows to exist.
    const QString path = package({{QStringLiteral("Продукты.xml"), kProducts}, {QStringLiteral("СанПиН.xml"), kLegalAct}});
    LoadReferencePackage(m_context, path, QStringLiteral("СанПиН 2.3/2.4.3590-20"), true);
    EXPECT_EQ(m_context.progressCounter, 6);

    // The two eater types name the same menu type, so it is stored once and both point to it. The
    // element "other" has a short name as well but adds no eater type, which keeps the count below
    // at 2.
    EXPECT_EQ(count(QStringLiteral("type_menu")), 1) << "both eater types share the menu type";
    EXPECT_DOUBLE_EQ(value(QStringLiteral("type_menu"), "sumdolpotr").toDouble(), 75);
    // The file says 0 for the season and the column is expected to stay unset, not to hold a 0.
    EXPECT_TRUE(value(QStringLiteral("type_menu"), "sezon").isNull());
    EXPECT_EQ(count(QStringLiteral("type_eating")), 2);
    const QString toddlers = QStringLiteral("SELECT * FROM type_eating WHERE shname = \"1-3\"");
    EXPECT_EQ(value(toddlers, "ename").toString(), QStringLiteral("Ясли"));
    EXPECT_EQ(value(toddlers, "tip").toInt(), 0);
    EXPECT_EQ(value(toddlers, "id_type_menu").toLongLong(), value(QStringLiteral("type_menu"), "id").toLongLong());
    const long long id = value(toddlers, "id").toLongLong();

    const QString norms = QStringLiteral("SELECT * FROM FNORMS WHERE id_type_eating = %1").arg(id);
    // The file gives norms for a whole day, and the load multiplies them by the share of the
    // chosen regime: 47 x 0.75 = 35.25. For calories 1400.5 x 0.75 = 1050.375, which is why the
    // next line also tests the rounding.
    EXPECT_DOUBLE_EQ(value(norms, "nfat").toDouble(), 35.25);
    EXPECT_DOUBLE_EQ(value(norms, "ncalories").toDouble(), 1050.38) << "1400.5 x 0.75 to two decimals, half to even";
    const long long idf = value(norms, "IDF").toLongLong();
    // Descending order puts vitamin C first, with 45 x 0.75 = 33.75, ahead of "Q" with 0.75. "Q"
    // matches no stored vitamin, yet its row is counted.
    const QString vitamins = QStringLiteral("SELECT * FROM FNORMS_VIT WHERE idf = %1 ORDER BY kol DESC").arg(idf);
    EXPECT_EQ(count(vitamins), 2);
    EXPECT_DOUBLE_EQ(value(vitamins, "kol").toDouble(), 33.75);
    EXPECT_EQ(value(vitamins, "id_vitamin").toLongLong(),
              value(QStringLiteral("SELECT id FROM vitamin WHERE shname = \"C\""), "id").toLongLong());

    // The smallest volume is first, so this query reads Завтрак (350 to 450) and the one with "
    // DESC" reads Обед (400, no maximum). The maximum is compared with the 450 of the file:
    // volumes, unlike norms, are not scaled by the regime.
    const QString volumes = QStringLiteral("SELECT * FROM SOBBLUD WHERE id_type_eating = %1 ORDER BY objemMin").arg(id);
    EXPECT_EQ(count(volumes), 2);
    EXPECT_DOUBLE_EQ(value(volumes, "objemMax").toDouble(), 450);
    EXPECT_NE(value(volumes, "status").toInt(), 0);
    EXPECT_EQ(value(volumes + QStringLiteral(" DESC"), "status").toInt(), 0) << "an empty maximum is an exact volume";
    EXPECT_EQ(value(volumes, "id_eating").toLongLong(), value(QStringLiteral("eating"), "id").toLongLong());

    // After scaling, milk has 390 x 0.75 = 292.5 and bread 40 x 0.75 = 30, so descending order
    // reads the milk row. Bread names no stored product but still counts as a norm.
    const QString food = QStringLiteral("SELECT * FROM norms WHERE id_type_eating = %1 ORDER BY norm DESC").arg(id);
    EXPECT_EQ(count(food), 2);
    EXPECT_DOUBLE_EQ(value(food, "norm").toDouble(), 292.5);
    EXPECT_EQ(value(food, "gname").toString(), QStringLiteral("Молоко"));
    EXPECT_EQ(value(food + QStringLiteral(" "), "id_product").toLongLong(),
              value(QStringLiteral("SELECT id FROM products WHERE PNAME = \"Молоко 3,2%\""), "id").toLongLong());

    EXPECT_EQ(count(QStringLiteral("replace")), 1) << "a replacement naming no product is dropped";
    EXPECT_DOUBLE_EQ(value(QStringLiteral("replace"), "repl_weight").toDouble(), 120.5);
    EXPECT_EQ(count(QStringLiteral("eating")), 2) << "ЗАВТРАК is the stored Завтрак, Полдник is added";
    EXPECT_EQ(value(QStringLiteral("SELECT * FROM eating WHERE ename = \"Полдник\""), "ename").toString(), QStringLiteral("Полдник"));
    // The two calls differ in proz1 (20 and 10), so this condition picks the one for breakfast.
    // Its status is written "TRUE", while the other tests of flags use "True", so the comparison
    // cannot depend on letter case.
    const QString breakfast = QStringLiteral("SELECT * FROM RASPS_CALL WHERE proz1 = 20");
    EXPECT_EQ(count(QStringLiteral("RASPS_CALL")), 2);
    EXPECT_NE(value(breakfast, "status").toInt(), 0);
    EXPECT_EQ(value(breakfast, "vidTipDovl").toInt(), 0);
    EXPECT_EQ(value(breakfast, "proz2").toInt(), 25);
    // The vitamins section of the act rewrites flags that the products file has already set.
    // Calcium goes from 0 to set, and vitamin C goes from set to 0 because its mark is "1".
    EXPECT_NE(value(QStringLiteral("SELECT * FROM vitamin WHERE shname = \"Ca\""), "ispCard").toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT * FROM vitamin WHERE shname = \"C\""), "ispCard").toInt(), 0) << "only \"true\" marks a vitamin";

    const long long rows = referenceRows() + count(QStringLiteral("replace")) + count(QStringLiteral("RASPS_CALL"));
    LoadReferencePackage(m_context, path, QStringLiteral("СанПиН 2.3/2.4.3590-20"), true);
    EXPECT_EQ(referenceRows() + count(QStringLiteral("replace")) + count(QStringLiteral("RASPS_CALL")), rows)
        << "stored eater types take no second set of norms, stored replacements are not added again";
}

TEST_F(PackageLoaderTest, CollectionLoadsTechCardsWithTheirRowsOnce)
{
    const QString path = package({{QStringLiteral("Продукты.xml"), kProducts},
                                  {QStringLiteral("СанПиН.xml"), kLegalAct},
                                  {QStringLiteral("Сборник.xml"), kCollection}});
    // Switches on the loading of plan lines, which the checks on days and plan_menu need.
    m_context.fillPlanMenu = true;
    EXPECT_TRUE(PackageHasPlans(path, m_context.unpackFolder));
    LoadReferencePackage(m_context, path, QStringLiteral("СанПиН 2.3/2.4.3590-20"), true);
    EXPECT_EQ(m_context.progressCounter, 9);
    // Of the three plan lines, the second names a menu type that does not exist and is left out
    // together with its "День 9". The other two share menu type and day, which leaves one day and
    // two plan lines.
    EXPECT_EQ(count(QStringLiteral("days")), 1) << "no day is made for a menu type that is not there";
    EXPECT_EQ(count(QStringLiteral("plan_menu")), 2);
    // The last plan line has no eating and is stored with an eating id of 0, so this condition
    // singles it out. Its meal type has to be the same "Гарниры" row that the card Пюре uses.
    EXPECT_EQ(value(QStringLiteral("SELECT * FROM plan_menu WHERE id_eating = 0"), "id_type_meal").toLongLong(),
              value(QStringLiteral("SELECT * FROM type_meal WHERE tname = \"Гарниры\""), "id").toLongLong());

    EXPECT_EQ(count(QStringLiteral("card_recipes")), 2);
    // Both cards name the same author record, so they share one source row.
    EXPECT_EQ(count(QStringLiteral("RECEPTUR")), 1);
    const QString staff = QStringLiteral("SELECT * FROM type_eating WHERE shname = \"Сотр\"");
    EXPECT_NE(value(staff, "Pes").toInt(), 0);
    EXPECT_EQ(value(staff, "tip").toInt(), 0);
    // The menu type of the staff record has an empty name and is expected under "Общее". Its
    // values do not come straight from the file either: the season is 1 where the file has 0, and
    // the share is 75 where the file has 50.
    const QString general = QStringLiteral("SELECT * FROM type_menu WHERE id = %1").arg(value(staff, "id_type_menu").toLongLong());
    EXPECT_EQ(value(general, "tname").toString(), QStringLiteral("Общее"));
    EXPECT_EQ(value(general, "sezon").toInt(), 1);
    EXPECT_DOUBLE_EQ(value(general, "sumdolpotr").toDouble(), 75);
    EXPECT_EQ(value(QStringLiteral("SELECT * FROM type_eating WHERE shname = \"1-3\""), "ename").toString(), QStringLiteral("Ясли"))
        << "a stored eater type is left as it was";
    const QString puree = QStringLiteral("SELECT * FROM card_recipes WHERE cname = \"Пюре\"");
    const long long pureeId = value(puree, "id").toLongLong();
    EXPECT_DOUBLE_EQ(value(puree, "fat").toDouble(), 3.5);
    EXPECT_EQ(value(puree, "description").toString(), QStringLiteral("Отварить и протереть."));
    // The test card has no element for this column, and the stored value is expected to be a
    // single space, not an empty or unset one.
    EXPECT_EQ(value(puree, "ORGOC").toString(), QStringLiteral(" "));
    EXPECT_EQ(value(puree, "id_receptur").toLongLong(), value(QStringLiteral("RECEPTUR"), "id").toLongLong());
    EXPECT_EQ(value(puree, "id_type_meal").toLongLong(),
              value(QStringLiteral("SELECT * FROM type_meal WHERE tname = \"Гарниры\""), "id").toLongLong());
    // The nutrition element has four entries, but only C and Zn become rows here; fat was checked
    // above as a column of the card itself.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM CARD_VITAMIN WHERE id_card_recipes = %1").arg(pureeId)), 2);
    // Zn is in neither the products nor the act file, so the card's nutrition has to add it as a
    // vitamin, and it is expected with its flag set. Fe appears only inside an ingredient's
    // product and must not get the flag.
    EXPECT_NE(value(QStringLiteral("SELECT * FROM vitamin WHERE shname = \"Zn\""), "ispCard").toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT * FROM vitamin WHERE shname = \"Fe\""), "ispCard").toInt(), 0);

    const QString outputs = QStringLiteral("SELECT * FROM output WHERE id_card_recipe = %1").arg(pureeId);
    EXPECT_EQ(count(outputs), 1) << "an output for an unknown eater type is not stored";
    EXPECT_EQ(value(outputs, "output1").toDouble(), 150.0);

    const QString potato = QStringLiteral("SELECT * FROM products WHERE PNAME = \"Картофель\"");
    EXPECT_DOUBLE_EQ(value(potato, "fat").toDouble(), 0.1);
    // The ingredient brings its own unit and group. The unit кг is already stored from the
    // products file and has to be reused, while the group Овощи is new and is created by this
    // load.
    EXPECT_EQ(value(potato, "id_ed_izmer").toLongLong(), value(QStringLiteral("SELECT id FROM ed_izmer WHERE ename = \"кг\""), "id").toLongLong());
    EXPECT_EQ(value(potato, "id_product_group").toLongLong(),
              value(QStringLiteral("SELECT id FROM product_group WHERE pname = \"Овощи\""), "id").toLongLong());
    const QString carrot = QStringLiteral("SELECT * FROM products WHERE PNAME = \"Морковь\"");
    EXPECT_EQ(value(carrot, "id_ed_izmer").toLongLong(), 0) << "no unit carried over from the previous product";

    // Ids grow in the order of insertion, so sorting by id makes the first ingredient, the potato,
    // the first row. The comment line counts as a row too: potato, carrot, comment and milk give
    // 4.
    const QString rows = QStringLiteral("SELECT * FROM recipes WHERE id_card_recipes = %1 ORDER BY id").arg(pureeId);
    EXPECT_EQ(count(rows), 4);
    const long long potatoRow = value(rows, "id").toLongLong();
    EXPECT_DOUBLE_EQ(value(rows, "brutto").toDouble(), 120.5);
    // A variant or a comment names its main ingredient in the file, and the load has to turn that
    // name into the id of the recipe row, not of the product. That is why the result is compared
    // with potatoRow.
    const QString variant = QStringLiteral("SELECT * FROM recipes WHERE id_card_recipes = %1 AND isVariant = True").arg(pureeId);
    EXPECT_EQ(value(variant, "id_MainCard").toLongLong(), potatoRow);
    const QString comment = QStringLiteral("SELECT * FROM recipes WHERE id_card_recipes = %1 AND isComment = True").arg(pureeId);
    EXPECT_EQ(value(comment, "comment").toString(), QStringLiteral("Посолить"));
    EXPECT_EQ(value(comment, "id_MainCard").toLongLong(), potatoRow);

    const QString cutlet = QStringLiteral("SELECT * FROM card_recipes WHERE cname = \"Котлета с пюре\"");
    EXPECT_EQ(value(cutlet, "number").toString(), QStringLiteral("б/н"));
    const QString nested = QStringLiteral("SELECT * FROM recipes WHERE id_card_recipes = %1").arg(value(cutlet, "id").toLongLong());
    // For an ingredient that is itself a dish, id_product holds the id of a card and not of a
    // product; isCard, checked on the next line, tells the two apart.
    EXPECT_EQ(value(nested, "id_product").toLongLong(), pureeId) << "the nested dish loads first, whatever the file order";
    EXPECT_NE(value(nested, "isCard").toInt(), 0);

    // Extends the reference total by the tables that cards and plans fill. Vitamins and products
    // added by a card are already counted in referenceRows.
    auto all = [&] {
        return referenceRows() + count(QStringLiteral("card_recipes")) + count(QStringLiteral("recipes")) + count(QStringLiteral("output"))
               + count(QStringLiteral("CARD_VITAMIN")) + count(QStringLiteral("plan_menu")) + count(QStringLiteral("days"));
    };
    const long long before = all();
    LoadReferencePackage(m_context, path, QStringLiteral("СанПиН 2.3/2.4.3590-20"), true);
    EXPECT_EQ(all(), before) << "cards with and without a number are recognised; outputs are not added twice";
}

// The names of a collection enter the queries of the load as typed: a name holding "%1", "%2", quotes,
// a backslash, "_" or "%" finds its own card, product, main ingredient and plan day, and nothing else.
TEST_F(PackageLoaderTest, CollectionNamesWithSpecialCharactersLoadAsWritten)
{
    // The names cover different dangers: "%1" and "%2" are placeholders of QString::arg and could
    // be filled twice when a query is built in steps, quotes and the backslash could end or bend
    // an SQL string, and "_" and "%" are LIKE wildcards that could match other names.
    const QStringList names = {QStringLiteral("%1"), QStringLiteral("%2"), QStringLiteral("%2 и %1"), QStringLiteral("Суп \"Лесной\""),
                               QStringLiteral("Д'Артаньян"), QStringLiteral("a\\b"), QStringLiteral("50_50"), QStringLiteral("100%")};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // The first name uses the database that the fixture has already opened. For the others the
        // file is closed, removed and copied again, in that order: the copy made by SetUp fails
        // while the old file exists.
        if (name != names.front()) {   // a fresh file for each name
            TearDown();
            ASSERT_TRUE(QFile::remove(m_dir.file(QStringLiteral("work.db"))));
            SetUp();
        }
        QByteArray collection = kCollection;
        // The card "Пюре", its product "Картофель" (the main ingredient of a variant and a comment), the
        // day of the plan lines and the nested dish of "Котлета с пюре" take the name.
        const QByteArray xmlName = name.toUtf8().replace('&', "&amp;").replace('<', "&lt;");
        // QByteArray::replace changes each occurrence, which the test needs: this line renames
        // both the card and the nested ingredient that refers to it. In the same way the potato
        // changes as an ingredient and in the two MainCard elements, and the day changes in both
        // plan lines that use it.
        collection.replace("<name>Пюре</name>", "<name>Пюре " + xmlName + "</name>");
        collection.replace("<cname>Пюре</cname>", "<cname>Пюре " + xmlName + "</cname>");
        collection.replace("Картофель", "Картофель " + xmlName);
        collection.replace("<d>День 1</d>", "<d>" + xmlName + "</d>");
        const QString path = package({{QStringLiteral("Продукты.xml"), kProducts},
                                      {QStringLiteral("СанПиН.xml"), kLegalAct},
                                      {QStringLiteral("Сборник.xml"), collection}});
        m_context.fillPlanMenu = true;
        LoadReferencePackage(m_context, path, QStringLiteral("СанПиН 2.3/2.4.3590-20"), true);

        // Reads the whole table and compares the text in C++, so the name under test never enters
        // a query here. A lookup through SQL could go wrong in the same way as the code it is
        // meant to check.
        auto rowsWhere = [&](const QString& table, const QString& column, const QString& value) {
            long long found = 0;
            auto rs = appState().currentDatabase->openRecordset(QStringLiteral("SELECT * FROM ") + table, db::RecordsetType::Snapshot);
            for (; !rs->eof(); rs->moveNext())
                found += rs->value(column).toString() == value;
            return found;
        };
        EXPECT_EQ(rowsWhere(QStringLiteral("card_recipes"), QStringLiteral("cname"), QStringLiteral("Пюре ") + name), 1);
        EXPECT_EQ(rowsWhere(QStringLiteral("products"), QStringLiteral("PNAME"), QStringLiteral("Картофель ") + name), 1);
        EXPECT_EQ(rowsWhere(QStringLiteral("days"), QStringLiteral("dname"), name), 1);
        EXPECT_EQ(count(QStringLiteral("days")), 1);
        EXPECT_EQ(count(QStringLiteral("plan_menu")), 2);
        // Finds the card by its number, 12, and not by its name, so the rest of the checks do not
        // depend on how special characters are handled in a query.
        const long long puree = value(QStringLiteral("SELECT * FROM card_recipes WHERE number = \"12\""), "id").toLongLong();
        const QString rows = QStringLiteral("SELECT * FROM recipes WHERE id_card_recipes = %1 ORDER BY id").arg(puree);
        const long long potatoRow = value(rows, "id").toLongLong();
        EXPECT_EQ(value(QStringLiteral("SELECT * FROM recipes WHERE id_card_recipes = %1 AND isVariant = True").arg(puree), "id_MainCard")
                      .toLongLong(),
                  potatoRow);
        EXPECT_EQ(value(QStringLiteral("SELECT * FROM recipes WHERE id_card_recipes = %1 AND isComment = True").arg(puree), "id_MainCard")
                      .toLongLong(),
                  potatoRow);
        const long long cutlet = value(QStringLiteral("SELECT * FROM card_recipes WHERE cname = \"Котлета с пюре\""), "id").toLongLong();
        EXPECT_EQ(value(QStringLiteral("SELECT * FROM recipes WHERE id_card_recipes = %1").arg(cutlet), "id_product").toLongLong(), puree);

        // Loaded again, every name is recognised: nothing is added.
        const long long before = count(QStringLiteral("card_recipes")) + count(QStringLiteral("recipes")) + count(QStringLiteral("products")) +
                                 count(QStringLiteral("days")) + count(QStringLiteral("plan_menu"));
        LoadReferencePackage(m_context, path, QStringLiteral("СанПиН 2.3/2.4.3590-20"), true);
        EXPECT_EQ(count(QStringLiteral("card_recipes")) + count(QStringLiteral("recipes")) + count(QStringLiteral("products")) +
                      count(QStringLiteral("days")) + count(QStringLiteral("plan_menu")),
                  before);
    }
}

TEST_F(PackageLoaderTest, CollectionWithoutRecipesSaysSo)
{
    // The scripted messages stand in place before the load starts, because the notice is raised
    // during the load. The tests below that expect a message do the same.
    ScriptedMessages messages;
    messages.expect(QStringLiteral("В файле нет данных о технологических картах."));
    LoadReferencePackage(m_context, package({{QStringLiteral("Сборник.xml"), kDeclaration + "<entities><name>x</name></entities>"}}),
                         QString(), true);
    EXPECT_EQ(count(QStringLiteral("card_recipes")), 0);
}

TEST_F(PackageLoaderTest, SchoolPartTakesOnlyTheAdmittedCategories)
{
    // These settings are application-wide and the fixture does not put them back, so the end of
    // the test does. The checks in between are EXPECTs, which let the test run on to that point;
    // an ASSERT would return early and leave the school settings to the tests that follow.
    appState().newSanpinSch = 3;
    packageChoices() = PackageChoices{1, 0, 0, std::nullopt};
    const QByteArray school = kDeclaration + R"(<entities><sanpin>СанПиН 2.3/2.4.3590-20</sanpin>
      <type_eating><shname>Мл. школьники (1 смена)</shname><sumdolpotr>20,5</sumdolpotr>
        <type_menu><tname>Школа</tname><status>1</status><sumdolpotr>20,5</sumdolpotr></type_menu>
        <normss><n><gname>Хлеб</gname><pname>нет</pname><norm>100</norm></n></normss></type_eating>
      <type_eating><shname>Мл. школьники (2 смена)</shname><type_menu><tname>Школа</tname></type_menu></type_eating>
    </entities>)";
    LoadReferencePackage(m_context, package({{QStringLiteral("СанПиН школа.xml"), school}}),
                         QStringLiteral("СанПиН 2.3/2.4.3590-20"), false);
    // The file holds a first-shift and a second-shift category, and the choices above admit one of
    // them.
    EXPECT_EQ(count(QStringLiteral("type_eating")), 1);
    EXPECT_EQ(value(QStringLiteral("type_eating"), "tip").toInt(), 1);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("type_menu"), "sumdolpotr").toDouble(), 20.5);
    // The share comes from the file here and not from the regime: 100 x 20.5 % = 20.5. The product
    // "нет" is not stored, so the norm is kept with a product id of 0.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("norms"), "norm").toDouble(), 20.5);
    EXPECT_EQ(value(QStringLiteral("norms"), "id_product").toLongLong(), 0);
    appState().newSanpinSch = 0;
    packageChoices() = PackageChoices{};
}

TEST_F(PackageLoaderTest, StoredRowsKeepTheirValues)
{
    // The file gives кг the factor 1000. The row put in beforehand has 7 and must keep it, while
    // the other unit of the file, шт, is added beside it and makes the count 2.
    appState().currentDatabase->execute(QStringLiteral("INSERT INTO ed_izmer (ename, koef) VALUES (\"кг\", 7)"));
    LoadReferencePackage(m_context, package({{QStringLiteral("Продукты.xml"), kProducts}}), QString(), true);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT koef FROM ed_izmer WHERE ename = \"кг\""), "koef").toDouble(), 7);
    EXPECT_EQ(count(QStringLiteral("ed_izmer")), 2);
}

TEST_F(PackageLoaderTest, BadFilesAreReportedAndChangeNothing)
{
    // The second case is well-formed XML whose root is "Entities" with a capital letter. It
    // parses, but its vitamin must not be taken, so the message is about empty reference books and
    // not about the format.
    struct Case {
        const char* label;
        QByteArray products;
        const char* message;
    } const cases[] = {
        {"malformed", kDeclaration + "<entities><vitamins>", "Обнаружены ошибки в формате файла."},
        {"root differs in case", kDeclaration + "<Entities><vitamins><v><vname>A</vname></v></vitamins></Entities>",
         "Не заполнены справочники."},
    };
    for (const Case& c : cases) {
        ScriptedMessages messages;
        messages.expect(QString::fromUtf8(c.message));
        LoadReferencePackage(m_context, package({{QStringLiteral("Продукты.xml"), c.products}}), QString(), true);
        EXPECT_EQ(referenceRows(), 0) << c.label;
    }
}

TEST_F(PackageLoaderTest, AFileFailingPartWayIsUndoneWhole)
{
    // Without this table the load breaks when it comes to the seasons of the first product, in the
    // middle of the file. The rows already written for the same file have to be taken back, and
    // the counter has to be 0 again.
    appState().currentDatabase->execute(QStringLiteral("DROP TABLE SEZON"));
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Файл \"Продукты.xml\" не был загружен"));
    LoadReferencePackage(m_context, package({{QStringLiteral("Продукты.xml"), kProducts}}), QString(), true);
    // The tables are counted one by one because referenceRows would also query SEZON, which no
    // longer exists.
    EXPECT_EQ(count(QStringLiteral("vitamin")) + count(QStringLiteral("products")) + count(QStringLiteral("product_group")), 0);
    EXPECT_EQ(m_context.progressCounter, 0);
}

// The bytes of a file changed in place: every 4-byte field at `offset` past each `signature`.
QByteArray patched(QByteArray bytes, const QByteArray& signature, int offset, quint32 value)
{
    // Writes the value with its lowest byte first, the byte order of ZIP headers: 0x12345678
    // becomes 78 56 34 12, and 10 becomes 0A 00 00 00. The field must lie wholly inside the data,
    // since the offset is not checked. The array is taken by value, so the caller's bytes stay as
    // they were and calls can be nested.
    for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 1))
        for (int i = 0; i < 4; ++i)
            bytes[at + offset + i] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

TEST_F(PackageLoaderTest, ARefusedArchiveIsNamedWithTheReasonAndImportsNothing)
{
    const QString good = package({{QStringLiteral("Продукты.xml"), kProducts}});
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = goodFile.readAll();
    // Signatures of the two headers that describe an entry in a ZIP file: the local one in front
    // of its data and the one in the central directory. The checksum is at offset 14 in the first
    // and 16 in the second, the uncompressed size at 22 and 24.
    const QByteArray local("PK\x03\x04"), central("PK\x01\x02");
    struct Case {
        const char* label;
        // A function and not a finished path, so that each archive is written only when the loop
        // reaches its case.
        std::function<QString()> make;
        const char* reason;
    };
    // Writes arbitrary bytes as a file, for archives that the ZIP writer would not produce. The
    // file object closes as the lambda returns, so the content is on disk before the loader opens
    // the path.
    const auto raw = [this](const char* name, const QByteArray& content) {
        const QString path = m_dir.file(QString::fromUtf8(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    };
    // The truncated case keeps the first half and so loses the directory at the end of the
    // archive. The checksum is changed in both headers, so they still agree and only the data
    // itself can show the mismatch. "Lying bomb" likewise sets both sizes to 10 while the entry is
    // far longer. In the last case the extension .XML in capitals does not count as an XML file.
    const Case cases[] = {
        {"not a zip", [&] { return raw("текст.zip", "просто текст, а не архив"); }, "это не ZIP-архив"},
        {"truncated", [&] { return raw("обрезан.zip", bytes.left(bytes.size() / 2)); }, "это не ZIP-архив, или архив обрезан"},
        {"bad CRC", [&] { return raw("crc.zip", patched(patched(bytes, local, 14, 0x12345678), central, 16, 0x12345678)); },
         "контрольная сумма не сходится"},
        // a bomb: the table of contents promises 4 GB
        {"bomb", [&] { return raw("бомба.zip", patched(bytes, central, 24, 0xFFFFFFF0u)); }, "больше 1 ГБ"},
        // a bomb that understates its size is stopped at the size it gives
        {"lying bomb", [&] { return raw("ложь.zip", patched(patched(bytes, local, 22, 10), central, 24, 10)); }, "данные длиннее"},
        {"climbs out", [&] { return package({{QStringLiteral("Продукты.xml"), kProducts}, {QStringLiteral("../evil.xml"), "x"}}); },
         "недопустимым именем «../evil.xml»"},
        {"two of one name",
         [&] { return package({{QStringLiteral("a/Продукты.xml"), kProducts}, {QStringLiteral("b/Продукты.xml"), kProducts}}); },
         "два файла с именем «Продукты.xml»"},
        {"no XML", [&] { return package({{QStringLiteral("readme.txt"), "текст"}, {QStringLiteral("Продукты.XML"), kProducts}}); },
         "нет ни одного XML-файла"},
    };
    for (const Case& c : cases) {
        const QString archive = c.make();
        ScriptedMessages messages;
        messages.expect(QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(archive)));
        EXPECT_FALSE(LoadReferencePackage(m_context, archive, QString(), true)) << c.label;
        // Exactly one message per archive: the refusal must not be followed by further notices
        // about missing files or empty reference books.
        ASSERT_EQ(messages.shown().size(), 1) << c.label;
        EXPECT_TRUE(messages.shown().front().contains(QString::fromUtf8(c.reason))) << c.label << ": " << messages.shown().front().toStdString();
        EXPECT_FALSE(messages.shown().front().contains(QStringLiteral("создании"))) << c.label;
        EXPECT_EQ(referenceRows(), 0) << c.label;
    }
    // The unpack folder lies directly inside m_dir, so an entry named "../evil.xml" would have
    // been written here.
    EXPECT_FALSE(QFileInfo::exists(m_dir.file(QStringLiteral("evil.xml"))));
}

// UTF-8 text in windows-1251, with the declaration saying so.
QByteArray inWindows1251(const QByteArray& utf8, const QByteArray& declared = "windows-1251")
{
    iconv_t cd = iconv_open("WINDOWS-1251", "UTF-8");
    // windows-1251 uses one byte per character and UTF-8 at least one, so the result cannot be
    // longer than the input.
    QByteArray out(utf8.size() + 8, '\0');
    char* in = const_cast<char*>(utf8.constData());
    size_t inLeft = static_cast<size_t>(utf8.size());
    char* to = out.data();
    size_t toLeft = static_cast<size_t>(out.size());
    EXPECT_NE(iconv(cd, &in, &inLeft, &to, &toLeft), static_cast<size_t>(-1));
    iconv_close(cd);
    // iconv moves the output pointer forward as it writes, so its distance from the start is the
    // length of the result. The rest of the buffer is still zero bytes and has to be cut off.
    out.resize(to - out.data());
    // The declaration is plain ASCII and has the same bytes in both encodings, so it can still be
    // searched for after the conversion.
    return out.replace("encoding=\"UTF-8\"", "encoding=\"" + declared + '"');
}

TEST_F(PackageLoaderTest, AProductsFileInWindows1251LoadsItsNamesRight)
{
    ScriptedMessages messages;
    EXPECT_TRUE(LoadReferencePackage(m_context,
                                     package({{QStringLiteral("Продукты.xml"), inWindows1251(kProducts)},
                                              {QStringLiteral("СанПиН.xml"), kLegalAct}}),
                                     QStringLiteral("СанПиН 2.3/2.4.3590-20"), true));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM products WHERE PNAME IN (\"Молоко 3,2%\", \"Кефир\")")), 2);
    EXPECT_EQ(count(QStringLiteral("products")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM vitamin WHERE vname = \"Витамин C\"")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM product_group WHERE pname = \"Молочные продукты\"")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM eating WHERE ename = \"Завтрак\"")), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT id_product FROM norms WHERE gname = \"Молоко\""), "id_product").toLongLong(),
              value(QStringLiteral("SELECT id FROM products WHERE PNAME = \"Молоко 3,2%\""), "id").toLongLong())
        << "the UTF-8 legal-act file finds the product of the windows-1251 products file";
}

TEST_F(PackageLoaderTest, AFileNotInItsDeclaredEncodingIsRefusedAndStoresNothing)
{
    // In the first case the bytes are windows-1251 but the declaration still says UTF-8, and the
    // Cyrillic text is not valid as such. In the second the declared encoding is one that does not
    // exist. Both have to give the format error, with the word for encoding and the file name in
    // the text.
    const QByteArray cases[] = {inWindows1251(kProducts, "UTF-8"), inWindows1251(kProducts, "x-unknown-code-page")};
    for (const QByteArray& products : cases) {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Обнаружены ошибки в формате файла."));
        EXPECT_FALSE(LoadReferencePackage(m_context, package({{QStringLiteral("Продукты.xml"), products}}), QString(), true));
        ASSERT_EQ(messages.shown().size(), 1);
        EXPECT_TRUE(messages.shown().front().contains(QStringLiteral("кодировк"))) << messages.shown().front().toStdString();
        EXPECT_TRUE(messages.shown().front().contains(QStringLiteral("«Продукты.xml»"))) << messages.shown().front().toStdString();
        EXPECT_EQ(referenceRows(), 0);
    }
}

TEST_F(PackageLoaderTest, AMissingArchiveImportsNothing)
{
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Файл не был найден."));
        LoadReferencePackage(m_context, m_dir.file(QStringLiteral("нет.zip")), QString(), true);
    }
    LoadReferencePackage(m_context, QString(), QString(), true);   // only the status text
    EXPECT_EQ(referenceRows(), 0);
}

TEST_F(PackageLoaderTest, FilesAreFoundByKindWordAndLegalAct)
{
    const QString folder = m_context.unpackFolder;
    ASSERT_TRUE(UnzipToTemp(package({{QStringLiteral("b СанПиН 2020.xml"), legalAct("СанПиН 2.3/2.4.3590-20")},
                                      {QStringLiteral("a СанПиН 2013.xml"), legalAct("СанПиН 2.4.1.3049-13")},
                                      {QStringLiteral("продукты.xml"), kProducts},
                                      {QStringLiteral("Продукты.XML"), kProducts},
                                      {QStringLiteral("z.txt"), "x"}}),
                            folder));
    // The files were packed with "b" before "a" and are expected back in name order. Продукты.XML
    // is missing from the list because the extension is compared with regard to case.
    EXPECT_EQ(ListFiles(folder, QStringLiteral(".xml")),
              QStringList({folder + QStringLiteral("/a СанПиН 2013.xml"), folder + QStringLiteral("/b СанПиН 2020.xml"),
                           folder + QStringLiteral("/продукты.xml")}));
    // The remaining products file begins with a small letter, and the kind word is matched with
    // regard to case as well, so nothing is found.
    EXPECT_EQ(FindPackageFile(folder, QStringLiteral("Продукты"), QString()), QString());
    // Two files carry the kind word СанПиН. The choice falls on the one whose sanpin element holds
    // the act asked for, which neither file name spells out.
    EXPECT_EQ(FindPackageFile(folder, QStringLiteral("СанПиН"), QStringLiteral("СанПиН 2.3/2.4.3590-20")),
              folder + QStringLiteral("/b СанПиН 2020.xml"));
    {
        ScriptedMessages messages;
        // Two acts are present and neither is the one asked for, so no file is picked and the user
        // is told.
        messages.expect(QStringLiteral("Нормы не загружены."));
        EXPECT_EQ(FindPackageFile(folder, QStringLiteral("СанПиН"), QStringLiteral("СанПиН 2.4.1.2660-10")), QString());
    }
    ASSERT_TRUE(UnzipToTemp(package({{QStringLiteral("СанПиН.xml"), legalAct("СанПиН 2.4.1.3049-13")}}), folder));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/a СанПиН 2013.xml"))) << "the folder is emptied first";
    ScriptedMessages messages;
    // With a single act file in the folder the outcome differs from the one above: the file is
    // taken although its act is another one, and a message says so.
    messages.expect(QStringLiteral("Загружен единственный файл нормативного акта"));
    EXPECT_EQ(FindPackageFile(folder, QStringLiteral("СанПиН"), QStringLiteral("СанПиН 2.4.1.2660-10")),
              folder + QStringLiteral("/СанПиН.xml"));
}

TEST_F(PackageLoaderTest, PackagesTellWhetherTheyHoldPlanMenus)
{
    const QString folder = m_context.unpackFolder;
    // The comment in front of the root must not hide the plans. An empty plans element, as in the
    // next text, does not count as holding any, and a package without a collection gives false
    // too.
    const QByteArray withPlans = kDeclaration + "<!-- план --><entities><plans><planStr/></plans></entities>";
    const QByteArray withoutPlans = kDeclaration + "<entities><plans/></entities>";
    EXPECT_TRUE(PackageHasPlans(package({{QStringLiteral("Сборник.xml"), withPlans}}), folder));
    EXPECT_FALSE(PackageHasPlans(package({{QStringLiteral("Сборник.xml"), withoutPlans}}), folder));
    EXPECT_FALSE(PackageHasPlans(package({{QStringLiteral("Продукты.xml"), kProducts}}), folder));
}

TEST_F(PackageLoaderTest, FilesNestedPastAnyRealDepthAreRefusedByNameAndTheOthersLoad)
{
    // A legal-act name nested 300000 levels deep, and a tech card whose vitamin holds a million
    // nested elements: each file is refused with its name, the products file still loads.
    const QByteArray deepAct = kDeclaration + "<entities><sanpin>" + QByteArray("<a>").repeated(300000) + "СанПиН"
        + QByteArray("</a>").repeated(300000) + "</sanpin></entities>";
    QByteArray deepCollection = kCollection;
    deepCollection.replace("<C>12</C>", "<C>" + QByteArray("<entities>").repeated(1000000) + QByteArray("</entities>").repeated(1000000) + "</C>");
    // Guards the test itself: if the text "<C>12</C>" ever changes in kCollection, the replacement
    // above would match nothing and the file would no longer be deep.
    ASSERT_NE(deepCollection, kCollection);
    ScriptedMessages messages;
    messages.expect(QStringLiteral("«СанПиН 2.3-2.4.3590-20.xml» элементы вложены глубже"));
    messages.expect(QStringLiteral("«Сборник технологических карт.xml» элементы вложены глубже"));
    const QString path = package({{QStringLiteral("Продукты.xml"), kProducts},
                                  {QStringLiteral("СанПиН 2.3-2.4.3590-20.xml"), deepAct},
                                  {QStringLiteral("Сборник технологических карт.xml"), deepCollection}});
    // The result is false because two files were refused, even though the products were stored, as
    // the next line shows.
    EXPECT_FALSE(LoadReferencePackage(m_context, path, QString(), true));
    EXPECT_EQ(count(QStringLiteral("products")), 2);
    EXPECT_EQ(count(QStringLiteral("type_eating")) + count(QStringLiteral("FNORMS")) + count(QStringLiteral("card_recipes"))
                  + count(QStringLiteral("RECEPTUR")),
              0);
}

// A legal-act file that cannot be read (nested past the reader's limit, or not in its declared
// encoding) may hold the very norms asked for: it is named with the package and the reason, no other
// act's norms are taken in its place, and the load says it failed; the products still load.
TEST_F(PackageLoaderTest, AnUnreadableLegalActFileIsNamedNotCalledMissing)
{
    // One level more than the reader allows, so the test follows the limit if it is changed. The
    // name in the middle is exactly the act asked for, but it cannot be read out.
    const QByteArray deepAct = kDeclaration + "<entities><sanpin>" + QByteArray("<a>").repeated(XmlDocument::kMaxDepth + 1)
        + "СанПиН 2.3/2.4.3590-20" + QByteArray("</a>").repeated(XmlDocument::kMaxDepth + 1) + "</sanpin></entities>";
    const QByteArray misencodedAct = inWindows1251(legalAct("СанПиН 2.3/2.4.3590-20"), "UTF-8");
    struct Case {
        // The other act, when present, is a readable one with a different name. When it is absent
        // the unreadable file stands alone, where the rule of taking the only act file might
        // otherwise apply.
        const char* label;
        QByteArray act;
        bool withOtherAct;
        const char* reason;
    } cases[] = {
        {"deep, beside another act", deepAct, true, "элементы вложены глубже"},
        {"deep, alone", deepAct, false, "элементы вложены глубже"},
        {"misencoded, beside another act", misencodedAct, true, "кодировк"},
    };
    for (const Case& c : cases) {
        // A fresh unpack folder for each case, while the copied context still points to the
        // database of the fixture. The products are therefore loaded three times into the same
        // tables, and the count stays at 2 because stored products are recognised.
        TempDir dir;
        PackageLoadContext context = m_context;
        context.unpackFolder = dir.file(QStringLiteral("Tempp"));
        QList<ZipEntry> entries = {{QStringLiteral("Продукты.xml"), kProducts}, {QStringLiteral("СанПиН 2.3-2.4.3590-20.xml"), c.act}};
        if (c.withOtherAct)
            entries.append({QStringLiteral("СанПиН 2.3-2.4.3590-20 ред. 2023.xml"), legalAct("СанПиН 2.3/2.4.3590-20 (ред. 23г)")});
        const QString path = package(entries);
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Нормы \"СанПиН 2.3/2.4.3590-20\" из пакета \"%1\" не загружены").arg(QFileInfo(path).fileName()));
        EXPECT_FALSE(LoadReferencePackage(context, path, QStringLiteral("СанПиН 2.3/2.4.3590-20"), true)) << c.label;
        ASSERT_EQ(messages.shown().size(), 1) << c.label << ": " << messages.shown().join(QLatin1Char('|')).toStdString();
        const QString text = messages.shown().front();
        EXPECT_TRUE(text.contains(QStringLiteral("«СанПиН 2.3-2.4.3590-20.xml»"))) << c.label << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.reason))) << c.label << ": " << text.toStdString();
        // The user must not be told that the package has no such norms, because the file that
        // could not be read may contain them.
        EXPECT_FALSE(text.contains(QStringLiteral("В пакете нет норм"))) << c.label;
        EXPECT_EQ(count(QStringLiteral("type_eating")) + count(QStringLiteral("FNORMS")), 0) << c.label;
        EXPECT_EQ(count(QStringLiteral("products")), 2) << c.label;
    }
}

}  // namespace

// Amounts no kitchen has (a unit of 1e308 or -0 base units, NaN, a gross weight of -150 g, a cost of
// INF) and dishes that contain each other are refused with the file, the record and the reason in one
// message, and the package loads nothing: its files depend on one another.
TEST_F(PackageLoaderTest, ImpossibleAmountsAndDishesWithinThemselvesAreRefusedByPlace)
{
    // The first unit is valid and the next four are not, which gives the refused records the
    // numbers 2 to 5 in the message. The valid one must not be stored either.
    const QByteArray products = kDeclaration + R"(<entities><ed_izmers>
      <ed_izmer><ename>г</ename><koef>1</koef></ed_izmer>
      <ed_izmer><ename>огромная</ename><koef>1e308</koef></ed_izmer>
      <ed_izmer><ename>нечисло</ename><koef>NaN</koef></ed_izmer>
      <ed_izmer><ename>бесконечная</ename><koef>Infinity</koef></ed_izmer>
      <ed_izmer><ename>минус ноль</ename><koef>-0</koef></ed_izmer>
    </ed_izmers></entities>)";
    // Builds a card whose type, author and output are in order, so the part passed as the second
    // argument is the only thing that can be wrong with it.
    const auto recipe = [](const char* name, const QByteArray& inside) {
        return QByteArray("<recipe><name>") + name + "</name><type>Каши</type><author><namev>Сборник</namev><namesh>С</namesh></author>"
               "<weight><type>1-3</type><output1>200</output1></weight>" + inside + "</recipe>";
    };
    const QByteArray milk = "<ingredient><name>Молоко 3,2%</name><brutto>100</brutto><netto>100</netto></ingredient>";
    // Каша is valid and takes number 1, so the refused cards are 2 to 7. Первое and Второе contain
    // each other and are both reported as a loop. Третье contains Первое but is not part of the
    // loop, so its reason is a nested dish that was not loaded.
    const QByteArray collection = kDeclaration + "<entities>" + recipe("Каша", milk)
        + recipe("Минус", "<ingredient><name>Молоко 3,2%</name><brutto>-150</brutto><netto>100</netto></ingredient>")
        + recipe("Дорогая", "<cost>INF</cost>" + milk) + recipe("Пустая", "<nutrition><fat>NaN</fat></nutrition>" + milk)
        + recipe("Первое", "<ingredient><name>Второе</name><isCard>1</isCard><brutto>10</brutto><netto>10</netto></ingredient>")
        + recipe("Второе", "<ingredient><name>Первое</name><isCard>1</isCard><brutto>10</brutto><netto>10</netto></ingredient>")
        + recipe("Третье", "<ingredient><name>Первое</name><isCard>1</isCard><brutto>10</brutto><netto>10</netto></ingredient>")
        + "</entities>";
    const QString path = package({{QStringLiteral("Продукты.xml"), products},
                                  {QStringLiteral("СанПиН.xml"), kLegalAct},
                                  {QStringLiteral("Сборник.xml"), collection}});
    ScriptedMessages msgs;
    const QString factor = QStringLiteral("файл «Продукты.xml», раздел «ed_izmers», запись %1, поле «Коэффициент пересчета в граммы»: ");
    const QString card = QStringLiteral("файл «Сборник.xml», рецептура ");
    // Four units and six cards make the 10 of the heading. The lines follow the order of the files
    // and of the records within them, and each names file, record, field and value, so a change in
    // wording or order in the loader has to be repeated here.
    msgs.expect(QStringLiteral("Пакет \"%1\" не был загружен: в нем записи с невозможными значениями: 10.\n").arg(QFileInfo(path).fileName())
                + factor.arg(QStringLiteral("2 «огромная»")) + QStringLiteral("значение «1e308» больше возможного (1000000)\n")
                + factor.arg(QStringLiteral("3 «нечисло»")) + QStringLiteral("«NaN» не является числом\n")
                + factor.arg(QStringLiteral("4 «бесконечная»")) + QStringLiteral("«Infinity» не является числом\n")
                + factor.arg(QStringLiteral("5 «минус ноль»")) + QStringLiteral("значение «-0» должно быть больше 0\n")
                + card + QStringLiteral("2 «Минус»: строка 1 («Молоко 3,2%»), поле «Вес-брутто, г»: значение «-150» отрицательно\n")
                + card + QStringLiteral("3 «Дорогая»: поле «Плановая стоимость»: «INF» не является числом\n")
                + card + QStringLiteral("4 «Пустая»: состав, «fat», поле «Жиры, г»: «NaN» не является числом\n")
                + card + QStringLiteral("5 «Первое»: блюдо входит само в себя через вложенные блюда\n")
                + card + QStringLiteral("6 «Второе»: блюдо входит само в себя через вложенные блюда\n")
                + card + QStringLiteral("7 «Третье»: вложенное блюдо «Первое» не загружено\nСправочники остались без изменений."));
    EXPECT_FALSE(LoadReferencePackage(m_context, path, QStringLiteral("СанПиН 2.3/2.4.3590-20"), true));
    EXPECT_TRUE(msgs.allUsed()) << msgs.shown().join('\n').toStdString();
    // The package also holds an act without errors, and its eater types must be missing too: one
    // refused record keeps the whole package out.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM ed_izmer")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM type_eating")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM card_recipes")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM recipes")), 0);
    // Checks for outputs left behind without a card.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM [output] WHERE id_card_recipe NOT IN (SELECT id FROM card_recipes)")), 0);
}
