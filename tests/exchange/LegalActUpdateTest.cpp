/*
 * Runs the legal act import against a template database and checks both the stored rows and the
 * protocol it writes. The fixture inserts one menu type, one eater type and six products; each
 * test then adds the older rows, parses an XML text and passes it to the import functions. These
 * find their rows through the ids and names set up here, and append their messages to a shared
 * TransitionProtocol, so the order of calls decides the expected text. The second test also writes
 * the protocol to disk and reads it back.
 */
#include "data/common/AppState.h"
#include "logic/exchange/LegalActUpdate.h"
#include "platform/core/Folders.h"
#include "support/TemplateDatabase.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Tables handed to the template database. The tests count whole tables and read rows by table name
// alone, so the tables counted or read that way must hold nothing beyond what the test and the
// import put there.
const QStringList kReferenceTables = {
    QStringLiteral("vitamin"), QStringLiteral("products"), QStringLiteral("eating"), QStringLiteral("type_eating"),
    QStringLiteral("type_menu"), QStringLiteral("FNORMS"), QStringLiteral("FNORMS_VIT"), QStringLiteral("SOBBLUD"),
    QStringLiteral("norms"), QStringLiteral("NORMS_POINT"), QStringLiteral("replace"), QStringLiteral("RASPS_CALL")};

// Wraps the fragment in a single root, so a test can list type_eating, rasps_calls and replaces
// side by side and still have well-formed XML. EXPECT is used because ASSERT needs a function
// returning void; after a parse failure the test therefore runs on.
XmlDocument parsed(const QByteArray& body)
{
    XmlDocument document;
    EXPECT_TRUE(document.loadText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<entities>" + body + "</entities>"));
    return document;
}

class LegalActUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        appState().regimeVariant = 4;   // the whole day: norms are taken as they stand
        appState().newSanpinSch = 4;
        // Starts at 75 so that the later check for 100 shows that the import itself updated the
        // menu type.
        m_menu = m_db.insert(QStringLiteral("type_menu"), {{"tname", QStringLiteral("Сад")}, {"sumdolpotr", 75}}).toLongLong();
        m_type = m_db.insert(QStringLiteral("type_eating"), {{"shname", QStringLiteral("3-7")}, {"id_type_menu", m_menu}, {"tip", 0}})
                     .toLongLong();
        for (const char* name : {"Молоко", "Кефир", "Морковь", "Печень", "Язык", "Колбаса"})
            m_products[QString::fromUtf8(name)] = m_db.insert(QStringLiteral("products"), {{"PNAME", QString::fromUtf8(name)}}).toLongLong();
    }

    // Returns the id of the new row, so a test can attach dependent rows to it. The product must
    // be one inserted in SetUp: QHash::value gives 0 for an unknown name, without an error.
    long long norm(const char* group, const char* product, double value)
    {
        return m_db.insert(QStringLiteral("norms"), {{"id_type_eating", m_type}, {"gname", QString::fromUtf8(group)},
                                                      {"id_product", m_products.value(QString::fromUtf8(product))}, {"norm", value}})
            .toLongLong();
    }
    // Looks up by product only, ignoring group and eater type, so it is unambiguous only while a
    // product has a single norm row.
    QVariant normOf(const char* product, const char* field)
    {
        return m_db.value(QStringLiteral("SELECT * FROM norms WHERE id_product = %1").arg(m_products.value(QString::fromUtf8(product))),
                          QString::fromLatin1(field));
    }

    TemplateDatabase m_db{1, kReferenceTables};
    long long m_menu = 0;
    long long m_type = 0;
    QHash<QString, long long> m_products;
    TransitionProtocol m_protocol;
};

