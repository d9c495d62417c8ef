// The costing card on the shipped kindergarten and school databases: every card's paper, per 100 g and
// by the outputs, is checked figure by figure as an accountant checks it (each sum is its printed norm
// times its printed price, the total the sum of the rows), no norm prints as nought, and one dish costs
// what the card's stored cost and the day menu give it.
#include "support/PaperCheck.h"
#include "support/ShippedDatabase.h"
#include "support/TempDir.h"

#include "data/common/AppState.h"
#include "logic/forms/PaperWriter.h"
#include "logic/forms/PrintOutput.h"
#include "nutrition/CardCost.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "printing/lists/KitchenCardPrints.h"

#include <QFileInfo>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct PrintedCard {
    std::unique_ptr<Workbook> book;
    QString file;
};

PrintedCard printCard(TemplateDatabase& file, TempDir& dir, long long card, bool per100, bool school)
{
    // The shipped template, as the print command fills it.
    std::unique_ptr<Workbook> book = paper::openTemplate(QStringLiteral("Калькуляционная карточка.xlsx"));
    FillCostingCard(*book, file.database(), card, per100, CostingBasis{}, school);
    PrintedCard printed;
    printed.file = dir.file(QStringLiteral("card-%1-%2.xlsx").arg(card).arg(per100 ? QStringLiteral("100") : QStringLiteral("outputs")));
    EXPECT_TRUE(WorkbookPrintSaver(*book)(printed.file, nullptr));
    printed.book = Workbook::open(printed.file);
    return printed;
}

// The portions of a card for the eater types of one institution kind, in grams, as the paper's columns
// show them (ascending eater type).
QList<double> portionsOf(TemplateDatabase& file, long long card, bool school)
{
    QList<double> grams;
    auto rs = file.database().openRecordset(QStringLiteral("select o.output1, o.output2, o.output3 from output as o, type_eating as t "
                                                           "where o.id_type_eating=t.id and t.status=-1 and t.tip=%1 and o.id_card_recipe=%2 "
                                                           "order by t.id")
                                                .arg(school ? 1 : 0)
                                                .arg(card));
    for (; !rs->eof(); rs->moveNext()) {
        const double g = rs->value(0).toDouble() + rs->value(1).toDouble() + rs->value(2).toDouble();
        if (g > 0)
            grams << g;
    }
    return grams;
}

void checkEveryCard(TemplateDatabase& file, bool school)
{
    TempDir dir;
    db::Database& database = file.database();
    QList<std::pair<long long, double>> cards;
    for (auto rs = database.openRecordset(QStringLiteral("select id, cost from card_recipes order by id")); !rs->eof(); rs->moveNext())
        cards.append({rs->value(0).toLongLong(), rs->value(1).toDouble()});
    ASSERT_GT(cards.size(), 10);
    int small = 0;
    QStringList faults;
    for (const auto& [card, stored] : cards) {
        const std::vector<CardCostLine> lines = CardPlannedCostLines(card);
        if (lines.empty())
            continue;
        for (const bool per100 : {true, false}) {
            const QList<double> portions = per100 ? QList<double>{100.0} : portionsOf(file, card, school);
            if (portions.isEmpty())
                continue;
            SCOPED_TRACE(QStringLiteral("card %1 %2").arg(card).arg(per100 ? QStringLiteral("per 100 g") : QStringLiteral("by outputs")).toStdString());
            const PrintedCard printed = printCard(file, dir, card, per100, school);
            ASSERT_TRUE(printed.book);
            faults << CostingFaults(printed.file);
            const Worksheet& sheet = *printed.book->activeSheet();
            // Five eater types a band, the bands one under another: the total row of each band.
            QList<int> totals;
            for (int r = 1; r <= sheet.lastUsedCell().first; ++r)
                if (sheet.text(r, 2).startsWith(QStringLiteral("Общая стоимость сырьевого набора на 100 блюд")))
                    totals << r;
            ASSERT_EQ(totals.size(), (portions.size() + 4) / 5);
            const auto rowIn = [&](int i, int offset) { return totals[i / 5] + offset; };
            const auto columnOf = [](int i) { return 4 + 2 * (i % 5); };
            // A row a line of the card, none with a norm printed as nought.
            for (size_t k = 0; k < lines.size(); ++k) {
                for (int i = 0; i < portions.size(); ++i) {
                    const int r = rowIn(i, static_cast<int>(k) - static_cast<int>(lines.size()));
                    EXPECT_EQ(sheet.text(r, 2), lines[k].name);
                    const CellValue norm = sheet.value(r, columnOf(i));
                    ASSERT_EQ(norm.kind, CellValue::Number);
                    if (lines[k].grams > 0) {
                        EXPECT_GT(norm.number, 0) << lines[k].name.toStdString();
                        // The norm as printed is the card's grams for 100 dishes to three significant figures.
                        const double exact = lines[k].grams * portions[i] / 1000.0;
                        EXPECT_LE(std::abs(norm.number - exact), std::max(0.0005, exact * 0.005)) << lines[k].name.toStdString();
                        EXPECT_NE(sheet.text(r, columnOf(i)), QStringLiteral("0,000"));
                        if (exact < 0.0005)
                            ++small;
                    }
                }
            }
            // One dish: a hundredth of the total, to the kopeck; the day menu's price of the portion by the
            // stored cost, or the paper says by how much that cost differs.
            const int dish = totals.first() + 1;
            const double reckoned = CostCardFor100Dishes(lines, 100).dish;
            const bool noted = std::abs(stored - reckoned) >= 0.01;
            bool saysSo = false;
            for (int r = dish; r <= sheet.lastUsedCell().first; ++r)
                saysSo = saysSo || sheet.text(r, 1).startsWith(QStringLiteral("В справочнике блюд записана стоимость 100 г блюда"));
            EXPECT_EQ(saysSo, noted);
            for (int i = 0; i < portions.size(); ++i) {
                const double totalSum = sheet.value(rowIn(i, 0), columnOf(i) + 1).number;
                const double oneDish = sheet.value(rowIn(i, 1), columnOf(i) + 1).number;
                EXPECT_NEAR(oneDish, totalSum / 100.0, 0.005 + 1e-9);
                const double dayMenu = stored * portions[i] / 100.0;
                // Within what the stored cost may differ unnoted (under a kopeck on 100 g) and the card's kopeck.
                if (!noted)
                    EXPECT_NEAR(oneDish, dayMenu, 0.01 * portions[i] / 100.0 + 0.005 + 1e-6)
                        << "stored cost " << stored << ", portion " << portions[i];
            }
        }
    }
    EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");
    // The shipped cards have ingredients below half a gram a dish, whose norms the paper shows.
    EXPECT_GT(small, 0);
}

}  // namespace

