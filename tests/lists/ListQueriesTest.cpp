#include "ListFixture.h"

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "logic/lists/DetailRows.h"
#include "logic/lists/ListColumns.h"
#include "logic/lists/ListQueryBuilder.h"
#include "logic/lists/MasterRows.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

ListSetupInputs oneVitamin()
{
    ListSetupInputs in;
    in.vitamins = {QStringLiteral("C, мг"), QStringLiteral("20"), QStringLiteral("150"), QStringLiteral("2"),
                   QStringLiteral("$C"), QStringLiteral("1")};
    return in;
}

// The rows of a code's master list for the inputs, as the window loads them.
std::vector<ListRow> masterRows(int code, const ListQueryInputs& in)
{
    const ListCodeSetup setup = ListColumnSetup(code, oneVitamin());
    const QString sql = MasterListQuery(code, in).value_or(setup.masterSource);
    const MasterFill fill = FillMasterRows(code, setup.master, sql);
    EXPECT_TRUE(fill.error.isEmpty()) << fill.error.toStdString();
    return fill.rows;
}

QStringList columnTexts(const std::vector<ListRow>& rows, int column)
{
    QStringList texts;
    for (const ListRow& r : rows)
        texts << r.text(column);
    return texts;
}

class ListQueries : public ::testing::Test {
protected:
    void SetUp() override
    {
        detailCostServices() = DetailCostServices();
    }
    ListFixture db;
};

// Balances count approved batches of the store up to the date, less approved expenses and write-offs
// up to it, one row per product and unit.
TEST_F(ListQueries, StoreBalancesAtADate)
{
    const ListCodeSetup setup = ListColumnSetup(KindStoreBalances, oneVitamin());
    const ColumnSet& columns = setup.master;
    MasterFill fill = StoreBalanceRows(columns, 1, ListFixture::balanceDate());
    EXPECT_TRUE(fill.error.isEmpty());
    QStringList lines;
    for (const ListRow& r : fill.rows)
        lines << r.text(1) + QLatin1Char('|') + r.text(2) + QLatin1Char('|') + r.text(3);
    lines.sort();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Молоко|кг|0,3"), QStringLiteral("Морковь|кг|4,5"),
                                  QStringLiteral("Морковь|шт|3")}));

    // Without a store: nothing, and no stored query is made for the list.
    ListQueryInputs in;
    EXPECT_TRUE(masterRows(KindStoreBalances, in).empty());
    EXPECT_TRUE(StoreBalanceRows(columns, 0, ListFixture::balanceDate()).rows.empty());
    EXPECT_FALSE(appState().currentDatabase->hasQueryDef(QStringLiteral("ostatokStorOst")));

    // The other store at a later date: its own batches.
    fill = StoreBalanceRows(columns, 2, ListFixture::balanceDate());
    ASSERT_EQ(fill.rows.size(), 1u);
    EXPECT_EQ(fill.rows[0].text(3), QStringLiteral("101"));
}

TEST_F(ListQueries, BatchesOfAProductAtTheBalanceDate)
{
    DetailInputs in;
    in.code = KindStoreBalances;
    in.recordId = 1;   // carrots
    in.unitId = 1;     // in kilograms
    in.filter1 = 1;
    in.balanceDate = ListFixture::balanceDate();
    const DetailFill fill = FillDetailRows(in, ListColumnSetup(KindStoreBalances, {}).detail);
    EXPECT_TRUE(fill.error.isEmpty()) << fill.error.toStdString();
    ASSERT_EQ(fill.rows.size(), 1u);
    EXPECT_EQ(fill.rows[0].text(4), QStringLiteral("4,5"));
    EXPECT_EQ(fill.rows[0].text(14), QStringLiteral("1"));
    EXPECT_TRUE(fill.rows[0].text(8).startsWith(QStringLiteral("10.01.2026")));

    in.recordId = 2;   // milk entered directly, one batch without a delivery date
    const DetailFill milk = FillDetailRows(in, ListColumnSetup(KindStoreBalances, {}).detail);
    ASSERT_EQ(milk.rows.size(), 2u);
    // The batch without a delivery date shows the default date as a date, never as a day number.
    QStringList dates = {milk.rows[0].text(8).trimmed(), milk.rows[1].text(8).trimmed()};
    dates.sort();
    EXPECT_EQ(dates.first(), QStringLiteral("01.01.1990"));
}

