#include "MenuDatabase.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/WindowCodes.h"
#include "logic/planning/CalculationExpense.h"
#include "logic/planning/ProductCalculation.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/ShortageReport.h"
#include "menus/frmRashod.h"
#include "platform/controls/ListViewControl.h"

#include <QPushButton>
#include "support/ScriptedMessages.h"
#include <gtest/gtest.h>
#include <algorithm>

struct RuleCase {
    double quantity;
    int rule;
    double expected;
};

class ProductRule : public ::testing::TestWithParam<RuleCase> {};

// A need in the product's unit is rounded to the product's decimals: a product counted whole (rule 1)
// takes the next whole unit whenever a fraction is left at three decimals, a product without a rule
// takes the precision setting (3), a small need keeps up to three more decimals.
TEST_P(ProductRule, RoundsAUnitQuantity)
{
    EXPECT_DOUBLE_EQ(RoundQuantity(GetParam().quantity, ProductQuantityDigits(GetParam().rule)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rules, ProductRule,
                         ::testing::Values(RuleCase{0.3, 1, 1}, RuleCase{0.4, 1, 1}, RuleCase{0.7, 1, 1}, RuleCase{1.2, 1, 2},
                                           RuleCase{2.0004, 1, 2}, RuleCase{2.001, 1, 3}, RuleCase{1.23456, 0, 1.235},
                                           RuleCase{0.004, 3, 0.004}, RuleCase{1.25, 2, 1.2}, RuleCase{0.0004, 2, 0.0004}));

namespace {

// A day menu of 01.12.2026 with porridge for 25 eaters of "Ясли": 200 g of milk (kilograms, hundredths)
// and 5 g of salt a portion; 150 g of milk in stock, no salt.
struct DayMenu {
    MenuDatabase data;
    long long dayMenu = 0, milk = 0, salt = 0, store = 0;
    DayMenu()
    {
        for (const char* t : {"day_menu", "day_menu_point", "quantity_eating", "storage", "expense", "spisanie_point"})
            data.exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        const long long type = data.menuType(QStringLiteral("Меню"));
        const long long eater = data.insert(QStringLiteral("type_eating"), QStringLiteral("ename, shname, status, id_type_menu, tip"),
                                            QStringLiteral("\"Ясли\", \"Ясли\", -1, %1, 0").arg(type));
        const long long kg = data.insert(QStringLiteral("ed_izmer"), QStringLiteral("ename, koef"), QStringLiteral("\"кг\", 1000"));
        milk = data.insert(QStringLiteral("products"), QStringLiteral("pname, rule_okr, id_ed_izmer"), QStringLiteral("\"Молоко\", 3, %1").arg(kg));
        salt = data.insert(QStringLiteral("products"), QStringLiteral("pname, rule_okr, id_ed_izmer"), QStringLiteral("\"Соль\", 4, %1").arg(kg));
        const long long porridge = data.dish(QStringLiteral("Каша"));
        for (auto [product, grams] : {std::pair{milk, 100.0}, std::pair{salt, 2.5}})
            data.insert(QStringLiteral("recipes"), QStringLiteral("id_card_recipes, id_product, netto, brutto, isCard, isComment, isVariant"),
                        QStringLiteral("%1, %2, %3, %3, 0, 0, 0").arg(porridge).arg(product).arg(grams));
        data.insert(QStringLiteral("output"), QStringLiteral("id_card_recipe, id_type_eating, output1"),
                    QStringLiteral("%1, %2, 200").arg(porridge).arg(eater));
        dayMenu = data.insert(QStringLiteral("day_menu"), QStringLiteral("ddate, id_type_menu"), QStringLiteral("#12/01/2026#, %1").arg(type));
        const long long line = data.insert(QStringLiteral("day_menu_point"), QStringLiteral("id_day_menu, id_card_recipe"),
                                           QStringLiteral("%1, %2").arg(dayMenu).arg(porridge));
        data.insert(QStringLiteral("quantity_eating"), QStringLiteral("id_day_menu_point, id_type_eating, quantity"),
                    QStringLiteral("%1, %2, 25").arg(line).arg(eater));
        // Every batch lies in a store.
        data.exec(QStringLiteral("insert into STORAGES (name) values (\"Склад\")"));
        store = data.value(QStringLiteral("select max(IDSS) from STORAGES")).toLongLong();
        data.insert(QStringLiteral("storage"), QStringLiteral("id_product, quantity, id_ed_izmer, status, IDSS"),
                    QStringLiteral("%1, 0.15, %2, -1, %3").arg(milk).arg(kg).arg(store));
    }
};

}  // namespace

TEST(ProductCalculation, NeedPerPortionAgainstTheStockOfTheDay)
{
    DayMenu f;
    const ProductCalculationResult r = ProductCalculationRows(f.dayMenu, QDate(2026, 1, 1));
    EXPECT_EQ(r.date, QDate(2026, 12, 1));
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0].cells[0].text, QStringLiteral("Молоко"));
    EXPECT_TRUE(r.rows[0].cells[2].text.startsWith(QStringLiteral("200 г (0")));
    EXPECT_TRUE(r.rows[0].cells[3].text.startsWith(QStringLiteral("200 г (")));
    EXPECT_TRUE(r.rows[0].cells[4].text.startsWith(QStringLiteral("150 г (")));
    EXPECT_EQ(r.rows[0].cells[0].colour, AnalysisCell::Colour::Red);
    EXPECT_EQ(r.rows[1].cells[0].text, QStringLiteral("Соль"));
    EXPECT_EQ(r.rows[1].cells[4].text, QString());
    EXPECT_EQ(r.rows[1].cells[0].colour, AnalysisCell::Colour::Red);
    EXPECT_FALSE(r.stockShortage);

    // Enough milk: the row is no longer marked.
    f.data.exec(QStringLiteral("update storage set quantity=0.2"));
    const ProductCalculationResult enough = ProductCalculationRows(f.dayMenu, QDate());
    ASSERT_EQ(enough.rows.size(), 2u);
    EXPECT_EQ(enough.rows[0].cells[0].colour, AnalysisCell::Colour::Normal);
}