TEST(CostingCardPaper, EveryKindergartenCardIsItsNormsTimesItsPricesAndCostsWhatTheDayMenuSays)
{
    ShippedDatabase file;
    checkEveryCard(file, false);
}

TEST(CostingCardPaper, EverySchoolCardIsItsNormsTimesItsPricesAndCostsWhatTheDayMenuSays)
{
    ShippedSchoolDatabase file;
    checkEveryCard(file, true);
}

// On paper the card of the dish with the most lines stands on one page a band of five eater types, its
// figures readable, the approval on page 1 and the products' names on every page, in a kindergarten and
// in a school (whose eater types give it two bands).
void checkOnPaper(TemplateDatabase& file, bool school)
{
    TempDir dir;
    // The card with the most lines.
    const long long card = file.value(QStringLiteral("select top 1 id_card_recipes as id, count(*) as n from recipes group by id_card_recipes "
                                                     "order by count(*) desc, id_card_recipes"),
                                      QStringLiteral("id"))
                               .toLongLong();
    ASSERT_GT(card, 0);
    QStringList products;
    for (const CardCostLine& line : CardPlannedCostLines(card))
        products << line.name;
    const QString name = file.value(QStringLiteral("select cname from card_recipes where id=%1").arg(card), QStringLiteral("cname")).toString().trimmed();
    QList<Paper> papers;
    QList<FormPaper> forms;
    for (const bool per100 : {true, false}) {
        const PrintedCard printed = printCard(file, dir, card, per100, school);
        // Five eater types a page: more stand in a band of their own on the next page, with the names.
        const int pages = per100 ? 1 : std::max(1, (static_cast<int>(portionsOf(file, card, school).size()) + 4) / 5);
        papers << Paper{printed.file, {name, QStringLiteral("Норма на 100 блюд, кг"), QStringLiteral("Цена продажи")}, pages, pages};
        papers.last().onEveryPage = QStringLiteral("Наименование продукта");
        forms << FormPaper{printed.file, QStringLiteral("Калькуляционная карточка №"), {QStringLiteral("УТВЕРЖДАЮ"), name},
                           QStringLiteral("Наименование продукта"), products, std::nullopt, pages};
    }
    const QString out = QStringLiteral(KORVEL_TEST_OUTPUT) + QStringLiteral("/costing-card/") + (school ? QStringLiteral("school") : QStringLiteral("kindergarten"));
    CheckPapers(papers, out, forms);
}

TEST(CostingCardPaper, OnPaperTheKindergartenCardStandsOnItsPages)
{
    ShippedDatabase file;
    checkOnPaper(file, false);
}

TEST(CostingCardPaper, OnPaperTheSchoolCardStandsOnItsPages)
{
    ShippedSchoolDatabase file;
    checkOnPaper(file, true);
}
