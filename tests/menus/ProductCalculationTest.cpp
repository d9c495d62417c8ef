#include "MenuDatabase.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/Transactions.h"
#include "data/common/WindowCodes.h"
#include "logic/planning/CalculationExpense.h"
#include "logic/planning/ProductCalculation.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/ShortageReport.h"
#include "logic/stock/menureq/BatchRecalculation.h"
#include "logic/stock/menureq/MenuRequirementWork.h"
#include "menus/AnalysisWindow.h"
#include "platform/controls/ListViewControl.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QPushButton>
#include "support/ScriptedMessages.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <map>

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
    AnalysisWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Расход продуктов питания"));
    EXPECT_EQ(window.resultList->rowCount(), 2);
    EXPECT_FALSE(window.printWindow());
    appState().documentTypeMenuId = f.data.value(QStringLiteral("select id_type_menu from day_menu")).toLongLong();
    ScriptedMessages msgs;
    // What the stock could not give, reported as every issue reports it.
    msgs.expect(QStringLiteral("На складе не хватает продуктов для расхода по расчету продуктов на 01.12.2026. Расход выдает только "
                               "то, что есть на складе:\nДокумент\tПродукт\tЕд. изм.\tТребуется\tВыдано\tНе хватает\n"
                               "Расход № 1 от 01.12.2026\tМолоко\tкг\t0,200\t0,150\t0,050\n"
                               "Расход № 1 от 01.12.2026\tСоль\tкг\t0,005\t0,000\t0,005"));
    window.finish();
    EXPECT_EQ(f.data.count(QStringLiteral("select * from expense")), 1);
}