TEST(ProductCalculation, TheWindowShowsTheListAndOkIssuesTheExpense)
{
    DayMenu f;
    appState().windowCode = KindProductCalculation;
    appState().currentDocumentId = f.dayMenu;
    frmRashod window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Расход продуктов питания"));
    EXPECT_EQ(window.Спр->rowCount(), 2);
    EXPECT_FALSE(window.bPrint_Click());
    appState().documentTypeMenuId = f.data.value(QStringLiteral("select id_type_menu from day_menu")).toLongLong();
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("расход по ним выписан не полностью:\nМолоко: 50 г\nСоль: 5 г"));
    window.Ok_Click();
    EXPECT_EQ(f.data.count(QStringLiteral("select * from expense")), 1);
}

// The need list, the expense and the shortage table round a product's need alike, to the product's
// decimals: eggs counted in pieces (rule 1) are one whole egg a portion whether the portion takes 0,7 or
// 0,3 of a 40 g egg, never 0,3 of one; a need whose fraction vanishes at three decimals is not raised.
TEST(ProductCalculation, TheNeedListTheExpenseAndTheShortageTableRoundANeedAlike)
{
    struct Case {
        double gramsPer100;   // of the porridge; a portion is 200 g
        const char* needText;
        double eggs;
    };
    const Case cases[] = {{14, "(1 шт)", 1}, {6, "(1 шт)", 1}, {20.0001, "(1 шт)", 1}, {21, "(2 шт)", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gramsPer100);
        DayMenu f;
        const long long piece = f.data.insert(QStringLiteral("ed_izmer"), QStringLiteral("ename, koef"), QStringLiteral("\"шт\", 40"));
        const long long eggs = f.data.insert(QStringLiteral("products"), QStringLiteral("pname, rule_okr, id_ed_izmer"),
                                             QStringLiteral("\"Яйцо\", 1, %1").arg(piece));
        const long long porridge = f.data.value(QStringLiteral("select id from card_recipes where cname=\"Каша\"")).toLongLong();
        f.data.insert(QStringLiteral("recipes"), QStringLiteral("id_card_recipes, id_product, netto, brutto, isCard, isComment, isVariant"),
                      QStringLiteral("%1, %2, %3, %3, 0, 0, 0").arg(porridge).arg(eggs).arg(c.gramsPer100));
        const long long kg = f.data.value(QStringLiteral("select id_ed_izmer from products where id=%1").arg(f.milk)).toLongLong();
        f.data.exec(QStringLiteral("update storage set quantity=0.3, cost=100"));
        const long long milkBatch = f.data.value(QStringLiteral("select id from storage")).toLongLong();
        const long long saltBatch = f.data.insert(QStringLiteral("storage"), QStringLiteral("id_product, quantity, id_ed_izmer, status, cost, IDSS"),
                                                  QStringLiteral("%1, 0.1, %2, -1, 20, %3").arg(f.salt).arg(kg).arg(f.store));
        const long long eggBatch = f.data.insert(QStringLiteral("storage"), QStringLiteral("id_product, quantity, id_ed_izmer, status, cost, IDSS"),
                                                 QStringLiteral("%1, 10, %2, -1, 9, %3").arg(eggs).arg(piece).arg(f.store));
        const QStringList batchesBefore = f.data.rows(QStringLiteral("select * from storage order by id"));
        EXPECT_EQ(f.data.count(QStringLiteral("select * from expence_docum")), 0);

        appState().windowCode = KindProductCalculation;
        appState().currentDocumentId = f.dayMenu;
        appState().documentTypeMenuId = f.data.value(QStringLiteral("select id_type_menu from day_menu")).toLongLong();
        frmRashod window;
        // The need list: the eggs of the eater type and of the day, in whole pieces.
        int eggRow = 0;
        for (int row = 1; row <= window.Спр->rowCount(); ++row)
            for (int column = 1; column <= window.Спр->columnCount(); ++column)
                if (window.Спр->text(row, column) == QStringLiteral("Яйцо"))
                    eggRow = row;
        ASSERT_GT(eggRow, 0);
        int shown = 0;
        for (int column = 1; column <= window.Спр->columnCount(); ++column)
            if (window.Спр->text(eggRow, column).endsWith(QString::fromUtf8(c.needText)))
                ++shown;
        EXPECT_EQ(shown, 2) << "the eater type's need and the day's";
        ScriptedMessages msgs;
        window.Ok_Click();
        EXPECT_TRUE(msgs.allUsed());

        // The expense: milk 200 g and salt 5 g at their rules' decimals, the eggs whole.
        ASSERT_EQ(f.data.count(QStringLiteral("select * from expence_docum")), 1);
        const long long document = f.data.value(QStringLiteral("select id from expence_docum")).toLongLong();
        EXPECT_EQ(f.data.rows(QStringLiteral("select id_storage, quantity from expense where id_expence_docum=%1 order by id_storage").arg(document)),
                  (QStringList{QStringLiteral("%1|0,2").arg(milkBatch), QStringLiteral("%1|0,005").arg(saltBatch),
                               QStringLiteral("%1|%2").arg(eggBatch).arg(c.eggs)}));
        EXPECT_NEAR(f.data.value(QStringLiteral("select [SUM] from expence_docum")).toDouble(), 20 + 0.1 + 9 * c.eggs, 1e-6);
        EXPECT_EQ(f.data.rows(QStringLiteral("select * from storage order by id")), batchesBefore);

        // The shortage table of an issue that found no egg: the same need, all of it missing.
        const double grams = c.gramsPer100 * 2;
        const std::vector<ProductShortage> table = ShortagesFromGrams(*currentDatabase(), {{eggs, {grams, 0.0}}}, QString());
        ASSERT_EQ(table.size(), 1u);
        EXPECT_DOUBLE_EQ(table[0].need, c.eggs);
        EXPECT_DOUBLE_EQ(table[0].shortage(), c.eggs);
    }
}