// A product with a long history of batches: the pane lists them a page at a time in their order, and
// the pages put together are the rows the whole list gives, each with its remainder (an emptied batch
// with its nought); batches in another unit, in the other store or on a draft receipt are in neither.
TEST_F(ListQueries, ALongListOfBatchesIsReadPageByPageAndThePagesAreTheWholeList)
{
    QStringList rows;
    rows << QStringLiteral("INSERT INTO expence_docum (id, [№docum], ddate, status) VALUES (10, '10', #01/13/2026#, -1)");
    for (int i = 0; i < 260; ++i) {
        const int id = 100 + i;
        // every tenth in pieces, every tenth but one in the other store, every tenth but two on the draft receipt
        const int unit = i % 10 == 0 ? 2 : 1, store = i % 10 == 1 ? 2 : 1, receipt = i % 10 == 2 ? 2 : 1;
        rows << QStringLiteral("INSERT INTO storage (id, id_product, id_ed_izmer, quantity, id_receipt, IDSS, status, cost) "
                               "VALUES (%1, 1, %2, 5, %3, %4, 0, %5)")
                    .arg(id).arg(unit).arg(receipt).arg(store).arg(40 + i % 7);
        if (i % 2 == 0)
            rows << QStringLiteral("INSERT INTO expense (id_storage, quantity, id_expence_docum) VALUES (%1, 5, 10)").arg(id);
    }
    db.exec(rows);
    DetailInputs in;
    in.code = KindStoreBalances;
    in.recordId = 1;
    in.unitId = 1;
    in.filter1 = 1;
    in.balanceDate = ListFixture::balanceDate();
    const ColumnSet columns = ListColumnSetup(KindStoreBalances, {}).detail;
    const DetailFill whole = FillDetailRows(in, columns);
    ASSERT_TRUE(whole.error.isEmpty()) << whole.error.toStdString();
    EXPECT_FALSE(whole.moreRows);
    // batch 1, and 7 of every 10 of the 260
    ASSERT_EQ(whole.rows.size(), 1u + 182u);
    in.rowLimit = 100;
    std::vector<ListRow> paged;
    std::vector<size_t> pageSizes;
    for (int pages = 0; pages < 10; ++pages) {
        const DetailFill page = FillDetailRows(in, columns);
        ASSERT_TRUE(page.error.isEmpty()) << page.error.toStdString();
        pageSizes.push_back(page.rows.size());
        // the first page tells the length of the whole list
        if (pages == 0)
            EXPECT_EQ(page.totalRows, 183);
        paged.insert(paged.end(), page.rows.begin(), page.rows.end());
        if (!page.moreRows)
            break;
        in.afterBatchId = page.lastBatchId;
    }
    EXPECT_EQ(pageSizes, (std::vector<size_t>{100, 83}));
    ASSERT_EQ(paged.size(), whole.rows.size());
    QStringList remainders;
    for (size_t r = 0; r < paged.size(); ++r)
        for (int c = 1; c <= int(columns.size()) - 1; ++c)
            ASSERT_EQ(paged[r].text(c), whole.rows[r].text(c)) << r << " " << c;
    for (const ListRow& r : whole.rows)
        remainders << r.text(4);
    // The batches in their order: 1, then 103, 104 (emptied), 105, ...
    EXPECT_EQ(whole.rows[1].text(14), QStringLiteral("103"));
    EXPECT_EQ(remainders.mid(0, 4), (QStringList{QStringLiteral("4,5"), QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("5")}));
}

