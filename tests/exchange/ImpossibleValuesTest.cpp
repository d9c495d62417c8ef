// No impossible value from a file is stored: a reference package (its products and legal-act files)
// and a tech card file each refuse a record holding a number outside what its field allows, naming the
// file, the record and the field, and count what they refused; the database stays byte for byte as it
// was.
#include "data/common/AppState.h"
#include "logic/exchange/PackageLoader.h"
#include "logic/exchange/TechCardExchange.h"
#include "platform/db/Database.h"
#include "platform/zip/ZipArchive.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"
#include "support/TemplateDatabase.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Row {
    const char* what;
    QByteArray inside;   // the file's records
    QString refusal;     // the line that names the record, the field and the reason
};

class ImpossibleValuesTest : public ::testing::Test {
protected:
    // A fresh database for each row, closed and opened again so that its file is as a start leaves it.
    void freshDatabase()
    {
        appState().currentDatabase.reset();
        m_file = m_dir.file(QStringLiteral("work%1.db").arg(++m_rows));
        ASSERT_TRUE(QFile::copy(EmptyReferenceBooksTemplate(), m_file));
        QFile(m_file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        appState().currentDatabase = db::Database::open(m_file);
        appState().currentDatabase->close();
        m_before = bytesOf(m_file);
        appState().currentDatabase = db::Database::open(m_file);
    }
    void expectUnchanged()
    {
        appState().currentDatabase->close();
        appState().currentDatabase.reset();
        EXPECT_EQ(bytesOf(m_file), m_before) << "the database file changed";
    }
    void TearDown() override { appState().currentDatabase.reset(); }

    QString package(const QString& name, const QByteArray& body)
    {
        const QString path = m_dir.file(QStringLiteral("package%1.zip").arg(m_rows));
        EXPECT_TRUE(ZipArchive::write(path, {{name, kDeclaration + "<entities>" + body + "</entities>"}}));
        return path;
    }

    TempDir m_dir;
    QString m_file;
    QByteArray m_before;
    int m_rows = 0;
};

}  // namespace

TEST_F(ImpossibleValuesTest, AProductsFileRefusesEveryRecordHoldingAnImpossibleNumber)
{
    const auto product = [](const QByteArray& inside) { return "<products><product><pname>Сыр</pname>" + inside + "</product></products>"; };
    const QString record = QStringLiteral("раздел «products», запись 1 «Сыр», ");
    const Row rows[] = {
        {"negative protein", product("<protein>-5</protein>"), record + QStringLiteral("поле «Белки, г»: значение «-5» отрицательно")},
        {"more fat than 100 g hold", product("<fat>100,5</fat>"), record + QStringLiteral("поле «Жиры, г»: значение «100,5» больше возможного (100)")},
        {"1e30 kcal", product("<calories>1e30</calories>"), record + QStringLiteral("поле «Калорий, ккал»: значение «1e30» больше возможного (900)")},
        {"waste of 150 %", product("<procNe>150</procNe>"),
         record + QStringLiteral("поле «% несъедобной части»: значение «150» больше возможного (100)")},
        {"a storage time of 99 999 999", product("<time_storage>99999999</time_storage>"),
         record + QStringLiteral("поле «Срок хранения»: значение «99999999» больше возможного (100000)")},
        {"a storage time in parts", product("<time_storage>2,5</time_storage>"),
         record + QStringLiteral("поле «Срок хранения»: значение «2,5» должно быть целым числом")},
        {"a negative price", product("<plpris>-1</plpris>"), record + QStringLiteral("поле «Плановая цена»: значение «-1» отрицательно")},
        {"a vitamin of -7", product("<vitamin_quantitys><vq><shname>C</shname><quantity>-7</quantity></vq></vitamin_quantitys>"),
         record + QStringLiteral("витамин «C», поле «Содержание на 100 г»: значение «-7» отрицательно")},
        {"a seasonal loss of 150 %",
         product("<sezons><s><day_n>1</day_n><mes_n>8</mes_n><day_o>31</day_o><mes_o>9</mes_o><proz>150</proz></s></sezons>"),
         record + QStringLiteral("сезонные потери, поле «Процент потерь»: значение «150» больше возможного (100)")},
        {"a thirteenth month", product("<sezons><s><day_n>1</day_n><mes_n>13</mes_n><day_o>31</day_o><mes_o>9</mes_o><proz>5</proz></s></sezons>"),
         record + QStringLiteral("сезонные потери, поле «Месяц начала»: значение «13» больше возможного (12)")},
        {"a unit of no grams", "<ed_izmers><ed_izmer><ename>пусто</ename><koef>0</koef></ed_izmer></ed_izmers>",
         QStringLiteral("раздел «ed_izmers», запись 1 «пусто», поле «Коэффициент пересчета в граммы»: значение «0» должно быть больше 0")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        freshDatabase();
        PackageLoadContext context;
        context.database = appState().currentDatabase.get();
        context.unpackFolder = m_dir.file(QStringLiteral("Tempp"));
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Из файла \"Продукты.xml\" не загружены записи с невозможными значениями: 1.\n") + r.refusal);
        EXPECT_TRUE(LoadReferencePackage(context, package(QStringLiteral("Продукты.xml"), r.inside), QString(), true));
        EXPECT_TRUE(msgs.allUsed()) << msgs.shown().join('\n').toStdString();
        expectUnchanged();
    }
}

