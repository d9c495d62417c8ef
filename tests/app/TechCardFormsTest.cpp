// The four forms of the tech card, one for each institution kind and legal act in force, on the shipped
// dishes: each names the institution kind and the rules it follows; the older rules' form leaves out the
// vitamins and minerals, and only the form of "СанПиН 2.3/2.4.3590-20" states the heat losses.
#include "support/ShippedDatabase.h"

#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Workbook.h"
#include "nutrition/CardNutrients.h"
#include "printing/lists/KitchenCardPrints.h"
#include "printing/lists/ListPrintSnapshot.h"
#include "platform/sheet/Worksheet.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

QString sheetText(const Worksheet& sheet)
{
    QStringList texts;
    const auto [rows, cols] = sheet.lastUsedCell();
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c)
            texts << sheet.text(r, c);
    return texts.join(QLatin1Char('\n'));
}

}  // namespace

TEST(TechCardForms, EachInstitutionKindAndLegalActHasItsForm)
{
    ShippedDatabase file;
    const long long card = file.value(QStringLiteral("select id from card_recipes order by id"), QStringLiteral("id")).toLongLong();
    ASSERT_GT(card, 0);
    const struct {
        bool school;
        int act;
        const char* rules;
        const char* who;
        bool vitamins;
        bool losses;
    } cases[] = {
        {false, 1, "санитарным правилам 2013 года", "дошкольных", true, false},
        {false, 3, "СанПиН 2.3/2.4.3590-20", "дошкольных", true, true},
        {false, 0, "прежних санитарных правил", "дошкольных", false, false},
        {true, 4, "СанПиН 2.3/2.4.3590-20", "обучающихся", true, true},
        {true, 2, "прежних санитарных правил", "обучающихся", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.school) + " " + std::to_string(c.act));
        Workbook book;
        FillTechCards(book, file.database(), {card}, 1, TechCardFormFor(c.school, c.act));
        const QString text = sheetText(*book.activeSheet());
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.rules)));
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.who)));
        EXPECT_EQ(text.contains(QStringLiteral("Потери при тепловой обработке")), c.losses);
        // The calculation vitamins are captioned in milligrams.
        EXPECT_EQ(text.contains(QStringLiteral(", мг")), c.vitamins);
    }
}

// With seasonal losses in use, the tech card and the costing card say which month's loss their gross
// carries; without them neither says anything of it.
TEST(TechCardForms, PapersSayWhichSeasonalLossTheirGrossCarries)
{
    ShippedDatabase file;
    const long long card = file.value(QStringLiteral("select id from card_recipes order by id"), QStringLiteral("id")).toLongLong();
    ASSERT_GT(card, 0);
    ASSERT_GT(file.count(QStringLiteral("select * from INF")), 0);
    for (const bool seasonal : {true, false}) {
        SCOPED_TRACE(seasonal);
        file.exec(QStringLiteral("update INF set Sezonnost=%1").arg(seasonal ? -1 : 0));
        Workbook techCard;
        TechCardForm form = TechCardFormFor(false, 3);
        form.grossDate = QDate(2027, 3, 1);
        FillTechCards(techCard, file.database(), {card}, 1, form);
        EXPECT_EQ(sheetText(*techCard.activeSheet())
                      .contains(QStringLiteral("Масса брутто овощей — с сезонными потерями (отходами) месяца \"март\" (на 01.03.2027).")),
                  seasonal);
        Workbook costing;
        CostingBasis basis;
        basis.lastReceipt = true;
        basis.date = QDate(2026, 12, 1);
        FillCostingCard(costing, file.database(), card, true, basis);
        EXPECT_EQ(sheetText(*costing.activeSheet())
                      .contains(QStringLiteral("Масса брутто овощей — с сезонными потерями (отходами) месяца \"декабрь\" (на 01.12.2026).")),
                  seasonal);
    }
}

