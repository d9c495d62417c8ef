#include "store/StoreDatabase.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/menureq/MenuRequirementWork.h"
#include "support/ScriptedMessages.h"

#include <gtest/gtest.h>

namespace {

const QDate kDay(2026, 3, 10);

// A day menu of one dish, "Каша", made of 10 g of groats and 2 g of salt gross (8 g and 2 g net) per
// 100 g of output, 200 g for the pupils, for 10 pupils; groats counted in kilograms.
class MenuRequirementWorkTest : public ::testing::Test {
protected:
    StoreDatabase w;
    long long kg = w.unit(1000);
    long long gram = w.unit(1);
    long long groats = product(QStringLiteral("Крупа"), kg, 4);
    long long salt = product(QStringLiteral("Соль"), gram, 1);
    long long pupils = eaterType(QStringLiteral("Ученики"));
    long long staff = eaterType(QStringLiteral("Персонал"));
    long long porridge = card(QStringLiteral("Каша"));
    long long menu = 0;
    long long line = 0;

    void SetUp() override
    {
        recipeRow(porridge, groats, 10, 8);
        recipeRow(porridge, salt, 2, 2);
        output(porridge, pupils, 200);
        output(porridge, staff, 300);
        w.exec(QStringLiteral("insert into type_menu (status) values (1)"));
        const long long menuType = w.value(QStringLiteral("select max(id) from type_menu")).toLongLong();
        w.exec(QStringLiteral("insert into day_menu (ddate, nom, [sum], id_type_menu, status) values (%1, \"7\", 150, %2, 0)")
                   .arg(StoreDatabase::d(kDay)).arg(menuType));
        menu = w.value(QStringLiteral("select max(id) from day_menu")).toLongLong();
        w.exec(QStringLiteral("insert into day_menu_point (id_day_menu, id_card_recipe) values (%1, %2)").arg(menu).arg(porridge));
        line = w.value(QStringLiteral("select max(id) from day_menu_point")).toLongLong();
        eaters(pupils, 10);
    }

    long long product(const QString& name, long long unitId, int rule)
    {
        const long long id = w.product(name, rule);
        w.exec(QStringLiteral("update products set id_ed_izmer=%1 where id=%2").arg(unitId).arg(id));
        return id;
    }
    long long eaterType(const QString& name)
    {
        w.exec(QStringLiteral("insert into type_eating (ename, shname, status) values (\"%1\", \"%1\", -1)").arg(name));
        return w.value(QStringLiteral("select max(id) from type_eating")).toLongLong();
    }
    long long card(const QString& name)
    {
        w.exec(QStringLiteral("insert into card_recipes (cname) values (\"%1\")").arg(name));
        return w.value(QStringLiteral("select max(id) from card_recipes")).toLongLong();
    }
    void recipeRow(long long cardId, long long productId, double brutto, double netto)
    {
        w.exec(QStringLiteral("insert into recipes (id_card_recipes, id_product, brutto, netto, isCard, isComment, isVariant, "
                              "id_MainCard) values (%1, %2, %3, %4, 0, 0, 0, 0)")
                   .arg(cardId).arg(productId).arg(brutto).arg(netto));
    }
    void output(long long cardId, long long type, int grams)
    {
        w.exec(QStringLiteral("insert into output (id_card_recipe, id_type_eating, output1) values (%1, %2, %3)")
                   .arg(cardId).arg(type).arg(grams));
    }
    void eaters(long long type, int count)
    {
        w.exec(QStringLiteral("insert into quantity_eating (id_day_menu_point, id_type_eating, quantity) values (%1, %2, %3)")
                   .arg(line).arg(type).arg(count));
    }
    long long stockBatch(long long productId, double quantity, double cost, const QDate& useBy, long long unitId,
                         const QDate& received = kDay.addDays(-5))
    {
        const long long receipt = w.receipt(QStringLiteral("П%1").arg(useBy.day()), received, true);
        const long long id = w.batch(receipt, productId, quantity, cost, useBy);
        w.exec(QStringLiteral("update storage set id_ed_izmer=%1 where id=%2").arg(unitId).arg(id));
        return id;
    }
    double cell(long long workId, long long productId, long long type, const char* field)
    {
        return w.value(QStringLiteral("select %1 from menutr_point1 where idm1=%2 and id_product=%3 and id_type_eating=%4")
                           .arg(QString::fromLatin1(field)).arg(workId).arg(productId).arg(type))
            .toDouble();
    }
};

} // namespace