TEST_F(ImpossibleValuesTest, ALegalActFileWithAnImpossibleNormIsNotLoaded)
{
    const auto eater = [](const QByteArray& inside) {
        return "<sanpin>СанПиН</sanpin><type_eating><shname>1-3</shname><ename>Ясли</ename><type_menu><tname>Детский сад</tname></type_menu>"
               + inside + "</type_eating>";
    };
    const Row rows[] = {
        {"a negative fat norm", eater("<fnorms><f><nfat>-47</nfat><nprotein>42</nprotein></f></fnorms>"),
         QStringLiteral("тип «1-3», раздел «fnorms», строка 1, поле «Жиры, г»: значение «-47» отрицательно")},
        {"a vitamin norm of 1e30", eater("<fnorms><f><nfat>47</nfat><fnorms_vits><v><shname>C</shname><kol>1e30</kol></v></fnorms_vits></f></fnorms>"),
         QStringLiteral("тип «1-3», раздел «fnorms_vits», строка 1, поле «Норма витамина»: значение «1e30» больше возможного (100000)")},
        {"a negative dish volume", eater("<sobbluds><s><ename>Завтрак</ename><objemmin>-350</objemmin></s></sobbluds>"),
         QStringLiteral("тип «1-3», раздел «sobbluds», строка 1, поле «Объем блюд, г»: значение «-350» отрицательно")},
        {"a food norm of a billion grams", eater("<normss><n><gname>Молоко</gname><norm>1000000000</norm></n></normss>"),
         QStringLiteral("тип «1-3», раздел «normss», строка 1, поле «Норма»: значение «1000000000» больше возможного (100000)")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        freshDatabase();
        PackageLoadContext context;
        context.database = appState().currentDatabase.get();
        context.unpackFolder = m_dir.file(QStringLiteral("Tempp"));
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Файл \"СанПиН.xml\" не был загружен: в нем нормы с невозможными значениями: 1.\n") + r.refusal
                    + QStringLiteral("\nСправочники остались без изменений."));
        EXPECT_FALSE(LoadReferencePackage(context, package(QStringLiteral("СанПиН.xml"), r.inside), QString(), true));
        EXPECT_TRUE(msgs.allUsed()) << msgs.shown().join('\n').toStdString();
        expectUnchanged();
    }
}