// With seasonal losses in use, a vegetable's gross on the tech card carries the loss of the month the
// card is printed for, per 100 g and in a portion, each figure rescaled from its own grams; without them
// the gross is the card's own.
TEST(TechCardForms, TheGrossCarriesTheSeasonalLossOfTheCardsMonth)
{
    ShippedDatabase file;
    auto line = file.database().openRecordset(QStringLiteral("select r.id_card_recipes, r.id_product, r.brutto, p.pname from recipes as r, products as p "
                                                             "where p.id=r.id_product and r.iscard=0 and r.iscomment=0 and r.isvariant=0 "
                                                             "and r.brutto>0 order by r.id"));
    ASSERT_FALSE(line->eof());
    const long long card = line->value(0).toLongLong(), product = line->value(1).toLongLong();
    const double brutto = line->value(2).toDouble();
    const QString name = line->value(3).toString().trimmed();
    line.reset();
    const double portion = file.value(QStringLiteral("select (iif(o.output1 is null,0,o.output1)+iif(o.output2 is null,0,o.output2)+"
                                                     "iif(o.output3 is null,0,o.output3)) as g from output as o, type_eating as t where "
                                                     "o.id_type_eating=t.id and t.status=-1 and t.tip=0 and o.id_card_recipe=%1 and "
                                                     "(o.output1>0 or o.output2>0 or o.output3>0) order by t.id").arg(card),
                                      QStringLiteral("g")).toDouble();
    ASSERT_GT(portion, 0);
    // 10 % in the first half-year, 30 % in the second (months stored from 0): the card's gross is written
    // for the smaller loss.
    file.exec(QStringLiteral("delete from sezon where id_product=%1").arg(product));
    file.insert(QStringLiteral("sezon"), {{"id_PRODUCT", product}, {"DAY_N", 1}, {"MES_N", 0}, {"DAY_O", 30}, {"MES_O", 5}, {"PROZ", 10.0}});
    file.insert(QStringLiteral("sezon"), {{"id_PRODUCT", product}, {"DAY_N", 1}, {"MES_N", 6}, {"DAY_O", 31}, {"MES_O", 11}, {"PROZ", 30.0}});
    const struct {
        bool seasonal;
        QDate date;
        double loss;          // the month's; -1: not reckoned
        const char* month;
    } cases[] = {
        {true, QDate(2027, 3, 1), 10, "март"},
        {true, QDate(2026, 9, 1), 30, "сентябрь"},
        {false, QDate(2026, 9, 1), -1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.toString(QStringLiteral("dd.MM.yyyy")).toStdString() + (c.seasonal ? " seasonal" : ""));
        file.exec(QStringLiteral("update INF set Sezonnost=%1").arg(c.seasonal ? -1 : 0));
        TechCardForm form = TechCardFormFor(false, 3);
        form.grossDate = c.date;
        Workbook book;
        FillTechCards(book, file.database(), {card}, 3, form);
        const Worksheet& sheet = *book.activeSheet();
        int r = 1;
        while (r <= sheet.lastUsedCell().first && sheet.text(r, 2) != name)
            ++r;
        ASSERT_LE(r, sheet.lastUsedCell().first) << name.toStdString();
        const auto expected = [&](double grams) {
            return c.loss < 0 ? grams : db::JetValue::roundHalfEven((100.0 - 10.0) * grams / (100.0 - c.loss), 2);
        };
        EXPECT_NEAR(sheet.value(r, 3).number, expected(brutto), 1e-9);
        EXPECT_NEAR(sheet.value(r, 5).number, expected(brutto * portion / 100.0), 1e-9);
        const QString statement = c.month ? QStringLiteral("Масса брутто овощей — с сезонными потерями (отходами) месяца \"%1\" (на %2).")
                                                .arg(QString::fromUtf8(c.month), c.date.toString(QStringLiteral("dd.MM.yyyy")))
                                          : QStringLiteral("Масса брутто овощей");
        EXPECT_EQ(sheetText(sheet).contains(statement), c.month != nullptr);
    }
}