TEST_F(MenuRequirementWorkTest, ComputeWritesEveryProductPerEaterAndForAllEaters)
{
    stockBatch(groats, 1.5, 80, QDate(2026, 6, 1), kg);
    stockBatch(groats, 2000, 0.1, QDate(2026, 7, 1), gram);   // 2 kg more in grams
    eaters(staff, 3);
    MenuRequirementWork work(w.db());
    const long long id = work.compute(menu);

    EXPECT_EQ(w.value(QStringLiteral("select nom_m from menutr1 where idm1=%1").arg(id)).toString(), QStringLiteral("7"));
    EXPECT_EQ(w.value(QStringLiteral("select status from menutr1 where idm1=%1").arg(id)).toInt(), 0);
    EXPECT_EQ(w.value(QStringLiteral("select nk from menutr1 where idm1=%1").arg(id)).toInt(), 1);
    EXPECT_EQ(w.count(QStringLiteral("select * from menutm1 where idm1=%1 and id_day_menu=%2").arg(id).arg(menu)), 1);
    EXPECT_EQ(w.count(QStringLiteral("select * from menutr_point1 where idm1=%1").arg(id)), 4);

    struct Row {
        long long product, type;
        double kol, kolN, kolv, kolNv, ost, output;
    };
    const Row rows[] = {
        {groats, pupils, 20, 16, 0.2, 0.16, 3.5, 200},   // 10 × 20 g in kilograms; 1.5 kg + 2000 g in stock
        {groats, staff, 30, 24, 0.09, 0.072, 3.5, 300},
        {salt, pupils, 4, 4, 40, 40, 0, 200},            // whole grams, no stock
        {salt, staff, 6, 6, 18, 18, 0, 300},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "product " << r.product << " type " << r.type);
        EXPECT_DOUBLE_EQ(cell(id, r.product, r.type, "kol"), r.kol);
        EXPECT_DOUBLE_EQ(cell(id, r.product, r.type, "kolN"), r.kolN);
        EXPECT_DOUBLE_EQ(cell(id, r.product, r.type, "kolv"), r.kolv);
        EXPECT_DOUBLE_EQ(cell(id, r.product, r.type, "kolNv"), r.kolNv);
        EXPECT_DOUBLE_EQ(cell(id, r.product, r.type, "ost"), r.ost);
        EXPECT_DOUBLE_EQ(cell(id, r.product, r.type, "output"), r.output);
    }
    // A second computation is a new copy with the next creation number.
    const long long second = work.compute(menu);
    EXPECT_NE(second, id);
    EXPECT_EQ(w.value(QStringLiteral("select nk from menutr1 where idm1=%1").arg(second)).toInt(), 2);
    work.clear(second);
    EXPECT_EQ(w.count(QStringLiteral("select * from menutr_point1 where idm1=%1").arg(second)), 0);
    EXPECT_EQ(w.count(QStringLiteral("select * from menutr1 where idm1=%1").arg(second)), 0);
    EXPECT_EQ(w.count(QStringLiteral("select * from menutr_point1 where idm1=%1").arg(id)), 4);
}