TEST_F(ImpossibleValuesTest, ATechCardFileRefusesEveryCardHoldingAnImpossibleNumber)
{
    const auto card = [](const QByteArray& inside, const QByteArray& weight = "<weight><type>1-3</type><output1>200</output1></weight>") {
        return "<recipe><name>Каша</name><type>Каши</type><author><namev>Сборник</namev><namesh>С</namesh></author>" + weight + inside
               + "</recipe>";
    };
    const QByteArray milk = "<ingredient><name>Молоко</name><brutto>100</brutto><netto>100</netto></ingredient>";
    const auto product = [](const QByteArray& inside) {
        return "<ingredient><name>Сыр</name><brutto>10</brutto><netto>10</netto><product>" + inside + "</product></ingredient>";
    };
    const QString place = QStringLiteral("рецептура 1 «Каша»: ");
    const Row rows[] = {
        {"an output of -3", card(milk, "<weight><type>1-3</type><output1>-3</output1></weight>"),
         place + QStringLiteral("выход для «1-3», поле «Выход, г»: значение «-3» отрицательно")},
        {"an output of 1e30", card(milk, "<weight><type>3-7</type><output1>1e30</output1></weight>"),
         place + QStringLiteral("выход для «3-7», поле «Выход, г»: значение «1e30» больше возможного (100000)")},
        {"a second output of 1e9", card(milk, "<weight><type>1-3</type><output1>200</output1><output2>1e9</output2></weight>"),
         place + QStringLiteral("выход для «1-3», поле «Выход 2, г»: значение «1e9» больше возможного (100000)")},
        {"negative protein", card("<nutrition><protein>-5</protein></nutrition>" + milk),
         place + QStringLiteral("состав, «protein», поле «Белки, г»: значение «-5» отрицательно")},
        {"1e30 kcal", card("<nutrition><calories>1e30</calories></nutrition>" + milk),
         place + QStringLiteral("состав, «calories», поле «Калорий, ккал»: значение «1e30» больше возможного (900)")},
        {"a vitamin of -7", card("<nutrition><C>-7</C></nutrition>" + milk),
         place + QStringLiteral("состав, «C», поле «Содержание на 100 г»: значение «-7» отрицательно")},
        {"a cost that is no number", card("<cost>NaN</cost>" + milk), place + QStringLiteral("поле «Плановая стоимость»: «NaN» не является числом")},
        {"a stored fat of -1", card("<stored><fat>-1</fat></stored>" + milk), place + QStringLiteral("поле «Жиры, г»: значение «-1» отрицательно")},
        {"a negative gross weight", card("<ingredient><name>Молоко</name><brutto>-1</brutto><netto>1</netto></ingredient>"),
         place + QStringLiteral("строка 1 («Молоко»), поле «Вес-брутто, г»: значение «-1» отрицательно")},
        {"a product wasting 150 %", card(product("<procNe>150</procNe>")),
         place + QStringLiteral("строка 1 («Сыр»), продукт: поле «% несъедобной части»: значение «150» больше возможного (100)")},
        {"a product vitamin of -1", card(product("<Fe>-1</Fe>")),
         place + QStringLiteral("строка 1 («Сыр»), продукт: витамин «Fe», поле «Содержание на 100 г»: значение «-1» отрицательно")},
        {"a product seasonal loss of 200 %", card(product("<sezon><proz>200</proz></sezon>")),
         place + QStringLiteral("строка 1 («Сыр»), продукт: поле «Процент потерь»: значение «200» больше возможного (100)")},
        {"a unit of -1000 g", card(product("<ed_izmer><n>кг</n><k>-1000</k></ed_izmer>")),
         place + QStringLiteral("строка 1 («Сыр»), единица измерения: поле «Коэффициент пересчета в граммы»: значение «-1000» отрицательно")},
    };
    const auto chooser = techCardFileChooser();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        freshDatabase();
        const QString path = m_dir.file(QStringLiteral("cards%1.xml").arg(m_rows));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(kDeclaration + "<entities>" + r.inside + "</entities>");
        }
        techCardFileChooser() = [path](bool, const QString&) { return path; };
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Из файла \"%1\" не загружены технологические карты с невозможными значениями: 1.\n")
                        .arg(QDir::toNativeSeparators(path))
                    + r.refusal)
            .expect(QStringLiteral("Загружено технологических карт: 0. Не загружено из-за невозможных значений: 1."));
        EXPECT_FALSE(ImportTechCardsFromChosenFile());
        EXPECT_TRUE(msgs.allUsed()) << msgs.shown().join('\n').toStdString();
        expectUnchanged();
    }
    techCardFileChooser() = chooser;
}