TEST_F(LegalActUpdateTest, FoodNormsFoundUnderOlderGroupNamesTakeTheCurrentNameAndNorm)
{
    // Milk and kefir share an older group name, but only milk differs from the file's 450. That
    // separates a row that is renamed along with its new norm from one left untouched.
    norm("Молоко, молочные и кисломолочные продукты", "Молоко", 390);
    norm("Молоко, молочные и кисломолочные продукты", "Кефир", 450);
    norm("Овощи, зелень", "Морковь", 300);
    const long long sausage = norm("Колбасные изделия", "Колбаса", 5);
    // Hangs on the sausage norm through id_norms, to show that deleting the norm also clears its
    // dependent rows.
    m_db.insert(QStringLiteral("NORMS_POINT"), {{"id_norms", sausage}, {"id_eating", 1}, {"kol", 5}});
    // Carrot comes twice: first under the long group name with 325, then under the short one with
    // 1. If the second entry were applied as well, the stored 325 would be overwritten or a second
    // row added. The sausage entry has no group name, so it does not keep the stored sausage group
    // alive.
    const XmlDocument file = parsed(R"(<type_eating><shname>3-7</shname>
      <normss>
        <n><gname>Молоко, молочная и кисломолочная продукция</gname><pname>Молоко</pname><norm>450</norm></n>
        <n><gname>Овощи (свежие, замороженные, консервированные)</gname><pname>Морковь</pname><norm>325</norm></n>
        <n><gname>Овощи</gname><pname>Морковь</pname><norm>1</norm></n>
        <n><gname>Субпродукты (печень, язык, сердце)</gname><pname>Печень</pname><norm>20</norm></n>
        <n><gname>Субпродукты (печень, язык, сердце)</gname><pname>Язык</pname><norm>20</norm></n>
        <n><pname>Колбаса</pname><norm>3</norm></n>
      </normss></type_eating>)");

    ImportLegalActEaterTypes(m_db.database(), file, true, false, QStringLiteral("%1||3-7/*/").arg(m_type), m_protocol);

    EXPECT_EQ(normOf("Молоко", "gname").toString(), QStringLiteral("Молоко, молочная и кисломолочная продукция"));
    EXPECT_DOUBLE_EQ(normOf("Молоко", "norm").toDouble(), 450);
    EXPECT_EQ(normOf("Кефир", "gname").toString(), QStringLiteral("Молоко, молочные и кисломолочные продукты"))
        << "a row that already has the new norm keeps its older name";
    EXPECT_DOUBLE_EQ(normOf("Морковь", "norm").toDouble(), 325) << "the shorter group \"Овощи\" is an older name, handled";
    EXPECT_DOUBLE_EQ(normOf("Печень", "norm").toDouble(), 20) << "the product that opens a new group is added";
    EXPECT_DOUBLE_EQ(normOf("Язык", "norm").toDouble(), 20);
    EXPECT_EQ(m_db.count(QStringLiteral("SELECT * FROM norms WHERE gname = \"Колбасные изделия\"")), 0);
    EXPECT_EQ(m_db.count(QStringLiteral("NORMS_POINT")), 0) << "the deleted norm's splits go with it";
    EXPECT_DOUBLE_EQ(m_db.value(QStringLiteral("SELECT * FROM type_menu WHERE id = %1").arg(m_menu), QStringLiteral("sumdolpotr")).toDouble(), 100);

    const QStringList expected = {
        QString(), QString(), QStringLiteral("Редактирование справочника суточные нормы типа довольствующихся 3-7:"),
        QStringLiteral("Изменена норма для типа: 3-7 в группе МОЛОКО, МОЛОЧНАЯ И КИСЛОМОЛОЧНАЯ ПРОДУКЦИЯ продукт МОЛОКО"),
        QStringLiteral("Изменена норма для типа: 3-7 в группе ОВОЩИ (СВЕЖИЕ, ЗАМОРОЖЕННЫЕ, КОНСЕРВИРОВАННЫЕ) продукт МОРКОВЬ"),
        QStringLiteral("Добавлена норма для типа: 3-7 в группе СУБПРОДУКТЫ (ПЕЧЕНЬ, ЯЗЫК, СЕРДЦЕ) продукт ПЕЧЕНЬ"),
        QStringLiteral("Добавлена норма для типа: 3-7 в группе СУБПРОДУКТЫ (ПЕЧЕНЬ, ЯЗЫК, СЕРДЦЕ) продукт ЯЗЫК"),
        QStringLiteral("Удалена норма для типа: 3-7 для группы КОЛБАСНЫЕ ИЗДЕЛИЯ")};
    // Changes and additions follow the order of the file and the deletion comes last. Kefir, the
    // short vegetable group and the sausage entry without a group leave no line, and group and
    // product names appear in capitals.
    EXPECT_EQ(m_protocol.lines, expected);

    // A fresh protocol is needed, since m_protocol already holds the eight lines of the first run.
    TransitionProtocol again;
    ImportLegalActEaterTypes(m_db.database(), file, true, false, QStringLiteral("%1||3-7/*/").arg(m_type), again);
    EXPECT_EQ(again.lines.size(), 4) << again.lines.join(QLatin1Char('|')).toStdString() << ": a second run changes nothing";
}