TEST_F(MenuRequirementWorkTest, WholeNumbersRoundUpAndADayMenuWithoutEatersGivesAnEmptyCopy)
{
    // 10 pupils × 0.61 g of salt is 6.1 g: whole grams round up to 7.
    w.exec(QStringLiteral("update recipes set brutto=0.305 where id_product=%1").arg(salt));
    MenuRequirementWork work(w.db());
    const long long id = work.compute(menu);
    EXPECT_DOUBLE_EQ(cell(id, salt, pupils, "kolv"), 7);

    w.exec(QStringLiteral("update quantity_eating set quantity=0"));
    const long long empty = work.compute(menu);
    EXPECT_EQ(w.count(QStringLiteral("select * from menutr1 where idm1=%1").arg(empty)), 1);
    EXPECT_EQ(w.count(QStringLiteral("select * from menutm1 where idm1=%1").arg(empty)), 1);
    EXPECT_EQ(w.count(QStringLiteral("select * from menutr_point1 where idm1=%1").arg(empty)), 0);
}

TEST_F(MenuRequirementWorkTest, SaveThenLoadGivesTheSameLines)
{
    stockBatch(groats, 1.5, 80, QDate(2026, 6, 1), kg);
    eaters(staff, 3);
    MenuRequirementWork work(w.db());
    const long long id = work.compute(menu);
    const long long saved = work.save(id, menu, 0, {});
    ASSERT_GT(saved, 0);
    EXPECT_EQ(w.count(QStringLiteral("select * from menutm where idm=%1 and id_day_menu=%2").arg(saved).arg(menu)), 1);
    const QString columns = QStringLiteral("id_product, id_type_eating, id_card, kol, kolv, kolN, kolNv, output");
    const long long loaded = work.load(menu, saved);
    auto text = [&](long long workId) {
        QString all;
        auto rs = w.db().openRecordset(QStringLiteral("select %1, ost from menutr_point1 where idm1=%2 order by idmp1")
                                           .arg(columns).arg(workId));
        for (; !rs->eof(); rs->moveNext())
            for (int i = 0; i < rs->fieldCount(); ++i)
                all += rs->value(i).toString() + QLatin1Char(';');
        return all;
    };
    EXPECT_EQ(text(loaded), text(id));
    // Saving again replaces the lines, never adds to them.
    EXPECT_EQ(work.save(id, menu, saved, {}), saved);
    EXPECT_EQ(w.count(QStringLiteral("select * from menutr_point where idm=%1").arg(saved)), 4);
}

TEST_F(MenuRequirementWorkTest, ApprovalLeavesOneApprovedMenuRequirementPerDayMenu)
{
    MenuRequirementWork work(w.db());
    const long long expense = w.expenseDocument(QStringLiteral("1"), kDay, true);
    const long long first = work.compute(menu);
    w.exec(QStringLiteral("update menutr1 set id_ex=%1 where idm1=%2").arg(expense).arg(first));
    MenuRequirementWork::SaveOptions approve;
    approve.approved = true;
    approve.updateDayMenuStatus = true;
    const long long firstSaved = work.save(first, menu, 0, approve);
    EXPECT_EQ(w.value(QStringLiteral("select status from day_menu where id=%1").arg(menu)).toInt(), -1);

    const long long second = work.compute(menu);
    const long long secondSaved = work.save(second, menu, 0, approve);
    EXPECT_EQ(w.value(QStringLiteral("select status from menutr where idm=%1").arg(firstSaved)).toInt(), 0);
    EXPECT_EQ(w.value(QStringLiteral("select status from expence_docum where id=%1").arg(expense)).toInt(), 0);
    EXPECT_EQ(w.value(QStringLiteral("select status from menutr where idm=%1").arg(secondSaved)).toInt(), -1);

    // keepStatus writes no status anywhere.
    MenuRequirementWork::SaveOptions keep;
    keep.keepStatus = true;
    keep.updateDayMenuStatus = true;
    work.save(second, menu, secondSaved, keep);
    EXPECT_EQ(w.value(QStringLiteral("select status from menutr where idm=%1").arg(secondSaved)).toInt(), -1);
    EXPECT_EQ(w.value(QStringLiteral("select status from day_menu where id=%1").arg(menu)).toInt(), -1);

    // Un-approving the only approved one clears the day menu's flag.
    MenuRequirementWork::SaveOptions draft;
    draft.updateDayMenuStatus = true;
    work.save(second, menu, secondSaved, draft);
    EXPECT_EQ(w.value(QStringLiteral("select status from day_menu where id=%1").arg(menu)).toInt(), 0);
}