// The stock is what the batch-balance service lets an issue of the day take, whatever other issues there
// are: a batch past its use-by date is left out.
TEST(CalculationExpense, TakesOnlyWhatTheBatchBalanceServiceLetsTheDayIssue)
{
    DayMenu f;
    f.data.exec(QStringLiteral("delete from storage"));
    const long long kg = f.data.value(QStringLiteral("select id_ed_izmer from products where id=%1").arg(f.milk)).toLongLong();
    const long long expired = f.data.insert(QStringLiteral("storage"), QStringLiteral("id_product, quantity, id_ed_izmer, status, cost, date_realization, IDSS"),
                                            QStringLiteral("%1, 0.1, %2, -1, 90, #11/30/2026#, %3").arg(f.milk).arg(kg).arg(f.store));
    const long long fresh = f.data.insert(QStringLiteral("storage"), QStringLiteral("id_product, quantity, id_ed_izmer, status, cost, date_realization, IDSS"),
                                          QStringLiteral("%1, 0.3, %2, -1, 100, #12/10/2026#, %3").arg(f.milk).arg(kg).arg(f.store));
    const long long later = f.data.insert(QStringLiteral("expence_docum"), QStringLiteral("ddate, status"), QStringLiteral("#12/05/2026#, -1"));
    f.data.insert(QStringLiteral("expense"), QStringLiteral("id_storage, quantity, id_expence_docum"), QStringLiteral("%1, 0.15, %2").arg(fresh).arg(later));

    // What the service lets an issue of the day take from the batch in date, asked before the issue.
    IssueScope scope;
    scope.date = QDate(2026, 12, 1);
    scope.productIds = {f.milk};
    double available = 0;
    for (const IssuableBatch& b : BatchBalance::issuable(*currentDatabase(), scope)) {
        EXPECT_NE(b.stock.batchId, expired);
        if (b.stock.batchId == fresh)
            available = b.available;
    }
    const double issued = std::min(0.2, available);

    const long long type = f.data.value(QStringLiteral("select id_type_menu from day_menu")).toLongLong();
    const CalculationExpenseResult r = IssueCalculationExpense(f.dayMenu, type, QDate(2026, 12, 1));
    ASSERT_GT(r.documentId, 0);
    EXPECT_EQ(f.data.count(QStringLiteral("select * from expense where id_expence_docum=%1 and id_storage=%2").arg(r.documentId).arg(expired)), 0);
    EXPECT_NEAR(f.data.value(QStringLiteral("select sum(quantity) from expense where id_expence_docum=%1 and id_storage=%2").arg(r.documentId).arg(fresh))
                    .toDouble(),
                issued, 1e-6);
    EXPECT_NEAR(r.unmetGrams.count(f.milk) ? r.unmetGrams.at(f.milk) : 0.0, (0.2 - issued) * 1000, 1e-6);
    // The later expense is left as it was.
    EXPECT_NEAR(f.data.value(QStringLiteral("select sum(quantity) from expense where id_expence_docum=%1").arg(later)).toDouble(), 0.15, 1e-6);
}