// The need list, the expense and the shortage table round a product's need alike, to the product's
// decimals: eggs counted in pieces (rule 1) are one whole egg a portion whether the portion takes 0,7 or
// 0,3 of a 40 g egg, never 0,3 of one; a need whose fraction vanishes at three decimals is not raised.
// Eggs in two dishes are added up before the day's need is rounded: 0,3 of an egg in each is one egg.
TEST(ProductCalculation, TheNeedListTheExpenseAndTheShortageTableRoundANeedAlike)
{
    struct Case {
        double gramsPer100;   // of the porridge; a portion is 200 g
        double omeletteGramsPer100;   // of an omelette of 200 g a portion on the same day; 0: none
        const char* needText;
        double eggs;
    };
    const Case cases[] = {{14, 0, "(1 шт)", 1}, {6, 0, "(1 шт)", 1}, {20.0001, 0, "(1 шт)", 1}, {21, 0, "(2 шт)", 2},
                          {6, 6, "(1 шт)", 1}, {6, 14, "(1 шт)", 1}, {14, 14, "(2 шт)", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 + %2").arg(c.gramsPer100).arg(c.omeletteGramsPer100).toStdString());
        DayMenu f;
        const long long piece = f.data.insert(QStringLiteral("ed_izmer"), QStringLiteral("ename, koef"), QStringLiteral("\"шт\", 40"));
        const long long eggs = f.data.insert(QStringLiteral("products"), QStringLiteral("pname, rule_okr, id_ed_izmer"),
                                             QStringLiteral("\"Яйцо\", 1, %1").arg(piece));
        const long long porridge = f.data.value(QStringLiteral("select id from card_recipes where cname=\"Каша\"")).toLongLong();
        f.data.insert(QStringLiteral("recipes"), QStringLiteral("id_card_recipes, id_product, netto, brutto, isCard, isComment, isVariant"),
                      QStringLiteral("%1, %2, %3, %3, 0, 0, 0").arg(porridge).arg(eggs).arg(c.gramsPer100));
        if (c.omeletteGramsPer100 > 0) {
            const long long omelette = f.data.dish(QStringLiteral("Омлет"));
            f.data.insert(QStringLiteral("recipes"), QStringLiteral("id_card_recipes, id_product, netto, brutto, isCard, isComment, isVariant"),
                          QStringLiteral("%1, %2, %3, %3, 0, 0, 0").arg(omelette).arg(eggs).arg(c.omeletteGramsPer100));
            const long long eater = f.data.value(QStringLiteral("select id_type_eating from output where id_card_recipe=%1").arg(porridge)).toLongLong();
            f.data.insert(QStringLiteral("output"), QStringLiteral("id_card_recipe, id_type_eating, output1"),
                          QStringLiteral("%1, %2, 200").arg(omelette).arg(eater));
            const long long line = f.data.insert(QStringLiteral("day_menu_point"), QStringLiteral("id_day_menu, id_card_recipe"),
                                                 QStringLiteral("%1, %2").arg(f.dayMenu).arg(omelette));
            f.data.insert(QStringLiteral("quantity_eating"), QStringLiteral("id_day_menu_point, id_type_eating, quantity"),
                          QStringLiteral("%1, %2, 25").arg(line).arg(eater));
        }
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
        AnalysisWindow window;
        // The need list: the eggs of the eater type and of the day, in whole pieces.
        int eggRow = 0;
        for (int row = 1; row <= window.resultList->rowCount(); ++row)
            for (int column = 1; column <= window.resultList->columnCount(); ++column)
                if (window.resultList->text(row, column) == QStringLiteral("Яйцо"))
                    eggRow = row;
        ASSERT_GT(eggRow, 0);
        int shown = 0;
        for (int column = 1; column <= window.resultList->columnCount(); ++column)
            if (window.resultList->text(eggRow, column).endsWith(QString::fromUtf8(c.needText)))
                ++shown;
        EXPECT_EQ(shown, 2) << "the eater type's need and the day's";
        ScriptedMessages msgs;
        window.finish();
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
        const double grams = (c.gramsPer100 + c.omeletteGramsPer100) * 2;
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
    double milkShort = 0;
    for (const ProductShortage& s : r.shortages)
        if (s.productId == f.milk)
            milkShort += s.shortage();
    EXPECT_NEAR(milkShort, 0.2 - issued, 1e-9);
    // The later expense is left as it was.
    EXPECT_NEAR(f.data.value(QStringLiteral("select sum(quantity) from expense where id_expence_docum=%1").arg(later)).toDouble(), 0.15, 1e-6);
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
    // No salt in stock: its 5 g stay unissued, reported in kilograms.
    ASSERT_EQ(r.shortages.size(), 1u);
    EXPECT_EQ(r.shortages[0].productId, f.salt);
    EXPECT_DOUBLE_EQ(r.shortages[0].need, 0.005);
    EXPECT_DOUBLE_EQ(r.shortages[0].issued, 0);
}

namespace {

// A case of the issue of one day's need, 01.12.2026: milk in kilograms at hundredths (200 g a portion
// of "Ясли", 400 g of "Сад" when that type eats too) and salt in kilograms at thousandths (5 g and 10 g)
// from one salt batch of 1 kg. Batches are entered as balances on their delivery day ("MM/dd/yyyy"),
// milk in kilograms or in packs of 900 g, with a use-by date or none ("").
struct CaseBatch {
    const char* name;
    double quantity;
    const char* useBy;
    const char* received;
    bool pack = false;
};
// An approved expense already in the books: its day, its batch and quantity.
struct CaseIssue {
    const char* date;
    const char* batch;
    double quantity;
};
struct IssueCase {
    const char* what;
    std::vector<CaseBatch> milk;
    std::vector<CaseIssue> issued;
    bool garden;                 // "Сад" eats too
    QStringList lines;           // "batch|quantity|eater type", in the order written
    double milkMissingGrams;
};

struct IssueDay {
    DayMenu day;
    long long typeMenu = 0, nursery = 0, garden = 0, kg = 0, pack = 0;
    std::map<long long, QString> batchName;
    std::map<long long, QString> typeName;

    explicit IssueDay(const IssueCase& c)
    {
        MenuDatabase& data = day.data;
        data.exec(QStringLiteral("delete from storage"));
        data.exec(QStringLiteral("update quantity_eating set quantity=1"));
        typeMenu = data.value(QStringLiteral("select id_type_menu from day_menu")).toLongLong();
        nursery = data.value(QStringLiteral("select id from type_eating")).toLongLong();
        typeName[nursery] = QStringLiteral("Ясли");
        kg = data.value(QStringLiteral("select id_ed_izmer from products where id=%1").arg(day.milk)).toLongLong();
        pack = data.insert(QStringLiteral("ed_izmer"), QStringLiteral("ename, koef"), QStringLiteral("\"пак\", 900"));
        if (c.garden) {
            garden = data.insert(QStringLiteral("type_eating"), QStringLiteral("ename, shname, status, id_type_menu, tip"),
                                 QStringLiteral("\"Сад\", \"Сад\", -1, %1, 0").arg(typeMenu));
            typeName[garden] = QStringLiteral("Сад");
            const long long porridge = data.value(QStringLiteral("select id from card_recipes")).toLongLong();
            data.insert(QStringLiteral("output"), QStringLiteral("id_card_recipe, id_type_eating, output1"),
                        QStringLiteral("%1, %2, 400").arg(porridge).arg(garden));
            const long long line = data.value(QStringLiteral("select id from day_menu_point")).toLongLong();
            data.insert(QStringLiteral("quantity_eating"), QStringLiteral("id_day_menu_point, id_type_eating, quantity"),
                        QStringLiteral("%1, %2, 1").arg(line).arg(garden));
        }
        batchName[batch(day.salt, 1, kg, 30, "", "11/01/2026")] = QStringLiteral("соль");
        std::map<QString, long long> byName;
        for (const CaseBatch& b : c.milk) {
            const long long id = batch(day.milk, b.quantity, b.pack ? pack : kg, b.pack ? 90 : 100, b.useBy, b.received);
            batchName[id] = QString::fromUtf8(b.name);
            byName[QString::fromUtf8(b.name)] = id;
        }
        for (const CaseIssue& i : c.issued) {
            const long long document = data.insert(QStringLiteral("expence_docum"), QStringLiteral("[№docum], ddate, status"),
                                                   QStringLiteral("\"Р%1\", #%2#, -1").arg(i.batch).arg(QLatin1String(i.date)));
            data.insert(QStringLiteral("expense"), QStringLiteral("id_storage, quantity, id_expence_docum, id_type_eating"),
                        QStringLiteral("%1, %2, %3, %4").arg(byName.at(QString::fromUtf8(i.batch))).arg(i.quantity).arg(document).arg(nursery));
        }
    }

    long long batch(long long product, double quantity, long long unit, double cost, const char* useBy, const char* received)
    {
        return day.data.insert(QStringLiteral("storage"),
                               QStringLiteral("id_product, quantity, id_ed_izmer, status, cost, date_realization, rddate, IDSS"),
                               QStringLiteral("%1, %2, %3, -1, %4, %5, #%6#, %7")
                                   .arg(product).arg(quantity).arg(unit).arg(cost)
                                   .arg(*useBy ? QStringLiteral("#%1#").arg(QLatin1String(useBy)) : QStringLiteral("null"))
                                   .arg(QLatin1String(received)).arg(day.store));
    }

    // The lines of an expense as "batch|quantity|eater type", in the order written.
    QStringList lines(long long document)
    {
        QStringList rows;
        auto rs = currentDatabase()->openRecordset(
            QStringLiteral("select id_storage, quantity, id_type_eating from expense where id_expence_docum=%1 order by id").arg(document),
            db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            rows << QStringLiteral("%1|%2|%3").arg(batchName[rs->value(0).toLongLong()]).arg(rs->value(1).toDouble())
                        .arg(typeName[rs->value(2).toLongLong()]);
        return rows;
    }
};

void PrintTo(const IssueCase& c, std::ostream* out)
{
    *out << c.what;
}

std::string joined(const QStringList& lines)
{
    return lines.join(QStringLiteral("; ")).toStdString();
}

class CalculationExpenseIssue : public ::testing::TestWithParam<IssueCase> {};

}  // namespace

// The expense of a product calculation issues the day's need as the menu-requirement's issue does, from
// the same batches in the same order: what the store held on the document's day (nothing received
// later, nothing past its use-by date, the approved issues dated up to that day taken off, those dated
// later not), by use-by date and then the day the batch came, each batch to what it holds, the part of
// a batch at the product's decimals in the batch's unit, and what no batch holds reported, never put
// onto a batch. It writes one new draft expense with its number, date, lines and total, and changes
// nothing else.
TEST_P(CalculationExpenseIssue, WritesTheLinesTheMenuRequirementIssueWrites)
{
    const IssueCase& c = GetParam();
    SCOPED_TRACE(c.what);
    IssueDay f(c);
    MenuDatabase& data = f.day.data;
    const QStringList batchesBefore = data.rows(QStringLiteral("select * from storage order by id"));
    const QStringList documentsBefore = data.rows(QStringLiteral("select * from expence_docum order by id"));
    const QStringList linesBefore = data.rows(QStringLiteral("select * from expense order by id"));

    const CalculationExpenseResult r = IssueCalculationExpense(f.day.dayMenu, f.typeMenu, QDate(2026, 12, 1));
    ASSERT_GT(r.documentId, 0);
    EXPECT_EQ(joined(f.lines(r.documentId)), joined(c.lines));
    double missing = 0;
    for (const ProductShortage& s : r.shortages) {
        EXPECT_EQ(s.productId, f.day.milk);
        missing += s.shortage() * 1000;
    }
    EXPECT_NEAR(missing, c.milkMissingGrams, 1e-6);
    // The new document: a draft of the day with a number, its total the sum of its lines; nothing else changed.
    EXPECT_EQ(data.rows(QStringLiteral("select * from storage order by id")), batchesBefore);
    EXPECT_EQ(data.rows(QStringLiteral("select * from expence_docum where id<>%1 order by id").arg(r.documentId)), documentsBefore);
    EXPECT_EQ(data.rows(QStringLiteral("select * from expense where id_expence_docum<>%1 order by id").arg(r.documentId)), linesBefore);
    EXPECT_EQ(data.rows(QStringLiteral("select ddate, status from expence_docum where id=%1").arg(r.documentId)),
              QStringList{QStringLiteral("01.12.2026|0")});
    EXPECT_FALSE(data.value(QStringLiteral("select [№docum] from expence_docum where id=%1").arg(r.documentId)).toString().isEmpty());
    EXPECT_NEAR(data.value(QStringLiteral("select [SUM] from expence_docum where id=%1").arg(r.documentId)).toDouble(),
                data.value(QStringLiteral("select sum(l.quantity*s.cost) from expense as l inner join storage as s on s.id=l.id_storage "
                                          "where l.id_expence_docum=%1").arg(r.documentId)).toDouble(),
                0.005);

    // The menu-requirement of the same day (one eater of each type: the same need) issues the same lines
    // and reports the same shortage.
    MenuRequirementWork work(*currentDatabase());
    const long long copy = work.compute(f.day.dayMenu, true);
    MenuRequirementWork::IssueOptions options;
    options.silent = true;
    const MenuRequirementWork::IssueResult menu = work.issue(copy, f.day.dayMenu, 0, options);
    ASSERT_GT(menu.expenseId, 0);
    EXPECT_EQ(joined(f.lines(menu.expenseId)), joined(f.lines(r.documentId)));
    const auto report = [](const std::vector<ProductShortage>& rows) {
        QStringList texts;
        for (const ProductShortage& s : rows)
            texts << QStringLiteral("%1|%2|%3|%4").arg(s.product, s.unit).arg(s.need).arg(s.issued);
        return joined(texts);
    };
    EXPECT_EQ(report(menu.shortages), report(r.shortages));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CalculationExpenseIssue,
    ::testing::Values(
        IssueCase{"the batch received first goes first among batches of one use-by date",
                  {{"a", 0.15, "12/10/2026", "11/25/2026"}, {"b", 0.15, "12/10/2026", "11/20/2026"}}, {}, false,
                  {"b|0.15|Ясли", "a|0.05|Ясли", "соль|0.005|Ясли"}, 0},
        IssueCase{"a batch past its use-by date on the day is passed over",
                  {{"a", 1, "11/30/2026", "11/20/2026"}, {"b", 0.3, "12/10/2026", "11/20/2026"}}, {}, false,
                  {"b|0.2|Ясли", "соль|0.005|Ясли"}, 0},
        IssueCase{"a batch received after the day is not there yet",
                  {{"a", 1, "12/10/2026", "12/02/2026"}, {"b", 0.1, "12/20/2026", "11/20/2026"}}, {}, false,
                  {"b|0.1|Ясли", "соль|0.005|Ясли"}, 100},
        IssueCase{"an approved expense of a later day does not count on the day",
                  {{"a", 0.3, "12/10/2026", "11/20/2026"}}, {{"12/05/2026", "a", 0.25}}, false,
                  {"a|0.2|Ясли", "соль|0.005|Ясли"}, 0},
        IssueCase{"an approved expense of an earlier day counts",
                  {{"a", 0.3, "12/10/2026", "11/20/2026"}}, {{"11/30/2026", "a", 0.25}}, false,
                  {"a|0.05|Ясли", "соль|0.005|Ясли"}, 150},
        IssueCase{"a batch issued to the end between two is passed over",
                  {{"a", 0.1, "12/03/2026", "11/20/2026"}, {"b", 0.1, "12/05/2026", "11/20/2026"}, {"c", 0.4, "12/10/2026", "11/20/2026"}},
                  {{"11/25/2026", "b", 0.1}}, false, {"a|0.1|Ясли", "c|0.1|Ясли", "соль|0.005|Ясли"}, 0},
        IssueCase{"every batch is taken to what it holds and the rest reported, never overdrawn",
                  {{"a", 0.1, "12/05/2026", "11/20/2026"}, {"b", 0.05, "12/08/2026", "11/20/2026"}}, {}, false,
                  {"a|0.1|Ясли", "b|0.05|Ясли", "соль|0.005|Ясли"}, 50},
        IssueCase{"a product none of whose batches holds anything gets no line",
                  {{"a", 0.1, "12/05/2026", "11/20/2026"}}, {{"11/25/2026", "a", 0.1}}, false, {"соль|0.005|Ясли"}, 200},
        IssueCase{"a batch without a use-by date goes first", {{"a", 0.3, "12/03/2026", "11/20/2026"}, {"b", 0.3, "", "11/25/2026"}},
                  {}, false, {"b|0.2|Ясли", "соль|0.005|Ясли"}, 0},
        IssueCase{"the need is what is issued: a crumb below the product's decimals stays in its batch",
                  {{"a", 0.204, "12/05/2026", "11/20/2026"}, {"b", 1, "12/10/2026", "11/20/2026"}}, {}, false,
                  {"a|0.2|Ясли", "соль|0.005|Ясли"}, 0},
        IssueCase{"a crumb left in the older batch goes first and the next batch gives the rest of the need",
                  {{"a", 0.004, "12/05/2026", "11/20/2026"}, {"b", 1, "12/10/2026", "11/20/2026"}}, {}, false,
                  {"a|0.004|Ясли", "b|0.196|Ясли", "соль|0.005|Ясли"}, 0},
        IssueCase{"a batch in packs gives its part at the product's decimals", {{"a", 1, "12/10/2026", "11/20/2026", true}}, {}, false,
                  {"a|0.22|Ясли", "соль|0.005|Ясли"}, 0},
        IssueCase{"a product short for the day is shared by the eater types' needs, batch by batch",
                  {{"a", 0.5, "12/05/2026", "11/20/2026"}, {"b", 0.05, "12/10/2026", "11/20/2026"}}, {}, true,
                  {"a|0.17|Ясли", "b|0.01|Ясли", "соль|0.005|Ясли", "a|0.33|Сад", "b|0.04|Сад", "соль|0.01|Сад"}, 50}),
    [](const ::testing::TestParamInfo<IssueCase>& info) { return "Case" + std::to_string(info.index); });

// Approved, a back-dated expense of a product calculation issues anew the approved expense of a later
// day that took what its day needs, as approving any expense does: the later one keeps what the batch
// still holds, its shortage is reported, and no batch goes below zero.
TEST(CalculationExpense, ApprovedOnAnEarlierDayItIssuesTheLaterExpenseAnew)
{
    const IssueCase c{"", {{"a", 0.3, "12/10/2026", "11/20/2026"}}, {{"12/05/2026", "a", 0.25}}, false, {}, 0};
    IssueDay f(c);
    MenuDatabase& data = f.day.data;
    const long long later = data.value(QStringLiteral("select id from expence_docum")).toLongLong();
    const CalculationExpenseResult r = IssueCalculationExpense(f.day.dayMenu, f.typeMenu, QDate(2026, 12, 1));
    ASSERT_GT(r.documentId, 0);
    ReissueReport report;
    RunInTransaction(*currentDatabase(), [&] {
        data.exec(QStringLiteral("update expence_docum set status=-1 where id=%1").arg(r.documentId));
        report = ReissueLaterDocuments(*currentDatabase(), ReissueAfterApproval(*currentDatabase(), 22, r.documentId, QDate(2026, 12, 1)));
    });
    EXPECT_EQ(joined(f.lines(r.documentId)), "a|0.2|Ясли; соль|0.005|Ясли");
    EXPECT_EQ(joined(f.lines(later)), "a|0.1|Ясли");
    ASSERT_EQ(report.changes.size(), 1u);
    EXPECT_EQ(report.changes[0].product, QStringLiteral("Молоко"));
    EXPECT_NEAR(report.changes[0].before, 0.25, 1e-9);
    EXPECT_NEAR(report.changes[0].after, 0.1, 1e-9);
    EXPECT_NEAR(report.changes[0].missing, 0.15, 1e-9);
}
