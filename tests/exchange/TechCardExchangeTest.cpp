#include "data/common/AppState.h"
#include "exchange/import/CardImportDialog.h"
#include "logic/exchange/TechCardExchange.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "support/ScriptedMessages.h"
#include "support/ShippedDatabase.h"
#include "support/StatusLog.h"
#include "support/TempDir.h"
#include "support/TemplateDatabase.h"
#include "support/WhenModal.h"

#include <QFile>
#include <QPushButton>
#include <QHash>
#include <functional>
#include <gtest/gtest.h>

// Tech cards leave one kitchen's database as an XML file in the collections' card format and arrive
// in another's as the same stored rows, field by field: heat losses per nutrient and vitamin, the
// composition as typed for the base weight, the products' seasonal losses included.

namespace {

using Translate = QHash<QString, std::function<QString(const QVariant&)>>;

// The rows of `sql` as text: every column but the row's own key, links replaced by what they name.
QStringList rowsText(db::Database& d, const QString& sql, const Translate& links, const QString& key)
{
    QStringList rows;
    auto rs = d.openRecordset(sql, db::RecordsetType::Snapshot);
    const QStringList names = rs->fieldNames();
    for (; !rs->eof(); rs->moveNext()) {
        QStringList cells;
        for (int i = 0; i < names.size(); ++i) {
            const QString name = names[i].toLower();
            if (name == key)
                continue;
            const QVariant v = rs->value(i);
            cells << name + QLatin1Char('=') + (links.contains(name) ? links.value(name)(v) : v.toString());
        }
        rows << cells.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

QString lookup(db::Database& d, const QString& sql)
{
    auto rs = d.openRecordset(sql, db::RecordsetType::Snapshot);
    QStringList cells;
    if (!rs->eof())
        for (int i = 0; i < rs->fieldCount(); ++i)
            cells << rs->value(i).toString();
    return cells.join(QLatin1Char('/'));
}

// Everything stored about the cards named and the products their rows use.
QStringList cardRows(db::Database& d, const QStringList& cardNames)
{
    auto byId = [&d](const char* sql) {
        return [&d, sql](const QVariant& v) { return lookup(d, QString::fromLatin1(sql).arg(v.toLongLong())); };
    };
    Translate links;
    links["id_type_meal"] = byId("SELECT tname FROM type_meal WHERE id = %1");
    links["id_type_culinary"] = byId("SELECT cname FROM type_culinary WHERE id = %1");
    links["id_receptur"] = byId("SELECT namev, namesh FROM receptur WHERE id = %1");
    links["id_card_recipes"] = byId("SELECT cname FROM card_recipes WHERE id = %1");
    links["id_card_recipe"] = links["id_card_recipes"];
    links["id_type_eating"] = byId("SELECT shname FROM type_eating WHERE id = %1");
    links["id_vitamin"] = byId("SELECT shname FROM vitamin WHERE id = %1");
    links["id_ed_izmer"] = byId("SELECT ename, koef FROM ed_izmer WHERE id = %1");
    links["id_product_group"] = byId("SELECT pname FROM product_group WHERE id = %1");
    links["id_product"] = byId("SELECT pname FROM products WHERE id = %1");
    // A row's main row by what it holds: a nested dish by its card's name, a product by its name.
    Translate rowLinks = links;
    rowLinks["id_maincard"] = [&d](const QVariant& v) {
        const QString isCard = lookup(d, QStringLiteral("SELECT isCard, id_product FROM recipes WHERE id = %1").arg(v.toLongLong()));
        if (isCard.isEmpty())
            return QString();
        const QString held = isCard.section(QLatin1Char('/'), 1);
        return isCard.section(QLatin1Char('/'), 0, 0) != QLatin1String("0")
                   ? QStringLiteral("dish ") + lookup(d, QStringLiteral("SELECT cname FROM card_recipes WHERE id = ") + held)
                   : QStringLiteral("product ") + lookup(d, QStringLiteral("SELECT pname FROM products WHERE id = ") + held);
    };
    rowLinks["id_product"] = [](const QVariant&) { return QStringLiteral("(see holds)"); };
    QStringList text;
    for (const QString& name : cardNames) {
        const QString card = lookup(d, QStringLiteral("SELECT id FROM card_recipes WHERE cname = \"%1\"").arg(name));
        text << QStringLiteral("card ") + name;
        text << rowsText(d, QStringLiteral("SELECT * FROM card_recipes WHERE id = ") + card, links, "id");
        text << rowsText(d, QStringLiteral("SELECT recipes.*, IIF(isCard, (SELECT cname FROM card_recipes WHERE id = recipes.id_product), "
                                           "(SELECT pname FROM products WHERE id = recipes.id_product)) AS holds FROM recipes WHERE "
                                           "id_card_recipes = ") + card,
                         rowLinks, "id");
        text << rowsText(d, QStringLiteral("SELECT * FROM [output] WHERE id_card_recipe = ") + card, links, "id");
        text << rowsText(d, QStringLiteral("SELECT * FROM CARD_VITAMIN WHERE id_card_recipes = ") + card, links, "idcv");
        const QString products = QStringLiteral("SELECT id_product FROM recipes WHERE isCard = 0 AND isComment = 0 AND id_card_recipes = ") + card;
        text << rowsText(d, QStringLiteral("SELECT * FROM products WHERE id IN (%1)").arg(products), links, "id");
        text << rowsText(d, QStringLiteral("SELECT * FROM vitamin_quantity WHERE id_product IN (%1)").arg(products), links, "id");
        text << rowsText(d, QStringLiteral("SELECT * FROM SEZON WHERE id_PRODUCT IN (%1)").arg(products), links, "idsez");
    }
    return text;
}

// The question asked before each new card, for one test; the program's own comes back after it.
class ImportQuestionFor {
public:
    explicit ImportQuestionFor(TechCardQuestion question) : m_kept(techCardImportQuestion()) { techCardImportQuestion() = std::move(question); }
    ~ImportQuestionFor() { techCardImportQuestion() = m_kept; }
    ImportQuestionFor(const ImportQuestionFor&) = delete;
    ImportQuestionFor& operator=(const ImportQuestionFor&) = delete;

private:
    TechCardQuestion m_kept;
};

}  // namespace

TEST(TechCardExchange, ExportedCardsImportIntoAnotherDatabaseAsTheSameRows)
{
    // The cards are written as the file gives them: no import parameters are asked.
    const ImportQuestionFor question({});
    TempDir dir;
    const QString file = dir.file(QStringLiteral("Карты.xml"));
    const QStringList names = {QStringLiteral("Соус молочный"), QStringLiteral("Котлеты рыбные"), QStringLiteral("Своя запеканка")};
    std::string before;
    QStringList eaterTypes;
    {
        ShippedDatabase a;
        // A card of the kitchen's own: a nested dish, a replacement variant and a comment row, a value
        // with many decimals, a vitamin row and a product of its own with its vitamins.
        const long long sauce = a.value(QStringLiteral("SELECT id FROM card_recipes WHERE cname = \"Соус молочный\""), "id").toLongLong();
        const long long fishCakes = a.value(QStringLiteral("SELECT id FROM card_recipes WHERE cname = \"Котлеты рыбные\""), "id").toLongLong();
        ASSERT_GT(sauce, 0);
        ASSERT_GT(fishCakes, 0);
        const long long milk = a.value(QStringLiteral("SELECT id FROM products WHERE pname = \"Молоко 3,2%\""), "id").toLongLong();
        const long long unit = a.value(QStringLiteral("SELECT id FROM ed_izmer"), "id").toLongLong();
        const long long product = a.insert(QStringLiteral("products"), {{"PNAME", QStringLiteral("Творог зерненый \"Домашний\"")},
                                                                        {"id_ed_izmer", unit}, {"fat", 5.5}, {"protein", 16.1},
                                                                        {"carbohyd", 2.2}, {"calories", 123}, {"plpris", 412.37},
                                                                        {"procNe", 0}, {"time_storage", 72}, {"time_period", 1},
                                                                        {"rule_okr", 3}, {"schif", QStringLiteral("К-77")}})
                                       .toLongLong();
        const long long vitaminC = a.value(QStringLiteral("SELECT id FROM vitamin WHERE shname = \"C\""), "id").toLongLong();
        a.insert(QStringLiteral("vitamin_quantity"), {{"id_product", product}, {"id_vitamin", vitaminC}, {"quantity", 0.5}});
        const long long own = a.value(QStringLiteral("SELECT id FROM card_recipes WHERE cname = \"Котлеты рыбные\""), "id").toLongLong();
        a.exec(QStringLiteral("INSERT INTO card_recipes (cname, id_type_meal, id_type_culinary, id_receptur, number, numRec, description, ORGOC, "
                              "fat, protein, carbohyd, calories, cost, pr_fat, pr_protein, pr_carbohyd, pr_call, pr_calories, fat_vih, protein_vih, "
                              "carbohyd_vih, calories_vih, vih, nacenka) SELECT \"Своя запеканка\", id_type_meal, id_type_culinary, id_receptur, "
                              "\"К-1\", \"12\", \"Запекают; подают с соусом.\", \"Корочка румяная\", 7.125, 12.5, 20.75, 196.3, 31.47, 12, 10, "
                              "4.5, 7, 8.25, 10.69, 18.75, 31.13, 294.45, 150, 15 FROM card_recipes WHERE id = %1")
                   .arg(own));
        const long long card = a.value(QStringLiteral("SELECT id FROM card_recipes WHERE cname = \"Своя запеканка\""), "id").toLongLong();
        const long long curdRow = a.insert(QStringLiteral("recipes"), {{"id_card_recipes", card}, {"id_product", product}, {"isCard", 0},
                                                                       {"isComment", 0}, {"isVariant", 0}, {"id_MainCard", 0},
                                                                       {"brutto", 101.3}, {"netto", 100.05}, {"comment", QString()}, {"brutto2", 0}, {"netto2", 0}, {"vih_kol", 0}})
                                      .toLongLong();
        a.insert(QStringLiteral("recipes"), {{"id_card_recipes", card}, {"id_product", milk}, {"isCard", 0}, {"isComment", 0},
                                             {"isVariant", -1}, {"id_MainCard", curdRow}, {"brutto", 40}, {"netto", 40},
                                             {"comment", QStringLiteral("вместо творога")}, {"brutto2", 0}, {"netto2", 0}, {"vih_kol", 0}});
        const long long sauceRow = a.insert(QStringLiteral("recipes"), {{"id_card_recipes", card}, {"id_product", sauce}, {"isCard", -1},
                                                                        {"isComment", 0}, {"isVariant", 0}, {"id_MainCard", 0},
                                                                        {"brutto", 30}, {"netto", 30}, {"comment", QString()}, {"brutto2", 0}, {"netto2", 0}, {"vih_kol", 0}})
                                       .toLongLong();
        a.insert(QStringLiteral("recipes"), {{"id_card_recipes", card}, {"id_product", 0}, {"isCard", 0}, {"isComment", -1},
                                             {"isVariant", 0}, {"id_MainCard", sauceRow}, {"brutto", 0}, {"netto", 0},
                                             {"comment", QStringLiteral("соус подают отдельно")}, {"brutto2", 0}, {"netto2", 0}, {"vih_kol", 0}});
        // Vitamin C after a 40 % heat loss, typed for 150 g.
        a.insert(QStringLiteral("CARD_VITAMIN"), {{"id_vitamin", vitaminC}, {"id_card_recipes", card}, {"kol", 4.47}, {"kolpr", 40},
                                                  {"kol_vih", 6.705}, {"vih", 150}});
        // The curd loses more in the winter months.
        a.insert(QStringLiteral("SEZON"), {{"id_PRODUCT", product}, {"DAY_N", 1}, {"MES_N", 12}, {"DAY_O", 28}, {"MES_O", 2}, {"PROZ", 25}});
        a.insert(QStringLiteral("SEZON"), {{"id_PRODUCT", product}, {"DAY_N", 1}, {"MES_N", 3}, {"DAY_O", 30}, {"MES_O", 11}, {"PROZ", 20}});
        a.exec(QStringLiteral("INSERT INTO [output] (id_card_recipe, id_type_eating, output1, output2, output3) SELECT %1, id, 150, 0, 0 FROM "
                              "type_eating")
                   .arg(card));

        ASSERT_TRUE(ExportTechCardsFile(a.database(), {card, fishCakes}, file));
        before = cardRows(a.database(), names).join(QLatin1Char('\n')).toStdString();
        auto rs = a.database().openRecordset(QStringLiteral("SELECT * FROM type_eating ORDER BY id"), db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            eaterTypes << rs->value(QStringLiteral("shname")).toString() + QLatin1Char('\t') + rs->value(QStringLiteral("ename")).toString();
    }

    // Another kitchen: no products, no cards, its own eater types of the same short names.
    TemplateDatabase b(EmptyReferenceBooksTemplate());
    for (const QString& t : eaterTypes)
        b.insert(QStringLiteral("type_eating"), {{"shname", t.section(QLatin1Char('\t'), 0, 0)}, {"ename", t.section(QLatin1Char('\t'), 1)},
                                                 {"status", -1}});
    ScriptedMessages messages;
    const TechCardFileImport first = ImportTechCardsFile(b.database(), file);
    ASSERT_TRUE(first.imported);
    EXPECT_EQ(first.added, 3);   // the nested sauce comes with the cards
    EXPECT_EQ(cardRows(b.database(), names).join(QLatin1Char('\n')).toStdString(), before);

    // The same file again adds nothing.
    const QString once = b.dump();
    const TechCardFileImport again = ImportTechCardsFile(b.database(), file);
    EXPECT_TRUE(again.imported);
    EXPECT_EQ(again.added, 0);
    EXPECT_EQ(again.known, 3);
    EXPECT_EQ(b.dump(), once);
}

TEST(TechCardExchange, AFileThatIsNotACardFileStoresNothingAndSaysWhy)
{
    TempDir dir;
    TemplateDatabase b(EmptyReferenceBooksTemplate());
    b.insert(QStringLiteral("type_eating"), {{"shname", QStringLiteral("Сад")}, {"ename", QStringLiteral("Сад")}, {"status", -1}});
    struct Case {
        const char* what;
        QByteArray text;
        const char* message;
    };
    const QList<Case> cases = {
        {"not XML", "<entities><recipe>", "не прочитан"},
        {"another root", "<products><recipe><name>Каша</name></recipe></products>", "не является файлом технологических карт"},
        {"no card", "<entities><sbornik>Сборник</sbornik></entities>", "нет технологических карт"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.file(QStringLiteral("f.xml"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        f.close();
        const QString before = b.dump();
        ScriptedMessages messages;
        messages.expect(QString::fromUtf8(c.message));
        EXPECT_FALSE(ImportTechCardsFile(b.database(), path).imported);
        EXPECT_EQ(b.dump(), before);
    }
}

// A card of the program's own export, imported as the user imports it (the import parameters shown and
// confirmed with OK as they open), arrives field by field as it left: its outputs of 0 for the eater
// types the dish is not served to stay outputs of 0.
TEST(TechCardExchange, ACardConfirmedInTheImportParametersArrivesAsExportedWithItsOutputsOfZero)
{
    const ImportQuestionFor question([](const ImportedCardHeader& card, TechCardHandOver& choice) { return CardImportDialog::askAbout(card, choice); });
    TempDir dir;
    const QString file = dir.file(QStringLiteral("Карта.xml"));
    QString name;
    std::string before;
    QStringList eaterTypes;
    {
        ShippedDatabase a;
        // A shipped card without nested dishes that one eater type is served and another is not.
        const long long card =
            a.value(QStringLiteral("SELECT min(id) AS m FROM card_recipes WHERE id IN (SELECT id_card_recipe FROM [output] WHERE output1 = 0) "
                                   "AND id IN (SELECT id_card_recipe FROM [output] WHERE output1 > 0) AND id NOT IN (SELECT id_card_recipes "
                                   "FROM recipes WHERE isCard <> 0)"),
                    QStringLiteral("m"))
                .toLongLong();
        ASSERT_GT(card, 0);
        name = a.value(QStringLiteral("SELECT cname FROM card_recipes WHERE id = %1").arg(card), QStringLiteral("cname")).toString();
        ASSERT_TRUE(ExportTechCardsFile(a.database(), {card}, file));
        before = cardRows(a.database(), {name}).join(QLatin1Char('\n')).toStdString();
        auto rs = a.database().openRecordset(QStringLiteral("SELECT * FROM type_eating ORDER BY id"), db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            eaterTypes << rs->value(QStringLiteral("shname")).toString() + QLatin1Char('\t') + rs->value(QStringLiteral("ename")).toString();
    }
    ASSERT_NE(before.find("output1=0"), std::string::npos) << before;

    TemplateDatabase b(EmptyReferenceBooksTemplate());
    for (const QString& t : eaterTypes)
        b.insert(QStringLiteral("type_eating"), {{"shname", t.section(QLatin1Char('\t'), 0, 0)}, {"ename", t.section(QLatin1Char('\t'), 1)},
                                                 {"status", -1}});
    bool asked = false;
    whenModal<CardImportDialog>([&asked](CardImportDialog* dialog) {
        asked = true;
        dialog->okButton().click();
        // A dialog that refused OK is given up, as a user who cannot get past it would.
        if (dialog->isVisible())
            dialog->reject();
    });
    ScriptedMessages messages;
    const TechCardFileImport imported = ImportTechCardsFile(b.database(), file);
    dropPendingModalHandlers();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.shown().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(imported.imported);
    EXPECT_EQ(imported.added, 1);
    EXPECT_EQ(cardRows(b.database(), {name}).join(QLatin1Char('\n')).toStdString(), before);
}

// A card arriving in a database that holds one of its products under another name: the products the
// database holds under the card's names are taken as they are, the one it does not is added under the
// file's name, and the import's message names it with its card. Nothing else is added.
TEST(TechCardExchange, AProductTheDatabaseHoldsUnderAnotherNameIsAddedAndNamed)
{
    const ImportQuestionFor question({});
    TempDir dir;
    const QString file = dir.file(QStringLiteral("Карта.xml"));
    const QString fillet = QStringLiteral("Филе куриное");
    const QString cardName = QStringLiteral("Котлеты из филе (обмен)");
    QStringList others;   // the card's other products
    {
        ShippedDatabase a;
        const long long card = a.value(QStringLiteral("SELECT min(r.id_card_recipes) AS m FROM recipes AS r, products AS p WHERE p.id = r.id_product "
                                                      "AND r.isCard = 0 AND p.pname = \"%1\" AND r.id_card_recipes NOT IN (SELECT id_card_recipes "
                                                      "FROM recipes WHERE isCard <> 0)").arg(fillet),
                                       QStringLiteral("m"))
                                   .toLongLong();
        ASSERT_GT(card, 0);
        a.exec(QStringLiteral("UPDATE card_recipes SET cname = \"%1\" WHERE id = %2").arg(cardName).arg(card));
        auto rs = a.database().openRecordset(QStringLiteral("SELECT DISTINCT p.pname FROM recipes AS r, products AS p WHERE p.id = r.id_product AND "
                                                            "r.isCard = 0 AND r.isComment = 0 AND r.id_card_recipes = %1").arg(card),
                                             db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            if (rs->value(0).toString() != fillet)
                others << rs->value(0).toString();
        ASSERT_FALSE(others.isEmpty());
        ASSERT_TRUE(ExportTechCardsFile(a.database(), {card}, file));
    }

    ShippedDatabase b;
    const QString held = QStringLiteral("Филе куриное охлажденное (сад)");
    b.exec(QStringLiteral("UPDATE products SET pname = \"%1\" WHERE pname = \"%2\"").arg(held, fillet));
    const long long heldId = b.value(QStringLiteral("SELECT id FROM products WHERE pname = \"%1\"").arg(held), "id").toLongLong();
    ASSERT_GT(heldId, 0);
    QHash<QString, long long> otherIds;
    for (const QString& p : others)
        otherIds.insert(p, b.value(QStringLiteral("SELECT id FROM products WHERE pname = \"%1\"").arg(p), "id").toLongLong());
    const long long products = b.count(QStringLiteral("SELECT * FROM products"));
    const auto heldText = [&] { return lookup(b.database(), QStringLiteral("SELECT * FROM products WHERE id = %1").arg(heldId)); };
    const QString heldBefore = heldText();

    auto& chooser = techCardFileChooser();
    const auto kept = chooser;
    chooser = [&file](bool, const QString&) { return file; };
    TechCardFileImport done;
    {
        ScriptedMessages messages;
        StatusLog status;
        messages.expect(QStringLiteral("Добавлены продукты, которых нет в справочнике \"Продукты\" под тем же наименованием (1); проверьте их, "
                                       "если продукт уже есть под другим наименованием:\n«Филе куриное» (карта «Котлеты из филе (обмен)»)"));
        EXPECT_TRUE(ImportTechCardsFromChosenFile(&done));
        // The import's "Пожалуйста, подождите!…" does not stay on the status line once it has ended.
        ASSERT_FALSE(status.texts.isEmpty());
        EXPECT_EQ(status.texts.last(), QStringLiteral("Загрузка технологических карт завершена."));
    }
    chooser = kept;
    ASSERT_TRUE(done.imported);
    EXPECT_EQ(done.added, 1);
    EXPECT_EQ(done.addedProducts, QStringList{QStringLiteral("«Филе куриное» (карта «Котлеты из филе (обмен)»)")});
    // One product added, under the file's name; the one held under another name is as it was.
    EXPECT_EQ(b.count(QStringLiteral("SELECT * FROM products")), products + 1);
    const long long added = b.value(QStringLiteral("SELECT id FROM products WHERE pname = \"%1\"").arg(fillet), "id").toLongLong();
    EXPECT_GT(added, 0);
    EXPECT_EQ(heldText(), heldBefore);
    // The card's rows: the fillet's the added product, every other the product held under the same name.
    const long long card = b.value(QStringLiteral("SELECT id FROM card_recipes WHERE cname = \"%1\"").arg(cardName), "id").toLongLong();
    ASSERT_GT(card, 0);
    EXPECT_GT(b.count(QStringLiteral("SELECT * FROM recipes WHERE id_card_recipes = %1 AND isCard = 0 AND id_product = %2").arg(card).arg(added)), 0);
    EXPECT_EQ(b.count(QStringLiteral("SELECT * FROM recipes WHERE id_card_recipes = %1 AND id_product = %2").arg(card).arg(heldId)), 0);
    for (auto it = otherIds.cbegin(); it != otherIds.cend(); ++it) {
        ASSERT_GT(it.value(), 0) << it.key().toStdString();
        EXPECT_GT(b.count(QStringLiteral("SELECT * FROM recipes WHERE id_card_recipes = %1 AND id_product = %2").arg(card).arg(it.value())), 0)
            << it.key().toStdString();
    }
}

// A card whose file gives an output for an eater type the database has not (its short name held by no
// type): the outputs of the types it has are written, that one cannot be, and the end of the import
// names it with its card instead of leaving it out without a word.
TEST(TechCardExchange, AnOutputOfAnEaterTypeTheDatabaseHasNotIsNamed)
{
    const ImportQuestionFor question({});
    TempDir dir;
    const QString file = dir.file(QStringLiteral("Карта.xml"));
    const QString cardName = QStringLiteral("Котлеты рыбные (обмен)");
    QString missing;
    {
        ShippedDatabase a;
        const long long card = a.value(QStringLiteral("SELECT id FROM card_recipes WHERE cname = \"Котлеты рыбные\""), "id").toLongLong();
        ASSERT_GT(card, 0);
        a.exec(QStringLiteral("UPDATE card_recipes SET cname = \"%1\" WHERE id = %2").arg(cardName).arg(card));
        ASSERT_GE(a.count(QStringLiteral("SELECT * FROM [output] WHERE id_card_recipe = %1").arg(card)), 2);
        missing = a.value(QStringLiteral("SELECT t.shname FROM [output] AS o, type_eating AS t WHERE t.id = o.id_type_eating AND "
                                         "o.id_card_recipe = %1 ORDER BY o.id").arg(card),
                          "shname")
                      .toString()
                      .trimmed();
        ASSERT_FALSE(missing.isEmpty());
        ASSERT_TRUE(ExportTechCardsFile(a.database(), {card}, file));
    }
    ShippedDatabase b;
    b.exec(QStringLiteral("UPDATE type_eating SET shname = \"%1 (другой)\" WHERE shname = \"%1\"").arg(missing));

    auto& chooser = techCardFileChooser();
    const auto kept = chooser;
    chooser = [&file](bool, const QString&) { return file; };
    TechCardFileImport done;
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Не загружены выходы для типов довольствующихся, которых нет в базе данных (1); добавьте тип в справочник "
                                       "\"Типы довольствующихся\" и укажите выход в карте (\"Выходы\"):\n«%1» (карта «%2»)")
                            .arg(missing, cardName));
        EXPECT_TRUE(ImportTechCardsFromChosenFile(&done));
        EXPECT_TRUE(messages.allUsed());
    }
    chooser = kept;
    EXPECT_EQ(done.droppedOutputs, QStringList{QStringLiteral("«%1» (карта «%2»)").arg(missing, cardName)});
    const long long card = b.value(QStringLiteral("SELECT id FROM card_recipes WHERE cname = \"%1\"").arg(cardName), "id").toLongLong();
    ASSERT_GT(card, 0);
    EXPECT_GT(b.count(QStringLiteral("SELECT * FROM [output] WHERE id_card_recipe = %1").arg(card)), 0) << "the known types' outputs are written";
}