QStringList kinds(const std::vector<ListRow>& rows)
{
    QStringList list;
    for (const ListRow& r : rows)
        list << QString::number(static_cast<int>(r.kind));
    return list;
}

TEST_F(ListQueries, DishDetailPerEaterType)
{
    detailCostServices().dishCostByLastReceipt = [](long long card, double weight, const QDate&) {
        return card * 1000 + weight;
    };
    const ListCodeSetup setup = ListColumnSetup(KindDishes, oneVitamin());
    DetailInputs in;
    in.code = KindDishes;
    in.recordId = 1;
    in.filter2 = 0;
    in.today = QDate(2026, 2, 1);
    in.roundingDigits = 3;
    const DetailFill fill = FillDetailRows(in, setup.detail);
    EXPECT_TRUE(fill.error.isEmpty()) << fill.error.toStdString();
    using K = RowKind;
    auto k = [](K kind) { return QString::number(static_cast<int>(kind)); };
    const QStringList block = {k(K::Header),     k(K::Product),      k(K::Alternative),       k(K::Comment),
                               k(K::NestedDish), k(K::NestedProduct), k(K::NestedNestedDish), k(K::Output)};
    EXPECT_EQ(kinds(fill.rows), block + block);
    ASSERT_EQ(fill.rows.size(), 16u);
    const std::vector<ListRow>& r = fill.rows;
    EXPECT_EQ(r[0].text(1), QStringLiteral("Я"));
    EXPECT_EQ(r[8].text(1), QStringLiteral("С"));
    EXPECT_EQ(r[0].cells[1].color, ListColors::red());
    // The carrot line of the 200 g portion: 200 g gross at the price of the latest counted batch
    // (20 January, 0.08 a gram; the draft receipt and the earlier prices do not count).
    EXPECT_EQ(r[1].text(1), QStringLiteral("Морковь"));
    EXPECT_EQ(r[1].text(3), QStringLiteral("200"));
    EXPECT_EQ(r[1].text(4), QStringLiteral("160"));
    EXPECT_EQ(r[1].text(9), QStringLiteral("16,00"));
    EXPECT_EQ(r[1].text(10), QStringLiteral("4"));
    EXPECT_EQ(r[1].text(12), QStringLiteral("1"));
    EXPECT_EQ(r[2].text(1), QStringLiteral("   или Картофель"));
    // A comment line: its text, no unit, no product, no cost.
    EXPECT_EQ(r[3].text(1), QStringLiteral("Подавать горячим"));
    EXPECT_EQ(r[3].text(2), QString());
    EXPECT_EQ(r[3].text(9), QStringLiteral(" "));
    EXPECT_EQ(r[3].text(12), QString());
    EXPECT_EQ(r[3].text(5), QStringLiteral("-"));
    // The nested dish: its heading, its cost, its own composition one level down.
    EXPECT_EQ(r[4].text(1), QStringLiteral("Соус №20 (12):"));
    EXPECT_TRUE(r[4].cells[1].bold);
    EXPECT_EQ(r[4].text(9), QStringLiteral("2\u00A0060,00"));
    EXPECT_EQ(r[5].text(1), QStringLiteral("              >Масло сливочное"));
    EXPECT_EQ(r[6].text(1), QStringLiteral("          >Бульон №30"));
    EXPECT_EQ(r[6].text(9), QStringLiteral("3\u00A0030,00"));
    // The outputs: weight text, the main output's vitamin and planned cost.
    EXPECT_EQ(r[7].text(1), QStringLiteral("Выход блюда, г"));
    EXPECT_EQ(r[7].text(4), QStringLiteral("200"));
    EXPECT_EQ(r[7].text(10), QStringLiteral("20"));
    EXPECT_EQ(r[7].text(11), QStringLiteral("80,00"));
    EXPECT_EQ(r[15].text(4), QStringLiteral("150/50"));
    EXPECT_EQ(r[15].text(9), QStringLiteral("1\u00A0150,00"));
    EXPECT_TRUE(fill.mark.apply);
    EXPECT_EQ(fill.mark.recordId, 1);

    // School eater types see their own block only; the sauce has no school output, so nothing is listed
    // under its heading.
    in.filter2 = 1;
    const DetailFill school = FillDetailRows(in, setup.detail);
    EXPECT_EQ(school.rows.front().text(1), QStringLiteral("Ш"));
    EXPECT_EQ(school.rows.size(), 6u);
}

