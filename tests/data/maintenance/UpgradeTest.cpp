/*
 * Checks that opening a database file of an earlier layout brings it up to date without losing
 * data. Each test builds a file, puts it into a state that the opening code must repair or leave
 * alone, runs OpenAndVerifyDatabase on its path, then opens the file again and compares what is
 * stored. The steps are linked through the file on disk, so a database handle goes out of scope
 * before the verification runs. Row ids are taken to follow insertion order from 1, which is why
 * many checks name a row by number and why the order of the inserts matters.
 */
#include "MaintenanceFixture.h"

#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "support/ScriptedMessages.h"

#include <QFile>

namespace {

// Holds the older-file builder shared by the tests that need a complete upgrade. The other tests
// start from makeCurrentFile and change one or two things, so a failure there points at a single
// upgrade step.
class UpgradeTest : public MaintenanceFixture {
protected:
    // Fills a current file with data, then takes away what later versions added, as a file of version
    // 10.5.3 would lack it, and stamps it so.
    void makeOlderFile()
    {
        // The rows go in under the current layout and the later columns are dropped afterwards, so
        // whatever the current layout put into those columns is gone and the upgrade must supply
        // the values itself. The transaction is committed after the stamp, once the whole older
        // layout is in place.
        makeCurrentFile();
        auto db = open();
        db->beginTrans();

        // These five names become products 1 to 5 and exercise the name matching behind the
        // seasonal losses: outer spaces, capitals, "ё" against "е", and a product that has no
        // losses at all. Reordering them would break the checks that select by id_PRODUCT.
        insert(*db, QStringLiteral("products"), {{"PNAME", QStringLiteral("  Картофель молодой ")}});
        insert(*db, QStringLiteral("products"), {{"PNAME", QStringLiteral("МОРКОВЬ столовая")}});
        insert(*db, QStringLiteral("products"), {{"PNAME", QStringLiteral("Свёкла")}});
        insert(*db, QStringLiteral("products"), {{"PNAME", QStringLiteral("Свекла  ")}});
        insert(*db, QStringLiteral("products"), {{"PNAME", QStringLiteral("Молоко")}});

        // Calcium exists before the upgrade, so the migration has to reuse this row instead of
        // adding a second one. Magnesium has no column in card_recipes or FNORMS here, so it must
        // come through unmarked.
        caId = insert(*db, QStringLiteral("vitamin"), {{"vname", QStringLiteral("Кальций")}, {"shname", QStringLiteral("Ca")}});
        insert(*db, QStringLiteral("vitamin"), {{"vname", QStringLiteral("Магний")}, {"shname", QStringLiteral("Mg")}});
        for (int i = 1; i <= 3; ++i) {
            // The calcium amount differs per card (10, 20, 30), so a value migrated to the wrong
            // card shows up; the other four amounts are the same for all three cards.
            insert(*db, QStringLiteral("card_recipes"),
                   {{"cname", QStringLiteral("Блюдо %1").arg(i)}, {"ca", 10.0 * i}, {"fe", 1.5}, {"b1", 0.1}, {"b2", 0.2}, {"c", 3.0}});
        }
        insert(*db, QStringLiteral("FNORMS"), {{"id_type_eating", 1}, {"nCa", 800.0}, {"nFe", 10.0}, {"nB1", 0.9}, {"nB2", 1.0}, {"nC", 45.0}});
        for (int i = 1; i <= 3; ++i)
            insert(*db, QStringLiteral("recipes"), {{"id_card_recipes", 1}, {"id_product", i}, {"brutto", 10.0 * i}, {"netto", 8.0 * i}});
        // Two rows are needed here and in type_eating to tell a value given to the first row from
        // one given to every row.
        insert(*db, QStringLiteral("day_menu"), {{"comment", QStringLiteral("первое")}});
        insert(*db, QStringLiteral("day_menu"), {{"comment", QStringLiteral("второе")}});
        insert(*db, QStringLiteral("type_eating"), {{"ename", QStringLiteral("Ясли")}});
        insert(*db, QStringLiteral("type_eating"), {{"ename", QStringLiteral("Сад")}});
        insert(*db, QStringLiteral("MENUTR_POINT"), {{"IDM", 1}});
        insert(*db, QStringLiteral("MENUTR_POINT"), {{"IDM", 1}});
        for (int i = 1; i <= 3; ++i)
            insert(*db, QStringLiteral("storage"), {{"id_product", i}, {"quantity", 5.0}});
        insert(*db, QStringLiteral("order_point"), {{"id_product", 1}, {"quantity", 2.5}});
        insert(*db, QStringLiteral("order_point"), {{"id_product", 2}, {"quantity", 4.0}});
        insert(*db, QStringLiteral("vitamin_report"), {{"quantity_eatings", 3}, {"quantity_vita", 0.35}});
        insert(*db, QStringLiteral("type_menu"), {{"tname", QStringLiteral("Основное")}});
        insert(*db, QStringLiteral("type_menu"), {{"tname", QStringLiteral("Летнее")}});
        insert(*db, QStringLiteral("receipt"), {{"nomerNakl", 15}});
        // A receipt without a number shows that the text column made from nomerNakl stays null for
        // it instead of becoming "0" or an empty text.
        insert(*db, QStringLiteral("receipt"), {});
        insert(*db, QStringLiteral("SOBBLUD"), {{"id_eating", 1}});
        insert(*db, QStringLiteral("PLSTOIM"), {{"STOIM", 7320.6}});
        {
            // INF is edited in its existing row, not inserted into. The recordset ends with this
            // block, before INF loses columns further down.
            auto inf = db->openRecordset(QStringLiteral("INF"));
            inf->edit();
            inf->setValue(QStringLiteral("sanPin"), -1);
            inf->setValue(QStringLiteral("ImP"), QStringLiteral("Анна"));
            inf->setValue(QStringLiteral("allrazd"), 0);   // the user's choice
            inf->update();
        }

        // These tables are removed whole, so the upgrade has to create them and also fill them,
        // from its own seeds or from the older columns.
        dropTables(*db, {QStringLiteral("SEZON"), QStringLiteral("CARD_VITAMIN"), QStringLiteral("FNORMS_VIT"),
                         QStringLiteral("NAMETABLE"), QStringLiteral("STORAGES")});
        dropColumns(*db, QStringLiteral("recipes"), {"isCard", "vih_kol", "brutto2", "netto2"});
        dropColumns(*db, QStringLiteral("day_menu"), {"nom", "filtr", "idd_tm", "SUM"});
        dropColumns(*db, QStringLiteral("type_eating"), {"Pes", "Kod", "tip"});
        dropColumns(*db, QStringLiteral("MENUTR_POINT"), {"kolN", "kolNv"});
        dropColumns(*db, QStringLiteral("storage"), {"IDSS", "rddate"});
        dropColumns(*db, QStringLiteral("order_point"), {"IDSS", "quantity1"});
        dropColumns(*db, QStringLiteral("card_recipes"),
                    {"cost", "pr_fat", "pr_protein", "pr_carbohyd", "pr_c", "pr_ca", "pr_fe", "pr_call", "pr_b1", "pr_b2",
                     "ORGOC", "numRec", "fat_vih", "protein_vih", "carbohyd_vih", "calories_vih", "vih", "pr_calories",
                     "depthLevel", "nacenka", "number", "number1", "id_receptur"});
        // The number column is dropped with the others and added again as plain text, so the older
        // file has number but no number1.
        db->addField(QStringLiteral("card_recipes"), {QStringLiteral("number"), db::DaoType::Text, 50});
        {
            auto cards = db->openRecordset(QStringLiteral("card_recipes"));
            for (int i = 1; !cards->eof(); ++i, cards->moveNext()) {
                cards->edit();
                // The letter after the digits makes the value unreadable as a number, so an
                // upgrade that passed it through a numeric column would lose it.
                cards->setValue(QStringLiteral("number"), QStringLiteral("%1а").arg(i));
                cards->update();
            }
        }
        dropColumns(*db, QStringLiteral("vitamin"), {"ispCard"});
        dropColumns(*db, QStringLiteral("INF"), {"NewSanpin", "ImPP", "Galka"});
        dropColumns(*db, QStringLiteral("vitamin_report"), {"qv"});
        dropColumns(*db, QStringLiteral("type_menu"), {"sumdolpotr", "sezon", "allDays"});
        dropColumns(*db, QStringLiteral("receipt"), {"nomerNaklText"});
        dropColumns(*db, QStringLiteral("SOBBLUD"), {"status"});
        // The type is changed while the column still has its current name, and the rename follows.
        // The two names differ only in case, so the upgrade has to restore both the type and the
        // spelling.
        db->changeFieldType(QStringLiteral("PLSTOIM"), QStringLiteral("STOIM"), db::DaoType::Single);
        db->renameField(QStringLiteral("PLSTOIM"), QStringLiteral("STOIM"), QStringLiteral("stoim"));
        db->changeFieldType(QStringLiteral("products"), QStringLiteral("PNAME"), db::DaoType::Text, 150);
        db->renameField(QStringLiteral("products"), QStringLiteral("PNAME"), QStringLiteral("pname"));
        // Stamped last, after every change of layout.
        setStamp(*db, 10, 5, 3);
        db->commitTrans();
    }