TEST_F(LegalActUpdateTest, PhysiologicalNormsVolumesDistributionAndReplacements)
{
    const long long vitaminC = m_db.insert(QStringLiteral("vitamin"), {{"vname", QStringLiteral("Витамин C")}, {"shname", QStringLiteral("C")}}).toLongLong();
    const long long breakfast = m_db.insert(QStringLiteral("eating"), {{"ename", QStringLiteral("Завтрак")}}).toLongLong();
    const long long idf = m_db.insert(QStringLiteral("FNORMS"), {{"id_type_eating", m_type}, {"nfat", 40}}).toLongLong();
    m_db.insert(QStringLiteral("FNORMS_VIT"), {{"idf", idf}, {"id_vitamin", vitaminC}, {"kol", 0.9}});
    m_db.insert(QStringLiteral("SOBBLUD"), {{"id_type_eating", m_type}, {"id_eating", breakfast}, {"objemMin", 350}, {"status", 0}});
    // Matches the first rasps_calls entry below, so that entry must find this row instead of
    // adding another. Its kind of -1 is what the second entry must not inherit.
    m_db.insert(QStringLiteral("RASPS_CALL"), {{"id_eating", breakfast}, {"status", -1}, {"proz1", 20}, {"proz2", 25}, {"vidTipDovl", -1}});
    m_db.insert(QStringLiteral("replace"), {{"id_product", m_products[QStringLiteral("Молоко")]},
                                            {"id_product_replace", m_products[QStringLiteral("Кефир")]}, {"pr_weight", 12.5}, {"repl_weight", 10}});
    // Each section pairs a usable entry with an edge case, except the replacements. The numbers
    // 0,9 and 12,5 use a decimal comma although the database holds 0.9 and 12.5, and ЗАВТРАК must
    // match the stored Завтрак despite its case. Ужин is not among the stored meals, so it takes
    // the path for a new meal.
    const XmlDocument file = parsed(R"(<type_eating><shname>3-7</shname>
        <fnorms><f><nfat>47</nfat><fnorms_vits><v><shname>C</shname><kol>0,9</kol></v><v><kol>5</kol></v></fnorms_vits></f></fnorms>
        <sobbluds><s><ename>Завтрак</ename><objemmin>350</objemmin><objemmax>400</objemmax></s><s><objemmin>1</objemmin></s></sobbluds>
      </type_eating>
      <rasps_calls>
        <r><eating><n>ЗАВТРАК</n></eating><status>true</status><shname>Школа</shname><proz1>20</proz1><proz2>25</proz2></r>
        <r><eating><n>Ужин</n><t>18:30</t></eating><status>false</status><proz1>15</proz1></r>
      </rasps_calls>
      <replaces><r><pname>Молоко</pname><pname_replace>Кефир</pname_replace><pr_weight>12,5</pr_weight><repl_weight>11</repl_weight></r></replaces>)");

    // All three calls append to the same protocol: the first yields the physiological and volume
    // sections, the next two the distribution and the replacements. Swapping them would break the
    // expected list.
    ImportLegalActEaterTypes(m_db.database(), file, true, false, QStringLiteral("%1||3-7/*/").arg(m_type), m_protocol);
    ImportNutrientDistribution(m_db.database(), file, m_protocol);
    ImportReplacements(m_db.database(), file, m_protocol);

    EXPECT_DOUBLE_EQ(m_db.value(QStringLiteral("FNORMS"), QStringLiteral("nfat")).toDouble(), 47);
    EXPECT_EQ(m_db.count(QStringLiteral("FNORMS")), 1);
    EXPECT_EQ(m_db.count(QStringLiteral("FNORMS_VIT")), 1) << "the vitamin norm without a short name is skipped";
    // The minimum of 350 is the same on both sides; the new maximum of 400 is what makes this a
    // change, and the status moves from 0 to -1 with it.
    EXPECT_EQ(m_db.value(QStringLiteral("SOBBLUD"), QStringLiteral("status")).toInt(), -1);
    EXPECT_DOUBLE_EQ(m_db.value(QStringLiteral("SOBBLUD"), QStringLiteral("objemMax")).toDouble(), 400);
    EXPECT_EQ(m_db.count(QStringLiteral("SOBBLUD")), 1) << "the volume without a meal is skipped";
    EXPECT_EQ(m_db.count(QStringLiteral("RASPS_CALL")), 2);
    // The second entry is picked by its proz1 of 15, as the breakfast row has 20.
    EXPECT_EQ(m_db.value(QStringLiteral("SELECT * FROM RASPS_CALL WHERE proz1 = 15"), QStringLiteral("vidTipDovl")).toInt(), 0)
        << "an entry without a kind never takes the kind of the entry before";
    EXPECT_DOUBLE_EQ(m_db.value(QStringLiteral("replace"), QStringLiteral("repl_weight")).toDouble(), 11);

    const QStringList expected = {
        QString(), QString(), QStringLiteral("Редактирование справочника Физиологические нормы для типа довольствующихся 3-7:"),
        QString(), QStringLiteral("Редактирование"),
        QString(), QString(), QStringLiteral("Редактирование справочника суммарные объемы блюд для типа довольствующихся 3-7:"),
        QStringLiteral("Изменен суммарный объем блюд для типа: 3-7 прием пищи ЗАВТРАК"),
        QString(), QString(), QStringLiteral("Редактирование справочника Распределение пищевых веществ и энергии:"),
        QString(), QStringLiteral("Строка со значениями:"), QStringLiteral("Прием пищи: ЗАВТРАК"),
        QString(), QStringLiteral("Строка со значениями:"), QStringLiteral("Новый прием пищи: Ужин"), QStringLiteral("Добавлено новое значение"),
        QString(), QString(), QStringLiteral("Редактирование справочника Замены:"),
        QString(), QStringLiteral("Строка со значениями:"), QStringLiteral("Продукт: Молоко"), QStringLiteral("Продукт-заменитель: Кефир"),
        QStringLiteral("Строка отредактирована")};
    EXPECT_EQ(m_protocol.lines, expected);

    m_protocol.write(true);
    QFile log(Folders::dataFile(QStringLiteral("logNewSanpin.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Compares the whole file, so the blank separator lines and the closing line break count too,
    // and any text left from an earlier write would fail here.
    EXPECT_EQ(QString::fromUtf8(log.readAll()), expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

}  // namespace