TEST_F(ListQueries, RecipeRowsWithNestedDishes)
{
    const ListCodeSetup setup = ListColumnSetup(KindRecipes, {});
    DetailInputs in;
    in.code = KindRecipes;
    in.recordId = 1;
    const DetailFill fill = FillDetailRows(in, setup.detail);
    EXPECT_TRUE(fill.error.isEmpty()) << fill.error.toStdString();
    using K = RowKind;
    auto k = [](K kind) { return QString::number(static_cast<int>(kind)); };
    EXPECT_EQ(kinds(fill.rows), (QStringList{k(K::Product), k(K::Alternative), k(K::Comment), k(K::NestedDish),
                                             k(K::NestedProduct), k(K::NestedNestedDish)}));
    ASSERT_EQ(fill.rows.size(), 6u);
    EXPECT_EQ(fill.rows[1].text(1), QStringLiteral("или"));
    EXPECT_EQ(fill.rows[2].text(1), QStringLiteral("Комментарий"));
    EXPECT_EQ(fill.rows[2].text(2), QStringLiteral("Подавать горячим"));
    EXPECT_EQ(fill.rows[3].text(2), QStringLiteral("Соус №20 (12а):"));
    EXPECT_TRUE(fill.rows[3].cells[2].bold);
    EXPECT_EQ(fill.rows[4].text(2), QStringLiteral("      >Масло сливочное"));
    EXPECT_EQ(fill.rows[4].text(3), QStringLiteral("3"));
    EXPECT_EQ(fill.rows[5].text(2), QStringLiteral("    >Бульон №30"));
    EXPECT_TRUE(fill.rows[5].cells[2].bold);
    EXPECT_EQ(fill.rows[5].text(5), QStringLiteral("3"));
    EXPECT_EQ(appState().currentDocumentId, 1);
}

TEST_F(ListQueries, OutputsByMenuType)
{
    DetailInputs in;
    in.code = KindOutputs;
    in.recordId = 1;
    const DetailFill fill = FillDetailRows(in, ListColumnSetup(KindOutputs, {}).detail);
    EXPECT_TRUE(fill.error.isEmpty()) << fill.error.toStdString();
    QStringList lines;
    for (const ListRow& r : fill.rows)
        lines << r.text(1) + QLatin1Char('|') + r.text(2);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Основное|"), QStringLiteral("С|150/50"), QStringLiteral("Я|200"),
                                  QStringLiteral("Школьное|"), QStringLiteral("Ш|250")}));
    EXPECT_EQ(fill.rows[0].kind, RowKind::MenuTypeHeading);
}

TEST_F(ListQueries, VitaminsAndReplacementsOfAProduct)
{
    db.exec({QStringLiteral("INSERT INTO [replace] (id_product, id_product_replace, pr_weight, repl_weight) VALUES (1, 3, 100, 120)")});
    DetailInputs in;
    in.code = KindVitaminContents;
    in.recordId = 1;
    DetailFill fill = FillDetailRows(in, ListColumnSetup(KindVitaminContents, {}).detail);
    ASSERT_EQ(fill.rows.size(), 1u);
    EXPECT_EQ(fill.rows[0].text(1), QStringLiteral("Витамин C (C)"));
    EXPECT_EQ(fill.rows[0].text(2), QStringLiteral("2,5"));
    // A small content is written out with as many decimals as it needs, never in exponent form.
    db.exec({QStringLiteral("UPDATE vitamin_quantity SET quantity=0.00005 WHERE id_product=1")});
    fill = FillDetailRows(in, ListColumnSetup(KindVitaminContents, {}).detail);
    ASSERT_EQ(fill.rows.size(), 1u);
    EXPECT_EQ(fill.rows[0].text(2), QStringLiteral("0,00005"));
    in.code = KindReplacements;
    fill = FillDetailRows(in, ListColumnSetup(KindReplacements, {}).detail);
    ASSERT_EQ(fill.rows.size(), 1u);
    EXPECT_EQ(fill.rows[0].text(1), QStringLiteral("Картофель"));
    EXPECT_EQ(fill.rows[0].text(2), QStringLiteral("120"));
}