TEST_F(MenuRequirementWorkTest, IssueTakesBatchesInUseByOrderAndRerunReplacesTheLines)
{
    const long long later = stockBatch(groats, 1, 100, QDate(2026, 6, 1), kg);
    const long long sooner = stockBatch(groats, 0.15, 80, QDate(2026, 4, 1), kg);
    const long long saltBatch = stockBatch(salt, 1000, 0.05, QDate(2026, 9, 1), gram);
    MenuRequirementWork work(w.db());
    const long long id = work.compute(menu);
    MenuRequirementWork::IssueOptions options;
    const MenuRequirementWork::IssueResult result = work.issue(id, menu, 0, options);
    ASSERT_GT(result.expenseId, 0);
    EXPECT_GT(result.savedId, 0);
    EXPECT_FALSE(result.overdrawn);
    auto quantity = [&](long long batch) {
        return w.value(QStringLiteral("select sum(quantity) from expense where id_expence_docum=%1 and id_storage=%2")
                           .arg(result.expenseId).arg(batch))
            .toDouble();
    };
    EXPECT_DOUBLE_EQ(quantity(sooner), 0.15);   // the sooner use-by taken whole
    EXPECT_DOUBLE_EQ(quantity(later), 0.05);
    EXPECT_DOUBLE_EQ(quantity(saltBatch), 40);
    EXPECT_DOUBLE_EQ(w.value(QStringLiteral("select [SUM] from expence_docum where id=%1").arg(result.expenseId)).toDouble(),
                     0.15 * 80 + 0.05 * 100 + 40 * 0.05);
    EXPECT_EQ(w.value(QStringLiteral("select id_ex from menutr where idm=%1").arg(result.savedId)).toLongLong(), result.expenseId);
    EXPECT_EQ(w.value(QStringLiteral("select ddate from expence_docum where id=%1").arg(result.expenseId)).toDate(), kDay);

    const MenuRequirementWork::IssueResult again = work.issue(id, menu, result.savedId, options);
    EXPECT_EQ(again.expenseId, result.expenseId);
    EXPECT_EQ(again.savedId, result.savedId);
    EXPECT_EQ(w.count(QStringLiteral("select * from expense where id_expence_docum=%1").arg(result.expenseId)), 3);
}