// The composition of 100 g is printed as the card stores it, and that of a portion is reckoned from the
// composition of 100 g as the products give it, rounded once on the paper: 1,634 g of protein in 100 g
// make 3,268 g in a portion of 200 g (3,27 printed), where the stored 1,63 would make 3,26. The fat of
// 13,484 g the card's own product holds and 0,004 g its nested sauce adds is stored 13,48 (the card
// rounds at each card that holds products) and printed 13,48 in the row of 100 g, not the 13,488 that
// shows as 13,49; the portion's 26,976 g show as 26,98. The file is left as it was.
TEST(TechCardForms, TheFiguresOf100GramsAreThoseStoredAndAPortionsAreRoundedOnce)
{
    ShippedDatabase file;
    const long long type = file.value(QStringLiteral("select id from type_eating where status=-1 and tip=0 order by id"), QStringLiteral("id")).toLongLong();
    const QString typeName = file.value(QStringLiteral("select shname from type_eating where id=%1").arg(type), QStringLiteral("shname")).toString().trimmed();
    ASSERT_GT(type, 0);
    const long long product = file.insert(QStringLiteral("products"), {{"pname", QStringLiteral("Пюре пробное")}, {"protein", 1.634}, {"fat", 13.484},
                                                                       {"carbohyd", 10.0}, {"calories", 61.237}})
                                  .toLongLong();
    const long long oil = file.insert(QStringLiteral("products"), {{"pname", QStringLiteral("Масло пробное")}, {"fat", 0.4}}).toLongLong();
    const long long sauce = file.insert(QStringLiteral("card_recipes"), {{"cname", QStringLiteral("Соус пробный")}, {"number", QStringLiteral("9000")}}).toLongLong();
    file.insert(QStringLiteral("recipes"), {{"id_card_recipes", sauce}, {"id_product", oil}, {"brutto", 100.0}, {"netto", 100.0}, {"iscard", 0},
                                            {"iscomment", 0}, {"isvariant", 0}});
    const long long card = file.insert(QStringLiteral("card_recipes"), {{"cname", QStringLiteral("Блюдо пробное")}, {"number", QStringLiteral("9001")}}).toLongLong();
    file.insert(QStringLiteral("recipes"), {{"id_card_recipes", card}, {"id_product", product}, {"brutto", 100.0}, {"netto", 100.0}, {"iscard", 0},
                                            {"iscomment", 0}, {"isvariant", 0}});
    file.insert(QStringLiteral("recipes"), {{"id_card_recipes", card}, {"id_product", sauce}, {"brutto", 1.0}, {"netto", 1.0}, {"iscard", -1},
                                            {"iscomment", 0}, {"isvariant", 0}});
    file.insert(QStringLiteral("output"), {{"id_card_recipe", card}, {"id_type_eating", type}, {"output1", 200.0}});
    ASSERT_TRUE(ComputeCardNutrients(card, false));
    const QString storedOf = QStringLiteral("select protein, fat, calories from card_recipes where id=%1").arg(card);
    ASSERT_NEAR(file.value(storedOf, QStringLiteral("protein")).toDouble(), 1.63, 1e-9);
    ASSERT_NEAR(file.value(storedOf, QStringLiteral("fat")).toDouble(), 13.48, 1e-9);
    const QString before = file.dump();

    Workbook book;
    FillTechCards(book, file.database(), {card}, 3, TechCardFormFor(false, 3));
    EXPECT_EQ(file.dump(), before);
    const Worksheet& sheet = *book.activeSheet();
    int head = 1;
    while (head <= sheet.lastUsedCell().first && sheet.text(head, 3) != QStringLiteral("Белки, г"))
        ++head;
    ASSERT_LE(head, sheet.lastUsedCell().first);
    const struct {
        const char* caption;
        const char* stored;   // the field of 100 g
        const char* per100Shown;
        double portion;
        const char* portionShown;
    } cases[] = {
        {"Белки, г", "protein", "1,63", 3.268, "3,27"},
        {"Жиры, г", "fat", "13,48", 26.976, "26,98"},
        {"Энерг. ценн., ккал", "calories", "61,24", 122.474, "122,47"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        int col = 3;
        while (col <= sheet.lastUsedCell().second && sheet.text(head, col) != QString::fromUtf8(c.caption))
            ++col;
        ASSERT_LE(col, sheet.lastUsedCell().second);
        EXPECT_EQ(sheet.text(head + 1, 1), QStringLiteral("100 г"));
        EXPECT_EQ(sheet.value(head + 1, col).number, file.value(storedOf, QString::fromLatin1(c.stored)).toDouble());
        EXPECT_EQ(sheet.text(head + 1, col), QString::fromUtf8(c.per100Shown));
        EXPECT_EQ(sheet.text(head + 2, 1), typeName + QStringLiteral(", 200 г"));
        // The portion's figure, rounded once from the exact one, is what the cell holds.
        EXPECT_EQ(sheet.value(head + 2, col).number, figureToDecimals(c.portion, 2));
        EXPECT_EQ(sheet.text(head + 2, col), QString::fromUtf8(c.portionShown));
    }
}

// A vitamin's content is printed to its own precision on the tech card and on the dishes' composition:
// 0,000074 mg in 100 g is not 0,00, nor in a portion of 200 g (0,000148); 0,4234 mg shows three
// figures (0,423); the proteins keep their hundredths.
TEST(TechCardForms, AVitaminsContentIsPrintedToItsOwnPrecision)
{
    ShippedDatabase file;
    const long long type = file.value(QStringLiteral("select id from type_eating where status=-1 and tip=0 order by id"), QStringLiteral("id")).toLongLong();
    ASSERT_GT(type, 0);
    QList<std::pair<long long, QString>> vitamins;
    for (auto rs = file.database().openRecordset(QStringLiteral("select id, shname from vitamin where ispCard=true order by id")); !rs->eof(); rs->moveNext())
        vitamins.append({rs->value(0).toLongLong(), rs->value(1).toString().trimmed()});
    ASSERT_GE(vitamins.size(), 2);
    const long long card = file.insert(QStringLiteral("card_recipes"), {{"cname", QStringLiteral("Блюдо пробное")}, {"number", QStringLiteral("9002")},
                                                                        {"protein", 1.5}, {"fat", 2.0}, {"carbohyd", 3.0}, {"calories", 40.0}})
                                  .toLongLong();
    file.insert(QStringLiteral("output"), {{"id_card_recipe", card}, {"id_type_eating", type}, {"output1", 200.0}});
    for (const auto& [id, kol] : {std::pair{vitamins[0].first, 0.000074}, std::pair{vitamins[1].first, 0.4234}})
        file.insert(QStringLiteral("CARD_VITAMIN"), {{"id_card_recipes", card}, {"id_vitamin", id}, {"kol", kol}, {"kolpr", 0.0}});
    // The rows of the figures under the head that captions `caption`: {per 100 g, per portion}.
    const auto figures = [](const Worksheet& sheet, const QString& caption, int firstRowOffset) {
        for (int r = 1; r <= sheet.lastUsedCell().first; ++r)
            for (int c = 1; c <= sheet.lastUsedCell().second; ++c)
                if (sheet.text(r, c) == caption)
                    return QStringList{sheet.text(r + firstRowOffset, c), sheet.text(r + firstRowOffset + 1, c)};
        return QStringList{};
    };
    const QString tiny = vitamins[0].second + QStringLiteral(", мг"), fine = vitamins[1].second + QStringLiteral(", мг");
    {
        Workbook book;
        FillTechCards(book, file.database(), {card}, 3, TechCardFormFor(false, 3));
        const Worksheet& sheet = *book.activeSheet();
        EXPECT_EQ(figures(sheet, tiny, 1), (QStringList{QStringLiteral("0,000074"), QStringLiteral("0,000148")}));
        EXPECT_EQ(figures(sheet, fine, 1), (QStringList{QStringLiteral("0,423"), QStringLiteral("0,847")}));
        EXPECT_EQ(figures(sheet, QStringLiteral("Белки, г"), 1), (QStringList{QStringLiteral("1,50"), QStringLiteral("3,00")}));
    }
    {
        Workbook book;
        ASSERT_EQ(FillDishComposition(book, file.database(), {card}), 1);
        const Worksheet& sheet = *book.activeSheet();
        EXPECT_EQ(figures(sheet, tiny, 1), (QStringList{QStringLiteral("0,000074"), QStringLiteral("0,000148")}));
        EXPECT_EQ(figures(sheet, fine, 1), (QStringList{QStringLiteral("0,423"), QStringLiteral("0,847")}));
    }
}

// The vitaminisation journal's total is what the entry holds (what was issued) and the dose of one
// eater is derived from it, in milligrams, so that a dose of a few milligrams is not rounded away. The
// sample entry of a new database is true to the sample day: the dish its menu-requirement issues the
// vitamin preparation to, the grams it issues, the eaters of the dish at its meal and the meal's time.
TEST(VitaminisationJournalPaper, TheTotalIsWhatWasIssuedTheDoseInMilligramsAndTheSampleIsTrueToItsDay)
{
    for (const bool school : {false, true}) {
        SCOPED_TRACE(school);
        std::unique_ptr<ShippedDatabase> shipped = school ? std::make_unique<ShippedSchoolDatabase>() : std::make_unique<ShippedDatabase>();
        ShippedDatabase& file = *shipped;
        auto entry = file.database().openRecordset(QStringLiteral("select * from vitamin_report"));
        ASSERT_FALSE(entry->eof());
        const long long dish = entry->value(QStringLiteral("id_cards_recipes")).toLongLong();
        const long long product = entry->value(QStringLiteral("id_vitamin")).toLongLong();
        EXPECT_TRUE(entry->value(QStringLiteral("PRO")).toBool());
        const double dose = entry->value(QStringLiteral("quantity_vita")).toDouble();
        const double eaters = entry->value(QStringLiteral("quantity_eatings")).toDouble();
        const double total = entry->value(QStringLiteral("qv")).toDouble();
        const double adding = entry->value(QStringLiteral("time1")).toDouble(), serving = entry->value(QStringLiteral("time2")).toDouble();
        entry.reset();
        auto issued = file.database().openRecordset(QStringLiteral("select id_eating, sum(kolv) from menutr_point where idm=? and id_card=? and "
                                                                   "id_product=? group by id_eating"),
                                                    db::RecordsetType::Snapshot, {file.sampleMenuRequirement(), dish, product});
        ASSERT_FALSE(issued->eof());
        // The entries of the dish, one a dose, hold together what was issued of it.
        const double entered = file.value(QStringLiteral("select sum(qv) as s from vitamin_report where id_cards_recipes=%1 and id_vitamin=%2")
                                              .arg(dish)
                                              .arg(product),
                                          QStringLiteral("s")).toDouble();
        EXPECT_NEAR(entered, issued->value(1).toDouble(), 0.0005);
        EXPECT_LE(total, entered + 1e-9);
        const double mealTime = file.value(QStringLiteral("select time from eating where id=%1").arg(issued->value(0).toLongLong()),
                                           QStringLiteral("time")).toDouble();
        EXPECT_NEAR(adding, mealTime, 1e-6);
        EXPECT_NEAR(serving, mealTime, 1e-6);
        ASSERT_GT(eaters, 0);
        // The dose is the total shared among the eaters, kept to the thousandth of a milligram as the paper
        // prints it: the eaters times it give back the total within that rounding.
        EXPECT_NEAR(dose * 1e6, std::round(dose * 1e6), 1e-6);
        EXPECT_NEAR(dose, total / eaters, 0.5e-6 + 1e-12);
        EXPECT_NEAR(dose * eaters, total, eaters * 0.5e-6 + 1e-9);
    }

    ListPrintSnapshot list;
    ListPrintRow row;
    row.cells = {QString(), QStringLiteral("01.09.2026"), QStringLiteral("C"), QStringLiteral("Компот"), QStringLiteral("30"),
                 QStringLiteral("0,005"), QStringLiteral("0,2"), QStringLiteral("8:00"), QStringLiteral("8:30"), QString(), QStringLiteral("1")};
    list.master << row;
    Workbook book;
    ASSERT_EQ(FillVitaminisationJournal(book, list, QStringLiteral("Детский сад"), {}), 1);
    const Worksheet& sheet = *book.activeSheet();
    int r = 1;
    while (r <= sheet.lastUsedCell().first && sheet.text(r, 3) != QStringLiteral("Компот"))
        ++r;
    ASSERT_LE(r, sheet.lastUsedCell().first);
    // 0,2 g issued to 30 eaters: 7 mg each, to the milligram as the forms give a dose (the row's 0,005 g,
    // rounded, would make 0,15 g).
    EXPECT_DOUBLE_EQ(sheet.value(r, 6).number, 0.2);
    EXPECT_EQ(sheet.text(r, 6), QStringLiteral("0,200"));
    EXPECT_DOUBLE_EQ(sheet.value(r, 5).number, 7);
    EXPECT_EQ(sheet.text(r, 5), QStringLiteral("7"));
    EXPECT_EQ(sheet.text(r - 1, 5), QStringLiteral("Количество внесенного витаминного препарата на одного, мг"));
}

// A new database has had no delivery: the costing card "by the last delivery" prices every product at
// its planned price and says so on each line, its cost the card's planned cost; once one product is
// delivered, that one takes the delivery's price and only the others say they are priced as planned.
TEST(TechCardForms, CostingCardWithoutADeliveryPricesByThePlannedPrices)
{
    ShippedDatabase file;
    file.exec(QStringLiteral("update INF set Sezonnost=0"));
    const long long card = file.value(QStringLiteral("select id from card_recipes where cname like \"*Каша*\" order by id"), QStringLiteral("id")).toLongLong();
    ASSERT_GT(card, 0);
    file.exec(QStringLiteral("delete from storage"));
    file.exec(QStringLiteral("delete from receipt"));
    const QString note = QStringLiteral(" (плановая цена: поставок не было)");
    CostingBasis planned;
    Workbook byPlan;
    const double plannedCost = FillCostingCard(byPlan, file.database(), card, true, planned);
    ASSERT_GT(plannedCost, 0);
    EXPECT_FALSE(sheetText(*byPlan.activeSheet()).contains(note));
    CostingBasis delivery;
    delivery.lastReceipt = true;
    delivery.date = QDate(2026, 12, 1);
    Workbook noDelivery;
    EXPECT_DOUBLE_EQ(FillCostingCard(noDelivery, file.database(), card, true, delivery), plannedCost);
    const long long products = file.count(QStringLiteral("select id from recipes where id_card_recipes=%1 and iscard=0 and isvariant=0 and iscomment=0").arg(card));
    ASSERT_GT(products, 0);
    EXPECT_EQ(sheetText(*noDelivery.activeSheet()).count(note), products);

    const long long product = file.value(QStringLiteral("select id_product from recipes where id_card_recipes=%1 and iscard=0 order by id").arg(card),
                                         QStringLiteral("id_product")).toLongLong();
    const QString productName = file.value(QStringLiteral("select pname from products where id=%1").arg(product), QStringLiteral("pname")).toString();
    const long long unit = file.value(QStringLiteral("select id_ed_izmer from products where id=%1").arg(product), QStringLiteral("id_ed_izmer")).toLongLong();
    const long long receipt = file.insert(QStringLiteral("receipt"), {{"rdate", QDate(2026, 11, 20)}, {"status", -1}}).toLongLong();
    file.insert(QStringLiteral("storage"), {{"id_receipt", receipt}, {"id_product", product}, {"id_ed_izmer", unit}, {"cost", 1000.0}, {"quantity", 1.0}});
    Workbook partly;
    FillCostingCard(partly, file.database(), card, true, delivery);
    const QString text = sheetText(*partly.activeSheet());
    EXPECT_FALSE(text.contains(productName + note)) << productName.toStdString();
    EXPECT_TRUE(text.contains(productName));
    EXPECT_EQ(text.count(note), products - 1);
}