TEST_F(ListQueries, MasterListsOfDishesProductsAndEaterTypes)
{
    ListQueryInputs in;
    in.filter1 = 1;
    in.filter2 = 0;
    std::vector<ListRow> rows = masterRows(KindDishes, in);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text(3), QStringLiteral("Рагу овощное"));
    EXPECT_EQ(rows[0].text(4), QStringLiteral("Тушение"));
    EXPECT_EQ(rows[0].text(7), QStringLiteral("1"));

    rows = masterRows(KindProducts, in);
    EXPECT_EQ(columnTexts(rows, 1), (QStringList{QStringLiteral("Картофель"), QStringLiteral("Морковь")}));
    EXPECT_EQ(rows[1].text(2), QStringLiteral("кг"));
    EXPECT_EQ(rows[1].text(13), QStringLiteral("1"));

    rows = masterRows(KindTechCards, in);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text(8), QStringLiteral("10"));   // vitamin C per 100 g
    EXPECT_EQ(rows[0].text(16), QStringLiteral("5"));   // its loss

    // An eater type whose menu type is gone stays listed.
    db.exec({QStringLiteral("INSERT INTO type_eating (id, ename, shname, status, id_type_menu, tip) VALUES (5, 'Диета', 'Д', -1, 99, 0)")});
    rows = masterRows(KindEaterTypes, in);
    const QStringList names = columnTexts(rows, 1);
    ASSERT_TRUE(names.contains(QStringLiteral("Диета")));
    const ListRow& diet = rows[static_cast<size_t>(names.indexOf(QStringLiteral("Диета")))];
    EXPECT_EQ(diet.text(5), QString());
    EXPECT_EQ(diet.text(8), QStringLiteral("5"));
}

TEST_F(ListQueries, JournalsByPeriod)
{
    db.exec({QStringLiteral("UPDATE receipt SET [sum]=7.5 WHERE id=1")});
    ListQueryInputs in;
    in.periodStart = QDate(2026, 1, 1);
    in.periodEnd = QDate(2026, 1, 15);
    std::vector<ListRow> rows = masterRows(KindReceipts, in);
    EXPECT_EQ(rows.size(), 3u);
    QStringList sums = columnTexts(rows, 4);
    EXPECT_TRUE(sums.contains(QStringLiteral("7,50"))) << sums.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(masterRows(KindExpense, in).size(), 2u);
    EXPECT_EQ(masterRows(KindWriteOffs, in).size(), 1u);
    // A day menu's cost is money: two decimals, thousands grouped (an issued day shows its stored total).
    db.exec({QStringLiteral("INSERT INTO day_menu (ddate, id_type_menu, idd_tm, [sum], nom, status) VALUES (#01/05/2026#, 1, 1, 8039.355, '1', -1)")});
    const std::vector<ListRow> days = masterRows(KindDayMenus, in);
    ASSERT_EQ(days.size(), 1u);
    const int sumColumn = 5;
    EXPECT_EQ(days.front().text(sumColumn), QStringLiteral("8\u00a0039,36"));
    // Not issued, the day shows what it costs now, not the total stored when it was last written: this
    // one has no dishes.
    db.exec({QStringLiteral("UPDATE day_menu SET status=0 WHERE nom='1'")});
    const std::vector<ListRow> draft = masterRows(KindDayMenus, in);
    ASSERT_EQ(draft.size(), 1u);
    EXPECT_EQ(draft.front().text(sumColumn), QStringLiteral("0,00"));
    db.exec({QStringLiteral("UPDATE day_menu SET status=-1 WHERE nom='1'")});
    // A reversed period gives an empty list.
    std::swap(in.periodStart, in.periodEnd);
    EXPECT_TRUE(masterRows(KindReceipts, in).empty());
}