    // Id of the calcium row, set by makeOlderFile. The checks append it to their SQL text, so it
    // is of use only after that call.
    QVariant caId;
};

TEST_F(UpgradeTest, OlderFileIsUpgradedWithItsDataIntact)
{
    makeOlderFile();
    {
        ScriptedMessages msgs;   // an older file is upgraded without a word
        // An assertion rather than an expectation, because every later check reads the upgraded
        // file and would only add noise if the upgrade failed.
        ASSERT_TRUE(OpenAndVerifyDatabase(path(), false));
    }
    auto db = open();

    // Stamp.
    EXPECT_EQ(value(*db, QStringLiteral("select appMajor*1000000+appMinor*1000+appRevision as v from INF")).toLongLong(), 11000016);

    // Later tables made again with their seeds.
    EXPECT_EQ(value(*db, QStringLiteral("select name as v from STORAGES")).toString(), QStringLiteral("Склад №1"));
    EXPECT_EQ(count(*db, QStringLiteral("select * from NAMETABLE")), 43);

    // Initial values reach every existing row (numbers and Booleans); the day-menu number only the first.
    EXPECT_EQ(column(*db, QStringLiteral("select * from recipes order by id"), QStringLiteral("vih_kol")), (QVariantList{100, 100, 100}));
    EXPECT_EQ(count(*db, QStringLiteral("select * from recipes where isCard=0 and brutto2=0 and netto2=0")), 3);
    EXPECT_EQ(count(*db, QStringLiteral("select * from type_eating where Pes=0 and tip=0")), 2);
    EXPECT_EQ(column(*db, QStringLiteral("select * from type_eating order by id"), QStringLiteral("Kod")),
              (QVariantList{QStringLiteral("1"), QVariant()}));
    EXPECT_EQ(column(*db, QStringLiteral("select * from day_menu order by id"), QStringLiteral("nom")),
              (QVariantList{QStringLiteral("1"), QVariant()}));
    EXPECT_EQ(count(*db, QStringLiteral("select * from day_menu where filtr=0")), 2);
    EXPECT_EQ(count(*db, QStringLiteral("select * from MENUTR_POINT where kolN=0 and kolNv=0")), 2);

    // Every batch and order line belongs to the first store.
    EXPECT_EQ(column(*db, QStringLiteral("select * from storage order by id"), QStringLiteral("IDSS")), (QVariantList{1, 1, 1}));
    EXPECT_EQ(count(*db, QStringLiteral("select * from order_point where IDSS=1")), 2);

    // The order quantity and the card number are kept in their old columns and copied into the new ones.
    EXPECT_EQ(column(*db, QStringLiteral("select * from order_point order by id"), QStringLiteral("quantity1")),
              (QVariantList{2.5, 4.0}));
    EXPECT_EQ(column(*db, QStringLiteral("select * from order_point order by id"), QStringLiteral("quantity")),
              (QVariantList{2.5, 4.0}));
    EXPECT_EQ(fieldType(*db, QStringLiteral("card_recipes"), QStringLiteral("number1")), db::DaoType::Text);
    EXPECT_EQ(column(*db, QStringLiteral("select * from card_recipes order by id"), QStringLiteral("number")),
              (QVariantList{QStringLiteral("1а"), QStringLiteral("2а"), QStringLiteral("3а")}));
    EXPECT_EQ(count(*db, QStringLiteral("select * from card_recipes where pr_ca=0 and pr_b2=0 and id_receptur=1")), 3);

    // Tech-card vitamins migrated from the old columns; the missing vitamins created once and marked.
    EXPECT_EQ(count(*db, QStringLiteral("select * from CARD_VITAMIN")), 15);
    EXPECT_EQ(count(*db, QStringLiteral("select * from vitamin")), 6);
    EXPECT_EQ(count(*db, QStringLiteral("select * from vitamin where shname=\"Ca\"")), 1);
    EXPECT_EQ(value(*db, QStringLiteral("select kol as v from CARD_VITAMIN where id_card_recipes=2 and id_vitamin=") + caId.toString())
                  .toDouble(),
              20.0);
    EXPECT_EQ(count(*db, QStringLiteral("select * from vitamin where ispCard<>0")), 5);
    EXPECT_EQ(value(*db, QStringLiteral("select vname as v from vitamin where shname=\"C\"")).toString(), QStringLiteral("Витамин С"));
    // One FNORMS row with five amounts becomes five rows, one per vitamin.
    EXPECT_EQ(count(*db, QStringLiteral("select * from FNORMS_VIT")), 5);
    EXPECT_EQ(value(*db, QStringLiteral("select kol as v from FNORMS_VIT where id_vitamin=") + caId.toString()).toDouble(), 800.0);

    // Seasonal losses: potatoes four periods, carrots and beets two ending in December; "ё" matches nothing.
    EXPECT_EQ(count(*db, QStringLiteral("select * from SEZON where id_PRODUCT=1")), 4);
    // Months count from 0, so 11 is December and 7 is August: the first period runs to the end of
    // the year and the second starts the new one.
    EXPECT_EQ(column(*db, QStringLiteral("select * from SEZON where id_PRODUCT=2 order by idSEZ"), QStringLiteral("MES_O")),
              (QVariantList{11, 7}));
    EXPECT_EQ(count(*db, QStringLiteral("select * from SEZON where id_PRODUCT=3")), 0);
    EXPECT_EQ(count(*db, QStringLiteral("select * from SEZON where id_PRODUCT=4")), 2);
    EXPECT_EQ(count(*db, QStringLiteral("select * from SEZON where id_PRODUCT=5")), 0);

    // INF options: derived legal act, the cook's name, the user's own search choice kept.
    auto inf = db->openRecordset(QStringLiteral("INF"));
    EXPECT_EQ(inf->value(QStringLiteral("NewSanpin")).toInt(), 1);
    EXPECT_EQ(inf->value(QStringLiteral("ImPP")).toString(), QStringLiteral("Анна"));
    EXPECT_EQ(inf->value(QStringLiteral("Galka")).toInt(), -1);
    EXPECT_EQ(inf->value(QStringLiteral("allrazd")).toInt(), 0);

    // The value is computed from the row itself, quantity_eatings times quantity_vita: 3 * 0.35 =
    // 1.05. The tolerance allows for floating-point rounding.
    EXPECT_NEAR(value(*db, QStringLiteral("select qv as v from vitamin_report")).toDouble(), 1.05, 1e-6);
    // The share sum is 100 because makeOlderFile puts nothing into RASPS_CALL;
    // MenuTypeShareSumFollowsTheDistribution covers the filled distribution.
    EXPECT_EQ(count(*db, QStringLiteral("select * from type_menu where sezon=1 and allDays<>0 and sumdolpotr=100")), 2);
    EXPECT_EQ(column(*db, QStringLiteral("select * from receipt order by id"), QStringLiteral("nomerNaklText")),
              (QVariantList{QStringLiteral("15"), QVariant()}));
    EXPECT_EQ(value(*db, QStringLiteral("select status as v from SOBBLUD")).toInt(), -1);

    // Re-typed columns keep their values.
    EXPECT_EQ(fieldName(*db, QStringLiteral("PLSTOIM"), QStringLiteral("stoim")), QStringLiteral("STOIM"));
    EXPECT_EQ(fieldType(*db, QStringLiteral("PLSTOIM"), QStringLiteral("STOIM")), db::DaoType::Double);
    // The comparison is exact on purpose. The nearest Single to 7320.6 is 7320.60009765625, so a
    // plain widening to Double would carry that error along and fail here.
    EXPECT_EQ(value(*db, QStringLiteral("select STOIM as v from PLSTOIM")).toDouble(), 7320.6);
    EXPECT_EQ(fieldType(*db, QStringLiteral("products"), QStringLiteral("PNAME")), db::DaoType::Memo);
    // The name was inserted with spaces on both sides, so this also shows that the upgrade trims
    // it.
    EXPECT_EQ(column(*db, QStringLiteral("select * from products order by id"), QStringLiteral("PNAME")).first().toString(),
              QStringLiteral("Картофель молодой"));
    EXPECT_EQ(fieldType(*db, QStringLiteral("day_menu"), QStringLiteral("SUM")), db::DaoType::Double);
}

// The upgrade must be repeatable: a step that ran again and added rows or refilled values would
// make the second dump differ from the first.
TEST_F(UpgradeTest, UpgradedFileIsLeftAloneAtTheNextOpening)
{
    makeOlderFile();
    ASSERT_TRUE(OpenAndVerifyDatabase(path(), false));
    QString before;
    {
        auto db = open();
        before = dump(*db);
    }
    ScriptedMessages msgs;
    ASSERT_TRUE(OpenAndVerifyDatabase(path(), false));
    auto db = open();
    EXPECT_EQ(dump(*db), before);
}

// In the full upgrade IDSS is missing and every batch goes to store 1. Here IDSS is present and
// only rddate is gone, so adding the date must not trigger that assignment: stores 1, 2, 2 have to
// stay as they are and not become 1, 1, 1.
TEST_F(UpgradeTest, AddingTheReceiptDateKeepsEveryBatchInItsStore)
{
    makeCurrentFile();
    {
        auto db = open();
        insert(*db, QStringLiteral("STORAGES"), {{"name", QStringLiteral("Склад №2")}});
        for (int store : {1, 2, 2})
            insert(*db, QStringLiteral("storage"), {{"id_product", 1}, {"IDSS", store}});
        db->dropField(QStringLiteral("storage"), QStringLiteral("rddate"));
    }
    ASSERT_TRUE(OpenAndVerifyDatabase(path(), false));
    auto db = open();
    EXPECT_FALSE(fieldName(*db, QStringLiteral("storage"), QStringLiteral("rddate")).isEmpty());
    EXPECT_EQ(column(*db, QStringLiteral("select * from storage order by id"), QStringLiteral("IDSS")), (QVariantList{1, 2, 2}));
}

// Seeds belong to the creation of a table, not to its being empty. Otherwise rows that a user
// deleted would come back at the next opening. The potato product would receive four SEZON periods
// if that table were being created.
TEST_F(UpgradeTest, ExistingLaterTablesGetNoSeeds)
{
    makeCurrentFile();
    {
        auto db = open();
        db->execute(QStringLiteral("DELETE FROM STORAGES"));
        insert(*db, QStringLiteral("products"), {{"PNAME", QStringLiteral("Картофель")}});
    }
    ASSERT_TRUE(OpenAndVerifyDatabase(path(), false));
    auto db = open();
    EXPECT_EQ(count(*db, QStringLiteral("select * from STORAGES")), 0);
    EXPECT_EQ(count(*db, QStringLiteral("select * from SEZON")), 0);
}

TEST_F(UpgradeTest, MenuTypeShareSumFollowsTheDistribution)
{
    struct Case {
        const char* name;
        QVariantList rows;   // proz1, proz2, status triples
        QVariant expected;
    };
    // A row counts with proz2 when its status is set and with proz1 otherwise. The second case
    // gives 20 + 40 + 35 = 95, the third 60 + 40 = 100. With no rows the result is 100 and not 0.
    const Case cases[] = {
        {"empty distribution", {}, 100},
        {"sum 95", {20, 0, 0, 30, 40, -1, 35, 0, 0}, 95},
        {"sum 100 or more", {60, 0, 0, 10, 40, -1}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh file, or the distribution rows of the previous one would be
        // added to its sum. The handle opened at the end of the loop body is gone by then.
        QFile::remove(path());
        makeCurrentFile();
        {
            auto db = open();
            // Steps through whole triples; an empty list fails the condition at once and inserts
            // nothing.
            for (qsizetype i = 0; i + 2 < c.rows.size(); i += 3)
                insert(*db, QStringLiteral("RASPS_CALL"), {{"proz1", c.rows[i]}, {"proz2", c.rows[i + 1]}, {"status", c.rows[i + 2]}});
            // The first menu type leaves sumdolpotr unset and must receive the computed sum. The
            // second has its own value of 80, which must survive whatever the distribution says.
            insert(*db, QStringLiteral("type_menu"), {{"tname", QStringLiteral("пустое")}});
            insert(*db, QStringLiteral("type_menu"), {{"tname", QStringLiteral("своё")}, {"sumdolpotr", 80}});
        }
        ASSERT_TRUE(OpenAndVerifyDatabase(path(), false));
        auto db = open();
        EXPECT_EQ(column(*db, QStringLiteral("select * from type_menu order by id"), QStringLiteral("sumdolpotr")),
                  (QVariantList{c.expected.toDouble(), 80.0}));
    }
}

} // namespace

TEST_F(UpgradeTest, SeededRowsHoldTheirContents)
{
    makeOlderFile();
    {
        ScriptedMessages msgs;
        ASSERT_TRUE(OpenAndVerifyDatabase(path(), false));
    }
    auto db = open();

    // The captions of the search fields of each list (window code) and the column each one searches.
    const struct {
        const char* caption;
        int windowCode;
        int column;
    } captions[] = {
        {"Наименование", 0, 1},          {"Наименование", 1, 1},     {"Номер", 2, 1},
        {"Наименование", 2, 3},          {"Номер рецептуры", 2, 2},  {"Наименование", 3, 1},
        {"Краткое наименование", 3, 2},  {"Номер", 4, 1},            {"Наименование", 4, 2},
        {"Описание", 4, 13},             {"Наименование", 7, 1},     {"Группа продуктов", 8, 1},
        {"Продукт", 8, 2},               {"Наименование", 10, 1},    {"Наименование", 12, 1},
        {"Шифр", 12, 3},                 {"Наименование", 13, 1},    {"Краткое наименование", 13, 2},
        {"Продукт", 14, 1},              {"Наименование", 15, 1},    {"Витамин", 16, 2},
        {"Блюдо", 16, 3},                {"Продукт", 19, 1},         {"Номер", 22, 3},
        {"Номер", 24, 3},                {"Поставщик", 24, 5},       {"Номер", 25, 3},
        {"Номер", 28, 4},                {"Поставщик", 28, 6},       {"Наименование", 29, 1},
        {"Контактное лицо", 29, 2},      {"Телефон", 29, 3},         {"Адрес", 29, 4},
        {"Директор", 29, 5},             {"Наименование", 30, 1},    {"Номер", 32, 1},
        {"Наименование", 32, 3},         {"Номер рецептуры", 32, 2}, {"Наименование", 35, 1},
        {"Пользователь", 36, 1},         {"Наименование", 37, 1},    {"Наименование", 43, 1},
        {"Краткое наименование", 43, 2},
    };
    QStringList expected;
    for (const auto& c : captions)
        expected << QStringLiteral("%1|%2|%3").arg(QString::fromUtf8(c.caption)).arg(c.windowCode).arg(c.column);
    // Both lists use the same text form, such as "Наименование|0|1", and are compared in order. A
    // caption seeded in a different position therefore fails too, even if the same 43 rows are
    // present.
    QStringList stored;
    {
        auto rs = db->openRecordset(QStringLiteral("select * from NAMETABLE order by IDNT"));
        for (; !rs->eof(); rs->moveNext()) {
            stored << QStringLiteral("%1|%2|%3")
                          .arg(rs->value(QStringLiteral("namePole")).toString())
                          .arg(rs->value(QStringLiteral("nomTable")).toInt())
                          .arg(rs->value(QStringLiteral("xpole")).toInt());
        }
    }
    EXPECT_EQ(stored, expected);

    // The one currency, the base one.
    EXPECT_EQ(count(*db, QStringLiteral("select * from VALUTA")), 1);
    EXPECT_EQ(count(*db, QStringLiteral("select * from VALUTA where namev=\"Рубли\" and shnamev=\"руб.\" and status=-1")), 1);

    // The default seasonal losses of each product: its periods (first day and month, last day and month,
    // months from 0) with the loss percentage, in the order written.
    const struct {
        int product;
        const char* periods;
    } losses[] = {
        {1, "1.8-31.9:25 1.10-31.11:30 1.0-29.1:35 1.2-31.7:40"},   // "  Картофель молодой "
        {2, "1.8-31.11:20 1.0-31.7:25"},                           // "МОРКОВЬ столовая"
        {3, ""},                                                   // "Свёкла": "ё" is not "е"
        {4, "1.8-31.11:20 1.0-31.7:25"},                           // "Свекла  "
        {5, ""},                                                   // "Молоко"
    };
    for (const auto& l : losses) {
        QStringList periods;
        auto rs = db->openRecordset(QStringLiteral("select * from SEZON where id_PRODUCT=%1 order by idSEZ").arg(l.product));
        for (; !rs->eof(); rs->moveNext()) {
            periods << QStringLiteral("%1.%2-%3.%4:%5")
                           .arg(rs->value(QStringLiteral("DAY_N")).toInt())
                           .arg(rs->value(QStringLiteral("MES_N")).toInt())
                           .arg(rs->value(QStringLiteral("DAY_O")).toInt())
                           .arg(rs->value(QStringLiteral("MES_O")).toInt())
                           .arg(rs->value(QStringLiteral("PROZ")).toDouble());
        }
        // A product without periods yields an empty list, which joins to an empty text and so
        // matches the "" entries above.
        EXPECT_EQ(periods.join(QLatin1Char(' ')), QString::fromUtf8(l.periods)) << "product " << l.product;
    }
}

// A file of the version before the organisation card had its registration reason code gains the column
// at its opening, empty, and keeps everything it held: the card as typed, every other table and row.
TEST_F(UpgradeTest, AFileWithoutTheReasonCodeGainsItAndLosesNothing)
{
    makeCurrentFile();
    QString before;
    {
        auto db = open();
        db->execute(QStringLiteral("UPDATE INF SET Naim='Детский сад №5', INN='7701234567', okpo='41234567', famB='Иванова'"));
        insert(*db, QStringLiteral("products"), {{"PNAME", QStringLiteral("Молоко")}});
        dropColumns(*db, QStringLiteral("INF"), {QStringLiteral("KPP")});
        ASSERT_TRUE(fieldName(*db, QStringLiteral("INF"), QStringLiteral("KPP")).isEmpty());
        // Taken after the column is dropped, so it describes the file exactly as the opening code
        // will find it.
        before = dump(*db);
    }
    {
        ScriptedMessages msgs;   // without a word
        ASSERT_TRUE(OpenAndVerifyDatabase(path(), false));
    }
    auto db = open();
    EXPECT_EQ(fieldName(*db, QStringLiteral("INF"), QStringLiteral("kpp")), QStringLiteral("KPP"));
    EXPECT_EQ(fieldType(*db, QStringLiteral("INF"), QStringLiteral("KPP")), db::DaoType::Text);
    EXPECT_EQ(count(*db, QStringLiteral("select * from INF")), 1);
    // The new column must be null, not an empty text.
    EXPECT_TRUE(value(*db, QStringLiteral("select KPP as v from INF")).isNull());
    EXPECT_EQ(value(*db, QStringLiteral("select INN as v from INF")).toString(), QStringLiteral("7701234567"));
    // The card takes a code at once.
    db->execute(QStringLiteral("UPDATE INF SET KPP='770101001'"));
    EXPECT_EQ(value(*db, QStringLiteral("select KPP as v from INF")).toString(), QStringLiteral("770101001"));
    // Without the new column the file is what it was.
    dropColumns(*db, QStringLiteral("INF"), {QStringLiteral("KPP")});
    EXPECT_EQ(dump(*db), before);
}

// A file of the version before products had their perishable mark gains it at its opening: the products
// that keep at most a week are marked (the journal of perishable food lists what it listed before), the
// others not, and nothing else changes.
TEST_F(UpgradeTest, AFileWithoutThePerishableMarkMarksWhatKeepsAtMostAWeek)
{
    makeCurrentFile();
    QString before;
    // The unit codes are 1 for hours, 2 for days, 3 for weeks and 4 for months, so the number
    // alone decides nothing: 36 hours is a day and a half and is marked, 12 months is not. One
    // week sits exactly on the limit and counts as perishable. A time of 0 means that none was
    // given, not that the product spoils at once.
    const struct {
        const char* name;
        int time, period;
        bool perishable;
    } products[] = {
        {"Молоко", 5, 2, true},        // days
        {"Хлеб", 36, 1, true},         // hours
        {"Фарш", 1, 3, true},          // a week
        {"Сметана", 14, 2, false},     // two weeks: the user marks it if the kitchen says so
        {"Крупа", 12, 4, false},       // months
        {"Соль", 0, 0, false},         // no storage time
    };
    {
        auto db = open();
        for (const auto& p : products)
            insert(*db, QStringLiteral("products"),
                   {{"PNAME", QString::fromUtf8(p.name)}, {"time_storage", p.time}, {"time_period", p.period}});
        dropColumns(*db, QStringLiteral("PRODUCTS"), {QStringLiteral("perishable")});
        ASSERT_TRUE(fieldName(*db, QStringLiteral("PRODUCTS"), QStringLiteral("perishable")).isEmpty());
        before = dump(*db);
    }
    {
        ScriptedMessages msgs;   // without a word
        ASSERT_TRUE(OpenAndVerifyDatabase(path(), false));
    }
    auto db = open();
    EXPECT_EQ(fieldType(*db, QStringLiteral("PRODUCTS"), QStringLiteral("perishable")), db::DaoType::Boolean);
    // The name is placed between single quotes in the SQL, so names added to the table above must
    // not contain an apostrophe.
    for (const auto& p : products)
        EXPECT_EQ(value(*db, QStringLiteral("select perishable as v from products where PNAME='%1'").arg(QString::fromUtf8(p.name))).toInt() != 0,
                  p.perishable)
            << p.name;
    // Needed besides the loop above, because a null also converts to 0 there and would pass for
    // "not perishable".
    EXPECT_EQ(count(*db, QStringLiteral("select * from products where perishable is null")), 0);
    dropColumns(*db, QStringLiteral("PRODUCTS"), {QStringLiteral("perishable")});
    EXPECT_EQ(dump(*db), before);
}
