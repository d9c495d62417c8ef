// No impossible value from a file is stored: a reference package (its products and legal-act files)
// and a tech card file each refuse a record holding a number outside what its field allows, naming the
// file, the record and the field, and count what they refused; the database stays byte for byte as it
// was.
#include "data/common/AppState.h"
#include "logic/exchange/PackageLoader.h"
#include "logic/exchange/TechCardExchange.h"
#include "platform/core/Folders.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/zip/ZipArchive.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"
#include "support/TemplateDatabase.h"

#include <QDir>
#include <QFile>
#include <cstring>
#include <functional>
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

    // Loads a package as a first start does (its ready plan-menus too) into the current database.
    bool loadPackage(const QString& path)
    {
        PackageLoadContext context;
        context.database = appState().currentDatabase.get();
        context.unpackFolder = m_dir.file(QStringLiteral("Tempp"));
        context.fillPlanMenu = true;
        return LoadReferencePackage(context, path, QString(), true);
    }

    QString package(const QString& name, const QByteArray& body)
    {
        const QString path = m_dir.file(QStringLiteral("package%1.zip").arg(m_rows));
        EXPECT_TRUE(ZipArchive::write(path, {{name, kDeclaration + "<entities>" + body + "</entities>"}}));
        return path;
    }

    // The kindergarten package a first start loads, as its entries.
    static QList<ZipEntry> shippedPackage()
    {
        const auto shipped = ZipArchive::readAll(Folders::programFile(QStringLiteral("Примеры/Детский сад/Корвел 2026.zip")));
        EXPECT_TRUE(shipped.has_value());
        return shipped.value_or(QList<ZipEntry>());
    }

    // Writes `entries` as the next "Корвел N.zip" and loads it: it is refused with one message that counts one
    // record, starts with `opening` after that count and holds `refusal`; the database stays as it was.
    void expectShippedRefused(const QList<ZipEntry>& entries, const QString& opening, const QString& refusal)
    {
        const QString path = m_dir.file(QStringLiteral("Корвел %1.zip").arg(m_rows));
        ASSERT_TRUE(ZipArchive::write(path, entries));
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Пакет \"Корвел %1.zip\" не был загружен: в нем записи с невозможными значениями: 1.\n").arg(m_rows) + opening);
        EXPECT_FALSE(loadPackage(path));
        EXPECT_EQ(msgs.shown().size(), 1) << msgs.shown().join('\n').toStdString();
        EXPECT_TRUE(msgs.shown().value(0).contains(refusal)) << msgs.shown().join('\n').toStdString();
        expectUnchanged();
    }

    // The shipped package with its recipe collection's first recipe changed by `change`, which is given the
    // file and where the recipe's name starts and says what it found missing (empty when it changed the
    // recipe); loading it is refused naming that recipe and `refusal`.
    void expectFirstRecipeChangeRefused(const std::function<QString(QByteArray&, qsizetype)>& change, const QString& refusal)
    {
        QList<ZipEntry> entries = shippedPackage();
        QString recipe;
        for (ZipEntry& e : entries) {
            if (!e.name.endsWith(QStringLiteral("Сборник технологических карт.xml")))
                continue;
            const qsizetype name = e.data.indexOf("<name>");
            recipe = QString::fromUtf8(e.data.mid(name + 6, e.data.indexOf("</name>", name) - name - 6));
            const QString missing = change(e.data, name);
            ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
        }
        ASSERT_FALSE(recipe.isEmpty());
        expectShippedRefused(entries, QString(), QStringLiteral("рецептура 1 «%1»: ").arg(recipe) + refusal);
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
        {"a unit factor that is no number", "<ed_izmers><ed_izmer><ename>кг</ename><koef>abc</koef></ed_izmer></ed_izmers>",
         QStringLiteral("раздел «ed_izmers», запись 1 «кг», поле «Коэффициент пересчета в граммы»: «abc» не является числом")},
        {"protein that is no number", product("<protein>abc</protein>"), record + QStringLiteral("поле «Белки, г»: «abc» не является числом")},
        {"a vitamin that is no number", product("<vitamin_quantitys><vq><shname>C</shname><quantity>abc</quantity></vq></vitamin_quantitys>"),
         record + QStringLiteral("витамин «C», поле «Содержание на 100 г»: «abc» не является числом")},
        {"a rounding rule of -3", product("<rule_okr>-3</rule_okr>"), record + QStringLiteral("поле «Округлять до»: значение «-3» отрицательно")},
        {"a rounding rule of 99", product("<rule_okr>99</rule_okr>"), record + QStringLiteral("поле «Округлять до»: значение «99» больше возможного (4)")},
        {"all of it inedible", product("<procNe>100</procNe>"),
         record + QStringLiteral("поле «% несъедобной части»: значение «100» должно быть меньше 100")},
        {"a seasonal period from day 0",
         product("<sezons><s><day_n>0</day_n><mes_n>8</mes_n><day_o>31</day_o><mes_o>9</mes_o><proz>5</proz></s></sezons>"),
         record + QStringLiteral("сезонные потери, поле «День начала»: значение «0» меньше возможного (1)")},
        {"a seasonal period without its last day", product("<sezons><s><day_n>1</day_n><mes_n>8</mes_n><mes_o>9</mes_o><proz>5</proz></s></sezons>"),
         record + QStringLiteral("сезонные потери, поле «День окончания»: не заполнено")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        freshDatabase();
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Пакет \"package%1.zip\" не был загружен: в нем записи с невозможными значениями: 1.\nфайл «Продукты.xml», ")
                        .arg(m_rows)
                    + r.refusal + QStringLiteral("\nСправочники остались без изменений."));
        EXPECT_FALSE(loadPackage(package(QStringLiteral("Продукты.xml"), r.inside)));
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
        {"a fat norm that is no number", eater("<fnorms><f><nfat>abc</nfat></f></fnorms>"),
         QStringLiteral("тип «1-3», раздел «fnorms», строка 1, поле «Жиры, г»: «abc» не является числом")},
        {"a second set of norms for one eater type", eater("<fnorms><f><nfat>47</nfat></f><f><nfat>50</nfat></f></fnorms>"),
         QStringLiteral("тип «1-3», раздел «fnorms», строка 2: второй набор физиологических норм для одного типа")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        freshDatabase();
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Пакет \"package%1.zip\" не был загружен: в нем записи с невозможными значениями: 1.\nфайл «СанПиН.xml», ")
                        .arg(m_rows)
                    + r.refusal + QStringLiteral("\nСправочники остались без изменений."));
        EXPECT_FALSE(loadPackage(package(QStringLiteral("СанПиН.xml"), r.inside)));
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
    // The card's own vitamin row as the program's export writes it.
    const auto vitamin = [](const QByteArray& stored) {
        return "<vitamins><vitamin><shname>C</shname><stored>" + stored + "<kol_vih null=\"1\" /><vih null=\"1\" /></stored></vitamin></vitamins>";
    };
    const QString place = QStringLiteral("рецептура 1 «Каша»: ");
    const Row rows[] = {
        {"an output of -3", card(milk, "<weight><type>1-3</type><output1>-3</output1></weight>"),
         place + QStringLiteral("выход для «1-3», поле «Выход, г»: значение «-3» отрицательно")},
        {"an output of 1e30", card(milk, "<weight><type>3-7</type><output1>1e30</output1></weight>"),
         place + QStringLiteral("выход для «3-7», поле «Выход, г»: значение «1e30» больше возможного (100000)")},
        // Outputs are whole grams: a fraction is refused as the package reader refuses it, not cut to 70.
        {"an output of 70,5", card(milk, "<weight><type>1-3</type><output1>70,5</output1></weight>"),
         place + QStringLiteral("выход для «1-3», поле «Выход, г»: значение «70,5» должно быть целым числом")},
        {"an output of 70.4999999999", card(milk, "<weight><type>1-3</type><output1>70.4999999999</output1></weight>"),
         place + QStringLiteral("выход для «1-3», поле «Выход, г»: значение «70.4999999999» должно быть целым числом")},
        {"a second output of 1e9", card(milk, "<weight><type>1-3</type><output1>200</output1><output2>1e9</output2></weight>"),
         place + QStringLiteral("выход для «1-3», поле «Выход 2, г»: значение «1e9» больше возможного (100000)")},
        {"negative protein", card("<nutrition><protein>-5</protein></nutrition>" + milk),
         place + QStringLiteral("состав, «protein», поле «Белки, г»: значение «-5» отрицательно")},
        {"1e30 kcal", card("<nutrition><calories>1e30</calories></nutrition>" + milk),
         place + QStringLiteral("состав, «calories», поле «Калорий, ккал»: значение «1e30» больше возможного (900)")},
        {"a vitamin of -7", card("<nutrition><C>-7</C></nutrition>" + milk),
         place + QStringLiteral("состав, «C», поле «Содержание на 100 г»: значение «-7» отрицательно")},
        {"a cost that is no number", card("<cost>NaN</cost>" + milk), place + QStringLiteral("поле «Плановая стоимость»: «NaN» не является числом")},
        // Numbers written right that no number the program keeps can hold are told as what they are.
        {"a protein of 1e-400", card("<nutrition><protein>1e-400</protein></nutrition>" + milk),
         place + QStringLiteral("состав, «protein», поле «Белки, г»: значение «1e-400» так близко к нулю, что его нельзя записать")},
        {"an output of 1e400", card(milk, "<weight><type>3-7</type><output1>1e400</output1></weight>"),
         place + QStringLiteral("выход для «3-7», поле «Выход, г»: значение «1e400» больше возможного (100000)")},
        {"a stored fat of -1", card("<stored><fat>-1</fat></stored>" + milk), place + QStringLiteral("поле «Жиры, г»: значение «-1» отрицательно")},
        {"a card's stored vitamin C of 1e30", card(vitamin("<kol>1e30</kol><kolpr>60</kolpr>") + milk),
         place + QStringLiteral("витамин «C», поле «Содержание на 100 г»: значение «1e30» больше возможного (100000)")},
        {"a card's stored vitamin C of -7", card(vitamin("<kol>-7</kol><kolpr>60</kolpr>") + milk),
         place + QStringLiteral("витамин «C», поле «Содержание на 100 г»: значение «-7» отрицательно")},
        {"a card's stored vitamin C that is no number", card(vitamin("<kol>abc</kol>") + milk),
         place + QStringLiteral("витамин «C», поле «Содержание на 100 г»: «abc» не является числом")},
        {"a card's vitamin C loss of 1e30 %", card(vitamin("<kol>5</kol><kolpr>1e30</kolpr>") + milk),
         place + QStringLiteral("витамин «C», поле «Потери при обработке, %»: значение «1e30» больше возможного (100)")},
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
        {"a unit factor that is no number", card(product("<ed_izmer><n>кг</n><k>abc</k></ed_izmer>")),
         place + QStringLiteral("строка 1 («Сыр»), единица измерения: поле «Коэффициент пересчета в граммы»: «abc» не является числом")},
        {"a product rounding rule of 99", card(product("<rule_okr>99</rule_okr>")),
         place + QStringLiteral("строка 1 («Сыр»), продукт: поле «Округлять до»: значение «99» больше возможного (4)")},
        {"a product protein that is no number", card(product("<protein>abc</protein>")),
         place + QStringLiteral("строка 1 («Сыр»), продукт: поле «Белки, г»: «abc» не является числом")},
        {"a gross weight of 0 for a net of 100", card("<ingredient><name>Молоко</name><brutto>0</brutto><netto>100</netto></ingredient>"),
         place + QStringLiteral("строка 1 («Молоко»), вес брутто «0» меньше веса нетто «100»")},
        {"a net weight of 500 over a gross of 120", card("<ingredient><name>Молоко</name><brutto>120</brutto><netto>500</netto></ingredient>"),
         place + QStringLiteral("строка 1 («Молоко»), вес брутто «120» меньше веса нетто «500»")},
        {"a net weight of 0 from a gross of 50", card("<ingredient><name>Молоко</name><brutto>50</brutto><netto>0</netto></ingredient>"),
         place + QStringLiteral("строка 1 («Молоко»), вес нетто «0» должен быть больше 0")},
        // The card's own columns as the program's export writes them under "stored".
        {"a stored fat loss of 1e30 %", card("<stored><pr_fat>1e30</pr_fat></stored>" + milk),
         place + QStringLiteral("поле «Потери жиров при тепловой обработке, %»: значение «1e30» больше возможного (100)")},
        {"a stored fat loss of 250 %", card("<stored><pr_fat>250</pr_fat></stored>" + milk),
         place + QStringLiteral("поле «Потери жиров при тепловой обработке, %»: значение «250» больше возможного (100)")},
        {"a stored fat loss of -50 %", card("<stored><pr_fat>-50</pr_fat></stored>" + milk),
         place + QStringLiteral("поле «Потери жиров при тепловой обработке, %»: значение «-50» отрицательно")},
        {"a stored protein loss that is NaN", card("<stored><pr_protein>NaN</pr_protein></stored>" + milk),
         place + QStringLiteral("поле «Потери белков при тепловой обработке, %»: «NaN» не является числом")},
        {"a stored energy loss that is no number", card("<stored><pr_call>abc</pr_call></stored>" + milk),
         place + QStringLiteral("поле «Потери калорийности при тепловой обработке, %»: «abc» не является числом")},
        {"a stored markup of -1e30 %", card("<stored><nacenka>-1e30</nacenka></stored>" + milk),
         place + QStringLiteral("поле «Наценка, %»: значение «-1e30» отрицательно")},
        {"a stored fat of 1e30 g in the output", card("<stored><fat_vih>1e30</fat_vih></stored>" + milk),
         place + QStringLiteral("поле «Жиры в выходе, г»: значение «1e30» больше возможного (100000)")},
        {"a stored base weight of -5 g", card("<stored><vih>-5</vih></stored>" + milk),
         place + QStringLiteral("поле «Выход, г»: значение «-5» отрицательно")},
        {"a row's dish weight of -5 g", card("<ingredient><name>Молоко</name><brutto>10</brutto><netto>10</netto><vih_kol>-5</vih_kol></ingredient>"),
         place + QStringLiteral("строка 1 («Молоко»), поле «Вес блюда для пересчета весов продуктов, г»: значение «-5» отрицательно")},
        {"a row's second net weight of 1e30 g", card("<ingredient><name>Молоко</name><brutto>10</brutto><netto>10</netto><netto2>1e30</netto2></ingredient>"),
         place + QStringLiteral("строка 1 («Молоко»), поле «Вес-нетто на вес блюда, г»: значение «1e30» больше возможного (1000000)")},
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

// A zero written "-0" is zero: a card whose protein is "-0" loads with no protein, and is not refused
// as a negative number.
TEST_F(ImpossibleValuesTest, AZeroWrittenWithAMinusIsZero)
{
    freshDatabase();
    const QString path = m_dir.file(QStringLiteral("minus-zero.xml"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kDeclaration + "<entities><recipe><name>Каша</name><type>Каши</type><author><namev>Сборник</namev><namesh>С</namesh>"
                   "</author><weight><type>1-3</type><output1>200</output1></weight><nutrition><protein>-0</protein></nutrition>"
                   "<ingredient><name>Молоко</name><brutto>100</brutto><netto>100</netto></ingredient></recipe></entities>");
    }
    const auto chooser = techCardFileChooser();
    techCardFileChooser() = [path](bool, const QString&) { return path; };
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Загружено технологических карт: 1."));
    EXPECT_TRUE(ImportTechCardsFromChosenFile());
    techCardFileChooser() = chooser;
    EXPECT_TRUE(msgs.allUsed()) << msgs.shown().join('\n').toStdString();
    auto rows = appState().currentDatabase->openRecordset(QStringLiteral("select protein from card_recipes where cname='Каша'"),
                                                         db::RecordsetType::Snapshot);
    ASSERT_FALSE(rows->eof()) << msgs.shown().join('\n').toStdString();
    EXPECT_EQ(rows->value(0).toDouble(), 0.0);
}

namespace {

// One value of the shipped kindergarten package's products file changed: the element `element` that
// follows the record named `name` (its first such element) gets `text`.
struct ShippedChange {
    const char* what;
    const char* name;      // the record's name element, as written in the file ("<pname>Картофель</pname>")
    const char* element;
    const char* text;
    QString refusal;       // what the message says of the record, its field and the reason
};

QByteArray changedProducts(QByteArray file, const ShippedChange& c)
{
    const qsizetype record = file.indexOf(QByteArray(c.name));
    if (record < 0)
        return {};
    const QByteArray open = "<" + QByteArray(c.element) + ">";
    const QByteArray close = "</" + QByteArray(c.element) + ">";
    const qsizetype from = file.indexOf(open, record);
    const qsizetype to = file.indexOf(close, from);
    if (from < 0 || to < 0)
        return {};
    return file.replace(from + open.size(), to - from - open.size(), QByteArray(c.text));
}

}  // namespace

// The package a first start loads, with one impossible value in its products file: nothing of the
// package is stored (no product without its unit, no card on an empty product, no menu), and the one
// message names the package, the file, the record and the field.
TEST_F(ImpossibleValuesTest, TheShippedPackageWithOneImpossibleValueLoadsNothing)
{
    const ShippedChange changes[] = {
        {"a seasonal loss of 150 % for potatoes", "<pname>Картофель</pname>", "proz", "150",
         QStringLiteral("«Картофель», сезонные потери, поле «Процент потерь»: значение «150» больше возможного (100)")},
        {"a seasonal period of potatoes from day 0", "<pname>Картофель</pname>", "day_n", "0",
         QStringLiteral("«Картофель», сезонные потери, поле «День начала»: значение «0» меньше возможного (1)")},
        {"a kilogram of 0 g", "<ename>кг</ename>", "koef", "0",
         QStringLiteral("«кг», поле «Коэффициент пересчета в граммы»: значение «0» должно быть больше 0")},
        {"a kilogram of abc g", "<ename>кг</ename>", "koef", "abc",
         QStringLiteral("«кг», поле «Коэффициент пересчета в граммы»: «abc» не является числом")},
        {"milk's vitamin C of abc", "<pname>Молоко 3,2%</pname>", "quantity", "abc",
         QStringLiteral("«Молоко 3,2%», витамин «C», поле «Содержание на 100 г»: «abc» не является числом")},
        {"milk's protein of abc", "<pname>Молоко 3,2%</pname>", "protein", "abc",
         QStringLiteral("«Молоко 3,2%», поле «Белки, г»: «abc» не является числом")},
        {"milk rounded by rule -3", "<pname>Молоко 3,2%</pname>", "rule_okr", "-3",
         QStringLiteral("«Молоко 3,2%», поле «Округлять до»: значение «-3» отрицательно")},
        {"all of milk inedible", "<pname>Молоко 3,2%</pname>", "procNe", "100",
         QStringLiteral("«Молоко 3,2%», поле «% несъедобной части»: значение «100» должно быть меньше 100")},
    };
    const QList<ZipEntry> shipped = shippedPackage();
    ASSERT_FALSE(shipped.isEmpty());
    for (const ShippedChange& c : changes) {
        SCOPED_TRACE(c.what);
        freshDatabase();
        QList<ZipEntry> entries = shipped;
        for (ZipEntry& e : entries)
            if (e.name.endsWith(QStringLiteral("Продукты.xml"))) {
                e.data = changedProducts(e.data, c);
                ASSERT_FALSE(e.data.isEmpty()) << "the shipped products file has no such record";
            }
        expectShippedRefused(entries, QStringLiteral("файл «Продукты.xml», раздел «"), c.refusal);
    }
}

// The same package with one card's own vitamin figure made impossible in its recipe collection: the
// collection's check names the recipe, the vitamin and the field, and nothing of the package is stored.
TEST_F(ImpossibleValuesTest, TheShippedPackageWithAnImpossibleCardVitaminLoadsNothing)
{
    struct VitaminChange {
        const char* what;
        const char* element;
        const char* text;
        QString refusal;
    };
    const VitaminChange changes[] = {
        {"vitamin C of 1e30", "kol", "1e30", QStringLiteral("витамин «C», поле «Содержание на 100 г»: значение «1e30» больше возможного (100000)")},
        {"vitamin C of -7", "kol", "-7", QStringLiteral("витамин «C», поле «Содержание на 100 г»: значение «-7» отрицательно")},
        {"vitamin C of abc", "kol", "abc", QStringLiteral("витамин «C», поле «Содержание на 100 г»: «abc» не является числом")},
        {"a vitamin C loss of 1e30 %", "kolpr", "1e30", QStringLiteral("витамин «C», поле «Потери при обработке, %»: значение «1e30» больше возможного (100)")},
    };
    for (const VitaminChange& c : changes) {
        SCOPED_TRACE(c.what);
        freshDatabase();
        // The first recipe's vitamin C row, its stored element replaced.
        expectFirstRecipeChangeRefused(
            [&c](QByteArray& file, qsizetype name) {
                const qsizetype row = file.indexOf("<shname>C</shname>", name);
                if (row < 0)
                    return QStringLiteral("the first recipe has no vitamin C row");
                const QByteArray open = "<" + QByteArray(c.element) + ">", close = "</" + QByteArray(c.element) + ">";
                const qsizetype from = file.indexOf(open, row), to = file.indexOf(close, from);
                if (!(from > 0 && to > from && file.indexOf("</vitamin>", row) > to))
                    return QStringLiteral("the first recipe's vitamin C row has no such element");
                file.replace(from + open.size(), to - from - open.size(), QByteArray(c.text));
                return QString();
            },
            c.refusal);
    }
}

// The same package with a "stored" element of the card's own columns added to its first recipe, one
// figure of it impossible: the check names the recipe and the field, and nothing of the package is stored.
TEST_F(ImpossibleValuesTest, TheShippedPackageWithAnImpossibleCardFigureLoadsNothing)
{
    // Each row's inside is the element added under "stored".
    const Row changes[] = {
        {"a fat loss of 1e30 %", "<pr_fat>1e30</pr_fat>",
         QStringLiteral("поле «Потери жиров при тепловой обработке, %»: значение «1e30» больше возможного (100)")},
        {"a markup of -1e30 %", "<nacenka>-1e30</nacenka>", QStringLiteral("поле «Наценка, %»: значение «-1e30» отрицательно")},
        {"an energy loss of abc", "<pr_call>abc</pr_call>",
         QStringLiteral("поле «Потери калорийности при тепловой обработке, %»: «abc» не является числом")},
    };
    for (const Row& c : changes) {
        SCOPED_TRACE(c.what);
        freshDatabase();
        expectFirstRecipeChangeRefused(
            [&c](QByteArray& file, qsizetype name) {
                const qsizetype after = file.indexOf("</orgocen>", name);
                if (after <= 0)
                    return QStringLiteral("the first recipe has no assessment");
                file.insert(after + qsizetype(std::strlen("</orgocen>")), "<stored>" + c.inside + "</stored>");
                return QString();
            },
            c.refusal);
    }
}