struct WalkCase {
    double needGrams;
    std::vector<double> balances;   // of one product, in kilograms, earliest use-by first
    std::vector<double> lines;      // quantities issued, in order
    double unmet;
};

class BatchWalkCases : public ::testing::TestWithParam<WalkCase> {};

TEST_P(BatchWalkCases, NoLineAboveABatchAndTheRestReported)
{
    const WalkCase c = GetParam();
    std::vector<StockBatch> batches;
    for (std::size_t i = 0; i < c.balances.size(); ++i)
        batches.push_back({static_cast<long long>(i + 1), 7, c.balances[i], 1000});
    batches.push_back({99, 8, 10, 1000});   // another product's batch is never touched
    const BatchWalk walk = WalkBatches({{7, c.needGrams}}, batches);
    std::vector<double> issued;
    for (const IssueLine& l : walk.lines)
        issued.push_back(l.quantity);
    EXPECT_EQ(issued, c.lines);
    EXPECT_NEAR(walk.unmetGrams.count(7) ? walk.unmetGrams.at(7) : 0.0, c.unmet, 1e-6);
    EXPECT_EQ(batches.back().balance, 10);
}

INSTANTIATE_TEST_SUITE_P(Needs, BatchWalkCases,
                         ::testing::Values(WalkCase{3000, {5, 4}, {3}, 0}, WalkCase{8000, {5, 4}, {5, 3}, 0},
                                           WalkCase{12000, {5, 4}, {5, 4}, 3000}, WalkCase{2000, {0, 0}, {}, 2000},
                                           WalkCase{3000, {2, 0, 4}, {2, 1}, 0}, WalkCase{2500, {2.0004, 1}, {2, 0.5}, 0}));

TEST(BatchWalk, BalancesCarryOverToTheNextEaterType)
{
    std::vector<StockBatch> batches{{1, 7, 5, 1000}};
    EXPECT_EQ(WalkBatches({{7, 3000}}, batches).lines.size(), 1u);
    const BatchWalk second = WalkBatches({{7, 3000}}, batches);
    ASSERT_EQ(second.lines.size(), 1u);
    EXPECT_DOUBLE_EQ(second.lines[0].quantity, 2);
    EXPECT_DOUBLE_EQ(second.unmetGrams.at(7), 1000);
}

TEST(CalculationExpense, IssuesTheNeedOfEveryFedEaterTypeIntoOneNewDocument)
{
    DayMenu f;
    f.data.exec(QStringLiteral("update storage set quantity=0.3, cost=100"));
    const long long type = f.data.value(QStringLiteral("select id_type_menu from day_menu")).toLongLong();
    const CalculationExpenseResult r = IssueCalculationExpense(f.dayMenu, type, QDate(2026, 12, 1));
    ASSERT_GT(r.documentId, 0);
    EXPECT_EQ(f.data.count(QStringLiteral("select * from expence_docum")), 1);
    EXPECT_NEAR(f.data.value(QStringLiteral("select sum(quantity) from expense where id_expence_docum=%1").arg(r.documentId)).toDouble(),
                0.2, 1e-6);
    EXPECT_NEAR(f.data.value(QStringLiteral("select [SUM] from expence_docum")).toDouble(), 20, 1e-6);
    // No salt in stock: its 5 g stay unmet.
    ASSERT_EQ(r.unmetGrams.size(), 1u);
    EXPECT_NEAR(r.unmetGrams.at(f.salt), 5, 1e-6);
    EXPECT_EQ(UnmetNeedText(r.unmetGrams), QStringLiteral("Соль: 5 г"));
}