TEST_F(MenuRequirementWorkTest, IssueBeyondStockIssuesWhatThereIsAndReportsTheRest)
{
    stockBatch(groats, 0.1, 100, QDate(2026, 6, 1), kg);
    MenuRequirementWork work(w.db());
    const long long id = work.compute(menu);
    EXPECT_EQ(work.shortProducts(id), (QList<long long>{groats, salt}));
    // The shortage is asked about once; No writes nothing.
    const QString question = QStringLiteral("В меню-требовании используются продукты, которых либо нет на складе, либо нет "
                                            "необходимого количества. Выполнить расход?");
    ScriptedMessages messages;
    messages.expect(question, MsgAnswer::No);
    const QString unissued = w.dump();
    EXPECT_TRUE(work.issue(id, menu, 0, {}).declined);
    EXPECT_EQ(w.dump(), unissued);
    // In another store nothing is in stock either; the silent run asks nothing.
    EXPECT_EQ(work.shortProductsAtIssue(id, menu, w.store(QStringLiteral("Пустой"))), (QList<long long>{groats, salt}));
    messages.expect(question, MsgAnswer::Yes);
    // What could not be issued is one table: the groats half short, the salt, which has no batch at
    // all, wholly short.
    messages.expect(QStringLiteral("На складе не хватает продуктов для меню-требования на 10.03.2026."));
    const MenuRequirementWork::IssueResult result = work.issue(id, menu, 0, {});
    EXPECT_FALSE(result.declined);
    EXPECT_TRUE(result.overdrawn);
    ASSERT_GE(messages.shown().size(), 3);
    const QString report = messages.shown().last();
    EXPECT_TRUE(report.contains(QStringLiteral("Продукт\tЕд. изм.\tТребуется\tВыдано\tНе хватает")));
    EXPECT_TRUE(report.contains(QStringLiteral("Крупа\tu1000\t0,200\t0,100\t0,100"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Соль\tu1\t40,000\t0,000\t40,000"))) << report.toStdString();
    ASSERT_EQ(result.shortages.size(), 2u);
    // The batch is taken whole and no further: its scratch balance is 0 and the expense holds 0.1 kg.
    EXPECT_EQ(w.count(QStringLiteral("select * from VREM_TAB_KOL")), 1);
    EXPECT_DOUBLE_EQ(w.value(QStringLiteral("select kol from VREM_TAB_KOL where pid=%1").arg(groats)).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(w.value(QStringLiteral("select sum(quantity) from expense where id_expence_docum=%1").arg(result.expenseId))
                         .toDouble(),
                     0.1);

    const QString before = w.dump();
    work.setExpenseCreator([](db::Database&, const QDate&) -> long long { throw db::DbError(QStringLiteral("refused")); });
    const long long fresh = work.compute(menu);
    const QString withCopy = w.dump();
    MenuRequirementWork::IssueOptions silent;
    silent.silent = true;
    EXPECT_THROW(work.issue(fresh, menu, 0, silent), db::DbError);
    EXPECT_EQ(w.dump(), withCopy);
    EXPECT_NE(before, withCopy);
    EXPECT_TRUE(messages.allUsed());
}

TEST_F(MenuRequirementWorkTest, NestedDishesAreExpandedBesideTheDirectOnes)
{
    // "Суп": 5 g of groats per 100 g and 50 g of "Бульон", which holds 4 g of salt per 100 g.
    const long long broth = card(QStringLiteral("Бульон"));
    recipeRow(broth, salt, 4, 4);
    const long long soup = card(QStringLiteral("Суп"));
    recipeRow(soup, groats, 5, 5);
    w.exec(QStringLiteral("insert into recipes (id_card_recipes, id_product, brutto, netto, isCard, isComment, isVariant, id_MainCard) "
                          "values (%1, %2, 50, 50, -1, 0, 0, 0)")
               .arg(soup).arg(broth));
    output(soup, pupils, 200);
    w.exec(QStringLiteral("insert into day_menu_point (id_day_menu, id_card_recipe) values (%1, %2)").arg(menu).arg(soup));
    line = w.value(QStringLiteral("select max(id) from day_menu_point")).toLongLong();
    eaters(pupils, 10);

    MenuRequirementWork work(w.db());
    const long long id = work.compute(menu);
    auto kol = [&](long long dish, long long productId) {
        return w.value(QStringLiteral("select kol from menutr_point1 where idm1=%1 and id_card=%2 and id_product=%3")
                           .arg(id).arg(dish).arg(productId))
            .toDouble();
    };
    EXPECT_DOUBLE_EQ(kol(soup, groats), 10);
    EXPECT_DOUBLE_EQ(kol(soup, salt), 4);      // 100 g of broth
    EXPECT_DOUBLE_EQ(kol(porridge, groats), 20);
    EXPECT_EQ(w.count(QStringLiteral("select * from menutr_point1 where idm1=%1").arg(id)), 4);
}

TEST_F(MenuRequirementWorkTest, ANeedSmallerThanTheBatchUnitIsIssuedAsAPartNotAsNothing)
{
    // 3 eggs for the day (whole pieces), received in packs of 10: the line is 0.3 of a pack.
    const long long pack = w.unit(10);
    const long long eggs = product(QStringLiteral("Яйцо"), gram, 1);
    recipeRow(porridge, eggs, 0.15, 0.15);
    const long long batch = stockBatch(eggs, 2, 120, QDate(2026, 6, 1), pack);
    stockBatch(groats, 5, 100, QDate(2026, 6, 1), kg);
    stockBatch(salt, 500, 1, QDate(2026, 6, 1), gram);
    MenuRequirementWork work(w.db());
    const long long id = work.compute(menu);
    MenuRequirementWork::IssueOptions silent;
    silent.silent = true;
    const MenuRequirementWork::IssueResult result = work.issue(id, menu, 0, silent);
    EXPECT_FALSE(result.overdrawn);
    EXPECT_DOUBLE_EQ(w.value(QStringLiteral("select quantity from expense where id_expence_docum=%1 and id_storage=%2")
                                 .arg(result.expenseId)
                                 .arg(batch))
                         .toDouble(),
                     0.3);
    // The draft expense counted as if approved: the scratch balance and the batch agree.
    BalanceScope all;
    all.issuesOfAnyDate = true;
    all.date = kDay;
    all.documentKind = 22;
    all.documentId = result.expenseId;
    EXPECT_DOUBLE_EQ(w.value(QStringLiteral("select kol from VREM_TAB_KOL where eid=%1").arg(batch)).toDouble(), 1.7);
    EXPECT_DOUBLE_EQ(BatchBalance::ofBatch(w.db(), batch, all)->remainder(), 1.7);
}

TEST_F(MenuRequirementWorkTest, AShortProductIsOneRowOfTheDocumentWithItsWholeNeed)
{
    // The pupils need 0.2 kg of groats and the staff 0.15 kg; 0.25 kg is in stock: the row holds the
    // document's whole need, not one type's part.
    stockBatch(groats, 0.25, 80, QDate(2026, 6, 1), kg);
    stockBatch(salt, 100, 1, QDate(2026, 6, 1), gram);
    eaters(staff, 5);
    MenuRequirementWork work(w.db());
    const long long id = work.compute(menu);
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Выполнить расход?"), MsgAnswer::Yes)
        .expect(QStringLiteral("На складе не хватает продуктов для меню-требования на 10.03.2026."));
    const MenuRequirementWork::IssueResult result = work.issue(id, menu, 0, {});
    EXPECT_TRUE(messages.allUsed());
    ASSERT_EQ(result.shortages.size(), 1u);
    const QString document = QStringLiteral("Расход № %1 от 10.03.2026")
                                 .arg(w.value(QStringLiteral("select [№docum] from expence_docum where id=%1").arg(result.expenseId)).toString());
    EXPECT_EQ(result.shortages[0].document, document);
    EXPECT_NEAR(result.shortages[0].need, 0.35, 1e-9);
    EXPECT_NEAR(result.shortages[0].issued, 0.25, 1e-9);
    const QString report = messages.shown().last();
    EXPECT_TRUE(report.contains(QStringLiteral("Документ\tПродукт\tЕд. изм.\tТребуется\tВыдано\tНе хватает"))) << report.toStdString();
    EXPECT_TRUE(report.contains(document + QStringLiteral("\tКрупа\tu1000\t0,350\t0,250\t0,100"))) << report.toStdString();
    // What the expense issued: each type five sevenths of its need, to the gram, the pupils 0.143 kg
    // (0.142857) and the staff 0.107 kg (0.107143), the gram the cuts left to the pupils, who lost more
    // of it; never the pupils' whole need and the staff's rest.
    EXPECT_NEAR(w.value(QStringLiteral("select sum(e.quantity) from expense as e inner join storage as s on s.id=e.id_storage where "
                                       "e.id_expence_docum=%1 and s.id_product=%2 and e.id_type_eating=%3")
                            .arg(result.expenseId).arg(groats).arg(pupils)).toDouble(),
                0.143, 1e-9);
    EXPECT_NEAR(w.value(QStringLiteral("select sum(e.quantity) from expense as e inner join storage as s on s.id=e.id_storage where "
                                       "e.id_expence_docum=%1 and s.id_product=%2 and e.id_type_eating=%3")
                            .arg(result.expenseId).arg(groats).arg(staff)).toDouble(),
                0.107, 1e-9);
}