TEST_F(ListQueries, FoodNormsComeInGroups)
{
    db.exec({
        QStringLiteral("INSERT INTO norms (id_type_eating, id_product, norm, gname) VALUES (1, 1, 100, '  Овощи ')"),
        QStringLiteral("INSERT INTO norms (id_type_eating, id_product, norm, gname) VALUES (1, 3, 100, 'Овощи')"),
        QStringLiteral("INSERT INTO norms (id_type_eating, id_product, norm, gname) VALUES (1, 2, 50, 'Молоко')"),
    });
    TrimNormGroupNames();
    ListQueryInputs in;
    in.filter1 = 1;
    const std::vector<ListRow> rows = masterRows(KindFoodNorms, in);
    QStringList lines;
    for (const ListRow& r : rows)
        lines << r.text(1) + QLatin1Char('|') + r.text(2);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Молоко|Молоко"), QStringLiteral("Норма по группе продуктов, г|50"),
                                  QStringLiteral("Овощи|Картофель"), QStringLiteral("|Морковь"),
                                  QStringLiteral("Норма по группе продуктов, г|100")}));
    EXPECT_EQ(rows[1].kind, RowKind::NormGroup);
}

// The stored queries the dish list leaves behind read back through the developer tool.
TEST_F(ListQueries, StoredQueriesReadBackThroughJetsql)
{
    DetailInputs in;
    in.code = KindDishes;
    in.recordId = 1;
    in.filter2 = 0;
    in.today = QDate(2026, 2, 1);
    FillDetailRows(in, ListColumnSetup(KindDishes, oneVitamin()).detail);
    appState().currentDatabase.reset();
    QProcess tool;
    tool.start(QCoreApplication::applicationDirPath() + QStringLiteral("/jetsql"),
               {db.path(), QStringLiteral("select pid, st from dateCost order by pid"), QStringLiteral("select count(*) as n from cc")});
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(QStringLiteral("1\t0.08"))) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("8")));   // four lines for each of two eater types
    appState().currentDatabase = db::Database::open(db.path(), true);
}

// The window reads the calculation vitamins of the database in key order.
TEST_F(ListQueries, SetupInputsComeFromTheDatabase)
{
    db.exec({QStringLiteral("INSERT INTO valuta (namev, shnamev, status) VALUES ('Рубль', 'руб.', -1)"),
             QStringLiteral("INSERT INTO vitamin (id, vname, shname, ispCard) VALUES (101, 'Кальций', 'Ca', -1)")});
    const ListSetupInputs in = ReadListSetupInputs();
    EXPECT_EQ(in.currency, QStringLiteral("руб."));
    EXPECT_EQ(in.vitamins.fields, QStringLiteral("$C/$Ca"));
    EXPECT_EQ(ListColumnSetup(KindTechCards, in).master.size(), 22u);
}

// A failing source leaves the list empty and tells why.
TEST_F(ListQueries, AFailingQueryGivesNoRowsAndItsMessage)
{
    const ListCodeSetup setup = ListColumnSetup(KindProducts, {});
    const MasterFill fill = FillMasterRows(KindProducts, setup.master, QStringLiteral("select * from no_such_table"));
    EXPECT_TRUE(fill.rows.empty());
    EXPECT_FALSE(fill.error.isEmpty());
}

}  // namespace
